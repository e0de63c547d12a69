// 撤销 in payment processing: one finance step back, each in one transaction.
#include "contracts/tests/paymentfixture.h"

#include "core/datam.h"
#include "platform/data/clientdataset.h"

#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

// Runs the same undo button against contracts in different finance states and checks what is
// stored afterwards. The state in cwzt selects the step: 4 goes back to 3, 3 to 2, and 2 to 1,
// while a contract still taking advances has its marked receipts cancelled instead. Tests store
// the contract and receipts, open the form, mark receipts if needed, and register the expected
// dialogs before running the button, since the dialogs appear during that call. Refused or failing
// undos must leave the stored state and amounts as they were.
class PaymentUndo : public PaymentTest {
  protected:
    // Marks the receipt with this number in the form's list, as a double-click does.
    void mark(const QString& zyh) {
        // The toggle acts on the current row of the receipt list, so the row must be found first,
        // and the form must already be open.
        ASSERT_TRUE(dm->cds_htsk->Locate("zyh", zyh));
        form->toggleReceiptMark();
    }
};

TEST_F(PaymentUndo, TheAuditGoesBackToTheSettlement) {
    insertContract({{"cwzt", "4"}});
    openPayment();
    // The second argument is the answer given to the question; true lets the undo go on.
    dialogs().expectQuestion(S("您确实要撤消结审吗？"), true);
    dialogs().expectInfo(S("该车已撤消结审。"));
    form->cx_spbtn->run();
    EXPECT_EQ(contractText("cwzt"), "3");
}

TEST_F(PaymentUndo, TheSettlementGoesBackWithItsReceiptsAndARefundedContractIsReturnedAgain) {
    // The settlement amount tkje is taken back out of both balances: paid becomes 9200 - (-800) =
    // 10000 and owed becomes 800 + (-800) = 0. After that tkje itself is cleared, and zt returns
    // from 6 to 5.
    insertContract({{"cwzt", "3"},
                    {"zt", "6"},
                    {"tkje", "-800"},
                    {"yfk", "9200"},
                    {"qkje", "800"},
                    {"jssj", "20261216120000"}});
    insertReceipt("S261290001", S("预收"), 10000, 0);
    // This receipt and the next four belong to the settlement and are removed with it, including
    // the one numbered with T. The advance before them and the card fee after them stay.
    insertReceipt("S261290002", S("车款-退款"), 0, 1000);
    insertReceipt("S261290003", S("保险费-补款"), 200, 0);
    insertReceipt("S261290004", S("保险返还"), 0, 150);
    insertReceipt("S261290005", S("转介绍费支出"), 0, 100);
    insertReceipt("T261290006", S("退车-退款"), 0, 9200);
    insertReceipt("S261290007", S("刷卡手续费"), 30, 0);
    openPayment();
    dialogs().expectQuestion(S("您确实要撤消结帐吗？"), true);
    dialogs().expectInfo(S("该车已撤消结帐。"));
    form->cx_spbtn->run();
    EXPECT_EQ(contractText("cwzt"), "2");
    EXPECT_EQ(contractText("zt"), "5");
    EXPECT_EQ(contractText("jssj"), "");
    EXPECT_EQ(contractAmount("yfk"), 10000) << "a refund settlement raises the paid amount back";
    EXPECT_EQ(contractAmount("qkje"), 0);
    EXPECT_EQ(contractAmount("tkje"), 0);
    QStringList kept;
    for (const StoredReceipt& r : receipts())
        kept << r.fklb;
    // The comparison includes the order, so the advance has to be read back before the card fee.
    EXPECT_EQ(kept, (QStringList{S("预收"), S("刷卡手续费")}));
}

TEST_F(PaymentUndo, ASettlementUndoThatFailsDeletesNothing) {
    insertContract({{"cwzt", "3"}, {"tkje", "500"}, {"yfk", "10500"}});
    insertReceipt("S261290002", S("补款"), 500, 0);
    // The trigger makes any delete from the receipts table fail, which breaks the undo at the
    // point where it removes the settlement receipt.
    exec(S("create trigger keep_receipts before delete on htsk begin select raise(abort, 'injected "
           "failure'); end"));
    openPayment();
    dialogs().setLenient(true);
    dialogs().answer(mbYes);
    form->cx_spbtn->run();
    // The failure message is looked for among all collected texts, as no single dialog was
    // registered in advance here.
    EXPECT_TRUE(dialogs().texts().contains(S("该车撤消结帐时出现故障。")));
    EXPECT_EQ(contractText("cwzt"), "3");
    // A completed undo would have left 10500 - 500 = 10000 and state 2. The old values show that
    // the contract change did not survive the failed delete.
    EXPECT_EQ(contractAmount("yfk"), 10500);
    EXPECT_EQ(receipts().size(), 1);
}

TEST_F(PaymentUndo, TheAdvanceIsRefusedForDeliveredAndReturnedContracts) {
    // The first value goes into zt: 4 is a delivered contract, 5 a returned one. Each has its own
    // refusal text, and no confirming question is expected before it.
    const std::pair<const char*, const char*> cases[] = {
        {"4", "该销售合同已交车，不能撤销预收，请做退车处理！"}, {"5", "该销售合同已退车，不能撤销预收！"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const QString htbh = QStringLiteral("261293000%1").arg(n++);
        insertContract({{"cwzt", "2"}, {"zt", c.first}, {"yszje", "10000"}, {"sjzje", "10000"}}, htbh);
        openPayment(htbh);
        dialogs().expectInfo(S(c.second));
        form->cx_spbtn->run();
        EXPECT_EQ(contractText("cwzt", htbh), "2");
        // Drops any edit still held in the contract dataset, so that nothing from this contract is
        // carried into the next pass.
        dm->cds_xsht->Cancel();
        dm->cds_xsht->CancelUpdates();
    }
}

TEST_F(PaymentUndo, TheCompletedAdvanceGoesBackKeepingItsReceipts) {
    // No receipt is marked here, and none is deleted. The undo clears the advance amounts and the
    // state, but the 10000 paid stays because its receipt stays.
    insertContract({{"cwzt", "2"},
                    {"ysck", "8000"},
                    {"yszje", "10000"},
                    {"sjck", "8000"},
                    {"sjjqx", "300"},
                    {"sjzje", "10000"},
                    {"yfk", "10000"},
                    {"qkje", "0"}});
    insertReceipt("S261290001", S("预收"), 10000, 0);
    openPayment();
    dialogs().expectQuestion(S("您确实要撤消预收吗？"), true);
    dialogs().expectInfo(S("该车已撤消预收。"));
    form->cx_spbtn->run();
    EXPECT_EQ(contractText("cwzt"), "1");
    EXPECT_EQ(contractText("zt"), "1");
    for (const char* f : {"ysck", "yszje", "sjck", "sjjqx", "sjzje"})
        EXPECT_EQ(contractAmount(f), 0) << f;
    EXPECT_EQ(contractAmount("yfk"), 10000);
    EXPECT_EQ(receipts().size(), 1);
}

TEST_F(PaymentUndo, SelectedAdvanceReceiptsAreCancelled) {
    // Cancelling the 500 receipt moves that amount from paid to owed: 3500 - 500 = 3000 and 6500 +
    // 500 = 7000.
    insertContract({{"yfk", "3500"}, {"qkje", "6500"}, {"yszje", "3500"}});
    insertReceipt("S261290001", S("预收"), 3000, 0);
    insertReceipt("S261290002", S("预收"), 500, 0);
    openPayment();
    mark("S261290002");
    dialogs().expectQuestion(S("您确实要撤消预收吗？"), true);
    dialogs().expectInfo(S("该车撤消预收成功。"));
    form->cx_spbtn->run();
    ASSERT_EQ(receipts().size(), 1);
    EXPECT_EQ(receipts()[0].zyh, "S261290001");
    EXPECT_EQ(contractAmount("yfk"), 3000);
    EXPECT_EQ(contractAmount("qkje"), 7000);
}

TEST_F(PaymentUndo, CancellingEveryAdvanceReceiptOfAMortgageResetsTheBankConfirmation) {
    insertContract({{"fkfs", S("银行按揭")},
                    {"yhqr", "1"},
                    {"yfk", "3500"},
                    {"qkje", "6500"},
                    {"yszje", "3500"},
                    {"zt", "4"}});
    insertReceipt("S261290001", S("预收"), 3000, 0);
    insertReceipt("S261290002", S("预收"), 500, 0);
    openPayment();
    // Marks are kept per row, so the first survives when the cursor moves on to the second. With
    // both receipts cancelled, paid falls to 0, owed rises to 6500 + 3500 = 10000, and yhqr goes
    // from 1 back to 0.
    mark("S261290001");
    mark("S261290002");
    dialogs().expectQuestion(S("您确实要撤消预收吗？"), true);
    dialogs().expectInfo(S("该车撤消预收成功。"));
    form->cx_spbtn->run();
    EXPECT_TRUE(receipts().isEmpty());
    EXPECT_EQ(contractAmount("yfk"), 0);
    EXPECT_EQ(contractAmount("qkje"), 10000);
    EXPECT_EQ(contractAmount("yszje"), 0);
    EXPECT_EQ(contractText("yhqr"), "0");
}

TEST_F(PaymentUndo, AWrongOrMissingSelectionStoresNothing) {
    insertContract({{"yfk", "3000"}, {"qkje", "7000"}});
    insertReceipt("S261290001", S("预收"), 3000, 0);
    insertReceipt("S261290002", S("刷卡手续费"), 30, 0);
    openPayment();
    // The question comes before the selection is checked, so it is expected even when nothing is
    // marked.
    dialogs().expectQuestion(S("您确实要撤消预收吗？"), true);
    dialogs().expectInfo(S("请选中需要撤销的收费项目！"));
    form->cx_spbtn->run();
    // One valid advance together with a card fee is refused as a whole; the advance is not
    // cancelled on its own.
    mark("S261290001");
    mark("S261290002");
    dialogs().expectQuestion(S("您确实要撤消预收吗？"), true);
    dialogs().expectInfo(S("请选择正确的付款类别！"));
    form->cx_spbtn->run();
    EXPECT_EQ(receipts().size(), 2);
    EXPECT_EQ(contractAmount("yfk"), 3000);
    // A second double-click clears the mark.
    mark("S261290002");
    // The mark lives in the row's xzbz field, and an empty string means unmarked. This also shows
    // that the refused undo left the marks in place, since otherwise this toggle would have set it
    // again.
    EXPECT_EQ(dm->cds_htsk->FieldByName("xzbz").AsString(), "");
}

// The sales manager without the settlement and final-audit rights may take receipts but neither
// undo (which asks the settlement right) nor audit.
using PaymentUndoAsManager = AsManager<PaymentTest>;

TEST_F(PaymentUndoAsManager, UndoAndSettlementNeedTheirRights) {
    exec(QStringLiteral("delete from czygn_jxs where bmdm = '100001' and czydm = '800002' and gndm in "
                        "('B040107', 'B040109')"));
    // A settled contract could be undone by a user holding the right, so the unchanged state and
    // receipt below come from the refusal.
    insertContract({{"cwzt", "3"}, {"tkje", "500"}, {"yfk", "10500"}});
    insertReceipt("S261290002", S("补款"), 500, 0);
    openPayment();
    for (FormAction* action : {form->cx_spbtn, form->jsh_btn}) {
        dialogs().expectError(S("对不起，您没有该功能的操作权限。   "));
        action->run();
    }
    // Nothing pending means that both buttons showed their error, rather than doing nothing
    // silently.
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(contractText("cwzt"), "3");
    EXPECT_EQ(receipts().size(), 1);
}

} // namespace
} // namespace tarvik::testing
