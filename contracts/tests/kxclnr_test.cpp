// The single payment entry: a new receipt by hand, its checks, and the receipt opened from payment
// processing with only the summary and the remark open.
#include "contracts/kxclnr.h"
#include "contracts/tests/paymentfixture.h"

#include "contracts/htsk.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

// Opens the single entry form over the shared dataset dm->cds_htsk, either on a new row or on a
// stored receipt. The form is kept in `entry` for the test and for TearDown, so a test should call
// only one of the two open methods, and once.
class PaymentEntry : public PaymentTest {
  protected:
    // As the payments list opens it for a new receipt.
    Tkxclnrf* openNew() {
        SetUpReceiptRecord();
        // The condition uses a number no receipt carries, so the dataset opens with its columns
        // but without rows, and Append then starts the new receipt.
        OpenWith(*dm->cds_htsk, QStringLiteral("select * from htsk where zyh = '$#$#'"));
        dm->cds_htsk->Append();
        dm->cds_htsk->FieldByName("skr").SetAsString(OperatorName);
        entry = new Tkxclnrf;
        // The mode is set before show(), so the form is already in it when it appears.
        // openStoredAdvance leaves it at its default.
        entry->EntryMode = QStringLiteral("new");
        entry->show();
        return entry;
    }
    // As the payments list opens it on the receipt S261290001 of an advance of 300, the contract's
    // only one.
    Tkxclnrf* openStoredAdvance() {
        insertContract();
        insertReceipt("S261290001", S("预收"), 300, 0);
        SetUpReceiptRecord();
        OpenWith(*dm->cds_htsk, QStringLiteral("select * from htsk where htbh = :h"),
                 {{"h", QString::fromLatin1(kContract)}});
        entry = new Tkxclnrf;
        entry->show();
        return entry;
    }
    void TearDown() override {
        // The form goes before the base class takes down the client whose dataset it shows. A test
        // that opens no entry here leaves the pointer null, and deleting that does nothing.
        delete entry;
        PaymentTest::TearDown();
    }
    // QLineEdit::setText does not emit textEdited, which Qt reserves for input by the user. The
    // signal is sent by hand so that the form's handlers run as if the text had been typed.
    void setText(const char* field, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(entry->control(QString::fromLatin1(field)));
        e->setText(text);
        emit e->textEdited(text);
    }
    Tkxclnrf* entry = nullptr;
};

TEST_F(PaymentEntry, ANewPaymentGetsAnHNumberAndTheServerTime) {
    insertContract();
    // Taken before the save, since the save uses up this serial and a later call would give the
    // one after it.
    const int next = nextSerial();
    openNew();
    setText("htbh", QString::fromLatin1(kContract));
    choose(entry->fklb_cmb, S("退款"));
    choose(entry->fkfs_cmb, S("现金"));
    // Choosing expense turns the captions round: fkr becomes the payee and skr the payer. It also
    // decides the column of the amount, so the 500 below lands in zcje and je stays null.
    entry->expenseRadio->setChecked(true);
    EXPECT_EQ(entry->label("fkr")->text(), S("收款人"));
    EXPECT_EQ(entry->label("skr")->text(), S("付款人"));
    entry->Edit1->setText("500");
    dialogs().expectInfo(S("保存款项信息成功。"));
    entry->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_FALSE(entry->isVisible());
    const QList<StoredReceipt> rows = receipts();
    ASSERT_EQ(rows.size(), 1);
    // The number is H, year and month, then the serial padded to five digits: serial 7 gives
    // H261200007.
    EXPECT_EQ(rows[0].zyh, QStringLiteral("H2612%1").arg(next, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(rows[0].zcje, 500);
    EXPECT_TRUE(rows[0].jeNull);
    // The time is that of the server clock, which the payment fixture sets to 10:00 on 17 December
    // 2026.
    EXPECT_EQ(scalar(S("select fksj from htsk where htbh = '%1'").arg(S(kContract))).toString(),
              "20261217100000");
    EXPECT_EQ(scalar(S("select trim(czy) from htsk where htbh = '%1'").arg(S(kContract))).toString(),
              S("管理员"));
}

// The steps build on each other: each fills in what the previous message asked for, so the save
// gets one check further. Reordering them would change which message appears.
TEST_F(PaymentEntry, TheChecksStopInTheirOrderBeforeAnythingIsTouched) {
    openNew();
    const struct {
        std::function<void()> fill;
        const char* message;
    } steps[] = {
        {[] {}, "请选择付款类别。"},
        {[this] { choose(entry->fklb_cmb, S("退款")); }, "请选择付款方式。"},
        {[this] {
             // openNew has already filled in the operator, so skr must be emptied to reach its
             // check.
             choose(entry->fkfs_cmb, S("现金"));
             setText("skr", QString());
         },
         "经办人不能为空，请重输。"},
        {[this] { setText("skr", S("李娜")); }, "金额不能为空，请重输。"},
        {[this] { entry->Edit1->setText("12.3.4"); }, "金额输入格式不对，请重输。"},
    };
    for (const auto& s : steps) {
        s.fill();
        dialogs().expectInfo(S(s.message));
        entry->save_btn->run();
        EXPECT_EQ(dialogs().pending(), 0) << s.message;
    }
    // None of the five refused saves may have left a receipt with an H number behind.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from htsk where zyh like 'H%'")).toInt(), 0);
}

TEST_F(PaymentEntry, LettersAreRefusedInTheAmount) {
    openNew();
    // Sends real key events, because the refusal happens as keys arrive. The 'a' is dropped and
    // the digits around it stay.
    QTest::keyClicks(entry->Edit1, "12a3");
    EXPECT_EQ(entry->Edit1->text(), "123");
}

TEST_F(PaymentEntry, SwitchingAnIncomeToAPaymentLeavesTheIncomeAsItWas) {
    openStoredAdvance();
    EXPECT_TRUE(entry->incomeRadio->isChecked());
    EXPECT_EQ(entry->Edit1->text(), "300");
    entry->expenseRadio->setChecked(true);
    entry->Edit1->setText("120");
    choose(entry->fkfs_cmb, S("现金"));
    dialogs().expectInfo(S("保存款项信息成功。"));
    entry->save_btn->run();
    const QList<StoredReceipt> rows = receipts();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].zyh, "S261290001");
    // The same row now carries both amounts: je keeps the 300 of the advance and zcje takes the
    // 120 just entered. No second receipt is created.
    EXPECT_EQ(rows[0].je, 300);
    EXPECT_EQ(rows[0].zcje, 120);
}

// Another workstation deletes the receipt while it is open: the save is refused, told by the refused
// row and then in the entry's own words, the entry stays open and nothing is written.
TEST_F(PaymentEntry, AReceiptDeletedMeanwhileIsRefusedInItsOwnWordsAndTheEntryStaysOpen) {
    openStoredAdvance();
    choose(entry->fkfs_cmb, S("现金"));
    entry->Edit1->setText("280");
    // The row is removed behind the client's back. Its dataset still holds the receipt, so the
    // conflict comes to light only when the save reaches the server.
    client().server().exec(QStringLiteral("delete from htsk where zyh = 'S261290001'"));
    dialogs()
        .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
        .expectInfo(S("保存款项信息失败，请检查网络。"));
    entry->save_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_TRUE(entry->isVisible());
    // The refused save must not bring the deleted receipt back as a new row.
    EXPECT_TRUE(receipts().isEmpty());
}

TEST_F(PaymentEntry, OpenedFromPaymentProcessingOnlyTheSummaryAndRemarkChange) {
    // The contract's paid amount is set to match the receipt, as insertReceipt writes only the
    // receipt row.
    insertContract({{"yfk", "300"}});
    insertReceipt("S261290001", S("预收"), 300, 0);
    openPayment();
    // Payment processing opens the entry on the current row, so the receipt has to be located
    // first.
    ASSERT_TRUE(dm->cds_htsk->Locate("zyh", "S261290001"));
    // The handler is registered before the action is triggered, because the modal dialog blocks
    // there until it closes. The handler then works the form from inside, and its successful save
    // ends the dialog.
    dialogs().expectModal(QStringLiteral("tarvik::Tkxclnrf"), [this](QDialog& d) {
        auto& e = static_cast<Tkxclnrf&>(d);
        EXPECT_TRUE(qobject_cast<QLineEdit*>(e.control("htbh"))->isReadOnly());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(e.control("pzh"))->isReadOnly());
        EXPECT_FALSE(e.fklb_cmb->isEnabled());
        EXPECT_FALSE(e.incomeRadio->isEnabled());
        EXPECT_FALSE(e.expenseRadio->isEnabled());
        auto* zy = qobject_cast<QLineEdit*>(e.control("zy"));
        EXPECT_FALSE(zy->isReadOnly());
        zy->setText(S("改过的摘要"));
        emit zy->textEdited(zy->text());
        dialogs().expectInfo(S("保存款项信息成功。"));
        e.save_btn->run();
    });
    form->N1->trigger();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(scalar(S("select zy from htsk where zyh = 'S261290001'")).toString(), S("改过的摘要"));
    // The payment time stays as insertReceipt wrote it, on the 16th, although the server clock
    // stands on the 17th.
    EXPECT_EQ(scalar(S("select fksj from htsk where zyh = 'S261290001'")).toString(), "20261216100000");
    EXPECT_EQ(scalar(S("select je from htsk where zyh = 'S261290001'")).toDouble(), 300);
}

} // namespace
} // namespace tarvik::testing
