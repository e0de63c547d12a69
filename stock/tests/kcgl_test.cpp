// The stock list: searches with the outlet and hidden-vehicle rules, the shares by warehouse, the
// age statistics, deletion with a reason, the edit with its price-change log, stock moves from
// submission to confirmation, and the stock-age bands.
#include "core/pubmodes.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "stock/cljjtz.h"
#include "stock/kcgl.h"
#include "stock/kcglnr.h"
#include "stock/kcrules.h"
#include "stock/kcyk.h"
#include "stock/kltjyj.h"
#include "stock/klts.h"
#include "stock/stockforms.h"
#include "stock/tests/stockfixture.h"
#include "stock/ykgl.h"
#include "testing/injectfailure.h"
#include "testing/statementcheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Works the stock list through its tabs and the dialogs it opens, then checks the datasets and the
// database rows behind them. The forms share their data through dm: the detail list is cds_kcgl,
// the statistics are cds_kctj and the moves are cds_ykgl. The edit and move forms act on the
// current row of these datasets, so a test positions the cursor before it opens one. Expected
// boxes and modal dialogs are queued before the click that raises them. A modal's handler runs
// while that dialog is open, which is why nested dialogs are queued inside it.
class StockList : public StockFormTest {
  protected:
    // The form mode and the server date are globals that some tests change; setting them before
    // each test keeps one test's values out of the next. The base set-up runs first.
    void SetUp() override {
        StockFormTest::SetUp();
        RegisterStockForms();
        StockFormMode = QStringLiteral("0");
        ServerDateCompact = QStringLiteral("20261217");
    }
    QStringList listed() { return column(dm->cds_kcgl, "dph"); }
};

TEST_F(StockList, DetailSearchTreeAndQuickChassisSearch) {
    Tkcglf form;
    form.FormShow();
    EXPECT_EQ(form.activeTab(), Tkcglf::Detail);
    EXPECT_EQ(listed().size(), 12);
    EXPECT_EQ(form.Label6->text(), S("共检索到【 12 】辆库存车"));
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 2);

    // A series typed in the filter matches as a substring; the warehouse location as a whole.
    form.Edit3->setText(S("YLE3"));
    form.kw_edt->setText(S("B-0"));
    // The two filters apply together: "YLE3" alone would match, but "B-0" is only the beginning of
    // the location "B-01", so nothing is listed.
    form.search_btnClick();
    EXPECT_TRUE(listed().isEmpty());
    form.kw_edt->setText(S("B-01"));
    form.search_btnClick();
    EXPECT_EQ(listed(), QStringList{S("LYLE3CA26TK000201")});

    // Hidden vehicles stay hidden from operators without the right, not from the administrator.
    exec(S("update jxs_clkc set clyc = '是' where dph = 'LYLE3CA26TK000201'"));
    form.search_btnClick();
    EXPECT_EQ(listed().size(), 1);

    form.Edit4->setText(S("000203"));
    // The part "000203" is enough. The filters "YLE3" and "B-01" are still filled in from the
    // search above, which found just 000201, so they do not narrow the quick search.
    form.QuickChassisSearch();
    EXPECT_EQ(listed(), QStringList{S("LYLE3CA26TK000203")});

    form.TreeClick(form.TreeView1->findItems(S("远澜S5"), Qt::MatchExactly).value(0));
    // The filters do not narrow the tree click either. It lists the series whatever the status,
    // six vehicles, where the picker lists four for the same node.
    EXPECT_EQ(listed().size(), 6);
}

TEST_F(StockList, TheDetailIgnoresTypingAndCountsVehiclesPerGroup) {
    Tkcglf form;
    form.FormShow();
    DataGrid* grid = form.grids[Tkcglf::Detail];
    dm->cds_kcgl->First();
    const QString first = dm->cds_kcgl->FieldByName(S("dph")).AsString();
    // Type-ahead starts from a current cell, so one is set first; without it an unmoved cursor
    // would prove little.
    grid->setCurrentIndex(grid->model()->index(0, grid->modelColumnOf(S("dph"))));
    grid->keyboardSearch(S("L"));
    // Qt joins keys typed in quick succession, so the two calls together spell a full chassis
    // number that is in the list. A grid with type-ahead would jump to it.
    grid->keyboardSearch(S("YLE3CA26TK000203"));
    EXPECT_EQ(dm->cds_kcgl->FieldByName(S("dph")).AsString(), first);
    EXPECT_TRUE(grid->isGroupPanelVisible());
    grid->setGroupField(S("cx"));
    ASSERT_GE(grid->groupCount(), 1);
    int vehicles = 0;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        const QString text = grid->viewRowText(r, S("dph"));
        // A view row that is neither a vehicle nor a group header is a group's footer. Its label
        // has six characters before the number, hence mid(6). The footers must add up to the
        // number of records, so no vehicle is missed or counted twice.
        if (grid->dataRowOf(r) < 0 && grid->groupOfViewRow(r) < 0) {
            ASSERT_TRUE(text.startsWith(S("共计车辆数："))) << text.toStdString();
            vehicles += text.mid(6).toInt();
        }
    }
    EXPECT_EQ(vehicles, dm->cds_kcgl->RecordCount());
}

TEST_F(StockList, AnOutletOperatorSeesItsOwnVehiclesOnly) {
    BranchCode = S("10000101");
    Tkcglf form;
    form.FormShow();
    EXPECT_TRUE(form.fgsh_edt->isReadOnly());
    EXPECT_EQ(listed(), QStringList({S("LYLE3CA26TK000202"), S("LYLS5CA26TK000111")}));
    BranchCode.clear();
}

TEST_F(StockList, StockSharesByWarehouseDivideByTheWholeStock) {
    // Puts exactly two of the twelve vehicles in one location: 2 / 12 is 16.67 percent.
    exec(S("update jxs_clkc set kw = 'A-01' where dph in ('LYLS5CA26TK000103', 'LYLS5CA26TK000104')"));
    Tkcglf form;
    form.FormShow();
    form.showTab(Tkcglf::Warehouse);
    form.stat_btnClick();
    ClientDataSet* tj = dm->cds_kctj;
    moveTo(tj, "kw", S("A-01"));
    EXPECT_EQ(tj->FieldByName(QStringLiteral("kwkcs")).AsInteger(), 2);
    EXPECT_NEAR(tj->FieldByName(QStringLiteral("kwbfb")).AsFloat(), 16.67, 0.001);
    // Two vehicles share A-01 and the other ten each have a group of their own, which makes
    // eleven.
    EXPECT_EQ(tj->RecordCount(), 11);

    // With a filter the shares still divide by all twelve vehicles.
    form.ComboBox1->setItems({S("远澜E3")});
    form.ComboBox1->setText(S("远澜E3"));
    form.showTab(Tkcglf::Series);
    form.stat_btnClick();
    ASSERT_EQ(tj->RecordCount(), 1);
    EXPECT_EQ(tj->FieldByName(QStringLiteral("cxkcs")).AsInteger(), 6);
    // 6 of 12 is 50 percent; dividing by the filtered vehicles would have given 100.
    EXPECT_NEAR(tj->FieldByName(QStringLiteral("cxbfb")).AsFloat(), 50.0, 0.001);

    // A dealer without stock gets no statistic.
    exec(S("delete from jxs_clkc"));
    // The dataset is still open from the last statistic, so it is closed first; otherwise Active
    // would not show whether the button had opened it.
    tj->Close();
    form.showTab(Tkcglf::Warehouse);
    form.stat_btnClick();
    EXPECT_FALSE(tj->Active());
}

TEST_F(StockList, AgeStatisticsAlertAndDrillDown) {
    ServerDateCompact = QStringLiteral("20261220");
    // This mode makes the form open on the age tab instead of the detail.
    StockFormMode = QStringLiteral("1");
    // Sets the alert limit of one series to 20 days. On 20261220 its vehicles of 30 and 52 days
    // are past it, while 14 days is not.
    exec(S("insert into cx (jxsh, cx, bjts) values ('100001', '远澜E3', 20)"));
    Tkcglf form;
    form.FormShow();
    EXPECT_EQ(form.activeTab(), Tkcglf::Age);
    form.stat_btnClick();
    ClientDataSet* tj = dm->cds_kctj;
    // Accepted on 20261120 (30 days), on 20261206 (14 days); in transit ones have no receiving stamp.
    moveTo(tj, "kl", QStringLiteral("14"));
    EXPECT_EQ(tj->FieldByName(QStringLiteral("cs")).AsInteger(), 4);
    moveTo(tj, "kl", QStringLiteral("30"));
    EXPECT_EQ(tj->FieldByName(QStringLiteral("cs")).AsInteger(), 1);
    // The double-click takes the age of the current row, 30 days, switches to the detail tab and
    // lists the vehicles of that age. The row must therefore be chosen first.
    form.GridDblClick(Tkcglf::Age);
    EXPECT_EQ(form.activeTab(), Tkcglf::Detail);
    EXPECT_EQ(listed(), QStringList{S("LYLE3CA26TK000201")});

    form.showTab(Tkcglf::AgeAlert);
    form.stat_btnClick();
    ASSERT_EQ(tj->RecordCount(), 1);
    EXPECT_EQ(tj->FieldByName(QStringLiteral("cx")).AsString(), S("远澜E3"));
    EXPECT_EQ(tj->FieldByName(QStringLiteral("cxkcs")).AsInteger(), 2); // 30 and 52 days

    form.showTab(Tkcglf::AverageAge);
    form.stat_btnClick();
    EXPECT_TRUE(form.Label6->text().startsWith(S("总平均库龄【")));
}

TEST_F(StockList, DeleteWithAReasonAndNeverAReservedVehicle) {
    Tkcglf form;
    form.FormShow();
    moveTo(dm->cds_kcgl, "dph", S("LYLS5CA26TK000102"));
    // The reservation is checked before the reason is asked for: no reason box is expected here,
    // only the refusal.
    dialogs().expect(S("信息"), S("   该车辆已有确认订单，车辆信息删除失败！请与总部联系    "));
    form.delete_btnClick();

    moveTo(dm->cds_kcgl, "dph", S("LYLE3CA26TK000203"));
    // Cancelling the reason box cancels the deletion, so the vehicle must still be there.
    dialogs().expectModal(QStringLiteral("reasonbox"), [](QDialog& d) { d.reject(); });
    form.delete_btnClick();
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where dph = 'LYLE3CA26TK000203'")), 1);

    dialogs().expectModal(QStringLiteral("reasonbox"), [](QDialog& d) {
        // The quotes in the reason must arrive unchanged in the log, which shows that the text is
        // stored as a value.
        d.findChild<QLineEdit*>(QStringLiteral("reason"))->setText(S("重复入库 'x'"));
        d.accept();
    });
    dialogs().expect(S("信息"), S("   车辆信息删除成功！    "));
    form.delete_btnClick();
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where dph = 'LYLE3CA26TK000203'")), 0);
    EXPECT_EQ(value(S("select memo from ycclb where cznr like '%LYLE3CA26TK000203%'")), S("重复入库 'x'"));
    EXPECT_FALSE(listed().contains(S("LYLE3CA26TK000203")));
}

TEST_F(StockList, PriceChangeLogNumbersPerDealerAndChassis) {
    // A chassis number of blanks is refused with false, so no log row can exist without a vehicle.
    EXPECT_FALSE(AppendPriceChangeLog(S("  "), S("1"), S("2"), S("20261120")));
    ASSERT_TRUE(AppendPriceChangeLog(S("LYLE3CA26TK000201"), S("70500"), S("69000"), S("20261120")));
    ASSERT_TRUE(AppendPriceChangeLog(S("LYLE3CA26TK000201"), S("69000"), S("68000"), S("20261120")));
    // Another dealer's row for the same chassis already has number 7. The own numbering must still
    // start at 1 and not continue at 8, because it runs per dealer and chassis.
    exec(S("insert into cljjtz (jxsh, dph, bh, jj, tzjj) values ('100009', 'LYLE3CA26TK000203', 7, 1, 2)"));
    ASSERT_TRUE(AppendPriceChangeLog(S("LYLE3CA26TK000203"), S("1"), S("2"), S("20261206")));
    EXPECT_EQ(value(S("select max(bh) from cljjtz where jxsh = '100001' and dph = 'LYLE3CA26TK000201'")),
              S("2"));
    EXPECT_EQ(value(S("select bh from cljjtz where jxsh = '100001' and dph = 'LYLE3CA26TK000203'")), S("1"));
    // Row 2 carries the new price of the second call; the price before it goes into a separate
    // column.
    EXPECT_EQ(value(S("select tzjj from cljjtz where dph = 'LYLE3CA26TK000201' and bh = 2")).toDouble(),
              68000);
    EXPECT_EQ(value(S("select czymc from cljjtz where dph = 'LYLE3CA26TK000201' and bh = 1")), S("管理员"));
}

TEST_F(StockList, EditCarriesTheVehicleOnAndLogsAChangedPrice) {
    Tkcglf form;
    form.FormShow();
    moveTo(dm->cds_kcgl, "dph", S("LYLE3CA26TK000201"));
    {
        Tkcglnrf edit;
        edit.OriginalPrice = S("70500");
        dm->cds_kcgl->Edit();
        dm->cds_kcgl->FieldByName(QStringLiteral("cx")).SetAsString(QString());
        dialogs().expectInfo(S("车系不能为空，请重输。"));
        edit.save_btnClick();
        // The refused edit is still pending in the shared dataset. Cancelling it restores the
        // stored values, so the next form does not start with an empty series.
        dm->cds_kcgl->Cancel();
    }
    Tkcglnrf edit;
    // The old price has to be read before the field is changed. The form compares it with the
    // price being saved to decide whether a log row is due.
    edit.OriginalPrice = dm->cds_kcgl->FieldByName(QStringLiteral("jj")).AsString();
    dm->cds_kcgl->Edit();
    dm->cds_kcgl->FieldByName(QStringLiteral("fdjh")).SetAsString(S("E15L-NEW"));
    dm->cds_kcgl->FieldByName(QStringLiteral("jj")).SetAsFloat(69999);
    dialogs().expectInfo(S("信息保存成功。"));
    edit.save_btnClick();
    EXPECT_EQ(value(S("select fdjh from jxs_clkc where dph = 'LYLE3CA26TK000201'")), S("E15L-NEW"));
    // The engine number must reach three tables: the stock row, the vehicle master and the receipt
    // line. Some values are trimmed because a column may pad them with blanks.
    EXPECT_EQ(value(S("select fdjh from clmxzk where dph = 'LYLE3CA26TK000201'")), S("E15L-NEW"));
    EXPECT_EQ(value(S("select trim(fdjh) from jxsrknr where dph = 'LYLE3CA26TK000201'")), S("E15L-NEW"));
    EXPECT_EQ(count(S("select count(*) from cljjtz where dph = 'LYLE3CA26TK000201'")), 1);

    // Saved again without a price change: no new log row.
    Tkcglnrf again;
    // The dataset now holds 69999, so old and new price are equal and the log stays at one row.
    again.OriginalPrice = dm->cds_kcgl->FieldByName(QStringLiteral("jj")).AsString();
    dialogs().expectInfo(S("信息保存成功。"));
    again.save_btnClick();
    EXPECT_EQ(count(S("select count(*) from cljjtz where dph = 'LYLE3CA26TK000201'")), 1);
}

// A carry the database refuses writes nothing: the stock row and the vehicle's other records keep
// what they had, the failure alone is told (never followed by "信息保存成功。") and the edit stays open
// to be saved again, where before the stock row was saved without its carry and reported saved.
TEST_F(StockList, AFailedCarryWritesNothingAndIsNotReportedSaved) {
    Tkcglf form;
    form.FormShow();
    moveTo(dm->cds_kcgl, "dph", S("LYLE3CA26TK000201"));
    // Joins the engine number from the three tables into one string, so a single comparison shows
    // whether any of them was changed.
    const QString vehicle =
        S("select (select trim(fdjh) from jxs_clkc where dph = 'LYLE3CA26TK000201') || '/' || "
          "(select trim(fdjh) from clmxzk where dph = 'LYLE3CA26TK000201') || '/' || "
          "(select trim(fdjh) from jxsrknr where dph = 'LYLE3CA26TK000201')");
    const QString before = value(vehicle);
    // Makes the update of just one carried table fail. The stock row and the vehicle master accept
    // theirs, so an unchanged result means that those writes were undone or never made.
    InjectFailure(client().server(), backend(), "update", "jxsrknr");
    Tkcglnrf edit;
    edit.OriginalPrice = dm->cds_kcgl->FieldByName(QStringLiteral("jj")).AsString();
    dm->cds_kcgl->Edit();
    dm->cds_kcgl->FieldByName(QStringLiteral("fdjh")).SetAsString(S("E15L-NEW"));
    dm->cds_kcgl->FieldByName(QStringLiteral("jj")).SetAsFloat(69999);
    dialogs().expectInfo(S("更新车辆明细总库信息失败。"));
    edit.save_btnClick();
    // No queued box is left over, so the failure message was really shown.
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(value(vehicle), before);
    EXPECT_EQ(count(S("select count(*) from cljjtz where dph = 'LYLE3CA26TK000201'")), 0);
    EXPECT_NE(edit.result(), QDialog::Accepted);

    LiftFailure(client().server(), backend(), "update", "jxsrknr");
    dialogs().expectInfo(S("信息保存成功。"));
    // The same form is saved again without retyping: the pending engine number and price survived
    // the failure. One log row at the end shows that the first attempt left none behind.
    edit.save_btnClick();
    EXPECT_EQ(value(vehicle), S("E15L-NEW/E15L-NEW/E15L-NEW"));
    EXPECT_EQ(count(S("select count(*) from cljjtz where dph = 'LYLE3CA26TK000201'")), 1);
}

TEST_F(StockList, AMoveIsSubmittedAuditedAndConfirmedOnlyForAFreeVehicle) {
    Tkcglf form;
    form.FormShow();
    moveTo(dm->cds_kcgl, "dph", S("LYLS5CA26TK000102"));
    dialogs().expectInfo(S("待售状态的车辆才能移库。"));
    // Refused before the move form opens; no modal is queued here.
    form.move_btnClick();

    moveTo(dm->cds_kcgl, "dph", S("LYLE3CA26TK000201"));
    dialogs().expectModal(QStringLiteral("kcykf"), [this](QDialog& d) {
        auto& move = static_cast<Tkcykf&>(d);
        // For a new move the submit button is available and the confirm button is not, because
        // confirmation needs an audited record.
        EXPECT_TRUE(move.tb_btn->isEnabled());
        EXPECT_FALSE(move.qr_btn->isEnabled());
        // Submitting without a new warehouse is refused and the form stays open, so the same
        // dialog can then be completed and submitted.
        dialogs().expectInfo(S("请输入新仓库。"));
        move.tb_btnClick();
        move.OutletChosen(S("城西展厅"));
        dm->cds_ykgl->FieldByName(QStringLiteral("xkw")).SetAsString(S("D-09"));
        dialogs().expectInfo(S("该移库纪录保存成功。"));
        move.tb_btnClick();
    });
    form.move_btnClick();
    // The move gets a ten-character number, by which the record is followed from here on. Its
    // status goes from "1" submitted through "2" audited to "3" confirmed.
    const QString zyh = value(S("select zyh from ykjl where dph = 'LYLE3CA26TK000201'")).trimmed();
    ASSERT_EQ(zyh.size(), 10);
    EXPECT_EQ(value(S("select zt from ykjl where zyh = '%1'").arg(zyh)), S("1"));
    // Kept for the end: this is the outlet that the vehicle must belong to once the move is
    // confirmed.
    const QString outlet = value(S("select xfdbh from ykjl where zyh = '%1'").arg(zyh)).trimmed();

    // Audit, then confirm from the move list.
    Tykglf list;
    // Clears the start date so that the search is not limited by it.
    list.ksrq->clearDate();
    list.search();
    moveTo(dm->cds_ykgl, "zyh", zyh);
    {
        Tkcykf move;
        move.EditMode = S("edit");
        // FormShow sets the buttons from the current record's status, so the cursor must be on the
        // move before the form is shown.
        move.FormShow();
        EXPECT_TRUE(move.sh_btn->isEnabled());
        dialogs().expectInfo(S("该移库纪录审核成功。"));
        move.sh_btnClick();
    }
    moveTo(dm->cds_ykgl, "zyh", zyh);
    // Reserved meanwhile: the confirmation is refused and nothing moves.
    exec(S("update jxs_clkc set zt = '1' where dph = 'LYLE3CA26TK000201'"));
    {
        Tkcykf move;
        move.FormShow();
        EXPECT_TRUE(move.qr_btn->isEnabled());
        // The vehicle's status is checked again at confirmation, since it can change after
        // submission. On refusal the move stays at "2" and the vehicle stays at B-01.
        dialogs().expect(S("提示"), S("该移库纪录确认失败。\n待售状态的车辆才能移库。"));
        move.qr_btnClick();
    }
    EXPECT_EQ(value(S("select zt from ykjl where zyh = '%1'").arg(zyh)), S("2"));
    EXPECT_EQ(value(S("select kw from jxs_clkc where dph = 'LYLE3CA26TK000201'")).trimmed(), S("B-01"));

    exec(S("update jxs_clkc set zt = '0' where dph = 'LYLE3CA26TK000201'"));
    {
        Tkcykf move;
        move.FormShow();
        dialogs().expectInfo(S("该移库纪录确认成功。"));
        move.qr_btnClick();
    }
    EXPECT_EQ(value(S("select zt from ykjl where zyh = '%1'").arg(zyh)), S("3"));
    EXPECT_EQ(value(S("select kw from jxs_clkc where dph = 'LYLE3CA26TK000201'")).trimmed(), S("D-09"));
    // Confirmation changes the location and the outlet together, and the vehicle master gets the
    // outlet as well, so the two tables agree.
    EXPECT_EQ(value(S("select fgsh from jxs_clkc where dph = 'LYLE3CA26TK000201'")).trimmed(), outlet);
    EXPECT_EQ(value(S("select fgsh from clmxzk where dph = 'LYLE3CA26TK000201'")).trimmed(), outlet);

    // A confirmed record cannot be deleted.
    moveTo(dm->cds_ykgl, "zyh", zyh);
    dialogs().expect(S("警告信息"), S("对不起，该单据已审核不能删除！           "));
    list.delete_btnClick();
}

TEST_F(StockList, StockAgeBandsAddAndFilterTheDetail) {
    Tkcglf form;
    form.FormShow();
    dialogs().expectModal(QStringLiteral("kltsf"), [this](QDialog& d) {
        auto& bandsForm = static_cast<Tkltsf&>(d);
        // Queued from inside the first dialog's handler, because the band form opens only when
        // that dialog's add button is clicked.
        dialogs().expectModal(QStringLiteral("kltjyj_new"), [this](QDialog& e) {
            auto& band = static_cast<Tkltjyj_new&>(e);
            ClientDataSet* ds = dm->cds_pub;
            // Adding opens the form with a new record already started, so saving is possible and
            // starting another is not.
            EXPECT_TRUE(band.save_btn->isEnabled());
            EXPECT_FALSE(band.new_btn->isEnabled());
            // ts2 is the lower end of the band and ts the upper; kl is its label and fa the scheme
            // it belongs to.
            ds->FieldByName(QStringLiteral("ts2")).SetAsString(S("20"));
            ds->FieldByName(QStringLiteral("ts")).SetAsString(S("40"));
            ds->FieldByName(QStringLiteral("kl")).SetAsString(S("20-40天"));
            ds->FieldByName(QStringLiteral("fa")).SetAsString(S("方案一"));
            dialogs().expect(S("信息"), S("   信息保存成功！    "));
            band.save_btnClick();
        });
        bandsForm.add_btnClick();
    });
    form.bands_btnClick();
    EXPECT_EQ(value(S("select kl from klts_jxs where jxsh = '100001' and fa = '方案一'")), S("20-40天"));
    ServerDateCompact = QStringLiteral("20261220");
    // Choosing the scheme filters the detail by its band. On 20261220 the ages 14 and 52 fall
    // outside 20 to 40 days, so the vehicle of 30 days remains.
    form.ComboBox3->setText(S("方案一"));
    form.search_btnClick();
    EXPECT_EQ(listed(), QStringList{S("LYLE3CA26TK000201")});
}

} // namespace
