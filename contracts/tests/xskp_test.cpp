// Payment processing: advances in both receipt modes, 收清, the settlement and its audit, the
// delivery, the extra receipts and payouts, and a step failing half-way storing nothing.
#include "contracts/tests/paymentfixture.h"

#include "contracts/htsk.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

// Operates the payment form on contracts inserted directly into the database and then reads back
// the receipts in htsk and the amounts and states in xsht. ReceiptMode chooses between one sum and
// one receipt per category and has to be set before the form opens. The contract's cwzt moves from
// 1 through 2 and 3 to 4, and each case inserts its contract at the state it needs. Questions and
// messages are scripted before the action that shows them. The later cases inject failures or
// change rows behind the form, to show that a step stores everything or nothing.
class Payment : public PaymentTest {};

// Pays 3000 by the first method and 300 by card in one save. That gives two receipts with
// consecutive numbers, and the contract moves from 10000 owed to 6700.
TEST_F(Payment, OneSumAdvanceWithASecondMethodWritesTwoNumberedReceipts) {
    insertContract();
    // The next number is read before the form opens, so the checks are relative to it and do not
    // depend on which receipts the test data already holds.
    const int first = nextSerial();
    openPayment();
    // One sum per payment method: the advance panel hidden, the amount typed, the second method offered.
    EXPECT_FALSE(form->Panel4->isVisible());
    EXPECT_TRUE(form->Panel7->isVisible());
    EXPECT_FALSE(form->Edit1->isReadOnly());
    // The whole amount owed is offered as the default; the case overwrites it to make a partial
    // payment.
    EXPECT_EQ(form->Edit1->text(), "10000.00");
    EXPECT_EQ(form->ST->text(), S("未预收"));
    EXPECT_FALSE(form->js_btn->isVisible());
    form->Edit1->setText("3000");
    form->sk2_edt->setText("300");
    form->fkfs2_cmb->setText(S("刷卡"));
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("收款信息保存成功。"));
    form->sure_spbtn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    const QList<StoredReceipt> rows = receipts();
    ASSERT_EQ(rows.size(), 2);
    // The number is S, then 2612, then the serial padded to five digits, so serial 7 would read
    // S261200007.
    EXPECT_EQ(rows[0].zyh, QStringLiteral("S2612%1").arg(first, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(rows[0].fklb, S("预收"));
    EXPECT_EQ(rows[0].je, 3000);
    EXPECT_EQ(serial(rows[1].zyh), first + 1);
    EXPECT_EQ(rows[1].je, 300);
    EXPECT_EQ(scalar(QStringLiteral("select fkfs from htsk where zyh = '%1'").arg(rows[1].zyh)).toString(),
              S("刷卡"));
    EXPECT_EQ(scalar(QStringLiteral("select fkr from htsk where zyh = '%1'").arg(rows[0].zyh)).toString(),
              S("测试客户"));
    // 3000 + 300 = 3300 is paid and 10000 - 3300 = 6700 is left; the state stays at 1 because the
    // advance is not complete.
    EXPECT_EQ(contractAmount("yfk"), 3300);
    EXPECT_EQ(contractAmount("qkje"), 6700);
    EXPECT_EQ(contractText("cwzt"), "1");
    // The advance is not complete: the form stays and shows what is still owed.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Edit1->text(), "6700.00");
}

// The first receipt's number is fetched even when its amount is 0. No receipt is written for it,
// so the only stored one carries first + 1 and the series has a gap.
TEST_F(Payment, AZeroFirstAmountLeavesTheFetchedNumberUnused) {
    insertContract();
    const int first = nextSerial();
    openPayment();
    form->Edit1->setText("0");
    form->sk2_edt->setText("300");
    form->fkfs2_cmb->setText(S("刷卡"));
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("收款信息保存成功。"));
    form->sure_spbtn->run();
    const QList<StoredReceipt> rows = receipts();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(serial(rows[0].zyh), first + 1);
    EXPECT_EQ(rows[0].je, 300);
}

// The check for the missing method comes after the confirmation question. Even the first amount,
// which is complete, is not stored when the second one is refused.
TEST_F(Payment, ASecondAmountWithoutItsMethodIsRefused) {
    insertContract();
    openPayment();
    form->sk2_edt->setText("300");
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("付款方式2不能为空。"));
    form->sure_spbtn->run();
    EXPECT_TRUE(receipts().isEmpty());
    EXPECT_EQ(contractAmount("yfk"), 0);
}

// Takes the insurance and decoration shares only and leaves the other categories at 0, to show
// which receipts result and what the form offers for the next payment.
TEST_F(Payment, AdvanceByCategoryWritesOneReceiptPerCategoryFromTheNextNumber) {
    ReceiptMode = QStringLiteral("1");
    insertContract();
    const int first = nextSerial();
    openPayment();
    EXPECT_TRUE(form->Panel4->isVisible());
    EXPECT_TRUE(form->Edit1->isReadOnly());
    // The estimates are offered as the advance.
    EXPECT_EQ(dm->cds_xsht->FieldByName("ysck").AsFloat(), 8000);
    // These categories also start with estimates, so they are set to 0, or they would be taken
    // along and produce receipts of their own.
    for (const char* f : {"ysck", "ysspf", "ysqtf", "ysdksxf"})
        setField(f, "0");
    setField("ysbxf", "1000");
    setField("yszsf", "500");
    // The fields were set by code, so the total is recalculated by hand: 1000 + 500 = 1500.
    form->recalcAdvanceTotal();
    EXPECT_EQ(form->Edit1->text(), "1500.00");
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("收款信息保存成功。"));
    form->sure_spbtn->run();
    const QList<StoredReceipt> rows = receipts();
    // Categories with an amount of 0 write no receipt, so two remain of the possible ones.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].fklb, S("保险费-预收"));
    // In this mode the numbers begin one after the serial read above, at first + 1, and then run
    // on without a gap.
    EXPECT_EQ(serial(rows[0].zyh), first + 1);
    EXPECT_EQ(rows[1].fklb, S("装潢费-预收"));
    EXPECT_EQ(serial(rows[1].zyh), first + 2);
    EXPECT_EQ(contractAmount("yfk"), 1500);
    EXPECT_EQ(contractAmount("qkje"), 8500);
    // Shown again: each category offers what it still lacks.
    EXPECT_EQ(dm->cds_xsht->FieldByName("ysbxf").AsFloat(), 0);
    EXPECT_EQ(dm->cds_xsht->FieldByName("ysck").AsFloat(), 8000);
    // The open shares are offered again: the 10000 less the 1500 just paid make 8500, with
    // insurance at 0 and the vehicle still at its full 8000.
    EXPECT_EQ(form->Edit1->text(), "8500.00");
}

// A single category may be 0, but not the sum of them: the refusal follows the question, and no
// receipt is written.
TEST_F(Payment, AByCategoryAdvanceOfNothingIsRefused) {
    ReceiptMode = QStringLiteral("1");
    insertContract();
    openPayment();
    form->clearAdvance();
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("本次收款为零,不能收款！"));
    form->sure_spbtn->run();
    EXPECT_TRUE(receipts().isEmpty());
}

TEST_F(Payment, AnEmptyAdvanceFieldIsRefusedInItsOrder) {
    ReceiptMode = QStringLiteral("1");
    insertContract();
    openPayment();
    setField("yszsf", "");
    // Clear makes the field null. That is different from a 0, which means that nothing is taken
    // for the category and is accepted.
    dm->cds_xsht->FieldByName("yszsf").Clear();
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("预收装潢费不能为空。"));
    form->sure_spbtn->run();
    EXPECT_TRUE(receipts().isEmpty());
}

// A contract saved by the editor leaves its advance columns empty; with the premium paid by the
// customer (自付) the insurance advance gets no estimate, and the save must still go through in both
// receipt modes (with one sum the advance panel is hidden and nothing could be typed into it).
TEST_F(Payment, ASelfPaidPremiumLeftEmptyIsNoAdvanceAndTheSaveGoesThrough) {
    // Both modes run on the same contract number, so each pass first removes the receipts and the
    // contract that the pass before it stored.
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        ReceiptMode = QString::fromLatin1(mode);
        exec(QStringLiteral("delete from htsk where htbh = '%1'").arg(QString::fromLatin1(kContract)));
        exec(QStringLiteral("delete from xsht where htbh = '%1'").arg(QString::fromLatin1(kContract)));
        // The premium is paid by the customer, so it is 0 here and the total falls to 9500; the
        // update that follows then empties the advance columns.
        insertContract({{"bxfkfs", S("自付")}, {"bxfhj", "0"}, {"ygzje", "9500"}, {"qkje", "9500"}});
        exec(QStringLiteral("update xsht set ysck = null, ysbxf = null, yszsf = null, ysspf = null, "
                            "ysqtf = null, ysdksxf = null, yszje = null where htbh = '%1'")
                 .arg(QString::fromLatin1(kContract)));
        openPayment();
        // Opening the form turns the empty insurance advance into a 0, which lets it pass the
        // check that refuses empty fields.
        EXPECT_EQ(dm->cds_xsht->FieldByName("ysbxf").AsString(), "0");
        // Only with one sum can the amount be typed; by category the field is read-only and shows
        // the sum of the shares.
        if (ReceiptMode == QLatin1String("0")) form->Edit1->setText("3000");
        dialogs().expectQuestion(S("确认对此车进行收款？"), true);
        dialogs().expectInfo(S("收款信息保存成功。"));
        form->sure_spbtn->run();
        EXPECT_EQ(dialogs().pending(), 0);
        // By category the estimates are taken: 8000 + 500 + 300 + 200 = 9000, with nothing for the
        // insurance.
        EXPECT_EQ(contractAmount("yfk"), ReceiptMode == QLatin1String("0") ? 3000 : 9000);
        EXPECT_EQ(contractAmount("ysbxf"), 0);
        EXPECT_FALSE(receipts().isEmpty());
    }
}

// Paying everything at once leads from the save straight into the marking. Only the offer is
// asked; the separate question of the marking button must not follow, and a box that was not
// scripted would reveal it.
TEST_F(Payment, TheFullAdvanceOffersToMarkItAndMarksWithoutAskingAgain) {
    insertContract();
    openPayment();
    EXPECT_EQ(form->Edit1->text(), "10000.00");
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("收款信息保存成功。"));
    dialogs().expectQuestion(S("该车预收款已收完，是否将此车标记为\"已预收\"？"), true);
    dialogs().expectInfo(S("该车已标记为\"已预收\"。"));
    form->sure_spbtn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(contractText("cwzt"), "2");
    EXPECT_EQ(contractAmount("yfk"), 10000);
    // Marking copies the advance into the actual amounts, from which the settlement later starts.
    EXPECT_EQ(contractAmount("sjzje"), 10000);
    EXPECT_EQ(contractAmount("sjck"), 8000);
    EXPECT_EQ(contractAmount("sjjqx"), 300) << "the actual items take their estimates";
    // The two insurance items add up to the premium share: 300 + 700 = 1000.
    EXPECT_EQ(contractAmount("sjsyx"), 700);
    EXPECT_FALSE(form->isVisible());
}

// Only 3000 has been paid, so the marking is refused after its question, and both the state and
// the form stay as they were.
TEST_F(Payment, MarkingTheAdvanceIsRefusedUntilItIsPaid) {
    insertContract({{"yfk", "3000"}, {"qkje", "7000"}});
    openPayment();
    dialogs().expectQuestion(S("您确实要将此车标记为款项\"已预收\"吗？"), true);
    dialogs().expectInfo(S("未交足预收款项。"));
    form->ys_btn->run();
    EXPECT_EQ(contractText("cwzt"), "1");
    EXPECT_TRUE(form->isVisible());
}

// Starts with dszt at 2 and with the advance paid in full, so that the marking itself goes through
// and its effect on the approval columns can be seen.
TEST_F(Payment, MarkingTheAdvanceOpensTheApprovalAgainAfterARefusal) {
    insertContract({{"yfk", "10000"}, {"qkje", "0"}, {"yszje", "10000"}, {"dszt", "2"}});
    exec(S("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'SHLC', '1')"));
    exec(S("insert into shszb (bh, lb, nr, shjb, shjs, shzw) values (9, '销售', '预收处理', 1, '李娜', "
           "'销售经理')"));
    // The two rows inserted above supply a setting and one step for 预收处理: level 1, held by 李娜 as
    // 销售经理. The form opens after them so that both are in place when it works.
    openPayment();
    dialogs().expectQuestion(S("您确实要将此车标记为款项\"已预收\"吗？"), true);
    dialogs().expectInfo(S("该车已标记为\"已预收\"。"));
    form->ys_btn->run();
    EXPECT_EQ(contractText("cwzt"), "2");
    // The approval starts over: 2 becomes 4, and the contract takes auditor, position, step and
    // level from the configured row.
    EXPECT_EQ(contractText("dszt"), "4");
    EXPECT_EQ(contractText("dsr"), S("李娜"));
    EXPECT_EQ(contractText("dszw"), S("销售经理"));
    EXPECT_EQ(contractText("dshj"), S("预收处理"));
    EXPECT_EQ(contractText("dsjb"), "1");
}

// Opened from the list of contracts not yet pre-received, the form shows its own contract while it
// tells that it marked it: the list that no longer holds the contract is read again only after.
TEST_F(Payment, MarkingTheAdvanceTellsItBeforeTheListLeavesTheContractOut) {
    insertContract({{"yfk", "10000"}, {"qkje", "0"}, {"yszje", "10000"}});
    // A second contract in the same state gives the list something to show once the first has left
    // it; the form would then stand on the wrong customer.
    insertContract({{"yhmc", "另一位客户"}, {"dph", "LTEST0000000000002"}}, QStringLiteral("T2"));
    openPayment();
    // Replaces the form's dataset with a list limited to state 1, so the contract drops out of it
    // as soon as it is marked and the list is read again.
    OpenWith(
        *dm->cds_xsht,
        QStringLiteral("select * from xsht where jxsh = '100001' and cwzt = '1' and htbh in (:a, :b) order "
                       "by htbh desc"),
        {{QStringLiteral("a"), QString::fromLatin1(kContract)}, {QStringLiteral("b"), QStringLiteral("T2")}});
    // The list holds two contracts, so the cursor is placed on the one that the form is about.
    ASSERT_TRUE(dm->cds_xsht->Locate(QStringLiteral("htbh"), QString::fromLatin1(kContract)));
    const QString told = S("该车已标记为\"已预收\"。");
    QStringList readBeforeTold;
    // Runs each time the dataset is opened again and notes the customer it then stands on.
    dm->cds_xsht->AfterOpen.connect([&](ClientDataSet&) {
        // Only a reopening between the question and the message is noted. Opening the list
        // earlier, or reading it again after the message, is allowed.
        if (!dialogs().texts().contains(told) &&
            dialogs().texts().contains(S("您确实要将此车标记为款项\"已预收\"吗？")))
            readBeforeTold << dm->cds_xsht->FieldByName(QStringLiteral("yhmc")).AsString().trimmed();
    });
    dialogs().expectQuestion(S("您确实要将此车标记为款项\"已预收\"吗？"), true);
    dialogs().expectInfo(told);
    form->ys_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(contractText("cwzt"), "2");
    // The list must stay empty; if it does not, the customers shown too early are printed in the
    // failure message.
    EXPECT_TRUE(readBeforeTold.isEmpty()) << readBeforeTold.join(u',').toStdString();
}

// Takes the deposit of 2000 once through the form and then tries to take it a second time.
TEST_F(Payment, TheDepositIsOfferedAndRefusedOnceItIsPaid) {
    insertContract();
    openPayment();
    form->deposit();
    EXPECT_EQ(form->DepositMode, "1");
    EXPECT_EQ(form->Edit1->text(), "2000.00");
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("收款信息保存成功。"));
    form->sure_spbtn->run();
    EXPECT_EQ(contractAmount("yfk"), 2000);
    // After the save the form returns to ordinary receipts by itself.
    EXPECT_EQ(form->DepositMode, "0");
    // The mode is set directly, without going through deposit(), so that the check inside the save
    // is the one that refuses.
    form->DepositMode = QStringLiteral("1");
    dialogs().expectInfo(S("该合同定金已经收取。"));
    // This refusal comes before the confirmation question, so only the message is scripted.
    form->sure_spbtn->run();
    EXPECT_EQ(receipts().size(), 1);
}

// ---------------------------------------------------------------- settlement

struct SettlementCase {
    // Appears in the trace of a failure, so that the row of the table can be recognised.
    const char* name;
    // The value for ReceiptMode: 1 compares the categories one by one, 0 compares only the totals.
    const char* mode;
    // Holds just what differs from the shared advance; whatever is not named keeps the value it
    // was paid with.
    QMap<QString, QString> amounts;
    QStringList categories; // the receipts written, in number order
    // Both lists run parallel to categories. A 0 marks the side that the receipt leaves empty, so
    // one of the two is 0 at each position.
    QList<double> je, zcje;
    // The difference with its sign: positive when the customer still has to pay, negative when
    // money goes back.
    double tkje;
};

// Settles contracts whose advance of 10000 is fully paid but whose actual amounts differ from it,
// and compares the receipts, the difference and the closing balances with a table.
TEST_F(Payment, SettlementWritesTheDifferenceAsTopUpsAndRefunds) {
    // The common starting point: advance and actual amounts are equal, 8000 + 1000 + 500 + 300 +
    // 200 = 10000, and nothing is owed.
    const QMap<QString, QString> advance{
        {"cwzt", "2"},    {"ysck", "8000"},  {"ysbxf", "1000"},  {"yszsf", "500"}, {"ysspf", "300"},
        {"ysqtf", "200"}, {"ysdksxf", "0"},  {"yszje", "10000"}, {"yfk", "10000"}, {"qkje", "0"},
        {"sjck", "8000"}, {"sjbxf", "1000"}, {"sjzsf", "500"},   {"sjspf", "300"}, {"sjqtf", "200"},
        {"sjdksxf", "0"}, {"sjzje", "10000"}};
    // In the first row the vehicle goes from 8000 to 7000 and the insurance from 1000 to 1200. By
    // category this gives a refund of 1000 and a top-up of 200, together -800. With one sum only
    // the difference of the totals is written, and none when it is 0.
    const SettlementCase cases[] = {
        {"by category: car lower, insurance higher",
         "1",
         {{"sjck", "7000"}, {"sjbxf", "1200"}, {"sjzje", "9200"}},
         {S("车款-退款"), S("保险费-补款")},
         {0, 200},
         {1000, 0},
         -800},
        {"one sum, nothing changed", "0", {}, {}, {}, {}, 0},
        {"one sum, more to pay", "0", {{"sjzje", "10500"}, {"sjqtf", "700"}}, {S("补款")}, {500}, {0}, 500},
        {"one sum, a refund", "0", {{"sjzje", "9500"}, {"sjzsf", "0"}}, {S("退款")}, {0}, {500}, -500},
    };
    int n = 0;
    for (const SettlementCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptMode = QString::fromLatin1(c.mode);
        // Each row has its own contract, so receipts and states of one row cannot reach the next.
        const QString htbh = QStringLiteral("261291000%1").arg(n++);
        // The row's amounts are laid over a copy, because the advance is needed unchanged for the
        // rows that follow.
        QMap<QString, QString> values = advance;
        for (auto it = c.amounts.cbegin(); it != c.amounts.cend(); ++it)
            values[it.key()] = it.value();
        insertContract(values, htbh);
        const int first = nextSerial();
        openPayment(htbh);
        EXPECT_TRUE(form->js_btn->isVisible());
        EXPECT_EQ(form->ST->text(), S("已预收"));
        dialogs().expectQuestion(S("您确实要将此车标记为款项\"已结帐\"吗？"), true);
        dialogs().expectInfo(S("该车已标记为\"已结帐\"。"));
        form->js_btn->run();
        EXPECT_EQ(dialogs().pending(), 0);
        const QList<StoredReceipt> rows = receipts(htbh);
        // Ends the case when the number of receipts is wrong, since the loop below uses the same
        // index for the rows and the expected lists.
        ASSERT_EQ(rows.size(), c.categories.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].fklb, c.categories[i]);
            EXPECT_EQ(rows[i].je, c.je[i]);
            EXPECT_EQ(rows[i].zcje, c.zcje[i]);
            // The unused side has to be null in the database and not 0, so reading the amount
            // alone would not be enough.
            EXPECT_EQ(rows[i].jeNull, c.je[i] == 0) << "an amount is income or expenditure, never both";
            // The settlement uses the next serial for its first receipt and skips none, unlike the
            // advance by category.
            EXPECT_EQ(serial(rows[i].zyh), first + i);
        }
        EXPECT_EQ(contractText("cwzt", htbh), "3");
        EXPECT_EQ(contractAmount("tkje", htbh), c.tkje);
        // The paid amount ends at the actual total: in the first row 10000 - 800 = 9200.
        EXPECT_EQ(contractAmount("yfk", htbh), 10000 + c.tkje);
        // Nothing was owed before, so the balance is the difference with its sign turned: a refund
        // of 800 appears as 800.
        EXPECT_EQ(contractAmount("qkje", htbh), -c.tkje);
        EXPECT_EQ(contractText("jssj", htbh), "20261217100000");
        EXPECT_FALSE(form->isVisible());
    }
}

// Checks which items enter the actual sums. The flag bxyhdf decides whether the 100 in sjbxyhje
// raises or lowers the premium: 300 + 700 + 100 = 1100 with 是, and 300 + 700 - 100 = 900 with 否.
TEST_F(Payment, TheSumOfActualItemsFollowsTheAdvanceFlags) {
    struct {
        const char* flag;
        double insurance;
    } cases[] = {{"是", 1100}, {"否", 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        exec(S("delete from xsht where htbh = '%1'").arg(S(kContract)));
        insertContract(
            {{"cwzt", "2"}, {"ysbxf", "1000"}, {"yszje", "1000"}, {"sjzje", "1000"}, {"bxyhdf", S(c.flag)}});
        openPayment();
        setField("sjjqx", "300");
        setField("sjsyx", "700");
        setField("sjbxyhje", "100");
        // A conspicuous amount that would show up in the sum at once if it were counted.
        setField("sjybsr", "999"); // not part of the premium
        setField("spfkfs", S("自付"));
        // With spfkfs at 自付 the 5000 is left out, so the plate share consists of the 200 service
        // fee alone.
        setField("sjclgzs", "5000"); // paid by the customer: not counted
        setField("sjspfwf", "200");
        // The button does the adding up; setting the fields by itself does not supply the sums
        // checked next.
        form->cxButton2->click();
        EXPECT_EQ(dm->cds_xsht->FieldByName("sjbxf").AsFloat(), c.insurance);
        EXPECT_EQ(dm->cds_xsht->FieldByName("sjspf").AsFloat(), 200);
        // Drops the record in edit and then the changes already posted, so the next flag starts
        // without leftovers in the shared dataset.
        dm->cds_xsht->Cancel();
        dm->cds_xsht->CancelUpdates();
    }
}

// In state 2 the save button stores the actual amounts and not a payment. The difference of 8600 -
// 8000 = 600 is recorded, but a receipt for it is written only by the settlement.
TEST_F(Payment, SavingTheActualAmountsKeepsTheStateAndStoresTheDifference) {
    insertContract({{"cwzt", "2"}, {"ysck", "8000"}, {"yszje", "8000"}, {"sjck", "8000"}, {"sjzje", "8000"}});
    openPayment();
    setField("sjck", "8600");
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("收款信息保存成功。"));
    form->sure_spbtn->run();
    EXPECT_EQ(contractAmount("tkje"), 600);
    // Only the vehicle's amount was set, so the total of 8600 shows that the save adds it up
    // again.
    EXPECT_EQ(contractAmount("sjzje"), 8600);
    EXPECT_EQ(contractText("cwzt"), "2");
    EXPECT_TRUE(receipts().isEmpty());
    EXPECT_FALSE(form->isVisible());
}

// At state 3 only the audit is left: saving is hidden, and the audit moves the contract to 4.
TEST_F(Payment, AuditClosesTheSettlement) {
    insertContract({{"cwzt", "3"}});
    openPayment();
    EXPECT_TRUE(form->jsh_btn->isVisible());
    EXPECT_FALSE(form->sure_spbtn->isVisible());
    dialogs().expectQuestion(S("您确实要将此车标记为款项\"已结审\"吗？"), true);
    dialogs().expectInfo(S("该车已标记为\"已结审\"。"));
    form->jsh_btn->run();
    EXPECT_EQ(contractText("cwzt"), "4");
}

// A decoration contract can be delivered right after it has been settled, so a single press runs
// through both steps.
TEST_F(Payment, OtherBusinessIsDeliveredAfterItsSettlement) {
    insertContract({{"cwzt", "2"},
                    {"ywlx", S("装潢")},
                    {"yszje", "500"},
                    {"sjzje", "500"},
                    {"yszsf", "500"},
                    {"sjzsf", "500"},
                    {"yfk", "500"}});
    openPayment();
    dialogs().expectQuestion(S("您确实要将此车标记为款项\"已结帐\"吗？"), true);
    dialogs().expectInfo(S("该车已标记为\"已结帐\"。"));
    // The first question is the offer that follows the settlement, the second belongs to the
    // delivery itself; both have to be accepted before it takes place.
    dialogs().expectQuestion(S("是否要对该客户进行交货处理？"), true);
    dialogs().expectQuestion(S("要对该订单进行交货吗？"), true);
    dialogs().expectInfo(S("该订单交货成功。"));
    form->js_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // The delivery changes the contract's own state zt, which is separate from the payment state
    // cwzt, and enters the delivery date.
    EXPECT_EQ(contractText("zt"), "4");
    EXPECT_EQ(contractText("jcrq"), "20261217");
}

// The contract is at state 2. The delivery then ends without a question or a message, and zt keeps
// its 1.
TEST_F(Payment, DeliveryDoesNothingBeforeTheSettlement) {
    insertContract({{"cwzt", "2"}, {"ywlx", S("装潢")}});
    openPayment();
    form->deliver();
    EXPECT_TRUE(dialogs().boxes().isEmpty());
    EXPECT_EQ(contractText("zt"), "1");
}

// ---------------------------------------------------------------- extra receipts and payouts

TEST_F(Payment, TheCardFeeIsTakenAsIncomeOrPaidOut) {
    insertContract();
    openPayment();
    // Without an amount the button only asks for one; no question follows and nothing is written.
    dialogs().expectInfo(S("    请输入刷卡手续费！     "));
    form->cxButton4->click();
    setField("sksxf", "50");
    dialogs().expectQuestion(S("您确实要收取刷卡手续费吗？"), true);
    dialogs().expectInfo(S("    刷卡手续费收取成功！     "));
    form->cxButton4->click();
    // The sign decides the direction: 50 becomes income, while -20 becomes an expenditure of 20
    // with the income side left null.
    setField("sksxf", "-20");
    dialogs().expectQuestion(S("您确实要收取刷卡手续费吗？"), true);
    dialogs().expectInfo(S("    刷卡手续费收取成功！     "));
    form->cxButton4->click();
    const QList<StoredReceipt> rows = receipts();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].fklb, S("刷卡手续费"));
    EXPECT_EQ(rows[0].je, 50);
    EXPECT_TRUE(rows[1].jeNull);
    EXPECT_EQ(rows[1].zcje, 20);
    // Card fees are numbered in the S series, like the ordinary receipts; the refund of a returned
    // vehicle starts with T.
    EXPECT_TRUE(rows[0].zyh.startsWith('S'));
    EXPECT_TRUE(form->isVisible());
}

// The contract has two rebate records. The button pays the one on which the dataset stands, and
// pressing it again for the same record must not produce a second payout.
TEST_F(Payment, TheInsuranceRebateIsWrittenForTheCurrentRecordOncePerRecord) {
    insertContract({{"cwzt", "2"}, {"yszje", "10000"}, {"sjzje", "10000"}});
    exec(S("insert into bxdl (bh, jxsh, htbh, dph, bxfh, xsy, fgsh, tbr) values "
           "(71, '100001', '%1', 'LTEST0000000000001', 300, '张伟', '', '投保人甲'), "
           "(72, '100001', '%1', 'LTEST0000000000001', 200, '王芳', '', '投保人乙')")
             .arg(S(kContract)));
    for (int press = 0; press < 2; ++press) {
        // The payout closes the form, so it is opened again for the second press.
        openPayment();
        ASSERT_TRUE(form->bxff_btn->isVisible());
        // Moves away from the first record, to show that the payout follows the cursor and does
        // not take 71, the first one inserted.
        dm->cds_bxdl->Locate("bh", 72);
        dialogs().expectQuestion(S("您确实要支出保险返利吗？"), true);
        dialogs().expectInfo(S("    保险返还生成成功！     "));
        form->bxff_btn->run();
        EXPECT_FALSE(form->isVisible());
    }
    // The second press runs through the same question and message, yet there is still a single
    // row.
    ASSERT_EQ(scalar(S("select count(*) from htsk where fklb = '保险返还'")).toInt(), 1);
    EXPECT_EQ(scalar(S("select zcje from htsk where fklb = '保险返还'")).toDouble(), 200);
    // The payout keeps the number of its rebate record, which ties it to 72 and not just to the
    // contract.
    EXPECT_EQ(scalar(S("select pzh from htsk where fklb = '保险返还'")).toString().trimmed(), "72");
    EXPECT_EQ(scalar(S("select fkr from htsk where fklb = '保险返还'")).toString(), S("投保人乙"));
    // Entered here is the salesperson of the rebate record, not the signed-in operator.
    EXPECT_EQ(scalar(S("select trim(czy) from htsk where fklb = '保险返还'")).toString(), S("王芳"));
    EXPECT_EQ(scalar(S("select fkfs from htsk where fklb = '保险返还'")).toString(), S("现金"));
}

TEST_F(Payment, TheReferralFeeIsPaidToTheReferrer) {
    insertContract({{"cwzt", "2"}, {"yszje", "10000"}, {"sjzje", "10000"}});
    // The fee, the payee and the vehicle come from this customer record; the contract itself holds
    // none of them.
    exec(S("insert into khda (khdm, jxsh, htbh, dph, jsfy, jsr, xsy, fgsh) values "
           "('K26120001', '100001', '%1', 'LTEST0000000000001', 500, '介绍人丙', '张伟', '')")
             .arg(S(kContract)));
    openPayment();
    ASSERT_TRUE(form->jsf_btn->isVisible());
    dialogs().expectQuestion(S("您确实要支出介绍费吗？"), true);
    dialogs().expectInfo(S("    介绍费生成成功！     "));
    form->jsf_btn->run();
    // The payee is the referrer and not the buyer, and the remark holds the vehicle's number.
    ASSERT_EQ(scalar(S("select count(*) from htsk where fklb = '转介绍费支出'")).toInt(), 1);
    EXPECT_EQ(scalar(S("select zcje from htsk where fklb = '转介绍费支出'")).toDouble(), 500);
    EXPECT_EQ(scalar(S("select fkr from htsk where fklb = '转介绍费支出'")).toString(), S("介绍人丙"));
    EXPECT_EQ(scalar(S("select zy from htsk where fklb = '转介绍费支出'")).toString().trimmed(),
              "LTEST0000000000001");
}

// The refund takes the advance total when the actual total is 0, here 9000. When both are 0 there
// is nothing to pay back, and the step is refused.
TEST_F(Payment, TheRefundOfAReturnedVehicleUsesTheAdvanceWhenNothingWasSettled) {
    insertContract({{"zt", "5"}, {"yszje", "9000"}, {"sjzje", "0"}});
    openPayment();
    ASSERT_TRUE(form->tk_btn->isVisible());
    // The reason contains an apostrophe on purpose: it has to reach the receipt unchanged and must
    // not end a text literal in the SQL.
    form->Edit5->setCurrentText(S("退车'退款"));
    dialogs().expectQuestion(S("您确实要退车退款吗？"), true);
    dialogs().expectInfo(S("退款成功。"));
    form->tk_btn->run();
    const QList<StoredReceipt> rows = receipts();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].zyh.startsWith(QStringLiteral("T2612")));
    EXPECT_EQ(rows[0].fklb, S("退车-退款"));
    EXPECT_EQ(rows[0].zcje, 9000);
    EXPECT_EQ(scalar(S("select zy from htsk where fklb = '退车-退款'")).toString(), S("退车'退款"));
    // The refund moves the contract from 5 to 6, so it no longer counts as waiting for one.
    EXPECT_EQ(contractText("zt"), "6");

    // The second contract has a number of its own, so its empty receipt list says nothing about
    // the refund above.
    insertContract({{"zt", "5"}, {"yszje", "0"}, {"sjzje", "0"}}, QStringLiteral("2612900002"));
    openPayment(QStringLiteral("2612900002"));
    dialogs().expectQuestion(S("您确实要退车退款吗？"), true);
    dialogs().expectInfo(S("退款的金额为零，请检查。"));
    form->tk_btn->run();
    EXPECT_TRUE(receipts(QStringLiteral("2612900002")).isEmpty());
    // After the refusal the contract stays at 5, so the refund can still be made once there is an
    // amount.
    EXPECT_EQ(contractText("zt", QStringLiteral("2612900002")), "5");
}

// The refund is for a returned vehicle only: a contract another workstation refunded meanwhile, or whose
// return was taken back, gets no second refund and keeps its state, however the form stood on it.
TEST_F(Payment, ARefundOfAContractNoLongerReturnedIsRefusedAndWritesNothing) {
    const struct {
        const char* why;
        const char* state;
    } cases[] = {{"refunded meanwhile", "6"}, {"its return taken back", "4"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Gives 2612900011 and 2612900012, one contract for each reason.
        const QString htbh = QStringLiteral("26129000%1").arg(++n + 10);
        insertContract({{"zt", "5"}, {"yszje", "9000"}, {"sjzje", "0"}}, htbh);
        openPayment(htbh);
        ASSERT_TRUE(form->tk_btn->isVisible());
        // Changed directly in the database after the form was opened: the form still shows state 5
        // and offers the refund, so only a check at the time of writing can refuse it.
        exec(S("update xsht set zt = '%1' where htbh = '%2'").arg(S(c.state), htbh));
        dialogs().expectQuestion(S("您确实要退车退款吗？"), true);
        // The form's own words, then the server's reason.
        dialogs().expectInfo(S("退款失败，请检查。\n该合同不是已退车状态，不能退车退款！"));
        form->tk_btn->run();
        EXPECT_TRUE(receipts(htbh).isEmpty());
        // The state set by the other side has to survive; a refund that went through would have
        // written 6 over the 4.
        EXPECT_EQ(contractText("zt", htbh), c.state);
    }
}

// ---------------------------------------------------------------- one transaction per step

TEST_F(Payment, AnAdvanceFailingAtItsLastReceiptStoresNothing) {
    ReceiptMode = QStringLiteral("1");
    insertContract();
    // The trigger rejects only the receipt for the other fee, so the receipts before it have
    // already been inserted when the save fails.
    exec(S("create trigger refuse_other_fee before insert on htsk when new.fklb = '其它费-预收' "
           "begin select raise(abort, 'injected failure'); end"));
    openPayment();
    // The case is about what is stored and not about the exact order of boxes, so each question
    // gets a yes and the texts are searched afterwards.
    dialogs().setLenient(true);
    dialogs().answer(mbYes);
    form->sure_spbtn->run();
    EXPECT_TRUE(dialogs().texts().contains(S("收款信息保存失败。")));
    EXPECT_TRUE(receipts().isEmpty()) << "the receipts before the failing one are not stored either";
    EXPECT_EQ(contractAmount("yfk"), 0);
    EXPECT_EQ(contractAmount("qkje"), 10000);
    EXPECT_EQ(dm->cds_htsk->ChangeCount(), 0)
        << "the failed attempt's receipts are not kept for the next save";

    // Once the database takes them, the same save stores everything.
    exec(QStringLiteral("drop trigger refuse_other_fee"));
    // Empties the record of boxes, so that the success message found below can only come from the
    // second save.
    dialogs().clear();
    dialogs().answer(mbYes);
    form->sure_spbtn->run();
    EXPECT_TRUE(dialogs().texts().contains(S("收款信息保存成功。")));
    // One receipt for each category with an estimate: 8000, 1000, 500, 300 and 200, together
    // 10000. Receipts left over from the failed attempt would raise the count.
    EXPECT_EQ(receipts().size(), 5);
    EXPECT_EQ(contractAmount("yfk"), 10000);
}

// The vehicle needs a refund of 8000 - 7000 = 1000 and the other fee a top-up of 500 - 200 = 300.
// The trigger stops the top-up, and the refund written before it must disappear too.
TEST_F(Payment, ASettlementFailingAtItsLastReceiptStoresNothing) {
    ReceiptMode = QStringLiteral("1");
    insertContract({{"cwzt", "2"},
                    {"ysck", "8000"},
                    {"ysqtf", "200"},
                    {"yszje", "8200"},
                    {"yfk", "8200"},
                    {"sjck", "7000"},
                    {"sjqtf", "500"},
                    {"sjzje", "7500"}});
    exec(S("create trigger refuse_other_fee before insert on htsk when new.fklb = '其它费-补款' "
           "begin select raise(abort, 'injected failure'); end"));
    openPayment();
    dialogs().setLenient(true);
    dialogs().answer(mbYes);
    form->js_btn->run();
    EXPECT_TRUE(dialogs().texts().contains(S("该车标记为\"已结帐\"时出现故障。")));
    EXPECT_TRUE(receipts().isEmpty());
    // State, paid amount and difference belong to the same step as the receipts, so they keep
    // their old values as well.
    EXPECT_EQ(contractText("cwzt"), "2");
    EXPECT_EQ(contractAmount("yfk"), 8200);
    EXPECT_EQ(contractAmount("tkje"), 0);
}

// Lists for each payment state which of the four steps the form offers, so a change to the rules
// can be compared with one table.
TEST_F(Payment, AllStepsOpenFromTheTableOfStates) {
    struct {
        const char* cwzt;
        const char* state;
        bool save, mark, settle, audit;
    } cases[] = {{"1", "未预收", true, true, false, false},
                 {"2", "已预收", true, false, true, false},
                 {"3", "已结帐", false, false, false, true},
                 {"4", "已结审", false, false, false, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwzt);
        const QString htbh = QStringLiteral("261292000%1").arg(n++);
        insertContract({{"cwzt", c.cwzt}, {"yszje", "10000"}, {"sjzje", "10000"}}, htbh);
        openPayment(htbh);
        EXPECT_EQ(form->ST->text(), S(c.state));
        EXPECT_EQ(form->sure_spbtn->isVisible(), c.save);
        EXPECT_EQ(form->ys_btn->isVisible(), c.mark);
        EXPECT_EQ(form->js_btn->isVisible(), c.settle);
        EXPECT_EQ(form->jsh_btn->isVisible(), c.audit);
        // Unlike the four steps, this action does not depend on the payment state.
        EXPECT_TRUE(form->cx_spbtn->isEnabled());
        EXPECT_FALSE(form->yh_btn->isVisible()) << "no mortgage";
        // The date button is closed only once the contract has been audited.
        EXPECT_EQ(form->rq_btn->isEnabled(), QString::fromLatin1(c.cwzt) != "4");
        // The contract on display is given up before the next one opens in the same dataset.
        dm->cds_xsht->Cancel();
        dm->cds_xsht->CancelUpdates();
    }
}

// The loan of 6000 is the open rest after 4000 paid. One press records it as a receipt and then
// marks the bank's payment as confirmed.
TEST_F(Payment, TheMortgageArrivalRecordsTheLoanAndConfirmsTheBank) {
    insertContract({{"fkfs", S("银行按揭")},
                    {"dkje", "6000"},
                    {"bank", S("示范银行")},
                    {"yfk", "4000"},
                    {"qkje", "6000"},
                    {"yszje", "10000"}});
    openPayment();
    EXPECT_TRUE(form->yh_btn->isVisible());
    dialogs().expectQuestion(S("您确认按揭到款了吗？"), true);
    dialogs().expectQuestion(S("确认对此车进行收款？"), true);
    dialogs().expectInfo(S("收款信息保存成功。"));
    // With 4000 + 6000 = 10000 the advance is complete, so the marking is offered. It is declined
    // here, and the confirmation of the loan has to follow nevertheless.
    dialogs().expectQuestion(S("该车预收款已收完，是否将此车标记为\"已预收\"？"), false);
    dialogs().expectInfo(S("该客户的按揭贷款确认成功。"));
    form->yh_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    const QList<StoredReceipt> rows = receipts();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].je, 6000);
    // The remark and the bank are filled in from the contract's loan, without any typing in the
    // form.
    EXPECT_EQ(scalar(S("select zy from htsk where htbh = '%1'").arg(S(kContract))).toString(),
              S("银行贷款转账"));
    EXPECT_EQ(scalar(S("select yh from htsk where htbh = '%1'").arg(S(kContract))).toString(), S("示范银行"));
    EXPECT_EQ(contractText("yhqr"), "1");
    // The confirmation also records who gave it, here the signed-in operator.
    EXPECT_EQ(contractText("yhqrr"), S("管理员"));
    EXPECT_EQ(contractAmount("yfk"), 10000);
}

// With 3000 paid the ordinary invoice is refused. Choosing the special invoice lifts this limit,
// and the choice is handed on to the dialog.
TEST_F(Payment, InvoicingIsRefusedWhileTheAdvanceIsShortAndOpensTheInvoiceFormByName) {
    insertContract({{"yfk", "3000"}});
    openPayment();
    dialogs().expectInfo(S("未交足预收款项,需要开票的请选中特殊开票。"));
    form->kp_btn->run();
    form->specialYes->setChecked(true);
    // The invoicing dialog is recognised by its object name, and its fields are looked up by name
    // as well, so this case needs no knowledge of its class.
    dialogs().expectModal(QStringLiteral("htkpdf"), [](QDialog& dialog) {
        EXPECT_EQ(dialog.property("SpecialInvoice").toString(), S("是"));
        // Date and operator are filled in beforehand from the signed-in session.
        EXPECT_EQ(dialog.findChild<MaskEdit*>(QStringLiteral("MaskEdit1"))->value(), ServerDateCompact);
        EXPECT_EQ(dialog.findChild<DBComboBox*>(QStringLiteral("Edit3"))->text(), OperatorName);
        dialog.reject();
    });
    form->kp_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

// The question is answered first with no and then with yes: the first answer has to keep the typed
// 7777, the second has to remove it from the dataset.
TEST_F(Payment, ClosingWithUnsavedAmountsAsksBeforeDiscardingThem) {
    insertContract();
    openPayment();
    setField("ysck", "7777");
    dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbNo);
    form->Close_btn->run();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dm->cds_xsht->FieldByName("ysck").AsFloat(), 7777);
    dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
    form->Close_btn->run();
    EXPECT_FALSE(form->isVisible());
    // The shared dataset must not carry the discarded amount along, or a later save could still
    // store it.
    EXPECT_EQ(dm->cds_xsht->ChangeCount(), 0);
    // The database has kept its 0 throughout, as typing alone stores nothing.
    EXPECT_EQ(contractAmount("ysck"), 0);
    EXPECT_FALSE(dm->cds_htsk->Active()) << "the receipt list goes with the form";
}

TEST_F(Payment, InvoicingHandsTheInvoiceToTheInvoicingDialogAndCloses) {
    insertContract({{"yfk", "10000"}, {"kpcj", "500"}});
    // Registers a plain dialog under the class name by which the payment form asks for it, with
    // just the fields whose object names the form fills in.
    registry_.add(QStringLiteral("Thtkpdf"), [] {
        auto* d = new QDialog;
        d->setObjectName(QStringLiteral("Thtkpdf"));
        for (const char* name : {"kpmc_edt", "MaskEdit1", "Edit2"})
            (new QLineEdit(d))->setObjectName(QString::fromLatin1(name));
        auto* operatorBox = new DBComboBox(d);
        operatorBox->setObjectName(QStringLiteral("Edit3"));
        return d;
    });
    openPayment();
    // The script sees the dialog after the payment form has filled it, so the checks cover exactly
    // what is handed over.
    dialogs().expectModal(QStringLiteral("Thtkpdf"), [](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("kpmc_edt")->text(), S("测试客户"));
        EXPECT_EQ(d.findChild<QLineEdit*>("MaskEdit1")->text(), "20261217");
        // 8000 for the vehicle less the 500 in kpcj gives 7500.
        EXPECT_EQ(d.findChild<QLineEdit*>("Edit2")->text(), "7500")
            << "the budget price less the other discount";
        EXPECT_EQ(d.findChild<DBComboBox*>("Edit3")->currentText(), S("管理员"));
        // The advance is fully paid, so no special invoice is needed and the mark stays at 否.
        EXPECT_EQ(d.property("SpecialInvoice").toString(), S("否"));
        // Accepting the dialog, in contrast to rejecting it, ends the payment form as well, as the
        // last check shows.
        d.accept();
    });
    form->kp_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_FALSE(form->isVisible());
}

} // namespace
} // namespace tarvik::testing
