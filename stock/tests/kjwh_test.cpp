// The in-stock maintenance: item numbers, planning and the date filters, marking, confirming on the
// server's date with the next cycle, undo and confirming again, a confirmation failing half-way,
// the import with its refusals and broken files, the statistics and the item editor.
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/tests/importworkbook.h"
#include "stock/kjwh.h"
#include "stock/kjwhsql.h"
#include "stock/stockforms.h"
#include "stock/tests/stockfixture.h"
#include "testing/brokenworkbooks.h"
#include "testing/statementcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the maintenance form and the item editor through their button handlers and compares the
// kjwh and whxm tables with the lists and boxes shown. Two dates are in play: open() sets the
// form's Today to 17 December 2026, which decides what is due, while serverDay_ comes from the
// server and is the day expected on confirmed rows. The open and the done tab share dm->cds_kjwh,
// so a test sets the tab and the filters and searches again before it relies on the rows. Modal
// windows are played by handlers queued before the click that opens them.
class Maintenance : public StockFormTest {
  protected:
    void SetUp() override {
        StockFormTest::SetUp();
        RegisterStockForms();
        GetServerDate(&serverDay_, nullptr);
    }
    // The form on the open rows, today being 2026-12-17 on the workstation.
    void open(Tkjwh_f& form) {
        // Today has to be set before show(), because showing the form already fills the open list,
        // which the first test reads without searching.
        form.Today = QDate(2026, 12, 17);
        form.show();
    }
    QString serverDay_;
    QTemporaryDir dir_;
};

TEST(MaintenanceStatements, PrepareOnEveryBackend) {
    ExpectStatementsPrepare(MaintenanceStatements());
}

// The highest number is found by value and padded to two digits: {9, 10} gives 11, where comparing
// as text would take 9 for the highest, and 99 grows to 100. A text that is no number counts for
// nothing, so abc alone gives 01 like an empty list.
TEST(MaintenanceItemNumbers, TheHighestAsANumberPlusOne) {
    const struct {
        QStringList taken;
        const char* next;
    } cases[] = {{{}, "01"},          {{"01", "02"}, "03"},  {{"99"}, "100"},
                 {{"100", "99"}, "101"}, {{"9", "10"}, "11"}, {{"abc"}, "01"}};
    for (const auto& c : cases) EXPECT_EQ(NextMaintenanceItemNo(c.taken), QLatin1String(c.next)) << c.next;
}

TEST_F(Maintenance, TheOpenRowsAreConfirmedWithTheirNextCycleAndUndone) {
    Tkjwh_f form;
    open(form);
    EXPECT_EQ(form.PageControl1->currentIndex(), Tkjwh_f::Open);
    // Planned on receiving plus the interval: 20 Nov + 7 and + 15, 6 Dec + 7 are due by today.
    const int due = count("select count(*) from kjwh where jhwhrq <= '20261217'");
    // Without a due row the comparisons below would hold as 0 = 0 and prove nothing.
    EXPECT_GT(due, 0);
    EXPECT_EQ(dm->cds_kjwh->RecordCount(), due);
    EXPECT_EQ(form.count_label->text(), S("共计[ %1 ]条记录").arg(due));
    // Index 0 leaves out the plans for the day itself: the expected count uses < where the opening
    // list uses <=.
    form.plan_cmb->setCurrentIndex(0);
    form.search_btnClick();
    EXPECT_EQ(dm->cds_kjwh->RecordCount(), count("select count(*) from kjwh where jhwhrq < '20261217'"));
    form.plan_cmb->setCurrentIndex(1);
    form.dph_edt->setText("LYLE3CA26TK000201");
    form.search_btnClick();
    // Items 01 and 02 of this vehicle are due; its item 03 is planned later and is not listed, so
    // marking all rows cannot reach it.
    ASSERT_EQ(dm->cds_kjwh->RecordCount(), 2);

    // With nothing marked, confirming ends at this box and opens no window, which is why no modal
    // handler is queued yet.
    dialogs().expectInfo(S("请先选中要维护的车辆维护项目记录！"));
    form.confirm_btnClick();
    form.mark(1);
    form.mark(-1);
    form.toggleMark();
    EXPECT_EQ(column(dm->cds_kjwh, "xz").count(QStringLiteral("√")), 1);
    // One row is ticked already, and both are confirmed below, so mark(1) has to set marks and not
    // flip them.
    form.mark(1);
    // The one memo typed here goes to both marked rows, as the expected rows show. The handler
    // runs inside confirm_btnClick while the window is open.
    dialogs().expectModal(QStringLiteral("kjwhbc_f"), [](QDialog& d) {
        auto& c = static_cast<Tkjwhbc_f&>(d);
        c.memo->setPlainText(S("已处理"));
        c.ok_btn->click();
    });
    dialogs().expectInfo(S("维护已完成，数据保存成功！"));
    form.confirm_btnClick();
    // Fields are joined by a slash and rows by a comma, so the empty date, maintainer and memo of
    // item 03 read as 03/1///. The rtrim makes the comparison hold whether or not cs comes back
    // padded with blanks.
    EXPECT_EQ(rows("select xmbh, cs, sjwhrq, whr, memo from kjwh where dph = 'LYLE3CA26TK000201' and "
                   "rtrim(cs) = '1' "
                   "order by xmbh",
                   "/"),
              S("01/1/%1/管理员/已处理,02/1/%1/管理员/已处理,03/1///").arg(serverDay_))
        << "the unmarked item stays open";
    // Confirming cycle 1 plans cycle 2 of the same item, hence one open row for each of the two
    // confirmed items. The coalesce counts a null date as open just like an empty one.
    EXPECT_EQ(count("select count(*) from kjwh where dph = 'LYLE3CA26TK000201' and rtrim(cs) = '2' and "
                    "coalesce(sjwhrq, '') = ''"),
              2);

    // Undone, then confirmed again: the next cycle is planned anew.
    form.PageControl1->setCurrentIndex(Tkjwh_f::Done);
    form.plan_chk->setChecked(false);
    form.search_btnClick();
    // Undoing takes the row the dataset stands on; no mark is set on this tab.
    moveTo(dm->cds_kjwh, "xmbh", "01");
    dialogs().expect(S("提示"), S("确认要撤销该车辆维护项目吗？"), mbYes);
    form.undo_btnClick();
    EXPECT_EQ(value("select coalesce(sjwhrq, '') from kjwh where dph = 'LYLE3CA26TK000201' and xmbh = '01' and "
                    "rtrim(cs) = '1'"),
              QString());
    form.PageControl1->setCurrentIndex(Tkjwh_f::Open);
    form.search_btnClick();
    // From here on the name rows means the dataset and hides the rows() helper used above, so the
    // later checks in this test go through count() and column().
    ClientDataSet& rows = *dm->cds_kjwh;
    // The item number alone could stop at another cycle of item 01, so both fields are compared.
    // The loop leaves the dataset on the wanted row, which toggleMark() then marks; reaching Eof
    // means the undone row did not return to the open list.
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.FieldByName("xmbh").AsString() == "01" && rows.FieldByName("cs").AsString().trimmed() == "1") break;
    ASSERT_FALSE(rows.Eof());
    form.toggleMark();
    dialogs().expectModal(QStringLiteral("kjwhbc_f"), [](QDialog& d) { static_cast<Tkjwhbc_f&>(d).ok_btn->click(); });
    dialogs().expectInfo(S("维护已完成，数据保存成功！"));
    form.confirm_btnClick();
    // Two rows are cycle 1 and a single cycle 2: undoing and confirming again must not leave the
    // next cycle planned twice.
    EXPECT_EQ(count("select count(*) from kjwh where dph = 'LYLE3CA26TK000201' and xmbh = '01'"), 2);

    // Counted by maintainer over what was done.
    form.PageControl1->setCurrentIndex(Tkjwh_f::ByMaintainer);
    form.done1_dtp->setDate(QDate::fromString(serverDay_, "yyyyMMdd"));
    form.done2_dtp->setDate(QDate::fromString(serverDay_, "yyyyMMdd"));
    form.stat_btnClick();
    EXPECT_EQ(column(dm->cds_kjwhtj, "c1"), QStringList{S("管理员")});
    // Items 01 and 02 make two; item 01 was confirmed twice but counts once, because its first
    // confirmation was undone.
    EXPECT_EQ(column(dm->cds_kjwhtj, "c2"), QStringList{"2"});
}

TEST_F(Maintenance, AConfirmationFailingHalfWayWritesNothing) {
    Tkjwh_f form;
    open(form);
    // The trigger refuses only a new row for item 02, so the dates set and the plan for item 01
    // can still be written. Finding no date and no cycle 2 at all then shows that the confirmation
    // is kept or dropped as a whole.
    exec("create trigger refuse_plan before insert on kjwh when new.xmbh = '02' "
         "begin select raise(abort, 'injected failure'); end");
    form.dph_edt->setText("LYLE3CA26TK000201");
    form.search_btnClick();
    form.mark(1);
    dialogs().expectModal(QStringLiteral("kjwhbc_f"), [](QDialog& d) { static_cast<Tkjwhbc_f&>(d).ok_btn->click(); });
    dialogs().expectInfo(S("数据保存失败！"));
    form.confirm_btnClick();
    EXPECT_EQ(count("select count(*) from kjwh where coalesce(sjwhrq, '') <> ''"), 0);
    EXPECT_EQ(count("select count(*) from kjwh where rtrim(cs) = '2'"), 0);

    // Giving up in the confirmation asks first.
    form.mark(1);
    // The question comes up during d.reject(), while the window is still running, so it is queued
    // inside the handler. Answering yes closes the window without writing.
    dialogs().expectModal(QStringLiteral("kjwhbc_f"), [&](QDialog& d) {
        dialogs().expect(S("提示"), S("您要放弃保存车辆维护信息吗？"), mbYes);
        d.reject();
    });
    form.confirm_btnClick();
    EXPECT_EQ(count("select count(*) from kjwh where coalesce(sjwhrq, '') <> ''"), 0);
}

TEST_F(Maintenance, TheImportPlansKnownItemsOnlyAndWholly) {
    Tkjwh_f form;
    open(form);
    const QString path = dir_.filePath(QStringLiteral("kjwh.xls"));
    const QStringList titles{S("底盘号"), S("维护项目"), S("计划维护日期"), S("备注")};
    ASSERT_TRUE(SaveImportWorkbook(path, "Sheet1", titles,
                                   {{{0, "NEW0000000000001"}, {1, S("电瓶充电")}, {2, "2026-12-31"}},
                                    {{0, "NEW0000000000001"}, {1, S("打蜡")}, {2, "2026-12-31"}}}));
    // The sheet row is counted from 1 with the titles as the first, so the second data line is row
    // 3. The valid line before it is not written either.
    dialogs().expect(S("警告"), S("Excel表格第 3 行的维护项目：\"打蜡\" 在系统中未找到\n\n\n请先设置维护项目再重新导入\n"));
    EXPECT_FALSE(form.importFile(path));
    EXPECT_EQ(count("select count(*) from kjwh where dph = 'NEW0000000000001'"), 0);

    // One date is written with dashes and one as digits alone, and both must be stored as eight
    // digits. The item names are turned into their numbers, 01 and 03, and each plan starts at
    // cycle 1.
    ASSERT_TRUE(SaveImportWorkbook(path, "Sheet1", titles,
                                   {{{0, "NEW0000000000001"}, {1, S("电瓶充电")}, {2, "2026-12-31"}},
                                    {{0, "NEW0000000000001"}, {1, S("车辆清洗")}, {2, "20270105"}}}));
    dialogs().expectInfo(S("   信息导入成功！    "));
    EXPECT_TRUE(form.importFile(path));
    EXPECT_EQ(rows("select xmbh, cs, jhwhrq from kjwh where dph = 'NEW0000000000001' order by xmbh", "/"),
              QStringLiteral("01/1/20261231,03/1/20270105"));
    // The same plans again: the key refuses them, told after the form's words, and nothing of the file
    // is written.
    dialogs().expect(S("警告"), S("   信息导入失败！    \n已有相同的记录，不能重复保存，请修改后再保存。"));
    EXPECT_FALSE(form.importFile(path));
    EXPECT_EQ(count("select count(*) from kjwh where dph = 'NEW0000000000001'"), 2);
}

// Files that are no plan sheet of the layout the import's hint gives: refused with the reason before a
// line is read; a line whose chassis number does not fit its column refuses the file; a file
// without lines or no workbook at all is told. No plan is written, nothing said imported.
TEST_F(Maintenance, BrokenFilesAreRefusedWithTheirReasons) {
    Tkjwh_f form;
    open(form);
    const QStringList titles{S("底盘号"), S("维护项目"), S("计划维护日期"), S("备注")};
    const auto broken = WriteBrokenFiles(dir_.path(), QStringLiteral("Sheet1"), titles);
    // Besides the count, the order matters: broken.last() has to be the file that is no workbook,
    // since its path is part of the expected message.
    ASSERT_EQ(broken.size(), 5);
    const QString notTemplate = S("导入文件的标题与模板不符：第1列应为“底盘号”，文件中为“%1”。请按模板填写后再导入，未导入任何数据。");
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles, notTemplate.arg(QStringLiteral("a"))},
        {BrokenKind::ReversedTitles, notTemplate.arg(S("备注"))},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("导入文件中有1行不能导入，未导入任何数据：\n第2行：“底盘号”有100000个字符，最多20个。")},
        {BrokenKind::NotAWorkbook, S("文件 %1 不是电子表格，未导入任何数据。").arg(broken.last().path)},
    };
    const int before = count("select count(*) from kjwh");
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        dialogs().expect(S("提示"), messages.value(b.kind));
        EXPECT_FALSE(form.importFile(b.path));
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(count("select count(*) from kjwh"), before);
    }
}

// Another workstation deletes the item while its edit is open: the save is refused, told by the
// refused row and then in the edit's own words, the edit stays open and nothing is written.
TEST_F(Maintenance, AnItemDeletedMeanwhileIsRefusedInItsOwnWordsAndTheEditStaysOpen) {
    exec("insert into whxm (jxsh, xmbh, whxm, jgsj) values ('100001', '100', '打蜡', 60)");
    Twhxm_f items;
    items.show();
    ASSERT_TRUE(dm->cds_whxm->Locate(QStringLiteral("xmbh"), QStringLiteral("100")));
    dialogs().expectModal(QStringLiteral("whxmedit_f"), [&](QDialog& d) {
        auto& e = static_cast<Twhxmedit_f&>(d);
        typeText(e.control("jgsj"), "90");
        // The row goes after the editor has read it and before the save, so the update finds no
        // row to change.
        exec("delete from whxm where xmbh = '100'");
        dialogs().expect(S("提示"), S("您确定要保存您所做的操作吗？"), mbYes);
        dialogs()
            .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expect(S("信息"), S("   信息保存失败！    "));
        e.save_btnClick();
        ASSERT_FALSE(dialogs().boxes().isEmpty());
        EXPECT_EQ(dialogs().boxes().last().icon, MsgIcon::Warning);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        d.reject();
    });
    items.modify_btnClick();
    // The refused save must not bring the deleted item back as a new row.
    EXPECT_EQ(count("select count(*) from whxm where xmbh = '100'"), 0);
}

TEST_F(Maintenance, ItemsAreNumberedByTheHighestNumber) {
    // As text, 100 sorts below 03, so a new item numbered by text order would get 04 instead of
    // 101.
    exec("insert into whxm (jxsh, xmbh, whxm, jgsj) values ('100001', '100', '打蜡', 60)");
    Twhxm_f items;
    items.show();
    dialogs().expectModal(QStringLiteral("whxmedit_f"), [&](QDialog& d) {
        auto& e = static_cast<Twhxmedit_f&>(d);
        typeText(e.control("whxm"), S("底盘检查"));
        dialogs().expect(S("提示"), S("您确定要保存您所做的操作吗？"), mbYes);
        // The interval is checked only after the question is answered with yes. The refusal leaves
        // the window open, so the second save asks the question again before it succeeds.
        dialogs().expect(S("警告"), S("    间隔时间不能为0或者为空！    "));
        e.save_btnClick();
        typeText(e.control("jgsj"), "90");
        dialogs().expect(S("提示"), S("您确定要保存您所做的操作吗？"), mbYes);
        dialogs().expect(S("信息"), S("   信息保存成功！    "));
        e.save_btnClick();
    });
    items.new_btnClick();
    // The cast keeps the expected text the same however the backend prints the number.
    EXPECT_EQ(value("select xmbh || '/' || cast(jgsj as integer) || '/' || jxsh from whxm where whxm = '底盘检查'"),
              S("101/90/100001"));
}

} // namespace
