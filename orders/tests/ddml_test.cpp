// The vehicle order list and its editors on the demo database: the status filter, what opens
// where, deleting only unsent orders, the production state, a weekly order from the plan quota and
// a special order with their checks and numbers, the dispatch statistics; the order rules as tables.
#include "core/datam2.h"
#include "orders/carcatalogue.h"
#include "orders/ddml.h"
#include "orders/ddrules.h"
#include "orders/ddxj.h"
#include "orders/dhjh.h"
#include "orders/tests/orderfixture.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/ui/dbcontrols.h"
#include "testing/statementcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST(OrderStatements, EveryStatementPrepares) {
    ExpectStatementsPrepare(OrderStatements());
}

// Checks the pure order rules without a form or a database. A normal order can be edited in "0"
// only, a special one in "0" and "1"; state "A" is a letter and must not pass as an early state.
TEST(OrderRules, StatesKindsAndLoads) {
    const struct {
        const char *kind, *zt;
        bool edits;
    } opens[] = {{"正常订货", "0", true},  {"正常订货", "1", false}, {"特殊订货", "0", true},
                 {"特殊订货", "1", true},  {"特殊订货", "2", false}, {"特殊订货", "A", false}};
    for (const auto& c : opens)
        EXPECT_EQ(OrderOpensForEditing(S(c.kind), S(c.zt)), c.edits) << c.kind << c.zt;
    // The accepted loads are multiples of 6 or multiples of 8: 12 is two trucks of 6, 16 two of 8.
    // 14 would be one of each and is refused below, so the two sizes do not mix within an order.
    for (int q : {0, 6, 8, 12, 16, 24})
        EXPECT_TRUE(LoadsFitTrucks(q)) << q;
    for (int q : {10, 14, 7})
        EXPECT_FALSE(LoadsFitTrucks(q)) << q;
    EXPECT_EQ(OrderStatusLabel(S("A")), S("已验收"));
    EXPECT_EQ(OrderStatusLabel(S("4")), S("已拣配"));
    EXPECT_EQ(OrderAuditMark(S("2")), S("  ×"));
    QStringList items;
    // Label and code are joined into one string, so a single comparison checks the pairing, the
    // order and the number of the entries. The codes run from 0 to 7 and then go on with A.
    for (const auto& [item, code] : OrderStatusItems())
        items << item + code;
    EXPECT_EQ(items, (QStringList{S("未上传0"), S("未受理1"), S("已受理2"), S("已审核3"), S("已备车4"), S("待发5"),
                                  S("已提车6"), S("已发车7"), S("已验收A")}));
}

// Gives each test an open order list limited to December 2026, so the expected rows do not depend
// on the form's default dates. The list works on the shared data module, which is why the tests
// read and move dm->cds_ddcl directly.
class VehicleOrders : public OrderFormTest {
  protected:
    void SetUp() override {
        OrderFormTest::SetUp();
        list = std::make_unique<Tddmlf>();
        list->show();
        list->DateFrom->setValue(S("20261201"));
        list->DateTo->setValue(S("20261231"));
    }
    void TearDown() override {
        // The list has to go before the base class takes down what it set up; the order is the
        // reverse of SetUp.
        list.reset();
        OrderFormTest::TearDown();
    }
    // Chooses the status by its label, runs the search and returns the order numbers in list
    // order. In a box that is not editable, a label missing from the entries would leave the
    // previous choice standing, so the labels must match exactly.
    QStringList listed(const char* status) {
        list->StatusBox->setCurrentText(S(status));
        list->SearchAction->run();
        return column(dm->cds_ddcl, "xszyh");
    }
    // Changes the quantity of one line the way the grid would: find, edit, post. The failed ASSERT
    // of a missing material number leaves only this helper, and the calling test runs on.
    static void setLine(OrderEditor& editor, const char* wlh, int dhs) {
        ASSERT_TRUE(editor.Lines()->Locate(QStringLiteral("wlh"), S(wlh)));
        editor.Lines()->Edit();
        editor.Lines()->FieldByName(QStringLiteral("dhs")).SetAsInteger(dhs);
        editor.Lines()->Post();
    }
    std::unique_ptr<Tddmlf> list;
};

// Walks one list through its actions. Dialogs are announced before the action that raises them,
// because the action does not return until its dialog has been answered. The order located last
// stays current, so each Locate also chooses the order for the actions that follow it.
TEST_F(VehicleOrders, TheListFiltersOpensDeletesAndCounts) {
    EXPECT_EQ(listed("所有").size(), 5);
    EXPECT_EQ(list->countLabel()->text(), S("共【5】份订单，【8】辆车，【970500】元！"));
    EXPECT_EQ(listed("未上传"), (QStringList{S("2026120005")}));
    EXPECT_EQ(listed("已验收"), (QStringList{S("2026120001")}));
    EXPECT_EQ(listed("所有").first(), S("2026120005")) << "newest first";

    // Only an unsent order goes.
    ASSERT_TRUE(dm->cds_ddcl->Locate(QStringLiteral("xszyh"), S("2026120004")));
    dialogs().expectInfo(S("该周发车计划已经上传,让办事处撤销后再删除."));
    list->DeleteAction->run();
    // The production state below "4"; nothing from "4" on.
    dialogs().expect(S("生产状态"), S("该订单还未下达生产。"));
    list->ProductionAction->run();
    ASSERT_TRUE(dm->cds_ddcl->Locate(QStringLiteral("xszyh"), S("2026120002")));
    // No dialog is announced here: from "4" on, the action must not show the message it gave for
    // the order before.
    list->ProductionAction->run();
    // A normal order in "1" opens its lines read only.
    ASSERT_TRUE(dm->cds_ddcl->Locate(QStringLiteral("xszyh"), S("2026120004")));
    dialogs().expectModal(S("ddnrf"), [](QDialog& d) {
        EXPECT_EQ(column(dm->cds_ddnr, "wlh"), (QStringList{S("YLS5015TAT26HHXBLK")}));
        d.reject();
    });
    list->OpenAction->run();
    // The applications of an order sent: refused before their forms.
    dialogs().expectInfo(S("该订单已经确认不能再做申请。"));
    list->NetworkAction->run();
    ASSERT_TRUE(dm->cds_ddcl->Locate(QStringLiteral("xszyh"), S("2026120005")));
    dialogs().expectAnswer(S("提示"), S(" 确认要删除该周发车计划？  "), true);
    dialogs().expectInfo(S("  该周发车计划已被成功删除。 "));
    list->DeleteAction->run();
    // Deleting an order has to take its lines along; the list alone would not show lines left
    // behind in ddnr.
    EXPECT_EQ(count(S("select count(*) from ddnr where xszyh = '2026120005'")), 0);

    // The dispatch statistics over the lines of the range.
    list->Tabs->setCurrentIndex(Tddmlf::Dispatch);
    list->StatsAction->run();
    // The same label serves both tabs: it held orders, vehicles and money before, and now holds
    // the four quantities of the dispatch tab.
    EXPECT_EQ(list->countLabel()->text(),
              S("共【4】条记录，订货数【7】，受理数【5】，供货数【4】，发货数【4】。"));
}

// The dispatch print lists the lines with an order quantity only, on every page of its preview, of its
// print and of its export, and its 合计 counts those alone, though the list takes its filter off as
// soon as the preview is asked for: an order of 120 lines, every other one without a quantity.
TEST_F(VehicleOrders, TheDispatchPrintListsOnlyTheOrderedLinesOnEveryPage) {
    ASSERT_TRUE(installReport("ddtj.rmf"));
    exec(S("insert into ddml (xszyh, jxsh, ddh, dhlx, dhsj, dhs, zt) values "
           "('2026129001', '100001', 'M261299001', '正常订货', '20261215100000', 60, '2')"));
    // Odd numbers get quantity 1 and even ones 0, which makes 60 ordered lines, the 60 of the
    // order's head. The number is padded to three digits: i = 7 gives WLH007 and T-007, quantity
    // 1.
    for (int i = 1; i <= 120; ++i)
        exec(S("insert into ddnr (xszyh, wlh, cx, xh, ys, cpms, dhs, sls, ghs, fhs) values "
               "('2026129001', 'WLH%1', '远澜S5', 'T-%1', '珍珠白', '测试车型', %2, 1, 0, 0)")
                 .arg(i, 3, 10, QChar('0'))
                 .arg(i % 2));
    list->Tabs->setCurrentIndex(Tddmlf::Dispatch);
    list->StatsAction->run();
    ClientDataSet* lines = dm2->cds_ddtj;
    QStringList ordered, unordered;
    int accepted = 0, orderedCount = 0;
    // The expected sums are taken from the list itself, because the demo orders of the same period
    // are in it too. Both lists of models therefore hold more than the inserted lines could tell
    // alone.
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const QString xh = lines->FieldByName(QStringLiteral("xh")).AsString().trimmed();
        if (lines->FieldByName(QStringLiteral("dhs")).AsFloat() > 0) {
            ordered << xh;
            accepted += lines->FieldByName(QStringLiteral("sls")).AsInteger();
            orderedCount += lines->FieldByName(QStringLiteral("dhs")).AsInteger();
        } else {
            unordered << xh;
        }
    }
    // Exactly the 60 even lines lack a quantity, so no demo line is among them.
    ASSERT_EQ(unordered.size(), 60);

    list->PrintAction->run();
    // The filter is already off when the pages are read below. Pages drawn late from the live rows
    // would then show the lines without a quantity, which is the case this test is after.
    EXPECT_FALSE(lines->Filtered()) << "the list shows every line again";
    const QList<report::ReportPreview*> previews = report::testing::ShownPreviews();
    ASSERT_EQ(previews.size(), 1);
    QTemporaryDir dir;
    const auto out = report::testing::ReadPreview(*previews.first(), dialogs(), dir.path());
    // Fits the inserted models, T-001 to T-120, and is used to pick them out of the page text;
    // demo models of another form are left out of the count.
    static const QRegularExpression model(QStringLiteral("T-\\d{3}"));
    for (const auto& [what, pages] : out.named()) {
        SCOPED_TRACE(what);
        // Three pages give at least one page that is neither first nor last, and the page list is
        // certain not to be empty when its last page is taken below.
        ASSERT_GE(pages.size(), 3);
        QStringList printed;
        for (const QStringList& onPage : report::testing::MatchesOnPages(pages, model)) {
            EXPECT_FALSE(onPage.isEmpty());
            for (const QString& xh : onPage)
                EXPECT_FALSE(unordered.contains(xh)) << qPrintable(xh) << " has no order quantity";
            printed << onPage;
        }
        for (const QString& xh : ordered) {
            // Only the inserted models can be found by the pattern, so the demo models in the list
            // are passed over. Each inserted one must be printed exactly once, which catches a
            // line repeated at a page break.
            if (xh.startsWith(u'T')) {
                EXPECT_EQ(printed.count(xh), 1) << qPrintable(xh);
            }
        }
        EXPECT_EQ(printed.size(), 60);
        // Takes what follows the first 合计 on the last page, with runs of blanks reduced to one.
        // The blank that ends the expected text keeps a sum of 6 from matching the start of 60.
        const QString total = pages.last().section(S("合计"), 1).simplified();
        EXPECT_TRUE(total.startsWith(S("%1 %2 ").arg(orderedCount).arg(accepted))) << qPrintable(total);
    }
    previews.first()->close();
}

// Creates a weekly order and then a special one. Their numbers 2026120006 and 2026120007 come from
// one sequence; the second number of each order is a letter, M or T, followed by the first without
// its leading "20".
TEST_F(VehicleOrders, AWeeklyOrderFromTheQuotaAndASpecialOrderShareTheSerial) {
    dialogs().expectModal(S("ddxjf"), [this](QDialog& d) {
        auto& editor = static_cast<Tddxjf&>(d);
        EXPECT_EQ(column(dm2->cds_jhtq, "wlh"), (QStringList{S("YLS5015TAT26HHXBLK"), S("YLS5015TAT26HHXWHT")}));
        editor.WeekBox->setCurrentIndex(0);
        emit editor.WeekBox->activated(0);
        dialogs().expectInfo(S("周发车计划内容不能为空。"));
        editor.SaveAction->run();
        // The pick above had written a week. Clearing it lets the next save get past the check for
        // empty lines and stop at the missing week.
        dm->cds_ddml->Edit();
        dm->cds_ddml->FieldByName(QStringLiteral("dhz")).Clear();
        editor.AllBox->setChecked(true);
        editor.AddAction->run();
        EXPECT_EQ(column(editor.Lines(), "dhs"), (QStringList{S("4"), S("2")}));
        EXPECT_EQ(editor.Lines()->FieldByName(QStringLiteral("yjjlf")).AsFloat(), 0) << "flagged: no award";
        dialogs().expectInfo(S("请选择订货周."));
        editor.SaveAction->run();
        editor.WeekBox->setCurrentIndex(2);
        emit editor.WeekBox->activated(2); // as a pick writes it
        // The quota gave 4 and 2. Raising the 2 to 6 makes 10 cars, which fill no whole number of
        // equal trucks, so the question comes; answering no leaves the editor open.
        setLine(editor, "YLS5015TAT26HHXWHT", 6);
        dialogs().expectAnswer(S("提示"), S("一板车的运载数为6或者8辆,要继续保存信息吗？"), false);
        editor.SaveAction->run();
        // A line below 0 (an exhausted quota) is no refusal: the total counts it, 4 - 2.
        setLine(editor, "YLS5015TAT26HHXWHT", -2);
        dialogs().expectAnswer(S("提示"), S("一板车的运载数为6或者8辆,要继续保存信息吗？"), false);
        editor.SaveAction->run();
        // Back to 4 + 2 = 6, a full truck, so confirming asks only its own question. The saves
        // before were all refused or declined, so the row read afterwards was written by the
        // confirmation, and its state is "1".
        setLine(editor, "YLS5015TAT26HHXWHT", 2);
        dialogs().expectAnswer(S("提示"), S("确认后将无法修改周发车计划，真的要确认吗？"), true);
        dialogs().expectInfo(S("周发车计划确认成功。 "));
        editor.ConfirmAction->run();
    });
    list->NewAction->run();
    EXPECT_EQ(text(S("select ddh || '|' || zt || '|' || dhs || '|' || rtrim(zyh) || '|' || yjjlbl from ddml where "
                     "xszyh = '2026120006'")),
              S("M261200006|1|6|2026100001|0.5"));

    dialogs().expectModal(S("ddxjtsf"), [this](QDialog& d) {
        auto& editor = static_cast<Tddxjtsf&>(d);
        editor.show();
        dialogs().expectInfo(S("订单内容不能为空。"));
        editor.SaveAction->run();
        editor.Catalogue->TreeClick(editor.Catalogue->Tree->topLevelItem(0));
        ASSERT_TRUE(dm->cds_cx->Locate(QStringLiteral("wlh"), S("YLS5015TAT26QJXGRY")));
        editor.AddAction->run();
        // A line just added has no valid quantity yet, and saving checks the lines. The same order
        // then gets a different refusal from the upload, which looks at the total.
        dialogs().expectInfo(S("订货数不正确，请重输。"));
        editor.SaveAction->run();
        // The upload of a new order checks no line, only the totals.
        dialogs().expectAnswer(S("提示"), S("上传后总部将对该订单进行受理，真的要上传吗？"), true);
        dialogs().expectInfo(S("一个订单的订货数不能为 0."));
        editor.ConfirmAction->run();
        setLine(editor, "YLS5015TAT26QJXGRY", 9);
        dialogs().expectInfo(S("一个订单的订货数不能超过8个."));
        editor.SaveAction->run();
        setLine(editor, "YLS5015TAT26QJXGRY", 8);
        dialogs().expectInfo(S("订单信息保存成功。 "));
        editor.SaveAction->run();
    });
    list->SpecialAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // Saving leaves the special order in "0", where confirming moved the weekly one to "1". It
    // belongs to no plan; coalesce is needed because a null zyh would turn the whole joined text
    // into null.
    EXPECT_EQ(text(S("select ddh || '|' || zt || '|' || dhs || '|' || coalesce(zyh, '') from ddml where xszyh = "
                     "'2026120007'")),
              S("T261200007|0|8|"));
    // 1500 of the price row's option amount per car, no catalogue options.
    EXPECT_EQ(count(S("select count(*) from ddml where xszyh = '2026120007' and xzf = 12000")), 1);
}

} // namespace

namespace {

// Finds an entry of the order menu by its complete caption. The result is null if the menu or the
// caption does not exist.
QAction* menuItem(const char* caption) {
    auto* menu = mainf->menuBar()->findChild<QMenu*>(QStringLiteral("N_dhcl"));
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == S(caption)) return a;
    return nullptr;
}

TEST_F(VehicleOrders, TheOrderMenuOpensFormsByNameWithoutRights) {
    // Drops the fixture's own list, so that the forms found later are those the menu opened. The
    // reset in TearDown then meets an empty pointer and does nothing.
    list.reset();
    QStringList captions;
    for (QAction* a : mainf->menuBar()->findChild<QMenu*>(QStringLiteral("N_dhcl"))->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{S("运单处理"), S("折扣申请"), S("网络运营费"), S("客户支持费"), S("预测计划"),
                                     S("预测修改计划"), S("月确认计划"), S("订单管理"), S("往来帐查询"), S("精品订货"),
                                     S("养护品订货"), S("精品库存查询"), S("商家退车"), S("保险代理"), S("调拨处理"),
                                     S("质损处理"), S("装潢材料"), S("销售查询")}));
    menuItem("月确认计划")->trigger();
    // FindForm takes the name without the leading T of the class, dhjhf for Tdhjhf. The cast gives
    // null for a missing form or one of another class, so one check covers both.
    auto* plans = dynamic_cast<Tdhjhf*>(mainf->FindForm(S("dhjhf")));
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->Kind(), PlanKind::Confirmation);
    // 预测计划 brings the open list forward with its kind.
    menuItem("预测计划")->trigger();
    // The kind is still Confirmation: the second entry finds the list already open and does not
    // switch it to Forecast.
    EXPECT_EQ(dynamic_cast<Tdhjhf*>(mainf->FindForm(S("dhjhf")))->Kind(), PlanKind::Confirmation);
    // 运单处理 opens the waybill list by its form name.
    menuItem("运单处理")->trigger();
    EXPECT_NE(mainf->FindForm(S("ydxxf")), nullptr);
}

} // namespace
