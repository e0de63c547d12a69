// Waybills and discount requests on the demo database: the waybill list with its counts and
// statistics, the acceptance walk (marks kept on the client, the procedure's arguments, the stop at a
// failing vehicle and the rest accepted later), the transit log; discount requests opened, refused
// twice for one material number, saved whole by the server and refused once the order moved on,
// confirmed ones read only and kept.
#include "core/datam2.h"
#include "orders/ddml.h"
#include "orders/ddys.h"
#include "orders/dhbg.h"
#include "orders/dhbgnr.h"
#include "orders/followrules.h"
#include "orders/tests/orderfixture.h"
#include "orders/wlxx.h"
#include "orders/ydxx.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "testing/statementcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST(OrderFollowUpStatements, EveryStatementPrepares) {
    ExpectStatementsPrepare(OrderFollowUpStatements());
}

// An empty mark counts as not chosen, so it toggles to "2" just as "0" does, while "1", a vehicle
// already accepted, toggles to itself and so can't be taken back by a double click.
TEST(OrderFollowUpRules, MarksAndLabels) {
    const struct {
        const char *from, *to, *text;
    } marks[] = {{"0", "2", ""}, {"2", "0", "√"}, {"1", "1", "已验收"}, {"", "2", ""}};
    for (const auto& m : marks) {
        EXPECT_EQ(ToggledMark(S(m.from)), S(m.to)) << m.from;
        EXPECT_EQ(AcceptanceMarkText(S(m.from)), S(m.text)) << m.from;
    }
    EXPECT_EQ(WaybillStatusLabel(S("1")), S("未验收"));
    // A status without a label of its own gives an empty text, not the raw code.
    EXPECT_EQ(WaybillStatusLabel(S("3")), QString());
    EXPECT_EQ(DiscountStatusLabel(S("2")), S("已确认"));
}

// The end date is the day of the later demo waybill, 20261216, so the list also proves that the
// last day of the range is included. SetUp runs no search: a test gets its rows by calling
// listed(), and the open, statistics and log actions then work from that state of the list.
class Waybills : public OrderListTest<Tydxxf> {
  protected:
    void SetUp() override {
        OrderListTest::SetUp();
        list->DateTo->setValue(S("20261216"));
    }
    // Picks the status by its shown text, runs the search and returns the waybill numbers found.
    // The status stays in the box and the rows stay in cds_ydxx, where the action run next finds
    // them.
    QStringList listed(const char* status) {
        list->StatusBox->setCurrentText(S(status));
        list->SearchAction->run();
        return column(dm->cds_ydxx, "ydh");
    }
    // A double click on the status cell of the vehicle.
    static void toggle(Tddysf& d, const char* dph) {
        // A failed ASSERT_TRUE returns from toggle alone, not from the test that called it; the
        // marks compared after the call then show the miss.
        ASSERT_TRUE(dm->cds_ydys->Locate(QStringLiteral("dph"), S(dph)));
        // Record numbers start at 1 and model rows at 0, so the first vehicle is row 0.
        const int row = dm->cds_ydys->RecNo() - 1;
        emit d.Grid->doubleClicked(d.Grid->model()->index(row, d.Grid->modelColumnOf(S("zt"))));
    }
    // The database (SQLite, the form tests' backend) refuses new stock rows of one vehicle from now on.
    void refuseStockOf(const char* dph) {
        // The vehicle number is put into the statement text because SQLite takes no bound
        // parameters inside a trigger. Stock rows of other vehicles still go in, which is what
        // lets a walk fail halfway. The trigger name is fixed, so allowStock must drop it before a
        // second vehicle can be refused.
        exec(S("create trigger t_refuse before insert on jxs_clkc when new.dph = '%1' begin select "
               "raise(abort, '拒绝入库'); end;")
                 .arg(S(dph)));
    }
    void allowStock() { exec(S("drop trigger t_refuse")); }
};

TEST_F(Waybills, TheListFiltersCountsAndStatistics) {
    EXPECT_EQ(listed("未验收"), (QStringList{S("YD26121601")})) << "the hand-over day itself is included";
    EXPECT_EQ(listed("已验收"), (QStringList{S("YD26120501")}));
    EXPECT_EQ(listed("所有").size(), 2);
    // Two waybills with seven vehicles together; the series counts further down, 2 and 5, add up
    // to the same seven.
    EXPECT_EQ(list->countLabel()->text(), S("共【2】份运单，【2】板，【7】辆车！"));
    list->OrderEdit->setText(S("2026120002"));
    EXPECT_EQ(listed("所有"), (QStringList{S("YD26121601")}));
    list->OrderEdit->clear();

    // Statistics ignore the status and numbers; per series they count vehicle rows.
    list->StatsAction->run();
    EXPECT_EQ(list->Tabs->currentIndex(), Tydxxf::ByMonth);
    EXPECT_EQ(column(dm->cds_ydtj, "yf"), (QStringList{S("2026-12")}));
    EXPECT_EQ(column(dm->cds_ydtj, "yfyds"), (QStringList{S("2")}));
    // The 4 is the seven vehicles less the three of YD26121601, which are not accepted yet.
    EXPECT_EQ(column(dm->cds_ydtj, "yfyss"), (QStringList{S("4")}));
    // The page is chosen before the action runs, because the statistics follow the page in front:
    // started from the results they land on the month page, started here they count per series.
    list->Tabs->setCurrentIndex(Tydxxf::BySeries);
    list->StatsAction->run();
    QStringList series;
    for (dm->cds_ydtj->First(); !dm->cds_ydtj->Eof(); dm->cds_ydtj->Next())
        series << dm->cds_ydtj->FieldByName(S("cx")).AsString().trimmed() + S(":") +
                      dm->cds_ydtj->FieldByName(S("cxyds")).AsString();
    EXPECT_EQ(series, (QStringList{S("远澜E3:2"), S("远澜S5:5")}));
    // 打开 acts on the result page only.
    list->OpenAction->run();
    EXPECT_EQ(dialogs().modals().size(), 0);
}

// Two kinds of zt meet here. In cds_ydys it is the mark of a vehicle: "0" not chosen, "2" chosen,
// "1" accepted. In ysxxml it is the state of the waybill: "1" while vehicles are still out, "2"
// once the last one is in. The waybill has three vehicles, ending in 301, 302 and 303, and takes
// two passes.
TEST_F(Waybills, AcceptanceStopsAtAFailingVehicleAndTakesTheRestLater) {
    listed("未验收");
    // The handler is registered before OpenAction runs, because a modal dialog holds that call
    // until it closes; the steps inside run while it is open.
    dialogs().expectModal(S("ddysf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tddysf&>(dialog);
        EXPECT_EQ(d.ScoreEdit->text(), S("0")) << "no score yet";
        EXPECT_EQ(d.WaybillEdit->text(), S("YD26121601"));
        EXPECT_EQ(d.CarrierEdit->text(), S("顺达物流"));
        EXPECT_TRUE(d.AcceptAction->isEnabled());
        d.AllBox->setChecked(true);
        EXPECT_EQ(column(dm->cds_ydys, "zt"), (QStringList{S("2"), S("2"), S("2")}));
        // Taking 303 out leaves 301 and 302 chosen, so the later failure at 302 has one success
        // before it.
        toggle(d, "LYLS5CA26TK000303");
        EXPECT_EQ(column(dm->cds_ydys, "zt"), (QStringList{S("2"), S("2"), S("0")}));
        // Score and warehouse first.
        d.ScoreEdit->clear();
        // Score and warehouse are both empty at this click, yet one message comes: the score is
        // checked first and ends the attempt. With the score filled in, the next click gets as far
        // as the warehouse.
        dialogs().expectInfo(S("请输入评分。"));
        d.AcceptAction->run();
        d.ScoreEdit->setText(S("8"));
        dialogs().expectInfo(S("请输入仓库。"));
        d.AcceptAction->run();
        d.WarehouseEdit->setText(S("总库"));
        // The quote would end a text literal if the note were pasted into a statement; it is
        // expected back unchanged below.
        d.ScoreNoteEdit->setText(S("O'K"));
        // The second vehicle fails: the first stays accepted, the dialog stays open.
        refuseStockOf("LYLS5CA26TK000302");
        dialogs().expectAnswer(S("提示"), S("要对所选的车辆进行验收确认吗？"), true);
        dialogs().expectInfo(S("验收失败，请重新验收"));
        d.AcceptAction->run();
        // The trigger has to go before the second pass, or 302 would be refused again.
        allowStock();
        d.reject();
    });
    list->OpenAction->run();
    // Nothing pending means that each announced dialog, question and message really came; one that
    // was never shown would otherwise go unnoticed.
    EXPECT_EQ(dialogs().pending(), 0);
    // The acceptance time is compared to the second, so the test depends on a fixed clock at
    // 10:00:00 on 17 December 2026.
    EXPECT_EQ(text(S("select rtrim(jxsh) || '|' || rtrim(kw) || '|' || ysr || '|' || ysrksj || '|' || zt from jxs_clkc "
                     "where dph = 'LYLS5CA26TK000301'")),
              S("100001|总库|管理员|20261217100000|0"));
    // 302 was refused and 303 was not chosen, so neither is in stock.
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where dph in ('LYLS5CA26TK000302', 'LYLS5CA26TK000303')")), 0);
    // The failing vehicle leaves no half result: its rkrq is still unset, whether that is null or
    // an empty text.
    EXPECT_EQ(count(S("select count(*) from clmxzk where dph = 'LYLS5CA26TK000302' and coalesce(rkrq, '') <> ''")),
              0);
    // One vehicle counted, the score, the note and state "1", as two vehicles are still out. The
    // cast through integer drops decimals, so a score held as 8.0 reads "8".
    EXPECT_EQ(text(S("select cast(yss as varchar(4)) || '|' || cast(cast(pf as integer) as varchar(4)) || '|' || "
                     "pfmemo || '|' || zt from ysxxml where ydh = 'YD26121601'")),
              S("1|8|O'K|1"));

    // Again: the accepted vehicle shows "1" and never changes; clearing 全选 leaves it.
    dialogs().expectModal(S("ddysf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tddysf&>(dialog);
        // The marks lived in the client dataset alone: 302 was "2" when it failed and comes back
        // as "0" on reopening.
        EXPECT_EQ(column(dm->cds_ydys, "zt"), (QStringList{S("1"), S("0"), S("0")}));
        d.AllBox->setChecked(true);
        d.AllBox->setChecked(false);
        toggle(d, "LYLS5CA26TK000301");
        EXPECT_EQ(column(dm->cds_ydys, "zt"), (QStringList{S("1"), S("0"), S("0")}));
        d.AllBox->setChecked(true);
        // The warehouse has to be typed again for the second pass; the score does not.
        d.WarehouseEdit->setText(S("总库"));
        dialogs().expectAnswer(S("提示"), S("要对所选的车辆进行验收确认吗？"), true);
        dialogs().expectInfo(S("该运单所选车辆验收成功"));
        // No reject follows: after a full success the dialog closes by itself, whereas the failure
        // above left it open.
        d.AcceptAction->run();
    });
    list->OpenAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // Three rows and not four: 301 was not put into stock a second time.
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where dph like 'LYLS5CA26TK00030%'")), 3);
    EXPECT_EQ(text(S("select zt from ysxxml where ydh = 'YD26121601'")), S("2")) << "every vehicle in";
}

TEST_F(Waybills, NothingChosenAcceptsNothingAndAnAcceptedWaybillIsReadOnly) {
    listed("未验收");
    dialogs().expectModal(S("ddysf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tddysf&>(dialog);
        // The score box keeps the "0" it opened with, which passes the check; an empty box is what
        // gets refused. With no vehicle marked the question and the success message still come,
        // and the stock stays as it was.
        d.WarehouseEdit->setText(S("总库"));
        dialogs().expectAnswer(S("提示"), S("要对所选的车辆进行验收确认吗？"), true);
        dialogs().expectInfo(S("该运单所选车辆验收成功"));
        d.AcceptAction->run();
    });
    list->OpenAction->run();
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where dph like 'LYLS5CA26TK00030%'")), 0);
    listed("已验收");
    dialogs().expectModal(S("ddysf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tddysf&>(dialog);
        EXPECT_FALSE(d.AcceptAction->isEnabled());
        EXPECT_EQ(d.ScoreEdit->text(), S("9"));
        d.reject();
    });
    list->OpenAction->run();
    EXPECT_FALSE(dm->cds_ydys->Active()) << "closed with the dialog";
    // The transit log of the waybill, in time order.
    dialogs().expectModal(S("wlxxf"), [](QDialog& dialog) {
        auto& d = static_cast<Twlxxf&>(dialog);
        EXPECT_EQ(d.OrderEdit->text(), S("2026120001"));
        EXPECT_EQ(column(dm2->cds_ysltxx, "szdd"), (QStringList{S("远澜总装厂"), S("嘉兴服务区"), S("远澜示范店")}));
        d.reject();
    });
    // The list still stands on the accepted waybill found above, so the log is that of its order,
    // 2026120001.
    list->LogAction->run();
}

// The search in SetUp fills cds_dhbg, so a test can go straight to locate(), which makes a request
// the current row for the open and delete actions. A request that isn't found ends locate() and
// not the test.
class DiscountRequests : public OrderListTest<Tdhbgf> {
  protected:
    void SetUp() override {
        OrderListTest::SetUp();
        list->SearchAction->run();
    }
    void locate(const char* jhzyh) { ASSERT_TRUE(dm->cds_dhbg->Locate(QStringLiteral("jhzyh"), S(jhzyh))); }
};

TEST_F(DiscountRequests, ARequestTakesEachMaterialOnceAndIsSavedWhole) {
    EXPECT_EQ(column(dm->cds_dhbg, "jhzyh"), (QStringList{S("2026110013"), S("2026110014")}));
    // The saved line gets its material number in small letters, so that adding the same number in
    // capitals must be recognised as a duplicate regardless of case.
    exec(S("update dhbgnr set wlh = 'yls5015tat26hhxwht' where jhzyh = '2026110013'"));
    locate("2026110013");
    dialogs().expectModal(S("dhbgnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tdhbgnrf&>(dialog);
        // isVisibleTo asks whether the grid would show together with its dialog, so the answer
        // doesn't depend on the dialog being on screen.
        EXPECT_TRUE(d.OrderGrid->isVisibleTo(&d));
        ASSERT_TRUE(dm->cds_ddnr->Locate(QStringLiteral("wlh"), S("YLS5015TAT26HHXWHT")));
        dialogs().expectInfo(S("此物料号已经存在."));
        d.AddAction->run();
        ASSERT_TRUE(dm->cds_ddnr->Locate(QStringLiteral("wlh"), S("YLS5015TAT26QJXGRY")));
        d.AddAction->run();
        ClientDataSet* lines = dm->cds_dhbgnr;
        // The refused material added nothing and the other one came in with quantity 1, which
        // makes two lines.
        EXPECT_EQ(column(lines, "jhs"), (QStringList{S("1"), S("1")}));
        lines->Edit();
        lines->FieldByName(S("sqdj")).SetAsFloat(119500);
        lines->Post();
        d.MemoEdit->setText(S("再申请"));
        // Setting the text from code doesn't send textEdited, so the signal is sent by hand.
        emit d.MemoEdit->textEdited(d.MemoEdit->text()); // as typing writes it
        // Answering no ends the save without a further message and leaves the dialog open for the
        // next attempt.
        dialogs().expectAnswer(S("提示"), S(" 确认要保存该折扣申请报告吗？  "), false);
        d.SaveAction->run();
        // The order moved on meanwhile: the server refuses, the edits stay.
        exec(S("update ddml set zt = '2' where xszyh = '2026110013'"));
        dialogs().expectAnswer(S("提示"), S(" 确认要保存该折扣申请报告吗？  "), true);
        dialogs().expectInfo(S("折扣申请报告信息保存失败。"));
        d.SaveAction->run();
        // Both lines survive the refusal, so the same edits can be saved once the order is back in
        // state 1, with nothing typed again.
        EXPECT_EQ(lines->RecordCount(), 2);
        exec(S("update ddml set zt = '1' where xszyh = '2026110013'"));
        dialogs().expectAnswer(S("提示"), S(" 确认要保存该折扣申请报告吗？  "), true);
        dialogs().expectInfo(S("折扣申请报告信息保存成功。"));
        d.SaveAction->run();
    });
    list->OpenAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(text(S("select zt || '|' || memo || '|' || rtrim(jxsh) from dhbgml where jhzyh = '2026110013'")),
              S("1|再申请|100001"));
    EXPECT_EQ(count(S("select count(*) from dhbgnr where jhzyh = '2026110013'")), 2);
    // The new price went to one line; the other kept its own.
    EXPECT_EQ(count(S("select count(*) from dhbgnr where jhzyh = '2026110013' and sqdj = 119500")), 1);
}

TEST_F(DiscountRequests, AConfirmedRequestIsReadOnlyAndStays) {
    locate("2026110014");
    dialogs().expectModal(S("dhbgnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tdhbgnrf&>(dialog);
        EXPECT_FALSE(d.OrderGrid->isVisibleTo(&d));
        for (FormAction* a : {d.SaveAction, d.AddAction, d.DeleteAction})
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        EXPECT_TRUE(d.ExitAction->isEnabled());
        EXPECT_EQ(column(dm->cds_dhbgnr, "yhdj"), (QStringList{S("122000")}));
        d.reject();
    });
    list->OpenAction->run();
    // The question comes for a confirmed request too; the refusal follows after the yes.
    dialogs().expectAnswer(S("提示"), S(" 确认要删除该订货报告吗？  "), true);
    dialogs().expectInfo(S("该订货报告删除失败。"));
    list->DeleteAction->run();
    EXPECT_EQ(count(S("select count(*) from dhbgnr where jhzyh = '2026110014'")), 1);
    // An unconfirmed one goes with its lines.
    locate("2026110013");
    dialogs().expectAnswer(S("提示"), S(" 确认要删除该订货报告吗？  "), true);
    dialogs().expectInfo(S("该订货报告删除成功。"));
    list->DeleteAction->run();
    // Adding the two counts checks header and lines at once: a leftover in either table makes the
    // sum differ from 0.
    EXPECT_EQ(count(S("select count(*) from dhbgml where jhzyh = '2026110013'")) +
                  count(S("select count(*) from dhbgnr where jhzyh = '2026110013'")),
              0);
    // No search is run here, so the deleted request must have left the list by itself.
    EXPECT_EQ(column(dm->cds_dhbg, "jhzyh"), (QStringList{S("2026110014")}));
}

// Starts from the order list, so the fixture's discount list is destroyed first. The request takes
// over the number of the order, 2026120005, and the signed-in user as reporter, and its header is
// saved although no line was added.
TEST_F(DiscountRequests, ANewRequestFromTheOrderListGetsStateOneWithoutLines) {
    list.reset();
    Tddmlf orders;
    orders.show();
    orders.SearchAction->run();
    ASSERT_TRUE(dm->cds_ddcl->Locate(QStringLiteral("xszyh"), S("2026120005")));
    dialogs().expectModal(S("dhbgnrf"), [this](QDialog& dialog) {
        auto& d = static_cast<Tdhbgnrf&>(dialog);
        EXPECT_EQ(d.NumberEdit->text(), S("2026120005"));
        EXPECT_EQ(d.ReporterEdit->text(), S("管理员"));
        dialogs().expectAnswer(S("提示"), S(" 确认要保存该折扣申请报告吗？  "), true);
        dialogs().expectInfo(S("折扣申请报告信息保存成功。"));
        d.SaveAction->run();
    });
    orders.DiscountAction->run();
    EXPECT_EQ(text(S("select zt || '|' || bgrq from dhbgml where jhzyh = '2026120005'")), S("1|20261217"));
}

} // namespace
