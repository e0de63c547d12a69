// The vehicle query: its conditions and row limit, the counts by grouping, deletion of a vehicle in
// the dealer's warehouse, the record edit with its purchase-price log, and what its buttons open.
#include "platform/data/clientdataset.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "stock/clcx.h"
#include "stock/clcxbj.h"
#include "stock/clcxsql.h"
#include "stock/jjtzlist.h"
#include "stock/stockforms.h"
#include "stock/tests/stockfixture.h"
#include "testing/statementcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The tests read results from the datasets of the shared data module dm as well as from the form,
// and check what was stored by querying the tables directly.
class VehicleQuery : public StockFormTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first, so that the dates assigned below are the ones that
        // stand during the test.
        StockFormTest::SetUp();
        RegisterStockForms();
        // Fixes today as one day in both spellings, so that nothing here depends on the real
        // calendar.
        ServerDate = QStringLiteral("2026-12-17");
        ServerDateCompact = QStringLiteral("20261217");
    }
    // Reads what the last search left in the shared dataset, so a search has to come first.
    QStringList listed() { return column(dm->cds_clcx, "dph"); }
    static QStringList tails(const QStringList& vins) {
        QStringList t;
        // The last six characters tell the demo vehicles apart: LYLE3CA26TK000203 becomes 000203.
        for (const QString& v : vins) t << v.right(6);
        return t;
    }
};

TEST(VehicleQueryStatements, PrepareOnEveryBackend) {
    ExpectStatementsPrepare(VehicleQueryStatements());
}

// Each condition alone, and the row limit; every demo record of the dealer matches none set.
TEST_F(VehicleQuery, ConditionsAndRowLimit) {
    struct Case {
        const char* name;
        std::function<void(Tclcxf&)> set;
        QStringList tails; // the last six characters of the listed chassis numbers, in order
        int count;         // all matching rows
    };
    // The last three: the vehicles of the waybill on its way (records only).
    const QStringList all{"000052", "000053", "000201", "000202", "000203", "000204", "000205",
                          "000211", "000051", "000054", "000055", "000101", "000102", "000103",
                          "000104", "000105", "000111", "000112", "000301", "000302", "000303"};
    // The expected tails are not ascending because the list is sorted by the whole chassis number:
    // the LYLE3 vehicles come before the LYLS5 ones, so 000201 stands ahead of 000102.
    const Case cases[] = {
        {"nothing", [](Tclcxf&) {}, all, 21},
        {"chassis matches the end", [](Tclcxf& f) { f.dph_edt->setText("000203"); }, {"000203"}, 1},
        {"chassis never the start", [](Tclcxf& f) { f.dph_edt->setText("LYLE3"); }, {}, 0},
        {"engine matches the end", [](Tclcxf& f) { f.fdjh_edt->setText("26000103"); }, {"000103"}, 1},
        {"series matches the start",
         [](Tclcxf& f) { f.cx_cmb->setText(S("远澜E")); },
         {"000052", "000053", "000201", "000202", "000203", "000204", "000205", "000211"},
         8},
        {"series never the middle", [](Tclcxf& f) { f.cx_cmb->setText(S("澜E3")); }, {}, 0},
        {"model", [](Tclcxf& f) { f.xh_cmb->setText(S("E3 1.5L 自动")); }, {"000053", "000202", "000203", "000205", "000211"}, 5},
        {"material number", [](Tclcxf& f) { f.wlh_cmb->setText("YLS5015TAT25"); }, {"000051", "000054"}, 2},
        {"colour", [](Tclcxf& f) { f.ys_cmb->setText(S("星河")); }, {"000204", "000054", "000103", "000112"}, 4},
        {"outlet", [](Tclcxf& f) { f.fgsh_edt->setText("10000101"); }, {"000202", "000055", "000111"}, 3},
        {"receiving days, both included",
         [](Tclcxf& f) {
             // The first day is itself a receiving day: 000203 was received on 20261206 and must
             // be listed, which shows that the lower bound is included.
             f.MaskEdit1->setValue("20261206");
             f.MaskEdit2->setValue("20261214");
         },
         {"000202", "000203", "000204", "000211", "000102", "000103", "000104", "000111", "000112"},
         9},
        {"outbound days, both included",
         [](Tclcxf& f) {
             f.ckrq1->setValue("20250418");
             f.ckrq2->setValue("20250512");
         },
         {"000052", "000051"},
         2},
        {"chassis range by the last six characters",
         [](Tclcxf& f) {
             // The range compares the tails, not the whole numbers, so it takes vehicles of both
             // series, and both ends, 000102 and 000201, are in the result.
             f.dph1_edt->setText("000102");
             f.dph2_edt->setText("000201");
         },
         {"000201", "000102", "000103", "000104", "000105", "000111", "000112"},
         7},
        {"stock vehicles: statuses up to 7",
         [](Tclcxf& f) { f.zt_cmb->setCurrentText(S("库存车辆")); },
         {"000052", "000201", "000202", "000203", "000204", "000205", "000211", "000054", "000055", "000102",
          "000103", "000104", "000105", "000111", "000112", "000301", "000302", "000303"},
         18},
        {"sold vehicles: status 8 only",
         [](Tclcxf& f) { f.zt_cmb->setCurrentText(S("已售车辆")); },
         {"000051", "000101"},
         2},
        {"a row limit lists that many and counts all",
         [](Tclcxf& f) { f.jls_edt->setCurrentText("3"); },
         {"000052", "000053", "000201"},
         21},
        {"an empty row limit lists all", [](Tclcxf& f) { f.jls_edt->setCurrentText(""); }, all, 21},
        {"全部 lists all", [](Tclcxf& f) { f.jls_edt->setCurrentText(S("全部")); }, all, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, so that no condition of the case before is still filled in.
        Tclcxf form;
        form.FormShow();
        c.set(form);
        // The box opens inside the search call, so it has to be announced beforehand, and just for
        // the cases that find nothing.
        if (c.count == 0) expectBox("没有找到满足该条件的记录！");
        form.search_spbClick();
        // Listed in the order of the whole chassis number.
        EXPECT_EQ(tails(listed()), c.tails);
        if (c.count > 0) {
            // Compared with the number of matches, not of listed rows: with a row limit of 3 the
            // list has 3 rows and the label still says 21.
            EXPECT_EQ(form.jg_label->text(), S("共检索到<%1>条记录。").arg(c.count));
        }
    }
}

TEST_F(VehicleQuery, BadDatesAndRowLimitsStopBeforeAnyQuery) {
    Tclcxf form;
    form.FormShow();
    // Month 13 and day 45 do not exist, so the text has eight digits but is no date.
    form.MaskEdit1->setValue("20261345");
    dialogs().expect(S("警告"), S("入库日期输入有误，请重新输入！"));
    form.search_spbClick();
    EXPECT_FALSE(dm->cds_clcx->Active());
    // Emptied so that the next search gets past the receiving date and reaches the check of the
    // outbound date.
    form.MaskEdit1->clear();
    // Month and day are each in a usual range here, yet February 2026 has 28 days: the check has
    // to know the calendar.
    form.ckrq2->setValue("20260230");
    dialogs().expect(S("警告"), S("出库日期输入有误，请重新输入！"));
    form.search_spbClick();
    EXPECT_FALSE(dm->cds_clcx->Active());
    form.ckrq2->clear();
    // In turn no number, a number followed by other text, a negative number and zero; none is a
    // positive integer.
    for (const char* limit : {"abc", "10; drop table clmxzk", "-5", "0"}) {
        form.jls_edt->setCurrentText(QLatin1String(limit));
        dialogs().expect(S("警告"), S("检索条数必须是正整数，请重新输入！"));
        form.search_spbClick();
        EXPECT_FALSE(dm->cds_clcx->Active()) << limit;
    }
    // Counts the whole table, 24 rows, which is more than the 21 the dealer's query lists. It
    // would fail if the text after "10;" had been run.
    EXPECT_EQ(count("select count(*) from clmxzk"), 24);
}

TEST_F(VehicleQuery, StatisticsIgnoreOutboundDatesAndTheChassisRange) {
    Tclcxf form;
    form.FormShow();
    // Ticks the further conditions, whose fields the two lines below fill; unticking the box later
    // has to empty them again.
    form.gd->setChecked(true);
    form.ckrq1->setValue("20250418");
    // Applied to the list, this lower bound would drop tails such as 000101. The statistics must
    // still add up to all 21 vehicles, 8 of one series and 13 of the other.
    form.dph1_edt->setText("000200");
    form.PageControl1->setCurrentIndex(Tclcxf::BySeries);
    EXPECT_EQ(column(dm->cds_clcxtj, "tjfs"), (QStringList{S("远澜E3"), S("远澜S5")}));
    EXPECT_EQ(column(dm->cds_clcxtj, "num"), (QStringList{"8", "13"}));
    EXPECT_EQ(form.jg_label->text(), S("共检索到<2>条记录，累计车辆数<21>。"));

    // Changing the page is enough to count again; no button is pressed in this test for a
    // grouping.
    form.PageControl1->setCurrentIndex(Tclcxf::ByInMonth);
    // The vehicles of the waybill on its way have no receiving day yet.
    EXPECT_EQ(column(dm->cds_clcxtj, "tjfs"), (QStringList{"", "202503", "202506", "202610", "202611", "202612"}));
    ASSERT_TRUE(dm->cds_clcxtj->Locate(QStringLiteral("tjfs"), QStringLiteral("202503")));
    // The field keeps the plain value 202503 and just its display gets the slash, which is why the
    // row is located by the plain one.
    EXPECT_EQ(dm->cds_clcxtj->FieldByName("tjfs").DisplayText(), QStringLiteral("2025/03"));

    form.PageControl1->setCurrentIndex(Tclcxf::ByOutDay);
    // The groups ascend, so the last row is the latest outbound day.
    dm->cds_clcxtj->Last();
    EXPECT_EQ(dm->cds_clcxtj->FieldByName("tjfs").DisplayText(), QStringLiteral("2026/12/10"));

    form.PageControl1->setCurrentIndex(Tclcxf::ByStatus);
    ClientDataSet* st = form.cds_clcxtjazt();
    EXPECT_EQ(column(st, "tjfs"), (QStringList{"2", "3", "5", "6", "7", "8", "9"}));
    // The counts add up to 21. Codes 2 to 7 make 1 + 4 + 1 + 2 + 10 = 18, the stock vehicles of
    // the condition test, code 8 makes the 2 sold ones, and code 9 is the one left over.
    EXPECT_EQ(column(st, "num"), (QStringList{"1", "4", "1", "2", "10", "2", "1"}));
    st->Last();
    EXPECT_EQ(st->FieldByName("tjfs").DisplayText(), S("已报废"));

    // Unticking the further conditions clears them: the list counts every record again.
    form.gd->setChecked(false);
    EXPECT_TRUE(form.ckrq1->value().isEmpty());
    EXPECT_TRUE(form.dph1_edt->text().isEmpty());
    EXPECT_FALSE(form.Panel1->isVisibleTo(&form));
    form.PageControl1->setCurrentIndex(Tclcxf::Search);
    EXPECT_EQ(listed().size(), 21);

    // The chart draws the counts of the grouping showing.
    form.PageControl1->setCurrentIndex(Tclcxf::BySeries);
    // The handler is queued before the chart action runs, because the dialog blocks until it is
    // closed; reject closes it.
    dialogs().expectModal(QStringLiteral("Tchatf"), [](QDialog& chart) {
        EXPECT_EQ(chart.windowTitle(), S("车辆数统计图"));
        chart.reject();
    });
    form.chart_spd->run();
}

TEST_F(VehicleQuery, DeletionTakesOnlyAVehicleInTheWarehouseWithoutReceipts) {
    Tclcxf form;
    form.FormShow();
    form.search_spbClick();
    // This vehicle is one of the two sold ones, so it is refused at once, without a question
    // first.
    moveTo(dm->cds_clcx, "dph", "LYLS5CA26TK000101");
    expectBox("非库存整车车辆禁止删除！");
    form.del_spdClick();

    // Its contract holds a receipt: the server keeps it.
    moveTo(dm->cds_clcx, "dph", "LYLS5CA26TK000102");
    // The question is answered with yes, so here it is the server that refuses, and its reason is
    // shown after the form's own words. The record must still be there afterwards.
    dialogs().expect(S("提示"), S("底盘号：LYLS5CA26TK000102, 确认要删除该车辆吗？"), mbYes);
    expectBox("车辆信息删除失败，错误原因：该车辆的销售合同已有收款记录，禁止删除！");
    form.del_spdClick();
    EXPECT_EQ(count("select count(*) from clmxzk where dph = 'LYLS5CA26TK000102'"), 1);

    moveTo(dm->cds_clcx, "dph", "LYLE3CA26TK000203");
    // Answering no leaves the record; the same vehicle is then deleted with yes, so the difference
    // lies in the answer alone.
    dialogs().expect(S("提示"), S("底盘号：LYLE3CA26TK000203, 确认要删除该车辆吗？"), mbNo);
    form.del_spdClick();
    EXPECT_EQ(count("select count(*) from clmxzk where dph = 'LYLE3CA26TK000203'"), 1);
    dialogs().expect(S("提示"), S("底盘号：LYLE3CA26TK000203, 确认要删除该车辆吗？"), mbYes);
    form.del_spdClick();
    EXPECT_EQ(count("select count(*) from clmxzk where dph = 'LYLE3CA26TK000203'"), 0);
    // The vehicle record and its stock row have to go together.
    EXPECT_EQ(count("select count(*) from jxs_clkc where dph = 'LYLE3CA26TK000203'"), 0);
    // One less than the 21 found at first, without the test searching again: the list drops the
    // deleted vehicle by itself.
    EXPECT_EQ(listed().size(), 20);
}

TEST_F(VehicleQuery, TheRecordEditCarriesTheVehicleOnAndLogsAChangedPrice) {
    Tclcxf form;
    form.FormShow();
    form.search_spbClick();
    moveTo(dm->cds_clcx, "dph", "LYLE3CA26TK000203");
    EXPECT_EQ(dm->cds_clcx->FieldByName("jxsysrq").DisplayText(), QStringLiteral("2026/12/06"));
    // A price changed in the grid is saved by the edit.
    dm->cds_clcx->Edit();
    // Posted to the dataset in memory. The query after the edit finds 91800 in the table, which
    // shows that saving the edit stores this change too.
    dm->cds_clcx->FieldByName("xsj").SetAsFloat(91800);
    dm->cds_clcx->Post();

    dialogs().expectModal(QStringLiteral("clcxbjf"), [&](QDialog& d) {
        auto& e = static_cast<Tclcxbjf&>(d);
        // The purchase price as it was when the edit opened; the log entry checked below has it as
        // jj, next to the new price 80000 as tzjj.
        EXPECT_EQ(e.OriginalPrice, QStringLiteral("82500"));
        // An emptied receiving date stops the save and leaves the edit open, so the same dialog
        // can go on with a correct one.
        static_cast<DBDateEdit*>(e.control("jxsysrq"))->clearDate();
        dialogs().expect(S("警告"), S("入库日期输入有误，请重新输入！"));
        e.qr_btnClick();
        static_cast<DBDateEdit*>(e.control("jxsysrq"))->setValue("20261207");
        static_cast<DBDateEdit*>(e.control("zzxsrq"))->setValue("20261216");
        auto* fdjh = static_cast<QLineEdit*>(e.control("fdjh"));
        // Selecting the text first makes the typed keys replace the old value instead of adding to
        // it.
        fdjh->selectAll();
        typeKeys(fdjh, "E15L-NEW");
        auto* jj = static_cast<QLineEdit*>(e.control("jj"));
        jj->selectAll();
        typeKeys(jj, "80000");
        dialogs().expect(S("信息"), S("   信息保存成功！    "));
        e.qr_btnClick();
    });
    form.modify_spd->run();
    // The outbound date 20261216 is stored in cksj with six zeros after it, as a time stamp, while
    // rkrq keeps the eight digits.
    EXPECT_EQ(value("select rkrq || '|' || cksj || '|' || fdjh || '|' || cast(jj as integer) || '|' || "
                    "cast(xsj as integer) from clmxzk where dph = 'LYLE3CA26TK000203'"),
              S("20261207|20261216000000|E15L-NEW|80000|91800"));
    // The stock row has to follow the vehicle record: the same engine number and purchase price,
    // and a time stamp that begins with the new receiving day.
    EXPECT_EQ(value("select ysrksj || '|' || fdjh || '|' || cast(jj as integer) from jxs_clkc where dph = "
                    "'LYLE3CA26TK000203'"),
              S("20261207100000|E15L-NEW|80000"));
    // The first entry of this vehicle gets number 1 and holds the old price, the new price and the
    // new receiving day.
    EXPECT_EQ(value("select bh || '|' || cast(jj as integer) || '|' || cast(tzjj as integer) || '|' || rkrq "
                    "from cljjtz where dph = 'LYLE3CA26TK000203'"),
              S("1|82500|80000|20261207"));

    // Saved again with the same price and the outbound date emptied: no log entry, no stamp.
    dialogs().expectModal(QStringLiteral("clcxbjf"), [&](QDialog& d) {
        auto& e = static_cast<Tclcxbjf&>(d);
        static_cast<DBDateEdit*>(e.control("zzxsrq"))->clearDate();
        dialogs().expect(S("信息"), S("   信息保存成功！    "));
        e.qr_btnClick();
    });
    form.modify_spd->run();
    // coalesce turns a null into the word null, so this tells an emptied cksj apart from a null
    // one.
    EXPECT_EQ(value("select coalesce(cksj, 'null') from clmxzk where dph = 'LYLE3CA26TK000203'"), QString());
    // The price was 80000 before and after the second save, so the log still has its single entry.
    EXPECT_EQ(count("select count(*) from cljjtz where dph = 'LYLE3CA26TK000203'"), 1);

    // The log lists the vehicle's whole history; an entry takes its date and remark.
    moveTo(dm->cds_clcx, "dph", "LYLE3CA26TK000203");
    dialogs().expectModal(QStringLiteral("cljjtzf"), [&](QDialog& d) {
        auto& log = static_cast<Tcljjtzf&>(d);
        EXPECT_EQ(column(dm->cds_tmp2, "bh"), QStringList{"1"});
        EXPECT_EQ(dm->cds_tmp2->FieldByName("rkrq").DisplayText(), QStringLiteral("2026/12/07"));
        // The inner dialog is announced inside the handler of the outer one, before the button
        // that opens it is run; both are modal and nest in that order.
        dialogs().expectModal(QStringLiteral("cljjtz_xgf"), [&](QDialog& x) {
            auto& edit = static_cast<Tcljjtz_xgf&>(x);
            typeKeys(edit.control("memo"), S("厂家调价"));
            expectBox("保存成功。");
            edit.save_btnClick();
        });
        log.modify_btn->run();
        // The log dialog does not close by itself after an edit, so the handler closes it to let
        // the outer call return.
        d.reject();
    });
    form.price_spd->run();
    EXPECT_EQ(value("select memo from cljjtz where dph = 'LYLE3CA26TK000203'"), S("厂家调价"));
}

// Another workstation deletes the log entry while its edit is open: the save is refused, told by the
// refused row and then in the edit's own words, the edit stays open and nothing is written.
TEST_F(VehicleQuery, APriceLogEntryDeletedMeanwhileIsRefusedInItsOwnWordsAndTheEditStaysOpen) {
    // Opened directly for one vehicle, without the query form around it.
    Tcljjtzf log(QStringLiteral("LYLS5CA26TK000103"));
    log.search_btnClick();
    // An assertion that ends the test: without this one entry the edit below would have nothing to
    // work on.
    ASSERT_EQ(column(dm->cds_tmp2, "bh"), QStringList{"1"});
    dialogs().expectModal(QStringLiteral("cljjtz_xgf"), [&](QDialog& x) {
        auto& edit = static_cast<Tcljjtz_xgf&>(x);
        typeKeys(edit.control("memo"), S("再次调价"));
        // Deleted after the edit has read the entry, so the dataset still holds a row that the
        // table no longer has when the save looks for it.
        exec(QStringLiteral("delete from cljjtz where dph = 'LYLS5CA26TK000103'"));
        dialogs()
            .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expect(S("提示"), S("保存失败。"));
        edit.save_btnClick();
        EXPECT_TRUE(x.isVisible());
        // Both boxes must have appeared during the save, the one for the refused row first and the
        // edit's own after it.
        EXPECT_EQ(dialogs().pending(), 0);
        // The refused save leaves the dialog open, so it is closed here; otherwise the call that
        // opened it would not return.
        x.reject();
    });
    log.modify_btn->run();
    // The save must not bring the deleted entry back as a new row.
    EXPECT_EQ(count("select count(*) from cljjtz where dph = 'LYLS5CA26TK000103'"), 0);
}

TEST_F(VehicleQuery, CustomerInformationNeedsAnArchivedBuyer) {
    Tclcxf form;
    form.FormShow();
    form.search_spbClick();
    moveTo(dm->cds_clcx, "dph", "LYLE3CA26TK000203");
    // This vehicle is still in stock, so there is no buyer to show and a message takes the place
    // of a form.
    expectBox("找不到该车的购车相关信息。");
    form.xsxx_btn->run();
}

TEST_F(VehicleQuery, AnOutletOperatorQueriesItsOwnOutlet) {
    // Set before the form is built, so that it opens as it does for an operator of this outlet.
    BranchCode = QStringLiteral("10000101");
    Tclcxf form;
    form.FormShow();
    EXPECT_TRUE(form.fgsh_edt->isReadOnly());
    form.search_spbClick();
    // The same three vehicles that the outlet condition finds for 10000101, here without the test
    // filling in anything.
    EXPECT_EQ(tails(listed()), (QStringList{"000202", "000055", "000111"}));
    // The outlet is a global and outlives the form; emptied so that later tests do not run as this
    // outlet's operator.
    BranchCode.clear();
}

} // namespace
