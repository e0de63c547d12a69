// The finance-step chooser: opened by the main window for each step, it lists the step's contracts
// and hands one to payment processing.
#include "contracts/htxzcw.h"
#include "contracts/tests/paymentfixture.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/mainf.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

// Adds a main window to the payment fixture, because the chooser is reached through it by a step
// code, the way the program opens it.
class FinanceChooser : public PaymentTest {
  protected:
    void SetUp() override {
        PaymentTest::SetUp();
        // The pointer is not kept: open and TearDown reach the window through the global mainf.
        new Tmainf;
    }
    void TearDown() override {
        // Payment forms the chooser opened are its children and go with it.
        if (mainf) {
            mainf->UpgradeStarted = QStringLiteral("1");
            delete mainf;
        }
        // The base fixture goes last, the reverse of SetUp, when the main window and its children
        // are gone.
        PaymentTest::TearDown();
    }
    // Opens the step through the main window and then looks the chooser up among its children. The
    // result may be null if no such form came up. Tests that open several steps take the pointer
    // again after each call.
    Thtxzf* open(const char* code) {
        mainf->OpenChild(QString::fromLatin1(code));
        return mainf->FindChildForm<Thtxzf>();
    }
    // Walks the shared contract list to its end and so loses the current row. A test that opens or
    // invoices a contract has to Locate it first.
    QStringList shown() {
        QStringList out;
        ClientDataSet* ds = dm->cds_xsht;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName("htbh").AsString().trimmed();
        out.sort();
        return out;
    }
    // Searches the application's top-level windows, since the chooser does not return the form it
    // opened. Hidden payment forms are passed over, and null means none is showing.
    Txskpf* paymentForm() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<Txskpf*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
};

TEST_F(FinanceChooser, EachStepListsItsContractsAndTheCaptionFollows) {
    // The rows differ in one respect at a time. 2612900003 shares cwzt 2 with 2612900002 but has
    // zt 5, so it belongs to the refund step and not to settlement. 2612900004 has the cwzt of the
    // first row, but its date, 20261120, lies before the range starting 20261201.
    insertContract({{"cwzt", "1"}}, "2612900001");
    insertContract({{"cwzt", "2"}}, "2612900002");
    insertContract({{"cwzt", "2"}, {"zt", "5"}}, "2612900003");
    insertContract({{"cwzt", "1"}, {"qyrq", "20261120"}}, "2612900004"); // last month
    Thtxzf* chooser = open("YSCL");
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->windowTitle(), S("预收处理"));
    // The demo's unconfirmed contract of this month has not been pre-received either.
    EXPECT_EQ(shown(), (QStringList{"2612000003", "2612900001"}));
    EXPECT_EQ(chooser->ComboBox3->currentText(), S("未预收"));
    EXPECT_EQ(chooser->Label6->text(), S("共计[ 2 ]份订单"));
    EXPECT_EQ(chooser->DateTimePicker1->value(), "20261201");

    chooser = open("JZCL");
    EXPECT_EQ(chooser->windowTitle(), S("结帐处理"));
    EXPECT_EQ(chooser->ComboBox3->currentText(), S("已预收"));
    EXPECT_EQ(shown(), (QStringList{"2612000002", "2612900002"}));

    chooser = open("TKCL");
    EXPECT_EQ(chooser->windowTitle(), S("退款处理"));
    EXPECT_EQ(chooser->ComboBox1->currentText(), S("已退车"));
    EXPECT_EQ(shown(), (QStringList{"2612900003"}));
}

TEST_F(FinanceChooser, TheSearchTakesTypedTextAsAValue) {
    // The apostrophe would end a quoted SQL text early if the name were pasted into the statement.
    // "O'Ne" finds "O'Neil", so this search accepts part of a name.
    insertContract({{"yhmc", S("O'Neil")}}, "2612900001");
    Thtxzf* chooser = open("YSCL");
    // Lifts the condition the step set by itself. With it in place the delivered contract
    // 2612000001 is not listed, as the pre-receipt list in the test above shows.
    chooser->ComboBox3->setText(S("所有"));
    chooser->Edit1->setText(S("O'Ne"));
    chooser->search_spbtn->run();
    EXPECT_EQ(shown(), (QStringList{"2612900001"}));
    chooser->Edit1->clear();
    chooser->ComboBox1->setText(S("已交车"));
    chooser->search_spbtn->run();
    EXPECT_EQ(shown(), (QStringList{"2612000001"}));
}

TEST_F(FinanceChooser, AnUnconfirmedContractIsNotOpenedAndAConfirmedOneIs) {
    insertContract({}, "2612900001");
    Thtxzf* chooser = open("YSCL");
    // The button acts on the list's current row, so Locate decides which contract is opened. The
    // expected message is registered before the click because the dialog comes up during it.
    ASSERT_TRUE(dm->cds_xsht->Locate("htbh", "2612000003"));
    dialogs().expect(S("提示"), S("销售经理还没确认，请确认后再收款。"));
    chooser->open_spbtn->run();
    EXPECT_FALSE(paymentForm());
    ASSERT_TRUE(dm->cds_xsht->Locate("htbh", "2612900001"));
    chooser->open_spbtn->run();
    Txskpf* payment = paymentForm();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->windowTitle(), S("预收处理"));
    EXPECT_EQ(payment->Edit4->text(), "2612900001");
    EXPECT_EQ(payment->Edit2->text(), S("管理员"));
    EXPECT_EQ(payment->sure_spbtn->text(), S("收款"));
}

TEST_F(FinanceChooser, TheDepositOpensPaymentInDepositMode) {
    insertContract({}, "2612900001");
    // Differs from the first contract in its business type alone, which is what the refusal below
    // goes by.
    insertContract({{"ywlx", S("装潢")}}, "2612900002");
    Thtxzf* chooser = open("YSCL");
    ASSERT_TRUE(dm->cds_xsht->Locate("htbh", "2612900002"));
    dialogs().expect(S("提示"), S("不是新车销售不用收定金。"));
    chooser->dj_tn->run();
    ASSERT_TRUE(dm->cds_xsht->Locate("htbh", "2612900001"));
    chooser->dj_tn->run();
    Txskpf* payment = paymentForm();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->DepositMode, "1");
    // In deposit mode the amount is already filled in and locked, so the operator cannot type
    // another.
    EXPECT_FALSE(payment->Panel4->isEnabled());
    EXPECT_FALSE(payment->Edit1->isEnabled());
    EXPECT_EQ(payment->Edit1->text(), "2000.00");
}

TEST_F(FinanceChooser, TheInvoiceChangeNeedsAnInvoiceAndTheFormOfItsOwn) {
    insertContract({}, "2612900001");
    insertContract({{"fph", "FP001"}}, "2612900002");
    Thtxzf* chooser = open("YSCL");
    ASSERT_TRUE(dm->cds_xsht->Locate("htbh", "2612900001"));
    dialogs().expect(S("提示"), S("无发票信息,不能改发票。"));
    chooser->btn_fp->run();
    ASSERT_TRUE(dm->cds_xsht->Locate("htbh", "2612900002"));
    // The click does not return until the modal form closes, so what happens inside the form is
    // registered beforehand and runs while it is open.
    dialogs().expectModal(QStringLiteral("fpxgnrf"), [this](QDialog& dialog) {
        // The request already holds the contract and its present invoice number when the form
        // comes up.
        EXPECT_EQ(dm2->cds_fpxg->FieldByName(QStringLiteral("htbh")).AsString().trimmed(), S("2612900002"));
        EXPECT_EQ(dm2->cds_fpxg->FieldByName(QStringLiteral("fph")).AsString().trimmed(), S("FP001"));
        // closing without saving gives the request up
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        dialog.reject();
    });
    chooser->btn_fp->run();
    // Nothing pending proves that the form and its question really appeared; otherwise the checks
    // inside the handler would have been skipped unnoticed.
    EXPECT_EQ(dialogs().pending(), 0);
}

} // namespace
} // namespace tarvik::testing
