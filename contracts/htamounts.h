#pragma once

// The computed columns of a sales contract, kept up to date on the client while it is written:
// invoice price, section totals, estimated total and the profits of insurance, decoration, plates
// and guarantee. Three entry points, which the contract editor publishes under its handler names
// and which other forms call on the open editor:
//   DBEdit21Click -> RecalculateContractAmounts  (an amount field left, a payment type or advance
//                    flag changed, a click on the estimated total; the vehicle choices; the save,
//                    twice; the decoration, other item and strategy dialogs after they changed lines)
//   DBGrid1Exit   -> TotalDecorationLines        (the decoration grid lost the focus; the save)
//   DBGrid2Exit   -> TotalOtherItemLines         (the other item or a strategy grid lost the
//                    focus; the end of every recalculation; the save)
// Nothing here writes to the database: the results stay in the contract row until it is saved.
// Only the two rate look-ups (insurer, guarantee company) read from it.

#include "contracts/hthost.h"

#include <QString>
#include <functional>
#include <optional>

namespace tarvik {

// The site whose commercial insurance is priced item by item (SiteCompanyName).
inline constexpr const char* kItemisedInsuranceSite = "Orlesk";

// Rates in percent: the insurer's five (b_bxgs by the contract's insurer) and the guarantee
// company's (b_dbgs of the dealer by the contract's guarantee company). 0 when none.
struct AmountRates {
    double jqxfl = 0, syxfl = 0, qtxfl = 0, csryxfl = 0, ybfl = 0;
    double dbfl = 0;
};

// The results of one recalculation; bxf only for the itemised-insurance site.
struct ContractAmounts {
    double ygck = 0;           // invoice price
    double ygzje = 0;          // estimated total
    double qtfhj = 0;          // other fees total
    double dksxfhj = 0;        // loan fees total
    double bxfhj = 0;          // insurance total
    double zsfhj = 0;          // decoration total
    double spfhj = 0;          // plate fees total
    double bxlr = 0;           // insurance profit
    double zhlr = 0;           // decoration profit
    double splr = 0;           // plate profit
    double ajlr = 0;           // guarantee profit
    std::optional<double> bxf; // commercial insurance as the sum of its items
};

// The text of a contract column as the operator sees it (see ContractEditorHost::FieldText).
using ContractFieldText = std::function<QString(const QString& fieldName)>;

// The arithmetic of the recalculation, without the dataset: amounts are read through fieldText
// (an empty text counts as nothing; any other text must be a number, else DataSetError with the
// conversion message and nothing is computed), flags and payment types as trimmed texts.
// No rounding.
ContractAmounts ComputeContractAmounts(const ContractFieldText& fieldText, const AmountRates& rates,
                                       bool itemisedInsurance);

// The rates of the contract's insurer (`cbgs`) and guarantee company (`ajdw`); a missing row or a
// failing look-up gives 0.
AmountRates ReadAmountRates(const QString& insurer, const QString& guaranteeCompany);

// DBEdit21Click. Only for a contract whose `zt` is empty or "0" (answers false otherwise and
// changes nothing). Reads the rates and the fields (through host->FieldText when a host is given),
// writes the results into the row (put into edit), then runs TotalOtherItemLines. A field that is
// not a number raises DataSetError before anything is written. True when the row was written.
bool RecalculateContractAmounts(const ContractDataSets& ds, ContractEditorHost* host = nullptr);

// DBGrid1Exit. Whenever the contract dataset is open, whatever its status. Totals the decoration
// lines into `zsf`, `zsfhj`, `zszsf`, `zsfhjcb`, `zsfhjcj`, `gss`, moves `ygzje` by the change of
// the decoration total and sets `mhq` "有" when a line is the fire extinguisher. An incomplete
// line stops with its message (caption "提示") and writes nothing: false then. The host's
// PreviousDecorationTotal takes the total before the run.
bool TotalDecorationLines(const ContractDataSets& ds, ContractEditorHost* host = nullptr);

// DBGrid2Exit. Whenever the contract dataset is open. Totals the other item lines into `qtf` and
// `qtfcb`; an incomplete line stops with its message and writes nothing: false then.
bool TotalOtherItemLines(const ContractDataSets& ds);

} // namespace tarvik
