#pragma once

// The logged-in client on the demo database with the server's clock on 2026-12-17, the contract
// list's forms registered, and the forms other units build (the contract editor, payment
// processing, the decoration sale, ...) stood in for by a dialog that records what it was handed.

#include "testing/formstest.h"

#include <QDialog>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace tarvik::testing {

// A stand-in that remembers how it was opened: its properties, the state of its buttons and the
// purchase-type radio buttons, and the contract row it saw.
class StandInForm : public QDialog {
    Q_OBJECT
  public:
    explicit StandInForm(const QString& className);
    bool buttonEnabled(const QString& caption) const;
    QString checkedRadio() const;
};

// What a stand-in saw when it was shown.
struct SeenForm {
    QString className;
    QVariantMap properties; // OpenMode, EditorMode, SaleKind, PurchaseType, FirstPage, ...
    QStringList disabled;   // captions of disabled buttons
    QString radio;          // the checked purchase type
    QString htbh, ywlx;     // of the current contract row
    int contractState = 0;  // cds_xsht's state
    QString edit2, edit4;   // the texts of the boxes "Edit2" and "Edit4"
};

class ContractListTest : public FormsTest {
  protected:
    void registerForms(FormRegistry& registry) override;
    // The contract numbers of the rows the contract dataset shows, sorted.
    QStringList shownContracts();

    // What a stand-in was handed (call from a modal script).
    static SeenForm inspect(QDialog& form);
};

// Logged in as the salesperson 张伟 with the salespeople the server names visible to him.
using SalespersonContractTest = AsSalesperson<ContractListTest>;

} // namespace tarvik::testing
