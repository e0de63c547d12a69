// The sales strategies: the entry form's rows per strategy and colour, its refusals, copying,
// deleting a date range, the regeneration's message, the rights, and the import from its button.
#include "platform/office/spreadsheet.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "pricing/strategyimport.h"
#include "pricing/tests/formtest.h"
#include "pricing/tests/importworkbook.h"
#include "pricing/xsclml.h"

#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class Strategies : public PricingFormTest {
  protected:
    void SetUp() override {
        // The base set-up has to run first, as the statements below need its database.
        PricingFormTest::SetUp();
        // The dealer's strategy kinds are these two, not the demo's, and its strategies the test's own.
        exec(S("delete from xscl where jxsh = '100001'; delete from b_swzc where jxsh = '100001'; "
               "insert into b_swzc (dm, jxsh, cllb, clmc) values ('01', '100001', '销售', '现金'), "
               "('02', '100001', '金融', '贴息')"));
    }
    // A strategy of the dealer.
    void strategy(const char* zcbh, const char* ksrq, const char* clmc = "现金") {
        // The end date is 20241231 for every row and rq is an old date, so tests vary the start
        // date, the number and the strategy name.
        exec(S("insert into xscl (jxsh, zcbh, zcmc, cx, xh, ys, ksrq, jsrq, zt, lb, cllb, clmc, sfjb, zc1, "
               "rq, czymc) "
               "values ('100001', '%1', '五月', '远澜E3', '', '', '%2', '20241231', '1', '金额', '销售', "
               "'%3', '否', "
               "500, '20240101', '管理员')")
                 .arg(S(zcbh), S(ksrq), S(clmc)));
    }
    static void tick(QListWidget* list, int count) {
        // The list must hold at least count entries, since item() returns null past the end.
        for (int i = 0; i < count; ++i)
            list->item(i)->setCheckState(Qt::Checked);
    }
};

// Two ticked strategies times three ticked colours give six rows. The ticked model does not
// multiply them further, yet each row must have both a model and a colour.
TEST_F(Strategies, NewEntryMakesOneRowPerTickedStrategyAndColour) {
    Txsclmlf list;
    // The range starts out as the whole year of the fixed test date, 2024-05-17. Rows starting in
    // 2024 are thus listed without setting dates.
    EXPECT_EQ(list.ksrq1->value(), S("20240101"));
    EXPECT_EQ(list.ksrq2->value(), S("20241231"));
    EXPECT_EQ(list.countLabel()->text(), S("共检索到【 0 】份记录"));
    ClientDataSet* ds = list.dataSet();
    // The lambda runs while the entry is open, so its checks see the unsaved record through the
    // list's own dataset.
    dialogs().expectModal(S("xsclnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Txsclnrf&>(d);
        EXPECT_EQ(ds->FieldByName(S("lb")).AsString(), S("返点"));
        // A new entry starts as 返点, a rebate counted in percent, so the percent mark beside the
        // amount must show. Visibility is asked relative to the dialog, which works even if the
        // dialog is not on screen.
        EXPECT_TRUE(entry.percentMarks.value(S("zc1"))->isVisibleTo(&entry));
        // The refusals come one at a time in a fixed order: the number is asked for first, and the
        // strategy name once the fields are filled but nothing is ticked.
        expectBox("提示", "政策编号不能为空，请重输。");
        entry.SaveClick();
        for (auto [f, v] : {std::pair{"zcbh", "P1"},
                            {"sfjb", "否"},
                            {"ksrq", "20240501"},
                            {"jsrq", "20240531"},
                            {"zc1", "2"}})
            ds->FieldByName(S(f)).SetValue(S(v));
        expectBox("提示", "策略名称不能为空，请重输。");
        entry.SaveClick();
        EXPECT_EQ(entry.cl_list->count(), 2);
        ASSERT_GE(entry.ys_list->count(), 3);
        tick(entry.cl_list, 2);
        tick(entry.ys_list, 3);
        tick(entry.xh_list, 1); // models give way to colours
        expectBox("提示", "信息保存成功。");
        entry.SaveClick();
        EXPECT_EQ(entry.result(), int(QDialog::Accepted));
    });
    list.NewAction->run();
    EXPECT_EQ(count(S("select count(*) from xscl where zcbh = 'P1' and xh <> '' and ys <> '' and zc1 = 2 "
                      "and czymc = '管理员' and rq = '20240517'")),
              6);
    // The total is also six, so the record that was being edited leaves no extra row of its own.
    EXPECT_EQ(count(S("select count(*) from xscl")), 6);
    // The list and the editor show the state by its label, not its code.
    list.search();
    ASSERT_FALSE(ds->IsEmpty());
    const int zt = list.grid()->modelColumnOf(S("zt"));
    ASSERT_GE(zt, 0);
    EXPECT_EQ(list.grid()->model()->index(0, zt).data().toString(), S("有效"));
    dialogs().expectModal(S("xsclnrf"), [&](QDialog& d) {
        EXPECT_EQ(static_cast<Txsclnrf&>(d).zt_cmb->currentText(), S("有效"));
        // Rejecting closes the editor without a save, so no message box is expected.
        static_cast<Txsclnrf&>(d).reject();
    });
    list.OpenAction->run();
}

// One strategy times two models gives two rows with an empty colour. The series ticked last adds
// no row.
TEST_F(Strategies, ModelsWithoutColoursGiveOneRowPerModel) {
    Txsclmlf list;
    ClientDataSet* ds = list.dataSet();
    dialogs().expectModal(S("xsclnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Txsclnrf&>(d);
        for (auto [f, v] :
             {std::pair{"zcbh", "P2"}, {"sfjb", "是"}, {"ksrq", "20240501"}, {"jsrq", "20240531"}})
            ds->FieldByName(S(f)).SetValue(S(v));
        tick(entry.cl_list, 1);
        tick(entry.xh_list, 2);
        tick(entry.cx_list, 1);
        expectBox("提示", "信息保存成功。");
        entry.SaveClick();
    });
    list.NewAction->run();
    EXPECT_EQ(count(S("select count(*) from xscl where zcbh = 'P2' and xh <> '' and ys = ''")), 2);
    EXPECT_EQ(count(S("select count(*) from xscl")), 2);
}

// The copy's number is the server time 2024-05-17 09:30:15 written as 20240517093015. The clock
// stands still in the test, so a second copy gets the same number and must fail.
TEST_F(Strategies, CopyNumbersByTheServerClockAndCollidesWithinOneSecond) {
    strategy("P1", "20240501");
    Txsclmlf list;
    ASSERT_EQ(list.dataSet()->RecordCount(), 1);
    expectBox("提示", "确认要复制该销售策略吗？", mbYes);
    expectBox("提示", "复制该销售策略成功。");
    list.CopyAction->trigger();
    EXPECT_EQ(
        value(S(
            "select zcmc || '|' || zt || '|' || coalesce(rqlx, '') from xscl where zcbh = '20240517093015'")),
        S("五月|1|"));
    EXPECT_EQ(list.dataSet()->RecordCount(), 2);
    // The cursor is put back on the original, so that both copies start from the same row.
    list.dataSet()->Locate(S("zcbh"), S("P1"));
    expectBox("提示", "确认要复制该销售策略吗？", mbYes);
    // The failure box ends with the database's own words, which differ, so it is merely answered
    // here and its beginning is checked afterwards.
    dialogs().answer(mbOk);
    list.CopyAction->trigger();
    EXPECT_TRUE(dialogs().texts().last().startsWith(S("复制销售策略失败，错误原因：")))
        << dialogs().texts().last().toStdString();
    EXPECT_EQ(count(S("select count(*) from xscl")), 2);
}

// OLD starts on 20231201 and runs until 20241231, so it overlaps the default range of 2024 but
// does not start in it. It is neither listed nor deleted.
TEST_F(Strategies, DeleteAllTakesStrategiesStartingInTheRangeOnly) {
    strategy("OLD", "20231201");
    strategy("P1", "20240501");
    strategy("P2", "20240601", "贴息");
    Txsclmlf list;
    EXPECT_EQ(list.dataSet()->RecordCount(), 2);
    expectBox("提示", "确认要删除日期区间内的所有策略吗？", mbYes);
    expectBox("提示", "该信息删除成功。");
    list.DeleteAllAction->run();
    EXPECT_EQ(value(S("select zcbh from xscl")), S("OLD"));
    EXPECT_EQ(list.dataSet()->RecordCount(), 0);
}

TEST_F(Strategies, DeleteSaveAdjustAndRights) {
    strategy("P1", "20240501");
    strategy("P2", "20240601", "贴息");
    Txsclmlf list;
    list.zcbh_edit->setText(S("   "));
    list.SearchAction->run();
    EXPECT_EQ(list.dataSet()->RecordCount(), 2); // blanks add no condition
    list.zcbh_edit->setText(S("P2"));
    list.SearchAction->run();
    // One row must be listed before the delete, as the action works on the current row.
    ASSERT_EQ(list.dataSet()->RecordCount(), 1);
    expectBox("提示", "确认要删除吗？", mbYes);
    expectBox("提示", "该信息删除成功。");
    list.DeleteAction->run();
    EXPECT_EQ(count(S("select count(*) from xscl")), 1);

    list.zcbh_edit->clear();
    list.SearchAction->run();
    // The change is made straight in the list's dataset and stays pending until the save action
    // writes it.
    list.dataSet()->Edit();
    list.dataSet()->FieldByName(S("memo")).SetValue(S("备"));
    expectBox("提示", "信息保存成功。");
    list.SaveAction->run();
    EXPECT_EQ(value(S("select memo from xscl")), S("备"));

    expectBox("提示", "请确认调整日期区间，确认要把合同车辆的返利调整为销售策略的最新政策吗？", mbYes);
    // Either outcome is accepted, so the closing box is answered without naming its text. The
    // check is that the user is told of success or of failure with a reason.
    dialogs().answer(mbOk);
    list.AdjustAction->run();
    const QString said = dialogs().texts().last();
    EXPECT_TRUE(said == S("策略返利调整成功。") || said.startsWith(S("策略返利调整失败，错误原因：")))
        << said.toStdString();

    // Without the right the action stops before anything happens.
    const RightChecker previous = SetRightChecker([](const QString& code) { return code != S("S011004"); });
    // No box is expected here: the action must stop even before it asks for confirmation.
    list.DeleteAllAction->run();
    SetRightChecker(previous);
    EXPECT_EQ(count(S("select count(*) from xscl")), 1);
}

TEST_F(Strategies, ImportFromTheButtonWritesVerdictsAndShowsTheWorkbook) {
    strategy("P1", "20240501");
    QStringList titles;
    for (const StrategyImportColumn& col : kStrategyImportColumns)
        titles << S(col.title);
    // The keys count columns from 0. The two dates are texts in different forms, 2024-06-01 and
    // 20240630, and the first has to be stored as 20240601.
    const auto line = [](const char* zcbh, const char* clmc) {
        return SheetLine{{0, S(zcbh)},       {1, S("六月")}, {2, S("远澜E3")}, {6, S("2024-06-01")},
                         {7, S("20240630")}, {8, S("否")},   {9, S("金额")},   {10, S("销售")},
                         {11, S(clmc)},      {12, 800.0},    {21, S("指导价")}};
    };
    // Known: overwritten; new; the same line again.
    const QString path = desktop_.filePath(S("策略.xls"));
    ASSERT_TRUE(SaveImportWorkbook(path, S("政策"), titles,
                                   {line("P1", "现金"), line("P9", "贴息"), line("P9", "贴息")}));

    QUrl shown;
    // The opener records the address instead of starting a program. Returning true reports that
    // the file was opened.
    SetShellOpener([&](const QUrl& url) {
        shown = url;
        return true;
    });
    Txsclmlf list;
    dialogs().expectOpenFile(path);
    list.ImportAction->run();
    // The opener refers to the local variable shown and must not outlive the test.
    SetShellOpener(nullptr);
    EXPECT_EQ(shown.toLocalFile(), path);
    Workbook result;
    ASSERT_TRUE(result.load(path));
    // Index 27 counts from 0 and is the 28th column, just past the one that the import leaves
    // alone.
    const Sheet& verdicts = *result.sheetByName(S("政策"));
    EXPECT_EQ(QStringList({verdicts.text(1, 27), verdicts.text(2, 27), verdicts.text(3, 27)}),
              QStringList({S("更新成功"), S("插入成功"), S("该条数据有重复")}));
    // Before the import P1 started on 20240501 with 500, so both values come from the file.
    EXPECT_EQ(value(S("select ksrq || '|' || cast(zc1 as integer) from xscl where zcbh = 'P1'")),
              S("20240601|800"));
    EXPECT_EQ(value(S("select ksrq || '|' || rq from xscl where zcbh = 'P9'")), S("20240601|20240517"));
    // P1 was overwritten and the second P9 line was a duplicate, which leaves the one new P9 row
    // in the list.
    EXPECT_EQ(list.dataSet()->RecordCount(), 1); // the rows this run inserted
}

} // namespace

// The demo's own strategies: found by the list in their month, and each saved as it stands in the entry.
class DemoStrategies : public PricingFormTest {};

// The demo strategies must pass the entry's own checks without any change, or a user could not
// open and save them.
TEST_F(DemoStrategies, EachOpensAndSavesAsItStands) {
    Txsclmlf list;
    list.ksrq1->setValue(S("20261201"));
    list.ksrq2->setValue(S("20261231"));
    list.SearchAction->run();
    ClientDataSet* ds = list.dataSet();
    ASSERT_GE(ds->RecordCount(), 2);
    // The names are collected first because the second loop moves the same dataset's cursor and
    // saves through it.
    QStringList names;
    for (ds->First(); !ds->Eof(); ds->Next())
        names << ds->FieldByName(S("clmc")).AsString().trimmed();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(ds->Locate(S("clmc"), name));
        dialogs().expectModal(S("xsclnrf"), [&](QDialog& d) {
            // The box is expected inside the lambda, as it appears during the save while the entry
            // is still open.
            expectBox("提示", "信息保存成功。");
            static_cast<Txsclnrf&>(d).SaveClick();
            EXPECT_EQ(d.result(), int(QDialog::Accepted));
        });
        list.OpenAction->run();
    }
    // Saving an opened strategy must not multiply it the way a new entry with several ticks does,
    // so the count is exact.
    EXPECT_EQ(count(S("select count(*) from xscl where jxsh = '100001' and cllb = '特殊' and zt = '1'")), 2);
    EXPECT_EQ(dialogs().pending(), 0);
}
