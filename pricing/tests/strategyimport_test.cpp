// The sales strategy template and import with its verdict per line.
#include "platform/text/utf8.h"
#include "pricing/strategyimport.h"
#include "pricing/tests/importfixture.h"
#include "testing/brokenworkbooks.h"

#include <QDate>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

using Line = QHash<int, QVariant>; // column (from 1) -> cell

// A complete line of policy zcbh for series cx and strategy clmc.
Line line(const char* zcbh, const char* cx, const char* clmc) {
    // The keys are column numbers from 1, as the tests name them. The start date is a date cell
    // and the end date plain text, so both forms are read. Column 27 lies beyond the 26 titles and
    // shows whether the import touches a cell that is not its own.
    return {{1, S(zcbh)},    {2, S("五月政策")},     {3, S(cx)},         {4, S("A1")},      {5, S("红")},
            {6, 100000.0},   {7, QDate(2024, 5, 1)}, {8, S("20241231")}, {9, S("是")},      {10, S("金额")},
            {11, S("厂家")}, {12, S(clmc)},          {13, 1000.0},       {22, S("指导价")}, {27, S("留")}};
}

class StrategyImport : public ImportFixture {
  protected:
    // The known strategy Z2 differs from line() in name, dates, kind and amount, so an overwrite
    // can be told from a row left alone.
    void SetUp() override {
        start(S(
            "insert into xscl (jxsh, zcbh, cx, xh, ys, clmc, zcmc, ksrq, jsrq, lb, cllb, sfjb, zc1, rq, "
            "czymc) "
            "values ('A01', 'Z2', '轿车', 'A1', '红', '现金', '旧', '20240101', '20240131', '返点', '旧类', "
            "'否', 1, '20240101', '旧人')"));
    }
    // The same file is written anew each time and its path kept in path_, which import() and
    // column() then use. A test must therefore call this, or set path_ itself, before either of
    // them.
    QString workbook(const QList<Line>& lines) {
        QStringList titles;
        for (const StrategyImportColumn& c : kStrategyImportColumns)
            titles << S(c.title);
        QList<SheetLine> cells;
        for (const Line& l : lines) {
            SheetLine line;
            // Line counts columns from 1 and SheetLine from 0.
            for (auto it = l.begin(); it != l.end(); ++it)
                line.insert(it.key() - 1, it.value());
            cells << line;
        }
        path_ = dir_.path() + S("/策略.xls");
        EXPECT_TRUE(SaveImportWorkbook(path_, S("政策"), titles, cells));
        return path_;
    }
    // The date and operator are fixed here, so new rows can be compared with 20240517 and 管理员.
    bool import(bool overwrite = true) {
        StrategyImportRun run;
        run.path = path_;
        run.overwrite = overwrite;
        run.dealerCode = S("A01");
        run.today = S("20240517");
        run.operatorName = S("管理员");
        return ImportStrategies(run, *module_->cds_tmp2, *module_->cds_tmp);
    }
    // The workbook is loaded from disk again, because the import writes its verdicts into the
    // file. Row 0 holds the titles and is skipped.
    QStringList column(int col) {
        Workbook wb;
        EXPECT_TRUE(wb.load(path_));
        QStringList out;
        for (int r = 1; r < wb.sheets[0].rowCount(); ++r)
            out << wb.sheets[0].text(r, col - 1);
        return out;
    }
    QString rows() {
        // A missing amount would print as -1, which tells it apart from a stored 0.
        return joined(S("select zcbh || '|' || cx || '|' || clmc || '|' || coalesce(zcmc, '') || '|' "
                        "|| ksrq || '|' || jsrq || "
                        "'|' || cllb || '|' || cast(cast(coalesce(zc1, -1) as integer) as "
                        "varchar(20)) || '|' || coalesce(rq, '') "
                        "|| '|' || coalesce(czymc, '') || '|' || zt from xscl order by zcbh, cx"));
    }
    QString path_;
};

TEST_F(StrategyImport, TemplateHoldsTheTitlesInOrder) {
    dialogs_.expectInfo(S("销售策略导入模板已经保存到您的桌面上！ "));
    const QString path = WriteStrategyImportTemplate(dir_.path());
    ASSERT_EQ(path, dir_.path() + S("/销售策略导入模板.xls"));
    Workbook wb;
    ASSERT_TRUE(wb.load(path));
    const QStringList titles = wb.sheets[0].rowTexts(0);
    // With 26 titles, column 27 stays free for the user and the verdict goes into column 28.
    ASSERT_EQ(titles.size(), 26);
    EXPECT_EQ(titles.first(), S("政策编号(必填)"));
    EXPECT_EQ(titles.last(), S("厂家政策最大额度"));
}

TEST_F(StrategyImport, EveryLineGetsItsVerdict) {
    // Text in a number cell does not stop this import: the line is inserted with the amount 0, as
    // the row of Z3 shows below.
    Line textInNumber = line("Z3", "SUV", "置换");
    textInNumber[13] = S("一千");
    Line known = line("Z2", "轿车", "现金");
    known[11] = S("新类");
    // The second Z1 line repeats the first within the same file. It is reported as a duplicate and
    // not as an update, and the table ends with one Z1 row.
    workbook({line("Z1", "轿车", "现金"), line("Z1", "轿车", "现金"), known, textInNumber});
    ASSERT_TRUE(import());
    EXPECT_EQ(column(28), (QStringList{S("插入成功"), S("该条数据有重复"), S("更新成功"), S("插入成功")}));
    EXPECT_EQ(column(27), (QStringList{S("留"), S("留"), S("留"), S("留")})) << "column 27 is left alone";
    // The overwrite keeps the row's date and operator; new rows get today's and the operator's.
    EXPECT_EQ(rows(), S("Z1|轿车|现金|五月政策|20240501|20241231|厂家|1000|20240517|管理员|1 "
                        "Z2|轿车|现金|五月政策|20240501|20241231|新类|1000|20240101|旧人|1 "
                        "Z3|SUV|置换|五月政策|20240501|20241231|厂家|0|20240517|管理员|1"));

    // Skipping leaves known strategies as they are.
    Line again = line("Z2", "轿车", "现金");
    again[11] = S("再改");
    workbook({again});
    // The sheet now holds just the Z2 line with another kind. Without overwrite the kind stays 新类
    // from the run before.
    ASSERT_TRUE(import(false));
    EXPECT_EQ(column(28), QStringList{S("系统中已存在,跳过更新")});
    EXPECT_TRUE(rows().contains(S("新类")));
    EXPECT_EQ(dialogs_.pending(), 0);
}

// Files that are no strategy list of the template: refused with the reason, nothing stored.
TEST_F(StrategyImport, BrokenFilesAreRefusedWithTheirReasons) {
    QStringList titles;
    for (const StrategyImportColumn& c : kStrategyImportColumns)
        titles << S(c.title);
    // Titles are compared by position, so reversed titles already fail at column 1, where the last
    // title is found. The sheet is named sheet1 here and 政策 in the other tests, and both get past
    // the name.
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles,
         S("导入文件的标题与模板不符：第1列应为“政策编号(必填)”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::ReversedTitles,
         S("导入文件的标题与模板不符：第1列应为“政策编号(必填)”，文件中为“%1”。请按模板填写后再导入，未导入任何数据。")
             .arg(titles.last())},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("以下1行未导入：\n第2行：“政策编号(必填)”有100000个字符，最多40个。")},
    };
    const QString before = rows();
    const auto broken = WriteBrokenWorkbooks(dir_.path(), QStringLiteral("sheet1"), titles);
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        path_ = b.path;
        dialogs_.expect(S("提示"), messages.value(b.kind));
        // Only wrong titles make the import return false. A file with no lines, or with cells that
        // are too long, gives its message and still returns true.
        EXPECT_EQ(import(), b.kind != BrokenKind::OtherTitles && b.kind != BrokenKind::ReversedTitles);
        EXPECT_EQ(dialogs_.pending(), 0) << dialogs_.texts().join(S("\n")).toStdString();
        EXPECT_EQ(rows(), before);
    }
}

TEST_F(StrategyImport, MissingRequiredCellStopsTheImport) {
    const struct {
        int column;
        const char* message;
    } cases[] = {
        {12, "策略名称不能为空！"},
        {7, "开始日期不能为空！"},
        {22, "价格类型(指导价,进价)不能为空！"},
    };
    // The faulty line comes last, so a good new line and a good known line have already been
    // handled when the import stops.
    for (const auto& c : cases) {
        Line known = line("Z2", "轿车", "现金");
        known[11] = S("新类");
        Line bad = line("Z4", "轿车", "现金");
        // Each case takes away one required cell; the rest of the line stays valid, so the message
        // can only concern that column.
        bad.remove(c.column);
        workbook({line("Z1", "轿车", "现金"), known, bad});
        dialogs_.expect(S("提示"), S(c.message));
        EXPECT_FALSE(import());
        EXPECT_EQ(dialogs_.pending(), 0) << c.message;
        // The insert of the first line is lost, the overwrite of the second stays; the file is unchanged.
        EXPECT_FALSE(rows().contains(S("Z1|")));
        EXPECT_TRUE(rows().contains(S("新类")));
        // Three blank verdicts mean the stopped run wrote nothing to the file. Qt compares a null
        // and an empty string as equal.
        EXPECT_EQ(column(28), (QStringList{QString(), QString(), QString()}));
    }
}

} // namespace
