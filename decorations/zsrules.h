#pragma once

// What the decoration forms share: where decoration is sold from (the catalogue or the parts stock),
// the dealer's catalogue in the data module's `cds_zscl`, copying a catalogue row into a line, the
// duplicate test over the lines a target holds, the contract editor's totals as the open editor
// runs them, and the contract line datasets.
//
// The line datasets that receive picked items: the contract's decoration lines `cds_xszs` and other
// items `cds_shxm` (the contract `cds_xsht`), a customer quote's accessory lines, a gift package's
// lines and a stock vehicle's accessories (each handed to the chooser by its opener).

#include <QSet>
#include <QString>
#include <QVector>

class QWidget;

namespace tarvik {

class ClientDataSet;
class Txshtxjf;

// The messages of a refused second line with the same code.
inline constexpr const char* kDecorationExists = "该装饰材料已存在.           ";
inline constexpr const char* kOtherItemExists = "该其它项目已存在.           ";
inline constexpr const char* kPackageItemExists = "该精品已存在.           ";

// The site whose chooser also offers the accessory centre's products.
inline constexpr const char* kCentreSite = "Pellaton一分公司";

// Dealer parameter "ZHCL" is "1": decoration comes from the parts stock of the service station.
bool DecorationFromStock();

// Reopens `cds_zscl` with the common catalogue rows and the dealer's own.
void ReopenDealerCatalogue();

// Fills the current (appended) line of `to` from the current catalogue row of `from`: owner, code,
// model, name, supplier and category as trimmed texts, list price, labour hours, cost and minimum
// price as numbers, the settlement price from the list price, quantity 1 and the operator's branch.
void CopyCatalogueItem(const ClientDataSet& from, ClientDataSet& to);

// Whether a row of the dataset holds the code in the field (trimmed), without moving the cursor.
bool HasLineWithCode(const ClientDataSet& lines, const QString& field, const QString& code);

// The contract editor that is open (the newest one), or null.
Txshtxjf* OpenContractEditor();
// The open editor is in its "edit" mode (the contract already has its number).
bool EditorEditsStoredContract();

// The editor's totals: DBGrid1Exit / DBGrid2Exit and DBEdit21Click, through the open editor when
// there is one, on the shared contract datasets otherwise.
void RunDecorationTotals();
void RunOtherItemTotals();

// The current contract's text field (trimmed), empty when the contract is closed.
QString CurrentContractText(const char* field);

// A numeric cell's value as the forms read it (an empty cell counts 0).
double Amount(const ClientDataSet& ds, const char* field);

// The dataset has a row (open and not empty).
bool HasLines(const ClientDataSet* ds);

// The contract dataset holds a contract: a stored row, or the new one being appended (which the
// dataset does not count yet).
bool HasContract(const ClientDataSet* ds);

// Puts the dataset's current row into edit unless it is already being edited.
void EditRow(ClientDataSet& ds);

} // namespace tarvik

namespace tarvik {

// The decoration change form's totals over the contract's decoration lines: an incomplete line stops
// with its message and writes nothing (false); otherwise the contract's decoration cost `zsfhjcb`
// and the value given away `zszsf` are set and the contract row posted.
bool ChangeDecorationTotals();

// Deletes the current row and applies the delete at once. A delete the server refuses is taken back,
// so the row stays in the list as it stays stored. Answers whether the server took it.
bool DeleteOnServer(ClientDataSet& ds);

// ApplyUpdatesTogether (one server transaction) that also notes which datasets had rows refused
// (their own reconcile handlers still hear them). Answers the number of refused rows.
int ApplyNoting(const QVector<ClientDataSet*>& datasets, QSet<ClientDataSet*>& refused);

} // namespace tarvik

#include "platform/data/querybuilder.h"

namespace tarvik {

// A filter of a list form's query panel with its object name.
template <class List, class W> W* NamedFilter(List* form, const QString& label, W* control, const char* name) {
    form->addFilter(label, control);
    control->setObjectName(QLatin1String(name));
    return control;
}

// Joins "expression like :param" (the typed text matched literally inside any text, `%` and `_`
// included) when the typed text is not blank.
void AddContainsTerm(QueryBuilder& q, const QString& expression, const QString& param, const QString& typed);
// Joins "expression = :param" with the trimmed text when it is not blank.
void AddEqualsTerm(QueryBuilder& q, const QString& expression, const QString& param, const QString& typed);

} // namespace tarvik
