// The dealer stock-in forms: a note entered from the configuration chooser becomes stock through the
// database rules, without statuses; the chooser's price filter and its marks; deleting a note.
#include "core/datam.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "stock/rkml.h"
#include "stock/rknr.h"
#include "stock/tests/receivingfixture.h"

#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class StockIn : public ReceivingTest {};

TEST_F(StockIn, ANoteFromChosenConfigurationsBecomesStockWithoutStatuses) {
    Trkmlf list;
    list.ksrq->setValue(S("20261101"));
    list.SearchAction->run();
    EXPECT_EQ(column(list.cds_rkml, "zyh").size(), 3);
    dialogs().expectModal(QStringLiteral("rknrf"), [this](QDialog& d) {
        auto& note = static_cast<Trknrf&>(d);
        dialogs().expectInfo(S("请增加要入库的车辆。"));
        note.SaveAction->run();
        dialogs().expectModal(QStringLiteral("rknrclf"), [this](QDialog& c) {
            auto& chooser = static_cast<Trknrclf&>(c);
            chooser.price_from->setText(S("12.5"));
            dialogs().expectInfo(S("    请输入正确价格！  "));
            chooser.SearchAction->run();
            chooser.price_from->setText(S("100000"));
            chooser.wlh_edit->setText(S("YLS5015TAT26HHX"));
            chooser.SearchAction->run();
            ASSERT_TRUE(chooser.cds_pzjg->Locate(QStringLiteral("wlh"), S("YLS5015TAT26HHXWHT")));
            // Marked, unmarked and marked again: two vehicles of the configuration.
            chooser.toggleCurrent();
            EXPECT_EQ(chooser.cds_pzjg->FieldByName(QStringLiteral("zt")).DisplayText(), S("√"));
            chooser.toggleCurrent();
            chooser.toggleCurrent();
            EXPECT_EQ(chooser.cds_pzjg->ChangeCount(), 0) << "the marks are never sent";
            chooser.reject();
        });
        note.AddAction->run();
        ClientDataSet* lines = note.cds_rknr;
        ASSERT_EQ(lines->RecordCount(), 2);
        int n = 0;
        for (lines->First(); !lines->Eof(); lines->Next()) {
            lines->Edit();
            lines->FieldByName(QStringLiteral("dph"))
                .SetAsString(QStringLiteral("LSTOCKIN0000000%1").arg(++n, 2, 10, QLatin1Char('0')));
            lines->Post();
        }
        dialogs().expectInfo(S("信息保存成功。"));
        note.SaveAction->run();
    });
    list.NewAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(value(S("select zyh || '/' || rks || '/' || jxsh || '/' || coalesce(zt, '') from jxsrkml where "
                      "zyh = '2026120003'")),
              S("2026120003/2/100001/"));
    EXPECT_EQ(
        count(S("select count(*) from jxsrknr where zyh = '2026120003' and jxsh = '100001' and zt is null")),
        2);
    EXPECT_EQ(
        value(S("select zt || '/' || cx || '/' || xszyh from jxs_clkc where dph = 'LSTOCKIN000000001'")),
        S("3/远澜S5/2026120003"));
    EXPECT_TRUE(column(list.cds_rkml, "zyh").contains(S("2026120003")));

    list.StatAction->run();
    EXPECT_EQ(list.tabs->currentIndex(), 1);
    EXPECT_EQ(column(list.cds_rkcltj, "dph").size(), 10);

    // Deleting a note here takes it whatever its status, with its lines and stock rows.
    ASSERT_TRUE(list.cds_rkml->Locate(QStringLiteral("zyh"), S("2026120003")));
    dialogs().expectAnswer(S("提示"), S("确认要删除该入库单吗？"), true);
    list.DeleteAction->run();
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where xszyh = '2026120003'")), 0);
    EXPECT_EQ(count(S("select count(*) from jxsrknr where zyh = '2026120003'")), 0);
}

// A stored note saves a changed car with itself; another workstation deletes the note while it is open
// again: the save is refused, told by the reconcile dialog and then in the note's own words, the note
// stays open and nothing of it is written.
TEST_F(StockIn, ANoteDeletedMeanwhileIsRefusedInItsOwnWordsAndStaysOpen) {
    Trkmlf list;
    list.ksrq->setValue(S("20261101"));
    list.SearchAction->run();
    const QString zyh = column(list.cds_rkml, "zyh").value(0);
    ASSERT_FALSE(zyh.isEmpty());
    ASSERT_TRUE(list.cds_rkml->Locate(QStringLiteral("zyh"), zyh));
    const int lines = count(S("select count(*) from jxsrknr where zyh = '%1'").arg(zyh));
    // Saved once with a line's remark changed: the note and its cars in one save.
    dialogs().expectModal(QStringLiteral("rknrf"), [&](QDialog& d) {
        auto& note = static_cast<Trknrf&>(d);
        ASSERT_GT(note.cds_rknr->RecordCount(), 0);
        note.cds_rknr->First();
        note.cds_rknr->Edit();
        note.cds_rknr->FieldByName(QStringLiteral("memo")).SetAsString(S("改过的备注"));
        note.cds_rknr->Post();
        dialogs().expectInfo(S("信息保存成功。"));
        note.SaveAction->run();
    });
    list.OpenAction->run();
    EXPECT_EQ(count(S("select count(*) from jxsrknr where zyh = '%1' and memo = '改过的备注'").arg(zyh)), 1);
    ASSERT_TRUE(list.cds_rkml->Locate(QStringLiteral("zyh"), zyh));
    dialogs().expectModal(QStringLiteral("rknrf"), [&](QDialog& d) {
        auto& note = static_cast<Trknrf&>(d);
        note.cds_rkml->Edit();
        note.cds_rkml->FieldByName(QStringLiteral("memo")).SetAsString(S("再次保存"));
        exec(S("delete from jxsrkml where zyh = '%1'").arg(zyh));
        // The shared reconcile dialog tells the refused row.
        dialogs().expectModal(QStringLiteral("ReconcileErrorForm"), [](QDialog& r) { r.reject(); });
        dialogs().expectInfo(S("信息保存失败。"));
        note.SaveAction->run();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        d.reject();
    });
    list.OpenAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(count(S("select count(*) from jxsrkml where zyh = '%1'").arg(zyh)), 0);
    EXPECT_EQ(count(S("select count(*) from jxsrknr where zyh = '%1'").arg(zyh)), lines);
}

} // namespace
