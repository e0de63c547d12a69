// The strategies of one contract: the chooser's marks, special lines by the amount rule, the line
// editor, the approval and the other callers of the chooser.
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "pricing/htxscl.h"
#include "pricing/tests/formtest.h"

#include "platform/ui/dbcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Plays the strategy form of one contract together with the chooser and the line editor it opens.
// SetUp gives contract 2612000003 fixed prices and adds two strategies of the category 特殊 and one
// of 销售. The forms find their contract in the shared dataset dm->cds_xsht and keep its lines in
// dm->cds_htxscl, so openContract must run before a form is shown. Results are read back from the
// server, which shows what was really saved.
class ContractStrategies : public PricingFormTest {
  protected:
    void SetUp() override {
        PricingFormTest::SetUp();
        exec(S("update xsht set ck = 100000, jj = 90000 where htbh = '2612000003'"));
        exec(S("insert into xscl (jxsh, zcbh, zcmc, cx, xh, ys, ksrq, jsrq, zt, lb, cllb, clmc, sfjb, zc1, "
               "zc2) values "
               "('100001', 'S1', '特', '', '', '', '20240301', '20241231', '1', '返点', '特殊', '店庆', "
               "'是', 2, 1), "
               "('100001', 'S2', '特', '', '', '', '20240301', '20241231', '1', '金额', '特殊', '团购', "
               "'是', 500, 0), "
               "('100001', 'N1', '常', '', '', '', '20240301', '20241231', '1', '金额', '销售', '现金', "
               "'是', 300, 0)"));
        openContract("2612000003");
    }
    void openContract(const char* htbh) {
        // The dataset is closed before its command text changes and reopened on the one contract,
        // which becomes the current row the forms work on.
        dm->cds_xsht->Close();
        dm->cds_xsht->SetCommandText(S("select * from xsht where htbh = '%1'").arg(S(htbh)));
        dm->cds_xsht->Open();
    }
    static void mark(Txsclxzf& chooser, const char* zcbh) {
        ASSERT_TRUE(chooser.cds_xscl->Locate(S("zcbh"), S(zcbh)));
        chooser.MarkClick();
        EXPECT_EQ(chooser.cds_xscl->FieldByName(S("xz")).AsString(), S("1")); // a fresh row is not chosen yet
        chooser.MarkClick();
    }
    // Joins the contract, its two prices and the two amounts into one text. The casts drop the
    // decimals, so 1999.00 and 1999 compare as the same.
    QString line(const char* zcbh) {
        return value(
            S("select htbh || '|' || cast(xsj as integer) || '|' || cast(jj as integer) || '|' || "
              "cast(zcje1 as integer) || '|' || cast(zcje2 as integer) from htxscl where zcbh = '%1'")
                .arg(S(zcbh)));
    }
};

TEST_F(ContractStrategies, OneSpecialStrategyOpensTheLineEditorAndSeveralAreSavedTogether) {
    Thtxsclf view;
    view.FormShow();
    EXPECT_TRUE(view.ApproveAction->isEnabled());
    EXPECT_EQ(dm->cds_htxscl->RecordCount(), 0);

    // The scripts nest as the dialogs do: this one queues the line editor's script before it runs
    // AddAction, and the view's own AddAction starts them both, so it comes last.
    dialogs().expectModal(S("xsclxzf"), [&](QDialog& d) {
        auto& chooser = static_cast<Txsclxzf&>(d);
        EXPECT_EQ(chooser.cllb_cmb->text(), S("特殊"));
        chooser.SearchClick();
        // Three strategies exist, but N1 belongs to 销售 and the chooser starts on 特殊.
        EXPECT_EQ(chooser.count_label->text(), S("共检索到【 2 】份记录"));
        mark(chooser, "S1");
        dialogs().expectModal(S("xscl_addOrModifyf"), [&](QDialog& e) {
            auto& editor = static_cast<Txscl_addOrModifyf&>(e);
            EXPECT_EQ(dm->cds_htxscl->FieldByName(S("zcje1")).AsFloat(), 2000.0); // 2 points of 100000
            dm->cds_htxscl->Edit();
            // The typed amount must survive the save. The second one is left as calculated, 1 per
            // cent of 100000, which gives the 1000 in the saved line.
            dm->cds_htxscl->FieldByName(S("zcje1")).SetValue(1999);
            editor.AddAction->run();
        });
        chooser.AddAction->run();
        EXPECT_EQ(chooser.result(), int(QDialog::Accepted));
    });
    view.AddAction->run();
    EXPECT_EQ(line("S1"), S("2612000003|100000|90000|1999|1000"));

    dialogs().expectModal(S("xsclxzf"), [&](QDialog& d) {
        auto& chooser = static_cast<Txsclxzf&>(d);
        chooser.SearchClick();
        chooser.qx_chk->setChecked(true);
        chooser.SelectAllClick(); // S1 already has its line: only S2 is added
        chooser.AddAction->run();
    });
    view.AddAction->run();
    // S2 is of the kind 金额, so its 500 and 0 are taken as amounts; for S1, of the kind 返点, the
    // same fields were percentages of the price.
    EXPECT_EQ(line("S2"), S("2612000003|100000|90000|500|0"));
    EXPECT_EQ(count(S("select count(*) from htxscl")), 2);
    EXPECT_EQ(dm->cds_htxscl->RecordCount(), 2);
}

TEST_F(ContractStrategies, AStrategyOfAnotherCategoryAsksTheServerAndReportsItsFailure) {
    Txsclxzf chooser;
    chooser.CallerForm = S("xsht");
    chooser.FormShow();
    chooser.cllb_cmb->setText(S("销售"));
    chooser.SearchClick();
    ASSERT_EQ(chooser.cds_xscl->RecordCount(), 1);
    mark(chooser, "N1");
    // Two outcomes are accepted: the server fails and a box gives the reason, or no box appears
    // and the prepared answer is cleared away unused. No line with an empty dph may remain in
    // either case.
    dialogs().answer(mbOk);
    chooser.AddClick();
    if (!dialogs().texts().isEmpty())
        EXPECT_TRUE(dialogs().texts().last().startsWith(S("策略返利生成失败，错误原因：")))
            << dialogs().texts().last().toStdString();
    else
        dialogs().clear();
    EXPECT_EQ(count(S("select count(*) from htxscl where clmc = '现金' and dph = ''")), 0);
}

TEST_F(ContractStrategies, OtherCallersTakeTheCurrentStrategyName) {
    QComboBox types;
    Txsclxzf chooser;
    // CallerForm decides what AddClick does. For clflcx it puts the current row's clmc into
    // CallerList and adds no line to the contract.
    chooser.CallerForm = S("clflcx");
    chooser.CallerList = &types;
    // The box has no items, and an editable one can still show a text that is not among them.
    types.setEditable(true);
    chooser.FormShow();
    chooser.SearchClick();
    chooser.cds_xscl->Locate(S("zcbh"), S("S2"));
    chooser.AddClick();
    EXPECT_EQ(types.currentText(), S("团购"));
    EXPECT_EQ(count(S("select count(*) from htxscl")), 0);
}

TEST_F(ContractStrategies, ApprovalStampsTheContractAndAConfirmedContractIsReadOnly) {
    {
        Thtxsclf view;
        view.FormShow();
        view.fail_radio->setChecked(true);
        view.shyj_edit->setText(S("价格偏低"));
        expectBox("确认", "确认审核不通过吗？", mbNo);
        view.ApproveAction->run();
        // Answering No must leave the contract without an approver, and the form stays usable for
        // the second attempt.
        EXPECT_EQ(count(S("select count(*) from xsht where shr is not null and htbh = '2612000003'")), 0);
        expectBox("确认", "确认审核不通过吗？", mbYes);
        view.ApproveAction->run();
        EXPECT_EQ(view.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(
        value(
            S("select shr || '|' || shsj || '|' || shjg || '|' || shyj from xsht where htbh = '2612000003'")),
        S("管理员|20240517093015|0|价格偏低"));

    // The first form is gone by now, so the shared dataset can move on to a contract that the demo
    // data already holds as confirmed.
    openContract("2612000002");
    Thtxsclf confirmed;
    confirmed.FormShow();
    EXPECT_FALSE(confirmed.ApproveAction->isEnabled());
    EXPECT_TRUE(confirmed.shyj_edit->isReadOnly());
}

} // namespace
