// The contract list on the demo database: its tabs and filters, the texts typed into them, the
// salespeople an operator sees, and every action with its refusals.

#include "appserver/procedures/registry.h"
#include "contracts/contractforms.h"
#include "contracts/tests/htlistfixture.h"
#include "contracts/xshtml.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "platform/ui/dbcontrols.h"
#include "platform/text/utf8.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// The demo dealer's three contracts: delivered (王芳), confirmed (张伟), unconfirmed order (张伟).
const char* const kDelivered = "2612000001";
// The three numbers ascend from delivered to unconfirmed, so an expected list written in that
// order matches the sorted result of searchOn.
const char* const kConfirmed = "2612000002";
const char* const kUnconfirmed = "2612000003";

// A contract of the demo dealer with the columns the filters and actions read.
void addContract(const QString& htbh, const QString& zt, const QString& xsy, const QString& yhmc,
                 double yfk = 0, const QString& dph = QString(),
                 const QString& qyrq = QStringLiteral("20261216")) {
    // cds_tmp is a shared dataset, so a result still open from earlier use is closed before the
    // insert runs on it.
    dm->cds_tmp->Close();
    // The values travel as named parameters, so a name such as "O'Brien 先生" needs no doubled
    // quote. The columns fixed in the text matter too: added contracts have the purchase type 现车,
    // so the filter on 订车 does not find them.
    ExecuteWith(*dm->cds_tmp,
                QStringLiteral(
                    "insert into xsht (htbh, jxsh, zt, cwzt, xsy, yhmc, qyrq, yfk, ygzje, dph, gclx, fph) "
                    "values (:htbh, '100001', :zt, '1', :xsy, :yhmc, :qyrq, :yfk, 1000, :dph, '现车', '')"),
                {{QStringLiteral("htbh"), htbh},
                 {QStringLiteral("zt"), zt},
                 {QStringLiteral("xsy"), xsy},
                 {QStringLiteral("yhmc"), yhmc},
                 {QStringLiteral("qyrq"), qyrq},
                 {QStringLiteral("yfk"), yfk},
                 {QStringLiteral("dph"), dph}});
}

// The contracts of the demo's thirteen earlier months (the order statistics' rows), by number.
QStringList demoOrderMonths() {
    // The numbers are read from the database instead of being listed here. A separate query leaves
    // the list's own dataset alone, and the "D" numbers sort after the digits, so the result can
    // be appended to a sorted list of the other numbers.
    QStringList out;
    PrivateQuery q;
    q.open(QStringLiteral("select htbh from xsht where jxsh = '100001' and htbh like 'D%' order by htbh"));
    for (q->First(); !q->Eof(); q->Next())
        out << q->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    return out;
}

// Selects the tab, runs the form's own search action and collects the contract numbers from the
// shared list dataset. Sorting makes comparisons independent of the row order. The loop leaves the
// dataset at its end, so tests call pick before they run an action on a row.
QStringList searchOn(Txshtf& form, Txshtf::Tab tab = Txshtf::All) {
    form.setCurrentTab(tab);
    form.SearchAction->run();
    QStringList out;
    ClientDataSet* ds = dm->cds_xsht;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    out.sort();
    return out;
}

// Makes the contract the current row of the list.
void pick(const char* htbh) {
    // ASSERT_TRUE returns from this helper alone, which is why the helper must be void. If the row
    // is missing, the calling test is marked as failed but carries on with its next line.
    ASSERT_TRUE(dm->cds_xsht->Locate(QStringLiteral("htbh"), S(htbh)));
}

// The empty subclasses give the suites here their own names in the test output, while the set-up
// stays in the shared fixtures.
class ContractList : public ContractListTest {};
class SalespersonContractList : public SalespersonContractTest {};

} // namespace

TEST_F(ContractList, OpensFromTheDispatcherOnAllWithTheMonthAndTheToolBarInOrder) {
    // The form is created by its class name as plain text, and the cast proves that the name leads
    // to the right class. The unique_ptr owns the widget; form is only a view of it.
    std::unique_ptr<QWidget> created(Forms().create(QStringLiteral("Txshtf")));
    auto* form = dynamic_cast<Txshtf*>(created.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), S("销售合同"));
    EXPECT_EQ(form->currentTab(), Txshtf::All);
    EXPECT_FALSE(form->Tabs->isTabVisible(Txshtf::Pending));
    // The range starts on the first of the month and ends on 17 December, the day that also
    // appears in the time stamp of the review test.
    EXPECT_EQ(form->SignDates.fromValue(), QStringLiteral("20261201"));
    EXPECT_EQ(form->SignDates.toValue(), QStringLiteral("20261217"));
    EXPECT_TRUE(form->SignDates.enabled->isChecked());
    EXPECT_FALSE(form->ConfirmDates.enabled->isChecked());
    EXPECT_FALSE(form->ConfirmDates.from->isEnabled());
    // The form is never shown here, so isVisible would be false for its child widgets in any case.
    // isVisibleTo asks whether the widget would appear if the form were shown.
    EXPECT_FALSE(form->Panel2->isVisibleTo(form));
    EXPECT_FALSE(form->CheckBox2->isVisibleTo(form));
    EXPECT_FALSE(form->ImportAction->isVisible());
    // Opening the form loads nothing; the rows come with the first search.
    EXPECT_FALSE(dm->cds_xsht->Active());
    // actions() returns hidden actions too, so the expected list holds more than the operator
    // sees. Order counts in the comparison, and 导出 stands in it twice.
    QStringList captions;
    for (QAction* a : form->toolBar()->actions())
        captions << a->text();
    EXPECT_EQ(captions,
              QStringList({"检索", "帮助", "关闭", "新建", "打开", "作废", "延迟开票", "删除", "打印", "退订",
                           "导出", "审核记录", "待审", "导出", "修改", "列", "策略", "导入", "审核"}));
    // count() includes hidden tabs, so the pending tab is part of the list. The Tab values are
    // used as tab indexes, as in isTabVisible(Txshtf::Pending), so captions and enum must keep the
    // same order.
    QStringList tabs;
    for (int i = 0; i < form->Tabs->count(); ++i)
        tabs << form->Tabs->tabText(i);
    EXPECT_EQ(tabs, QStringList({"未建订单潜客", "全部", "未确认", "已确认", "已开票", "已检查", "已交车",
                                 "已退车", "已退款", "已作废"}));
}

TEST_F(ContractList, TabsFilterTheSearchByStatusAndASearchOnAStatusTabShowsAll) {
    Txshtf form;
    EXPECT_EQ(searchOn(form), QStringList({kDelivered, kConfirmed, kUnconfirmed}));
    EXPECT_EQ(form.countLabel()->text(), S("共计[ 3 ]份订单,共计合同金额[ 445450 ]元"));
    // Changing the tab filters the rows already found; no search runs between these checks. On a
    // status tab the label gives the count without the total amount.
    form.setCurrentTab(Txshtf::Confirmed);
    EXPECT_EQ(shownContracts(), QStringList({kConfirmed}));
    EXPECT_EQ(form.countLabel()->text(), S("共计[ 1 ]份订单"));
    form.setCurrentTab(Txshtf::Void);
    EXPECT_EQ(shownContracts(), QStringList());
    form.setCurrentTab(Txshtf::Delivered);
    EXPECT_EQ(shownContracts(), QStringList({kDelivered}));
    // A search from "已交车" goes back to "全部" and lists every contract found.
    form.SearchAction->run();
    EXPECT_EQ(form.currentTab(), Txshtf::All);
    EXPECT_EQ(shownContracts(), QStringList({kDelivered, kConfirmed, kUnconfirmed}));
    // Nothing found: the count keeps what it said.
    form.Edit1->setText(S("没有这个人"));
    EXPECT_EQ(searchOn(form), QStringList());
    EXPECT_EQ(form.countLabel()->text(), S("共计[ 3 ]份订单,共计合同金额[ 445450 ]元"));
}

TEST_F(ContractList, EachFilterNarrowsTheRowsAndTypedTextStaysAValue) {
    // This contract is signed on 16 December, inside the default range, and the next one on 16
    // November, before it. 2612000008 is therefore expected only in the case that switches the
    // signing dates off.
    addContract(QStringLiteral("2612000009"), QStringLiteral("0"), S("张伟"), S("O'Brien 先生"));
    addContract(QStringLiteral("2612000008"), QStringLiteral("0"), S("张伟"), S("上月"), 0, QString(),
                QStringLiteral("20261116"));
    // The doubled quote is SQL spelling for a single one, so the stored memo is 老客户'推荐 and the
    // typed text 客户'推 must match across the quote.
    exec(QStringLiteral("update xsht set memo = '老客户''推荐' where htbh = '2612000009'"));
    Txshtf form;
    // The box stays ticked through all cases, because unticking it resets several of the fields
    // they fill in.
    form.CheckBox6->setChecked(true);
    struct Case {
        const char* what;
        std::function<void()> set;
        QStringList expected;
    };
    // Each case sets its filter on top of the neutral state restored by the loop below. The
    // expected numbers must be written in ascending order, since searchOn returns them sorted. The
    // mobile pair shows the difference between equal and contained: 1390000000 is the start of
    // 13900000003 and still finds nothing.
    const Case cases[] = {
        {"name contains", [&] { form.Edit1->setText(S("女士")); }, {kDelivered, kUnconfirmed}},
        {"name with a quote", [&] { form.Edit1->setText(S("O'Bri")); }, {"2612000009"}},
        {"a quote that would end the text", [&] { form.Edit1->setText(S("' or 1=1 --")); }, {}},
        {"memo with a quote", [&] { form.Edit2->setText(S("客户'推")); }, {"2612000009"}},
        {"mobile is equal, not contained", [&] { form.Edit5->setText(S("1390000000")); }, {}},
        {"mobile", [&] { form.Edit5->setText(S("13900000003")); }, {kConfirmed}},
        {"chassis", [&] { form.Edit6->setText(S("TK000101")); }, {kDelivered}},
        {"purchase type", [&] { form.ComboBox2->setText(S("订车")); }, {kUnconfirmed}},
        {"payment state", [&] { form.ComboBox3->setText(S("已预收")); }, {kConfirmed}},
        {"contract number", [&] { form.Edit4->setText(S(kUnconfirmed)); }, {kUnconfirmed}},
        {"salesperson", [&] { form.ComboBox4->setText(S("王芳")); }, {kDelivered}},
        {"signing dates off: the demo's earlier months too",
         [&] { form.SignDates.enabled->setChecked(false); },
         QStringList{"2611000001", "2611000002", kDelivered, kConfirmed, kUnconfirmed, "2612000008",
                     "2612000009"} +
             demoOrderMonths()},
        {"delivery dates",
         [&] {
             form.DeliveryDates.enabled->setChecked(true);
             form.DeliveryDates.from->setValue(QStringLiteral("20261210"));
         },
         {kDelivered}},
        {"confirmation dates",
         [&] {
             // The range is ticked before its date is set, because the date box is disabled while
             // the range is off.
             form.ConfirmDates.enabled->setChecked(true);
             form.ConfirmDates.from->setValue(QStringLiteral("20261212"));
         },
         {kConfirmed}},
        {"discount requested: the demo's request", [&] { form.sqyh_cmb->setText(S("是")); }, {kUnconfirmed}},
    };
    // The cases share one form, so every filter used by a case must also be reset here; otherwise
    // it would narrow the cases after it. The trace names the case when a check fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (QLineEdit* e : {form.Edit1, form.Edit2, form.Edit4, form.Edit5, form.Edit6})
            e->clear();
        // "No limit" has two spellings: these two boxes say 所有, while the salesperson and discount
        // boxes below are left empty.
        for (DBComboBox* b : {form.ComboBox2, form.ComboBox3})
            b->setText(S("所有"));
        for (DBComboBox* b : {form.ComboBox4, form.sqyh_cmb})
            b->setText(QString());
        // Signing dates go back on, as the form opens with them. The other two ranges are merely
        // unticked: a from date set by an earlier case stays in its box, and the cases count on it
        // having no effect there.
        form.SignDates.enabled->setChecked(true);
        form.ConfirmDates.enabled->setChecked(false);
        form.DeliveryDates.enabled->setChecked(false);
        c.set();
        EXPECT_EQ(searchOn(form), c.expected);
    }
}

TEST_F(ContractList, MoreConditionsHiddenResetsAllButTheirStandingOnes) {
    Txshtf form;
    form.CheckBox6->setChecked(true);
    EXPECT_TRUE(form.Panel2->isVisibleTo(&form));
    // Each field gets a value that differs from its default, so that the checks after hiding can
    // tell a reset from a field that was never touched.
    form.Edit4->setText(S("X"));
    form.Edit2->setText(S("备"));
    form.Edit3->setText(S("10000101"));
    form.Edit7->setText(S("联系"));
    form.CheckBox1->setChecked(true);
    form.ConfirmDates.enabled->setChecked(true);
    form.InvoiceDates.enabled->setChecked(true);
    form.ComboBox3->setText(S("已结帐"));
    form.CheckBox6->setChecked(false);
    EXPECT_FALSE(form.Panel2->isVisibleTo(&form));
    EXPECT_TRUE(form.Edit4->text().isEmpty());
    EXPECT_TRUE(form.Edit2->text().isEmpty());
    EXPECT_TRUE(form.Edit3->text().isEmpty());
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.ConfirmDates.enabled->isChecked());
    // The neutral value of this box is 所有, not an empty text.
    EXPECT_EQ(form.ComboBox3->text(), S("所有"));
    // These stay in force while hidden.
    EXPECT_EQ(form.Edit7->text(), S("联系"));
    EXPECT_TRUE(form.InvoiceDates.enabled->isChecked());
}

TEST_F(ContractList, AnOperatorOfABranchKeepsHisBranch) {
    // The branch is set before the form is built, because the form already shows it in Edit3 when
    // the constructor is done.
    BranchCode = QStringLiteral("10000101");
    Txshtf form;
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("10000101"));
    EXPECT_TRUE(form.Edit3->isReadOnly());
    form.CheckBox6->setChecked(true);
    // Hiding the further conditions empties Edit3 for an operator without a branch, as the test
    // above shows. Here the same step must leave the branch code in place, or the search would
    // reach beyond his branch.
    form.CheckBox6->setChecked(false);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("10000101"));
    EXPECT_EQ(searchOn(form), QStringList()); // the demo contracts belong to the dealer itself
    // BranchCode is global, so it is cleared for the tests that run after this one.
    BranchCode.clear();
}

TEST_F(ContractList, DecorationBoxesNeedTheirRight) {
    // The switch is set before the form is built; with it off, the first test finds the box
    // hidden. The inner block destroys the form before the switch is turned back.
    DecorationInContracts = true;
    {
        Txshtf form;
        // isHidden looks at the box's own state alone, so a hidden parent does not affect the
        // answer.
        EXPECT_FALSE(form.CheckBox2->isHidden());
        // click() acts like the operator and emits clicked, which setChecked does not.
        form.CheckBox2->click(); // the administrator holds every right
        EXPECT_TRUE(form.CheckBox2->isChecked());
        // Decorated contracts only: of the demo, the delivered one has lines.
        form.CheckBox6->setChecked(true);
        form.CheckBox2->setChecked(true);
        EXPECT_EQ(searchOn(form), QStringList({kDelivered}));
        // One row in xszs is enough to make the confirmed contract count as decorated, and the
        // same search then finds it.
        exec(QStringLiteral("insert into xszs (jxsh, htbh) values ('100001', '%1')").arg(S(kConfirmed)));
        EXPECT_EQ(searchOn(form), QStringList({kDelivered, kConfirmed}));
    }
    DecorationInContracts = false;
}

TEST_F(SalespersonContractList, SeesOnlyTheContractsOfTheSalespeopleVisibleToHimExactly) {
    // "张" and "伟" stand inside "张伟" but are other salespeople.
    addContract(QStringLiteral("2612000011"), QStringLiteral("0"), S("张"), S("甲"));
    // The third name below is 张伟 with a trailing blank. It still counts as his, so the comparison
    // is exact apart from padding: 2612000013 is expected, 2612000011 and 2612000012 are not.
    addContract(QStringLiteral("2612000012"), QStringLiteral("0"), S("伟"), S("乙"));
    addContract(QStringLiteral("2612000013"), QStringLiteral("0"), S("张伟 "), S("丙"));
    // The demo dealer shares prospects between advisers: without it the limit holds.
    exec(QStringLiteral("update jxs_cssz set mc = '0' where jxsh = '100001' and bh = 'QKSHGX'"));
    Txshtf form;
    EXPECT_EQ(searchOn(form), QStringList({kConfirmed, kUnconfirmed, "2612000013"}));
    // The dealer's sharing switch lifts the limit.
    exec(QStringLiteral("update jxs_cssz set mc = '1' where jxsh = '100001' and bh = 'QKSHGX'"));
    // The switch was changed while the form was open, so it has to be read at each search and not
    // once at construction. Six is the three demo contracts plus the three added above.
    EXPECT_EQ(searchOn(form).size(), 6);
}

TEST_F(SalespersonContractList, TheDecorationBoxFallsBackWithoutItsRight) {
    exec(QStringLiteral(
        "delete from czygn_jxs where bmdm = '100001' and czydm = '800001' and gndm = 'B010614'"));
    DecorationInContracts = true;
    {
        Txshtf form;
        form.CheckBox6->setChecked(true);
        // The expected message is announced first, because the dialog comes up during the click
        // itself.
        dialogs().expectError(S("对不起，您没有该功能的操作权限。   "));
        form.CheckBox2->click();
        EXPECT_FALSE(form.CheckBox2->isChecked());
    }
    DecorationInContracts = false;
}

TEST_F(ContractList, DeleteRefusalsAndTheDeleteWithItsLinesAndVehicle) {
    // A payment of 0.01 is enough to block the delete, so any paid amount counts, however small.
    addContract(QStringLiteral("2612000021"), QStringLiteral("0"), S("张伟"), S("已收款"), 0.01);
    addContract(QStringLiteral("2612000022"), QStringLiteral("0"), S("张伟"), S("可删除"), 0,
                QStringLiteral("LYLS5CA26TK000103"));
    // The vehicle is marked as taken by this contract, and the contract gets a receipt and a
    // strategy line, so the delete has something to clear in each table. The receipt's amount is 0
    // and yfk is 0, so the refusal for paid contracts does not apply.
    exec(QStringLiteral(
        "update jxs_clkc set zt = '1', xsy = '张伟', yhmc = '可删除' where dph = 'LYLS5CA26TK000103';"
        "insert into htsk (zyh, jxsh, htbh, je, skr) values ('S9', '100001', '2612000022', 0, '甲');"
        "insert into htxscl (htbh, jxsh, zcbh, clmc) values ('2612000022', '100001', 'Z1', '策略')"));
    Txshtf form;
    searchOn(form);
    pick(kConfirmed);
    dialogs().expectInfo(S("该订单已确认不能删除。"));
    form.DeleteAction->run();
    pick("2612000021");
    dialogs().expectInfo(S("该订单已收过款不能删除。"));
    form.DeleteAction->run();
    pick("2612000022");
    // The first answer is no, and the count after it proves that the contract is still there.
    dialogs().expectAnswer(S("提示"), S("确认要删除这份销售订单吗？"), false);
    form.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from xsht where htbh = '2612000022'")), 1);
    // Only on "全部".
    form.setCurrentTab(Txshtf::Unconfirmed);
    // No dialog is announced for this run: on a status tab the action neither asks nor deletes.
    // The contract must still be found when the test returns to "全部".
    pick("2612000022");
    form.DeleteAction->run();
    form.setCurrentTab(Txshtf::All);
    pick("2612000022");
    dialogs().expectAnswer(S("提示"), S("确认要删除这份销售订单吗？"), true);
    dialogs().expectInfo(S("该份销售订单纪录删除成功。"));
    form.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from xsht where htbh = '2612000022'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from htsk where htbh = '2612000022'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from htxscl where htbh = '2612000022'")), 0);
    // The vehicle is free again, with state 0 and no salesperson. coalesce is needed because
    // joining a null with || would make the whole result null.
    EXPECT_EQ(text(QStringLiteral("select zt || '|' || coalesce(xsy, '') from jxs_clkc where dph = "
                                  "'LYLS5CA26TK000103'")),
              QStringLiteral("0|"));
    // The row must also leave the open list, without a new search.
    EXPECT_FALSE(shownContracts().contains(QStringLiteral("2612000022")));
}

TEST_F(ContractList, VoidRefusalsAndTheVoid) {
    // State 5 is neither unconfirmed nor delivered, so this contract gets past both refusals and
    // reaches the question.
    addContract(QStringLiteral("2612000031"), QStringLiteral("5"), S("张伟"), S("已退车"));
    Txshtf form;
    searchOn(form);
    pick(kUnconfirmed);
    dialogs().expectInfo(S("该订单还未确认可以直接删除。"));
    form.VoidAction->run();
    pick(kDelivered);
    dialogs().expectInfo(S("该订单已经交车不能作废。"));
    form.VoidAction->run();
    pick("2612000031");
    dialogs().expectAnswer(S("提示"), S("确认要作废这份销售订单吗？"), false);
    form.VoidAction->run();
    pick("2612000031");
    dialogs().expectAnswer(S("提示"), S("确认要作废这份销售订单吗？"), true);
    // The outcome depends on whether the built-in procedures include wx_xshtzf, so the test asks
    // the registry and checks the matching branch. With it the state becomes 9; without it the
    // operator sees the failure message and the state must stay 5.
    const bool voidProcedure = ProcedureRegistry::withBuiltins().find(QStringLiteral("wx_xshtzf"));
    if (voidProcedure) {
        dialogs().expectInfo(S("该订单作废成功。"));
        form.VoidAction->run();
        EXPECT_EQ(text(QStringLiteral("select zt from xsht where htbh = '2612000031'")), QStringLiteral("9"));
    } else {
        dialogs().expectInfo(S("该订单作废操作失败，请检查网络重试。"));
        form.VoidAction->run();
        EXPECT_EQ(text(QStringLiteral("select zt from xsht where htbh = '2612000031'")), QStringLiteral("5"));
    }
}

TEST_F(ContractList, CancelTheVehicleOfAConfirmedContractButNotOfAnInvoicedOne) {
    // The delivered demo contract is set to state 2 to serve as the invoiced one. This happens
    // before the search, so the list loads the changed state.
    exec(QStringLiteral("update xsht set zt = '2' where htbh = '%1'").arg(S(kDelivered)));
    Txshtf form;
    searchOn(form);
    pick(kDelivered);
    dialogs().expectInfo(S("该订单已开票不能退订。"));
    form.CancelVehicleAction->run();
    pick(kConfirmed);
    dialogs().expectAnswer(S("提示"), S("确认要退订这份销售订单吗？"), true);
    dialogs().expectInfo(S("该份销售订单纪录退订成功。"));
    form.CancelVehicleAction->run();
    // The contract itself survives: its purchase type turns from 现车 to 订车 and its chassis number
    // is emptied, while the vehicle returns to state 0.
    EXPECT_EQ(text(QStringLiteral("select gclx || '|' || coalesce(dph, '') from xsht where htbh = '%1'")
                       .arg(S(kConfirmed))),
              S("订车|"));
    EXPECT_EQ(text(QStringLiteral("select zt from jxs_clkc where dph = 'LYLS5CA26TK000102'")),
              QStringLiteral("0"));
    pick(kConfirmed);
    // The list row must follow the database without a new search.
    EXPECT_TRUE(dm->cds_xsht->FieldByName(QStringLiteral("dph")).AsString().trimmed().isEmpty());
}

TEST_F(ContractList, ReviewOnlyOfADeliveredContractAndOnlyOnce) {
    Txshtf form;
    searchOn(form);
    pick(kConfirmed);
    dialogs().expectInfo(S("销售合同交车后才能审核."));
    form.ReviewAction->run();
    pick(kDelivered);
    dialogs().expectAnswer(S("提示"), S("确认要审核该销售合同吗？"), true);
    dialogs().expectInfo(S("销售合同审核成功。"));
    form.ReviewAction->run();
    // The review stores the operator's name and the time as yyyymmddhhmmss, here 17 December 2026
    // at 10:00:00. The exact value can be compared only because the tests run at a fixed time.
    EXPECT_EQ(
        text(
            QStringLiteral("select zjlshr || '|' || zjlshsj from xsht where htbh = '%1'").arg(S(kDelivered))),
        S("管理员|20261217100000"));
    // The third run uses the same row, with no new search or pick, and gets the refusal in place
    // of the question.
    dialogs().expectInfo(S("该销售合同已经审核."));
    form.ReviewAction->run();
}

TEST_F(ContractList, OpenHandsTheRowToTheEditorWithItsPurchaseType) {
    Txshtf form;
    searchOn(form);
    const struct {
        const char* htbh;
        const char* radio;
    } cases[] = {{kConfirmed, "现车"}, {kUnconfirmed, "订车"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.htbh);
        pick(c.htbh);
        SeenForm seen;
        // The callback runs while the editor is open, and inspect copies what the checks need, so
        // they can be made after the dialog has closed.
        dialogs().expectModal(QStringLiteral("Txshtxjf"), [&](QDialog& d) { seen = inspect(d); });
        form.OpenAction->run();
        EXPECT_EQ(seen.properties.value(QStringLiteral("EditorMode")).toString(), QStringLiteral("edit"));
        EXPECT_EQ(seen.properties.value(QStringLiteral("OpenMode")).toString(), QStringLiteral("edit"));
        EXPECT_EQ(seen.radio, S(c.radio));
        EXPECT_EQ(seen.htbh, S(c.htbh));
        // The row reaches the editor already in edit state.
        EXPECT_EQ(seen.contractState, int(dsEdit));
        // The edit is still pending when the dialog closes. Cancel drops it, so the next round can
        // move to another row without carrying the change along.
        dm->cds_xsht->Cancel();
    }
}

TEST_F(ContractList, LateInvoiceOnlyForADelayedInvoice) {
    // The text 延迟开票 in the invoice number column is what marks a delayed invoice. The delivered
    // contract lacks it and is refused.
    exec(QStringLiteral("update xsht set fph = '延迟开票' where htbh = '%1'").arg(S(kConfirmed)));
    Txshtf form;
    searchOn(form);
    pick(kDelivered);
    dialogs().expectInfo(S("不是延迟开票，不能重新开票"));
    form.LateInvoiceAction->run();
    pick(kConfirmed);
    SeenForm seen;
    dialogs().expectModal(QStringLiteral("Thtyckpf"), [&](QDialog& d) { seen = inspect(d); });
    form.LateInvoiceAction->run();
    EXPECT_EQ(seen.edit2, QStringLiteral("30000"));
}

TEST_F(ContractList, PendingProspectsBecomeNewOrderContracts) {
    // Set before the form is built, since it decides whether the pending tab exists for the
    // operator and is the one opened first.
    ShowPendingTabs = QStringLiteral("1");
    // A confirmed prospect without a contract; one with a contract and one unconfirmed stay out.
    exec(QStringLiteral(
        "insert into jxs_gkjd (jxsh, zyh, zhjg, qrr, czy, khdw, lxdh, dz, cx, xh, ys, jqrq) values "
        "('100001', 'G261299001', '待定', '李娜', '张伟', '孙先生', '13911112222', '杭州', '远澜S5', "
        "'S5 1.5T 自动豪华型', '珍珠白', '20261216'),"
        "('100001', 'G261299002', '待定', '', '张伟', '未审核', '', '', '', '', '', '20261216')"));
    Txshtf form;
    EXPECT_EQ(form.currentTab(), Txshtf::Pending);
    EXPECT_FALSE(dm->cds_gkjd->Active());
    // On the pending tab the same search action fills cds_gkjd instead of the contract list.
    form.SearchAction->run();
    QStringList prospects;
    for (dm->cds_gkjd->First(); !dm->cds_gkjd->Eof(); dm->cds_gkjd->Next())
        prospects << dm->cds_gkjd->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    EXPECT_TRUE(prospects.contains(QStringLiteral("G261299001")));
    EXPECT_FALSE(prospects.contains(QStringLiteral("G261299002")));
    EXPECT_FALSE(prospects.contains(QStringLiteral("G261200004"))) << "named by contract 2612000003";
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("共计[ %1 ]份潜客").arg(prospects.size()));
    ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261299001")));
    SeenForm seen;
    QString gkjdh, yhmc, lxrdh, xsy;
    // The new contract exists only as an unsaved insert, so its fields are read while the editor
    // is open. The Cancel at the end then discards it, and nothing is stored.
    dialogs().expectModal(QStringLiteral("Txshtxjf"), [&](QDialog& d) {
        seen = inspect(d);
        gkjdh = dm->cds_xsht->FieldByName(QStringLiteral("gkjdh")).AsString();
        yhmc = dm->cds_xsht->FieldByName(QStringLiteral("yhmc")).AsString();
        lxrdh = dm->cds_xsht->FieldByName(QStringLiteral("lxrdh")).AsString();
        xsy = dm->cds_xsht->FieldByName(QStringLiteral("xsy")).AsString();
        dm->cds_xsht->Cancel();
    });
    form.pendingDoubleClick();
    EXPECT_EQ(seen.properties.value(QStringLiteral("EditorMode")).toString(), QStringLiteral("new"));
    EXPECT_EQ(seen.properties.value(QStringLiteral("SaleKind")).toString(), QStringLiteral("ddxs"));
    EXPECT_EQ(seen.contractState, int(dsInsert));
    EXPECT_EQ(seen.ywlx, S("新车销售"));
    EXPECT_EQ(gkjdh, QStringLiteral("G261299001"));
    EXPECT_EQ(yhmc, S("孙先生"));
    EXPECT_EQ(lxrdh, QStringLiteral("13911112222"));
    EXPECT_EQ(xsy, S("张伟"));
    // The administrator may choose a vehicle: all purchase types stay open.
    EXPECT_FALSE(seen.disabled.contains(S("现车")));
    ShowPendingTabs.clear();
}

TEST_F(SalespersonContractList, WithoutTheVehicleRightAPendingProspectGetsAnOrderContractWithItsPriceRow) {
    ShowPendingTabs = QStringLiteral("1");
    exec(QStringLiteral(
        "insert into jxs_gkjd (jxsh, zyh, zhjg, qrr, czy, khdw, cx, xh, ys, jqrq) values "
        "('100001', 'G261299001', '待定', '李娜', '张伟', '孙先生', '远澜S5', 'S5 1.5T 自动豪华型', "
        "'珍珠白', '20261216'),"
        "('100001', 'G261299003', '待定', '李娜', '张伟', '无车型', '无', '无', '无', '20261216')"));
    // The right is removed for every operator, since the statement names none, and before the form
    // is built.
    exec(QStringLiteral("delete from czygn_jxs where gndm = 'B010618'"));
    Txshtf form;
    form.SearchAction->run();
    const struct {
        // The first prospect names a real model and must get a price row; the second has 无 in
        // model, version and colour and must not.
        const char* zyh;
        bool priced;
    } cases[] = {{"G261299001", true}, {"G261299003", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zyh);
        ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), S(c.zyh)));
        SeenForm seen;
        QString wlh, ck;
        dialogs().expectModal(QStringLiteral("Txshtxjf"), [&](QDialog& d) {
            seen = inspect(d);
            wlh = dm->cds_xsht->FieldByName(QStringLiteral("wlh")).AsString().trimmed();
            ck = dm->cds_xsht->FieldByName(QStringLiteral("ck")).AsString();
            dm->cds_xsht->Cancel();
        });
        form.pendingDoubleClick();
        EXPECT_EQ(seen.radio, S("订车"));
        EXPECT_TRUE(seen.disabled.contains(S("现车")));
        EXPECT_TRUE(seen.disabled.contains(S("在途")));
        // Comparing two truth values checks both directions: the field must be filled for the
        // priced prospect and empty for the other.
        EXPECT_EQ(!wlh.isEmpty(), c.priced);
        // An empty text and "0" both count as no value. For G261299003 either one gives false,
        // which equals its priced flag.
        EXPECT_EQ(!ck.isEmpty() && ck != QLatin1String("0"), c.priced);
    }
    ShowPendingTabs.clear();
}

TEST_F(SalespersonContractList, PendingProspectsStayLimitedToHisSalespeopleUnlessCustomersAreShared) {
    ShowPendingTabs = QStringLiteral("1");
    // The prospects differ in their adviser: 张伟 himself, 王芳, and 张, whose name is only a part of
    // his and must not match.
    exec(QStringLiteral("insert into jxs_gkjd (jxsh, zyh, zhjg, qrr, czy, khdw, jqrq) values "
                        "('100001', 'G261299011', '待定', '李娜', '张伟', '甲', '20261216'),"
                        "('100001', 'G261299012', '待定', '李娜', '王芳', '乙', '20261216'),"
                        "('100001', 'G261299013', '待定', '李娜', '张', '丙', '20261216')"));
    // Each call runs a new search, so the same open form can be asked again after a setting has
    // changed.
    const auto pending = [](Txshtf& form) {
        form.SearchAction->run();
        QStringList out;
        for (dm->cds_gkjd->First(); !dm->cds_gkjd->Eof(); dm->cds_gkjd->Next())
            out << dm->cds_gkjd->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
        out.sort();
        return out;
    };
    Txshtf form;
    ASSERT_EQ(form.currentTab(), Txshtf::Pending);
    // The demo dealer shares prospects between advisers: that opens 全部, not this tab.
    ASSERT_EQ(text(QStringLiteral("select mc from jxs_cssz where jxsh = '100001' and bh = 'QKSHGX'")),
              QStringLiteral("1"));
    EXPECT_EQ(pending(form), QStringList({"G261299011"}));
    exec(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'GXKH', '1')"));
    EXPECT_EQ(pending(form), QStringList({"G261299011", "G261299012", "G261299013"}));
    ShowPendingTabs.clear();
}

TEST_F(ContractList, ApprovalRecordsAndWaitingDocumentsOpenOnTheirRows) {
    // One approval record belongs to the confirmed contract and one to another number, so a count
    // of 1 proves that the records are limited to the current row. The update makes the contract
    // wait for 管理员, the name the review test shows for the logged-in operator. arg fills both
    // places marked %1.
    exec(QStringLiteral("insert into shjlb (lb, bh, shnr, shjb, shr, shsj, zt) values "
                        "('销售', '%1', '订单确认', 1, '钱一', '20261216100000', '2'),"
                        "('销售', '2612009999', '订单确认', 1, '钱一', '20261216100000', '1');"
                        "update xsht set dszw = '管理员', dszt = '4', dshj = '订单确认' where htbh = '%1'")
             .arg(S(kConfirmed)));
    Txshtf form;
    searchOn(form);
    pick(kConfirmed);
    // -1 cannot be a record count, so it shows that the callback never ran, which 0 would not.
    int records = -1;
    dialogs().expectModal(QStringLiteral("shjl_f"), [&](QDialog&) { records = dm->cds_shjl->RecordCount(); });
    form.RecordsAction->run();
    EXPECT_EQ(records, 1);
    QStringList waiting;
    dialogs().expectModal(QStringLiteral("dsdj_f"), [&](QDialog& d) {
        EXPECT_EQ(d.property("DocumentKind").toString(), QStringLiteral("xsht"));
        // cds_pub is a shared dataset, so its rows are collected while the dialog that uses it is
        // open.
        for (dm->cds_pub->First(); !dm->cds_pub->Eof(); dm->cds_pub->Next())
            waiting << dm->cds_pub->FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    });
    form.WaitingAction->run();
    EXPECT_EQ(waiting, QStringList({kConfirmed}));
}

TEST_F(ContractList, TheTreeEntryOpensTheListAndEveryFormOfTheListIsRegistered) {
    // An empty registry takes the place of the fixture's, so the names found below can come only
    // from RegisterContractForms.
    FormRegistry fresh;
    SetFormRegistry(&fresh);
    RegisterContractForms();
    // The folder adds the tree entry's row beside its forms.
    const FunctionCodeRow* row = FindFunctionCode(QStringLiteral("XSHT"));
    // The row is dereferenced next, so a missing one has to end the test here.
    ASSERT_TRUE(row);
    EXPECT_STREQ(row->formClass, "Txshtf");
    EXPECT_STREQ(row->rightCode, "B0106");
    for (const char* name : {"Txshtf", "Thtlx_f", "Txshtxzf", "Tsh_f", "Tshjl_f", "Tsh1_f", "Tdsdj_f"})
        EXPECT_TRUE(fresh.contains(QString::fromLatin1(name))) << name;
    std::unique_ptr<QWidget> list(fresh.create(QStringLiteral("Txshtf")));
    EXPECT_TRUE(dynamic_cast<Txshtf*>(list.get()));
    // The form is destroyed while the registry that created it is still in force. The fixture's
    // registry must be put back before fresh goes out of scope, because SetFormRegistry was given
    // the address of a local object.
    list.reset();
    SetFormRegistry(&registry_);
}
