#pragma once

// What the contract units (amounts, strategy lines, vehicle choice) share with the contract editor:
// the datasets of the open contract and the little they need of the editor itself. The editor
// derives from ContractEditorHost, so that its state fields (PriceListPrice, OriginalChassisNo, ...)
// are the ones the units read and write; tests use a small host of their own.

#include <QString>

class QWidget;

namespace tarvik {

class ClientDataSet;

// The contract row (the current row of `xsht`) and its line sets.
struct ContractDataSets {
    ClientDataSet* xsht = nullptr;   // the contract; its current row is the one worked on
    ClientDataSet* xszs = nullptr;   // decoration lines of that contract
    ClientDataSet* shxm = nullptr;   // other item lines
    ClientDataSet* htxscl = nullptr; // strategy lines
    // cds_xsht, cds_xszs, cds_shxm and cds_htxscl of the data module.
    static ContractDataSets Shared();
};

class ContractEditorHost {
  public:
    virtual ~ContractEditorHost() = default;

    // --- editor state (fields of the editor; the units keep them up to date)
    QString OriginalChassisNo;          // chassis number when the editor prepared its state
    double PriceListPrice = 0;          // guide price of the contract's vehicle
    double SeriesDiscountLimit = 0;     // the last discount limit read for the vehicle
    double PreviousDecorationTotal = 0; // decoration total before the last decoration totals run

    // The text the operator sees in the editor's control of a contract column. An amount edit can
    // hold text that is not a number; the amounts read it from here. The default (no editor) reads
    // the row's value as text.
    virtual QString FieldText(ClientDataSet& xsht, const QString& fieldName) const;
    // Moves the focus to the editor's control of a contract column ("htbh", "dph").
    virtual void FocusField(const QString& fieldName) { (void)fieldName; }
    // The vehicle source chosen on the vehicle tab: "现车", "在途" or "订车".
    virtual QString VehicleSource() const { return QStringLiteral("订车"); }
    // Reopens the contract dataset on this contract alone (after the vehicle was stored by the
    // server) and leaves its row current. The default opens "xsht" of the dealer and number.
    virtual void ReopenContract(ClientDataSet& xsht, const QString& contractNo);
    // The parent of the pickers the units open (the editor).
    virtual QWidget* DialogParent() const { return nullptr; }
};

} // namespace tarvik
