// The approval forms against the real procedures: a decision per step, the records of a contract,
// the change explanation and the resubmitted contract decided again, the waiting documents.

#include "contracts/dsdj.h"
#include "contracts/sh.h"
#include "contracts/sh1.h"
#include "contracts/shjl.h"
#include "contracts/tests/htlistfixture.h"
#include "core/datam.h"
#include "core/functiontree.h"
#include "core/queries.h"
#include "platform/ui/dbcontrols.h"
#include "platform/text/utf8.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// Works on demo contract 2612000002, whose pending step lies in its own row: dshj the step, dsjb
// the level, dszw the position, dsr the person and dszt the state. A form decides the step, the
// server moves these fields on according to the levels in shszb, and the tests read them back with
// pending(). Decisions leave rows in shjlb, which the record forms show and complete.
class Approvals : public ContractListTest {
  protected:
    void SetUp() override {
        // The base fixture comes first because the SQL below changes its demo contract.
        ContractListTest::SetUp();
        // Two levels of order confirmation; the confirmed demo contract waits at the first.
        exec(S(
            "insert into shszb (lb, nr, shjb, shzw, shjs) values ('销售', '订单确认', 1, '管理员', '管理员'),"
            " ('销售', '订单确认', 2, '总经理', '孙二'), ('销售', '结帐处理', 1, '管理员', '管理员');"
            "update xsht set dshj = '订单确认', dsjb = 1, dsr = '管理员', dszw = '管理员', dszt = '1' "
            "where htbh = '2612000002'"));
    }
    // Reads person, level, position, step state, step and contract status in that order.
    // "孙二|2|总经理|1|订单确认|1" is level 2 of the order confirmation, waiting for 孙二, on a contract of
    // status 1.
    QString pending() {
        return text(
            QStringLiteral("select dsr || '|' || dsjb || '|' || dszw || '|' || dszt || '|' || dshj || '|' "
                           "|| zt from xsht where htbh = '2612000002'"));
    }
    // The form the contract editor opens for the contract's pending step.
    std::unique_ptr<Tsh_f> decisionForm(const QString& step) {
        // The pending fields are copied from the row once, before FormShow() sets up the buttons
        // from them. A form kept after a decision therefore still holds the old level, which the
        // level test makes use of.
        auto form = std::make_unique<Tsh_f>();
        form->DocumentNo = QStringLiteral("2612000002");
        form->StepName = step;
        form->PendingStep = text(QStringLiteral("select dshj from xsht where htbh = '2612000002'"));
        form->PendingState = text(QStringLiteral("select dszt from xsht where htbh = '2612000002'"));
        form->PendingLevel = text(QStringLiteral("select dsjb from xsht where htbh = '2612000002'")).toInt();
        form->FormShow();
        return form;
    }
    // Loads the datasets the record forms work on. They are not refreshed by a decision, so this
    // is called again before the records are opened another time.
    void openContract() {
        OpenWith(*dm->cds_xsht, QStringLiteral("select * from xsht where htbh = '2612000002'"));
        OpenWith(*dm->cds_shjl, QStringLiteral("select * from shjlb where bh = '2612000002' order by shsj"));
    }
};

} // namespace

TEST_F(Approvals, TheDecisionButtonsFollowThePendingStep) {
    struct Case {
        const char* what;
        const char* step;
        const char* state;
        bool enabled, reject;
    };
    // The states are the values of dszt. Whether a decision can be made depends on step and state
    // together, while the reject button's visibility follows the step alone: in states 2 and 3 it
    // is shown but disabled.
    const Case cases[] = {
        {"the waiting step", "订单确认", "1", true, true},
        {"another step than the one waiting", "预收处理", "1", false, false},
        {"not passed", "订单确认", "2", false, true},
        {"rejected", "订单确认", "3", false, true},
        {"resubmitted", "订单确认", "4", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("update xsht set dszt = '%1' where htbh = '2612000002'").arg(S(c.state)));
        auto form = decisionForm(S(c.step));
        EXPECT_EQ(form->windowTitle(), S("审核"));
        EXPECT_EQ(form->Edit1->text(), S("管理员"));
        EXPECT_EQ(form->MaskEdit1->value(), QStringLiteral("20261217100000"));
        for (QAction* a : {form->close_btn, form->save_btn, form->xg_btn})
            EXPECT_EQ(a->isEnabled(), c.enabled) << a->text().toStdString();
        EXPECT_EQ(form->close_btn->isVisible(), c.reject);
    }
    // The last state set in the loop was '4', which allows decisions, and step and pending step
    // agree here, so the hidden button is due to the step 结帐处理 itself.
    exec(QStringLiteral("update xsht set dshj = '结帐处理' where htbh = '2612000002'"));
    EXPECT_FALSE(decisionForm(S("结帐处理"))->close_btn->isVisible());
}

TEST_F(Approvals, DecisionsMoveTheContractLevelByLevel) {
    auto form = decisionForm(S("订单确认"));
    // The apostrophe checks that the opinion reaches the table unchanged instead of ending an SQL
    // string early.
    form->Memo1->setPlainText(S("同意'签约"));
    // Answering no must leave the contract exactly where it was.
    dialogs().expectAnswer(S("提示"), S("确认执行“通过”操作么？"), false);
    form->xg_btn->trigger();
    EXPECT_EQ(pending(), S("管理员|1|管理员|1|订单确认|1"));
    dialogs().expectAnswer(S("提示"), S("确认执行“通过”操作么？"), true);
    dialogs().expect(S("信息"), S("  操作成功！    "));
    form->xg_btn->trigger();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Level 1 has passed, so person and position now come from the second shszb row of the step,
    // and the state is '1' again for the new level.
    EXPECT_EQ(pending(), S("孙二|2|总经理|1|订单确认|1"));
    EXPECT_EQ(text(QStringLiteral("select shr || '|' || shsj || '|' || zt || '|' || shyj from shjlb")),
              S("管理员|20261217100000|1|同意'签约"));
    // The same form again: the level it knew has been decided, which the server says after the words.
    dialogs().expectAnswer(S("提示"), S("确认执行“通过”操作么？"), true);
    // The form still carries level 1 while the contract is at level 2. The server refuses, so a
    // level cannot be decided twice from an old form.
    dialogs().expect(S("提示"), S("操作失败。\n该单据不在此审核环节，不能审核！"));
    form->xg_btn->trigger();
    // The second level does not pass.
    auto second = decisionForm(S("订单确认"));
    dialogs().expectAnswer(S("提示"), S("确认执行“不通过”操作么？"), true);
    dialogs().expect(S("信息"), S("  操作成功！    "));
    second->save_btn->trigger();
    // Not passing changes only the state, from '1' to '2'; level, person and position stay, so the
    // same level decides again later.
    EXPECT_EQ(pending(), S("孙二|2|总经理|2|订单确认|1"));
    // Not passed: work on the contract waits.
    dialogs().expectError(S("对不起，该单据'订单确认'环节还未完成审核流程。  "));
    // CheckQX reports the unfinished step itself and returns false, which tells the caller to
    // stop.
    EXPECT_FALSE(CheckQX(QStringLiteral("xsht"), QStringLiteral("dsr"), QStringLiteral("2612000002"), true));
}

TEST_F(Approvals, RejectionVoidsTheContract) {
    auto form = decisionForm(S("订单确认"));
    dialogs().expectAnswer(S("提示"), S("执行驳回后该订单将被作废，确认继续执行“驳回”操作么？"), true);
    dialogs().expect(S("信息"), S("  操作成功！    "));
    form->close_btn->trigger();
    // The level does not move on: the state becomes '3' and the contract status '9'. The
    // contract's vehicle then stands at '0' in the stock table.
    EXPECT_EQ(pending(), S("管理员|1|管理员|3|订单确认|9"));
    EXPECT_EQ(text(QStringLiteral("select zt from jxs_clkc where dph = 'LYLS5CA26TK000102'")),
              QStringLiteral("0"));
}

TEST_F(Approvals, ANotPassedContractIsExplainedResubmittedAndDecidedAgainFromItsRecord) {
    auto form = decisionForm(S("订单确认"));
    dialogs().expectAnswer(S("提示"), S("确认执行“不通过”操作么？"), true);
    dialogs().expect(S("信息"), S("  操作成功！    "));
    form->save_btn->trigger();
    openContract();

    // The salesperson's view of the record: only the explanation.
    {
        Tshjl_f records;
        records.StepName = S("订单确认");
        // Registered before choose(), which opens the record form and returns only after the
        // handler has closed it.
        dialogs().expectModal(QStringLiteral("sh1_f"), [&](QDialog& d) {
            auto& record = static_cast<Tsh1_f&>(d);
            EXPECT_TRUE(record.bj_btn->isEnabled());
            EXPECT_FALSE(record.pass_btn->isEnabled());
            EXPECT_TRUE(record.xgsm_memo->isReadOnly());
            // Editing has to be switched on first: it unlocks the explanation and turns the save
            // button into 提交, so the trigger below submits instead of merely saving.
            record.bj_btn->trigger();
            EXPECT_EQ(record.bc_btn->text(), S("提交"));
            EXPECT_FALSE(record.xgsm_memo->isReadOnly());
            record.xgsm_memo->setPlainText(S("价格已改"));
            dialogs().expect(S("信息"), S("  提交成功！    "));
            record.bc_btn->trigger();
        });
        records.choose();
    }
    // Submitting moves the state from '2' to '4' and keeps level 1, so the contract goes back to
    // the position that did not pass it.
    EXPECT_EQ(pending(), S("管理员|1|管理员|4|订单确认|1"));
    // The explanation is written onto the existing record of the failed decision, next to the
    // opinion it answers.
    EXPECT_EQ(text(QStringLiteral("select xgr || '|' || xgsj || '|' || xgsm from shjlb")),
              S("管理员|20261217100000|价格已改"));

    // The pending position decides the resubmitted contract from the record.
    openContract();
    {
        Tshjl_f records;
        records.StepName = S("订单确认");
        dialogs().expectModal(QStringLiteral("sh1_f"), [&](QDialog& d) {
            auto& record = static_cast<Tsh1_f&>(d);
            EXPECT_TRUE(record.pass_btn->isEnabled());
            EXPECT_TRUE(record.reject_btn->isVisible());
            // The level comes along from the pending step, so that the decision made here applies
            // to the level that waits.
            EXPECT_EQ(record.StepLevel, 1);
            dialogs().expectAnswer(S("提示"), S("确认执行“通过”操作么？"), true);
            dialogs().expect(S("信息"), S("  操作成功！    "));
            record.pass_btn->trigger();
        });
        records.choose();
    }
    EXPECT_EQ(pending(), S("孙二|2|总经理|1|订单确认|1"));
    // One record for the failed decision and one for the pass; the resubmission in between added
    // none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from shjlb")), 2);
}

TEST_F(Approvals, ARecordOfANormallyPendingContractOnlySavesTheRecord) {
    // The contract stays in state '1', so this older record is there to be read, not to be decided
    // from.
    exec(S("insert into shjlb (lb, bh, shnr, shjb, shr, shsj, zt, shyj) values "
           "('销售', '2612000002', '订单确认', 1, '钱一', '20261216100000', '1', '旧意见')"));
    openContract();
    Tshjl_f records;
    records.StepName = S("结帐处理");
    dialogs().expectModal(QStringLiteral("sh1_f"), [&](QDialog& d) {
        auto& record = static_cast<Tsh1_f&>(d);
        // With no decision and no explanation due, only bc_btn is left, and it saves the record
        // without touching the pending step.
        for (QAction* a : {record.reject_btn, record.fail_btn, record.pass_btn, record.bj_btn})
            EXPECT_FALSE(a->isEnabled());
        EXPECT_FALSE(record.reject_btn->isVisible());
        EXPECT_EQ(record.shr_edit->text(), S("钱一"));
        dialogs().expectInfo(S("审核信息保存成功。"));
        record.bc_btn->trigger();
    });
    records.choose();
    // The opinion must survive a save in which nothing was typed.
    EXPECT_EQ(text(QStringLiteral("select shyj from shjlb")), S("旧意见"));
}

TEST_F(Approvals, WaitingDocumentsOpenTheEditorOrPaymentProcessing) {
    // cds_pub stands in for the list of waiting documents from which choose() takes its row; both
    // kinds use the same contract row.
    OpenWith(*dm->cds_pub, QStringLiteral("select * from xsht where htbh = '2612000002'"));
    for (const char* kind : {"xsht", "htsk"}) {
        SCOPED_TRACE(kind);
        Tdsdj_f waiting;
        waiting.DocumentKind = QString::fromLatin1(kind);
        EXPECT_EQ(waiting.windowTitle(), S("待审单据"));
        // The opened form is inspected inside the handler and its values copied into seen, because
        // they are checked after choose() has returned.
        SeenForm seen;
        const bool contract = waiting.DocumentKind == QLatin1String("xsht");
        dialogs().expectModal(contract ? QStringLiteral("Txshtxjf") : QStringLiteral("Txskpf"),
                              [&](QDialog& d) { seen = inspect(d); });
        waiting.choose();
        EXPECT_EQ(seen.htbh, QStringLiteral("2612000002"));
        EXPECT_EQ(seen.contractState, int(dsEdit));
        if (contract) {
            EXPECT_EQ(seen.radio, S("现车"));
            EXPECT_EQ(seen.properties.value(QStringLiteral("EditorMode")).toString(), QStringLiteral("edit"));
        } else {
            EXPECT_EQ(seen.edit2, S("管理员"));
            EXPECT_EQ(seen.edit4, QStringLiteral("2612000002"));
        }
        // Opening left the contract dataset in edit state; cancelling ends it, so the next kind
        // starts from a dataset that is not being edited.
        dm->cds_xsht->Cancel();
    }
}
