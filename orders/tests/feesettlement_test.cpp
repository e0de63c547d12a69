// Fee applications, current accounts, the settlement statement and returns on the demo database:
// the fee checks as a table, applications opened from their lists and from the order list, refused
// by the server once their order moved on; the accounts' entries and balances; the settlement list
// by settlement day and its fee account text; returns found by their order, saved with their number
// and shown by state.
#include "core/datam.h"
#include "core/datam2.h"
#include "orders/ddml.h"
#include "orders/feeapps.h"
#include "orders/followrules.h"
#include "orders/jsd.h"
#include "orders/jxstcclml.h"
#include "orders/jxstcclnr.h"
#include "orders/jxstcclxj.h"
#include "orders/khzc.h"
#include "orders/tests/orderfixture.h"
#include "orders/wlyybg.h"
#include "orders/wlzcx.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The columns are the amount asked for, the regular amount and the balance. An amount equal to the
// regular one is refused, 100 of 100, while one equal to the balance passes, 500 of 500. An empty
// balance counts as a wrong format. 1234.50 against 1234.5 shows that numbers are compared and not
// their text.
TEST(FeeApplicationRules, AmountsAreCheckedInTheirOrder) {
    const struct {
        const char *asked, *regular, *balance, *refusal;
    } cases[] = {
        {"", "100", "500", "请输入申请金额."},
        {"  ", "100", "500", "请输入申请金额."},
        {"abc", "100", "500", "金额格式不正确,请重新核对."},
        {"200", "100", "", "金额格式不正确,请重新核对."},
        {"100", "100", "500", "申请金额不能小于常规可返金额."},
        {"99.99", "100", "500", "申请金额不能小于常规可返金额."},
        {"500", "100", "500", ""},
        {"500.01", "100", "500", "申请金额不能大于最大可申请金额."},
        {"1234.50", "0", "1234.5", ""},
        {"1", "0", "0", "申请金额不能大于最大可申请金额."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeeAmountRefusal(S(c.asked), S(c.regular), S(c.balance)), S(c.refusal)) << c.asked << "/" << c.balance;
}

// Builds the account text from plain values. Fees of zero are left out, and the count word follows
// the number of fees named: 3000 and 1000 make two items, 4000 in all, 2000.00 for each of the 2
// cars.
TEST(SettlementRules, TheFeeAccountText) {
    SettlementFees two;
    two.sls = 2;
    two.feeMonth = S("2026年11月");
    two.fees[0] = 3000;  // flf
    two.fees[10] = 1000; // wlyyf
    EXPECT_EQ(SettlementAccountText(two), S("现金返利 3000元;网络运营费 1000元;二项合计 4000元冲入车款,平均2000.00元/辆。"));
    SettlementFees options = two;
    options.xzf = 7500;
    options.fees[2] = 1234.5; // khzcf, with the fee month
    // The same option with blanks around it and an empty entry must both disappear. The
    // configuration for S5 names an option the lines already have and adds nothing; the one for E3
    // is new and appears with its model and count.
    options.lineOptions = {S("全景天窗"), S(" 全景天窗 "), S(""), S("真皮座椅")};
    options.configurations = {{S("全景天窗"), S("S5"), 2}, {S("导航系统"), S("E3"), 1}};
    // The 7500 for options stands apart, before the carriage return, and is not part of the total:
    // 3000 + 1234.5 + 1000 = 5234.5, or 2617.25 for each of 2 cars.
    EXPECT_EQ(SettlementAccountText(options),
              S("选装件全景天窗;真皮座椅;[型号E3(1)辆]导航系统 费用 7500元。\r现金返利 3000元;2026年11月份客户信息反馈奖 "
                "1234.5元;网络运营费 1000元;三项合计 5234.5元冲入车款,平均2617.25元/辆。"));
    SettlementFees none = options;
    // With no accepted car there is nothing to divide the total by, so the text is empty even
    // though fees are set.
    none.sls = 0;
    EXPECT_EQ(SettlementAccountText(none), QString()) << "nothing accepted: no account";
    // The fee month is the one before the settlement. January 2026 has to step back over the year
    // to December 2025, and an empty time gives an empty text.
    EXPECT_EQ(SettlementFeeMonth(S("20260115093000")), S("2025年12月"));
    EXPECT_EQ(SettlementFeeMonth(S("")), QString());
}

class FeeApplications : public OrderFormTest {};

// Follows applications of both fee kinds from their lists. Each kind has its own list rows,
// cds_wlyy and cds_khzc, but both dialogs can be handled through their common base class.
TEST_F(FeeApplications, TheListsOpenSaveAndDeleteTheirApplications) {
    Twlyybgf list;
    list.show();
    list.DateFrom->setValue(S("20261201"));
    list.DateTo->setValue(S("20261217"));
    list.SearchAction->run();
    EXPECT_EQ(column(dm2->cds_wlyy, "xszyh"), (QStringList{S("2026110013"), S("2026110014")}));
    // A confirmed application opens without 保存 and is not deleted.
    ASSERT_TRUE(dm2->cds_wlyy->Locate(S("xszyh"), S("2026110014")));
    dialogs().expectModal(S("wlyybgnrf"), [this](QDialog& dialog) {
        EXPECT_FALSE(static_cast<FeeApplicationDialog&>(dialog).SaveAction->isEnabled());
        dialog.reject();
    });
    list.OpenAction->run();
    // No question and no message is announced, so the delete action has to leave a confirmed
    // application alone silently. The count then proves that the row is still stored.
    list.DeleteAction->run();
    EXPECT_EQ(count(S("select count(*) from wlyysqml where xszyh = '2026110014'")), 1);

    ASSERT_TRUE(dm2->cds_wlyy->Locate(S("xszyh"), S("2026110013")));
    dialogs().expectModal(S("wlyybgnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<FeeApplicationDialog&>(dialog);
        EXPECT_EQ(d.BalanceLabel->text(), S("6800")) << "the latest entry of the account";
        EXPECT_EQ(d.RegularEdit->text(), S("900"));
        EXPECT_EQ(d.AmountEdit->text(), S("1500"));
        // One hundredth above the balance is refused, and the full balance of 6800 is accepted
        // just after.
        d.AmountEdit->setText(S("6800.01"));
        dialogs().expectInfo(S("申请金额不能大于最大可申请金额."));
        d.SaveAction->run();
        d.AmountEdit->setText(S("6800"));
        dialogs().expectInfo(S("信息保存成功."));
        d.SaveAction->run();
    });
    list.OpenAction->run();
    // The inner cast drops the decimals, so the text compares as 6800 whatever the scale of the
    // column.
    EXPECT_EQ(text(S("select cast(cast(sqje as integer) as varchar(9)) || '|' || zt from wlyysqml where xszyh = "
                     "'2026110013'")),
              S("6800|0"));
    ASSERT_TRUE(dm2->cds_wlyy->Locate(S("xszyh"), S("2026110013")));
    dialogs().expectAnswer(S("提示"), S(" 确认要删除该申请报告吗？  "), true);
    dialogs().expectInfo(S("该申请报告删除成功。"));
    list.DeleteAction->run();
    EXPECT_EQ(column(dm2->cds_wlyy, "xszyh"), (QStringList{S("2026110014")}));

    // The customer-support twin: the server refuses once the order moved on.
    Tkhzcf support;
    support.show();
    support.DateFrom->setValue(S("20261201"));
    support.SearchAction->run();
    ASSERT_TRUE(dm2->cds_khzc->Locate(S("xszyh"), S("2026110013")));
    dialogs().expectModal(S("khzcnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<FeeApplicationDialog&>(dialog);
        EXPECT_EQ(d.BalanceLabel->text(), S("3000"));
        // The order moves on while the dialog is already open. Nothing in the dialog has changed,
        // so only the check made at saving can refuse it; the dialog stays open and is rejected by
        // hand.
        exec(S("update ddml set zt = '1' where xszyh = '2026110013'"));
        dialogs().expectInfo(S("信息保存失败,请重试."));
        d.SaveAction->run();
        d.reject();
    });
    support.OpenAction->run();
}

// Starts an application from an order that has none yet. The mode is "new", and the balance is the
// same 6800 that the stored application showed.
TEST_F(FeeApplications, ANewApplicationFromTheOrderList) {
    Tddmlf orders;
    orders.show();
    orders.SearchAction->run();
    ASSERT_TRUE(dm->cds_ddcl->Locate(S("xszyh"), S("2026120005")));
    dialogs().expectModal(S("wlyybgnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<FeeApplicationDialog&>(dialog);
        EXPECT_EQ(d.openMode(), S("new"));
        EXPECT_EQ(d.BalanceLabel->text(), S("6800"));
        dialogs().expectInfo(S("请输入申请金额."));
        d.SaveAction->run();
        d.AmountEdit->setText(S("0"));
        dialogs().expectInfo(S("申请金额不能小于常规可返金额."));
        d.SaveAction->run();
        d.AmountEdit->setText(S("300"));
        dialogs().expectInfo(S("信息保存成功."));
        d.SaveAction->run();
    });
    orders.NetworkAction->run();
    // The time and the user come from the test environment and not from the input: a fixed 17
    // December 2026, 10:00, can be compared as text.
    EXPECT_EQ(text(S("select zt || '|' || sqsj || '|' || jxsjc || '|' || sqr from wlyysqml where xszyh = '2026120005'")),
              S("0|20261217100000|远澜示范店|管理员"));
}

// Shows the entries of one account and then the balances of all categories. The two actions treat
// the company differently: an empty one widens the search to every company but is refused by the
// sum.
TEST_F(FeeApplications, TheCurrentAccountsEntriesAndBalances) {
    Twlzcxf form;
    form.show();
    EXPECT_EQ(form.CompanyBox->text(), S("X01"));
    form.DateFrom->setValue(S("20261201"));
    form.DateTo->setValue(S("20261217"));
    form.CategoryGroup->button(6)->setChecked(true); // 网络运营费
    form.SearchAction->run();
    EXPECT_EQ(column(dm->cds_wlzcx, "ye"), (QStringList{S("8000"), S("6800")}));
    EXPECT_EQ(column(dm->cds_wlzcx, "rq"), (QStringList{S("20261202"), S("20261210")}));
    // The entry of 10 December now lies outside the range, which leaves the one of 2 December.
    form.DateTo->setValue(S("20261209"));
    form.CompanyBox->setText(QString());
    form.SearchAction->run();
    EXPECT_EQ(column(dm->cds_wlzcx, "bh"), (QStringList{S("2026120001")})) << "every company, up to the last day";
    dialogs().expectInfo(S("请选择一个销售公司。"));
    form.SumAction->run();
    form.CompanyBox->setText(S("X01"));
    form.SumAction->run();
    EXPECT_EQ(form.Tabs->currentIndex(), Twlzcxf::Balances);
    EXPECT_EQ(column(dm->cds_pub, "wlz").size(), 7);
    ASSERT_TRUE(dm->cds_pub->Locate(S("wlz"), S("网络运营费")));
    // The end date is still 9 December, when the account stood at 8000. The sum gives 6800, the
    // balance after the entry of 10 December, so it does not follow the date range of the search.
    EXPECT_DOUBLE_EQ(dm->cds_pub->FieldByName(S("ye")).AsFloat(), 6800);
}

class Settlement : public OrderFormTest {};

// Goes through the date choices first and then prints statements. The report has to be installed
// beforehand because the statement action needs its layout.
TEST_F(Settlement, TheListBySettlementDayAndTheStatementOfAnOrder) {
    ASSERT_TRUE(installReport("Xstzd_KV.rmf"));
    Tjsdf form;
    form.show();
    form.SearchAction->run();
    EXPECT_EQ(column(dm->cds_ddml, "xszyh"), (QStringList{S("2026110011"), S("2026110012")})) << "this month on";
    form.TodayButton->setChecked(true);
    form.SearchAction->run();
    EXPECT_EQ(dm->cds_ddml->RecordCount(), 0);
    form.CustomButton->setChecked(true);
    // The same day at both ends still finds the order settled on it, so both bounds belong to the
    // range.
    form.DateFrom->setValue(S("20261211"));
    form.DateTo->setValue(S("20261211"));
    form.SearchAction->run();
    EXPECT_EQ(column(dm->cds_ddml, "xszyh"), (QStringList{S("2026110012")}));
    // The one-day range is still set, and the unsettled orders appear in spite of it. The first of
    // them is then used to show that no statement is printed before settlement.
    form.UnsettledBox->setChecked(true);
    form.SearchAction->run();
    EXPECT_TRUE(column(dm->cds_ddml, "xszyh").contains(S("2026110013"))) << "dates ignored";
    EXPECT_FALSE(column(dm->cds_ddml, "xszyh").contains(S("2026110012")));
    dialogs().expectInfo(S("该订单还未结算，不能打印结算单。"));
    form.StatementAction->run();

    form.UnsettledBox->setChecked(false);
    // The wide period lets the order number alone decide what is found, leaving one order for the
    // statement.
    form.YearButton->setChecked(true);
    form.NumberEdit->setText(S("2026110012"));
    form.SearchAction->run();
    form.StatementAction->run();
    EXPECT_EQ(form.LastAccount(), S("现金返利 3000元;网络运营费 1000元;二项合计 4000元冲入车款,平均2000.00元/辆。"));
    ClientDataSet* lines = form.SettlementLines();
    ASSERT_EQ(lines->RecordCount(), 1);
    // 95500 less 1500 and 500 of fees, plus the price list's 800 of options.
    EXPECT_DOUBLE_EQ(lines->FieldByName(S("dj")).AsFloat(), 94300);
    // Two cars at 94300 each. The 1500 and 500 taken off the price are the account's 3000 and 1000
    // spread over those 2 cars.
    EXPECT_DOUBLE_EQ(lines->FieldByName(S("je")).AsFloat(), 188600);
    EXPECT_EQ(lines->FieldByName(S("cls")).AsInteger(), 2);
    EXPECT_EQ(lines->FieldByName(S("dw")).AsString(), S("辆"));

    form.NumberEdit->setText(S("2026110011"));
    form.SearchAction->run();
    form.StatementAction->run();
    // The lines' options in the order of their material numbers.
    EXPECT_TRUE(form.LastAccount().startsWith(S("选装件真皮座椅;全景天窗 费用 6000元。\r现金返利 8000元;")))
        << form.LastAccount().toStdString();
    EXPECT_TRUE(form.LastAccount().contains(S("2026年11月份客户信息反馈奖 2000元;")));
    // 17000 at 4250.00 a car means 4 cars. The 6000 for options are named before the total and are
    // not counted in it, as in the rule test.
    EXPECT_TRUE(form.LastAccount().endsWith(S("六项合计 17000元冲入车款,平均4250.00元/辆。")));
}

TEST_F(Settlement, TheListHasTheNavigatorAndGroupsWithGroupFooters) {
    Tjsdf form;
    form.show();
    form.SearchAction->run();
    DataGrid* grid = form.grid();
    ASSERT_NE(grid->navigator(), nullptr);
    EXPECT_TRUE(grid->isGroupPanelVisible());
    EXPECT_TRUE(grid->incrementalSearch());
    grid->setGroupField(S("xszyh"));
    // Grouping by the order number gives each order a group of three view rows: heading, order and
    // footer. Two orders make 6 rows, with the first group's order in row 1 and its footer in row
    // 2.
    ASSERT_EQ(grid->groupCount(), 2);
    // Each order its group: its row, then its footer with the list's count and sums of that order.
    EXPECT_EQ(grid->model()->rowCount(), 6);
    EXPECT_EQ(grid->viewRowText(2, S("xszyh")), S("共1份"));
    // Compared as numbers, because a sum and a cell may be written differently. A group of one
    // order must have that order's amount as its sum.
    EXPECT_EQ(grid->viewRowText(2, S("dhje")).toDouble(), grid->viewRowText(1, S("dhje")).toDouble());
    EXPECT_EQ(grid->footerText(S("xszyh")), S("共2份"));
}

// Adds a first search to the common list fixture, so the tests start with the returns loaded.
// Changing the status box afterwards filters these rows without another search.
class Returns : public OrderListTest<Tjxstcclmlf> {
  protected:
    void SetUp() override {
        OrderListTest::SetUp();
        list->SearchAction->run();
    }
    void locate(const char* zyh) { ASSERT_TRUE(list->cds_tcd->Locate(QStringLiteral("zyh"), S(zyh))); }
};

// Takes one return from an unknown job number to the saved record. The vehicles belong to the job
// typed in, so the steps also show what a change of job throws away.
TEST_F(Returns, ANewReturnFindsItsOrderAndIsSavedWithItsNumber) {
    EXPECT_EQ(column(list->cds_tcd, "zyh"), (QStringList{S("2026120001"), S("2026120002"), S("2026120003")}));
    list->StatusBox->setCurrentText(S("未审核"));
    EXPECT_EQ(column(list->cds_tcd, "zyh"), (QStringList{S("2026120001")}));
    list->StatusBox->setCurrentText(S("所有"));
    dialogs().expectModal(S("jxstcclxjf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tjxstcclxjf&>(dialog);
        dialogs().expectInfo(S("    请输入销售作业号！   "));
        d.FindAction->run();
        // Found in neither view: the question, then the job's vehicles with empty dealer data.
        type(d.JobEdit, "2026999999");
        dialogs().expectAnswer(S("提示"), S("系统中找不到对应销售作业号【2026999999】的订单，您确认也要退车吗？    "), false);
        d.FindAction->run();
        // Answering no must not load any vehicles; the candidate list stays closed.
        EXPECT_FALSE(dm->cds_clcx->Active());
        type(d.JobEdit, "2026120001");
        d.FindAction->run();
        EXPECT_EQ(d.CompanyEdit->text(), S("X01"));
        // Copies the numbers out of the candidate list. The list is closed when the job changes,
        // and the second number is still needed after it has been loaded again.
        const QStringList candidates = column(dm->cds_clcx, "dph");
        ASSERT_GE(candidates.size(), 2);
        ASSERT_TRUE(dm->cds_clcx->Locate(S("dph"), candidates[0]));
        emit d.CandidateGrid->rowDoubleClicked(0);
        dialogs().expectInfo(S("该车辆已在退车列表中，请选则其他车辆！"));
        // The same vehicle a second time: it is refused and not entered twice.
        emit d.CandidateGrid->rowDoubleClicked(0);
        // Another job discards the chosen vehicles.
        type(d.JobEdit, "2026120002");
        EXPECT_EQ(list->cds_tcclnr->RecordCount(), 0);
        EXPECT_FALSE(dm->cds_clcx->Active());
        dialogs().expectInfo(S("   车辆不能为空！  "));
        // The vehicle chosen for the first job is gone, so confirming now fails for lack of
        // vehicles.
        d.ConfirmAction->run();
        type(d.JobEdit, "2026120001");
        d.FindAction->run();
        ASSERT_TRUE(dm->cds_clcx->Locate(S("dph"), candidates[1]));
        emit d.CandidateGrid->rowDoubleClicked(1);
        dialogs().expectAnswer(S("提示！"), S("您确定保存对退货单所做得修改吗？"), true);
        dialogs().expectInfo(S("   退车单保存成功！  "));
        d.ConfirmAction->run();
    });
    list->NewAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(text(S("select zt || '|' || rtrim(jxsh) || '|' || rq || '|' || czymc || '|' || xszyh from tcclml where zyh = "
                     "'2026120004'")),
              S("1|100001|20261217|管理员|2026120001"));
    // One vehicle is stored, the second candidate; the first was dropped with the change of job.
    EXPECT_EQ(count(S("select count(*) from tcclnr where zyh = '2026120004'")), 1);
    EXPECT_EQ(list->cds_tcd->RecordCount(), 4) << "searched again";
}

// Moves demo returns through their states. States set by SQL behind the form's back are followed
// by a search, because the list would otherwise go on showing the old ones.
TEST_F(Returns, TheReturnFormByStateShippingAndDeletion) {
    locate("2026120002");
    dialogs().expectModal(S("jxstcclnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tjxstcclnrf&>(dialog);
        EXPECT_EQ(d.StatusLabel->text(), S("已审核"));
        EXPECT_EQ(d.ResultLabel->text(), S("已通过"));
        ASSERT_TRUE(d.ShipAction->isEnabled());
        dialogs().expectAnswer(S("确认"), S("确认要保存您对退货单【2026120002】所做的修改吗？"), true);
        dialogs().expectInfo(S("退货单【2026120002】信息保存成功！"));
        d.ShipAction->run();
    });
    list->OpenAction->run();
    // Shipping raises the state from "2" to "3" and records who shipped and when.
    EXPECT_EQ(text(S("select zt || '|' || fyr || '|' || fysj from tcclml where zyh = '2026120002'")),
              S("3|管理员|20261217100000"));
    // A failed approval cannot be shipped.
    exec(S("update tcclml set zt = '2', shzt = '0' where zyh = '2026120001'"));
    list->SearchAction->run();
    locate("2026120001");
    dialogs().expectModal(S("jxstcclnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tjxstcclnrf&>(dialog);
        EXPECT_EQ(d.ResultLabel->text(), S("未通过"));
        EXPECT_FALSE(d.ShipAction->isEnabled());
        dialog.reject();
    });
    list->OpenAction->run();
    // Accepted: the credit from the order's lines, shown only.
    locate("2026120003");
    dialogs().expectModal(S("jxstcclnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tjxstcclnrf&>(dialog);
        EXPECT_EQ(d.StatusLabel->text(), S("已验收"));
        EXPECT_EQ(d.PostingEdit->text(), S("93500"));
        EXPECT_EQ(d.AdvertisingEdit->text(), S("0"));
        EXPECT_FALSE(d.PostingEdit->isReadOnly());
        dialog.reject();
    });
    list->OpenAction->run();
    // The credit of 93500 was worked out for display. After the dialog is rejected, the stored
    // amount must still be null.
    EXPECT_EQ(count(S("select count(*) from tcclml where zyh = '2026120003' and rzje is null")), 1);
    // Deletion while "1" only.
    locate("2026120002");
    dialogs().expect(S("提示"), S("该退车申请已经审核不能删除！"));
    list->DeleteAction->run();
    // Takes the return back to "1", the state that can still be deleted; the step above had left
    // it in "2".
    exec(S("update tcclml set zt = '1' where zyh = '2026120001'"));
    list->SearchAction->run();
    locate("2026120001");
    dialogs().expectAnswer(S("提示"), S("确认要删除这份退车申请吗？"), true);
    dialogs().expectInfo(S("该份退车申请删除成功。"));
    list->DeleteAction->run();
    // Neither count can be negative, so a sum of 0 proves that both the head and its vehicle lines
    // are gone.
    EXPECT_EQ(count(S("select count(*) from tcclml where zyh = '2026120001'")) +
                  count(S("select count(*) from tcclnr where zyh = '2026120001'")),
              0);
}

} // namespace
