// The stock import and its template: new vehicles into the records and the stock, known ones
// overwriting the dealer's own stock row, the result column, the stop at the first empty row and at a
// missing price, and broken files refused or their rows refused with the reasons told.
#include "platform/office/spreadsheet.h"
#include "platform/win/system.h"
#include "stock/kcimport.h"
#include "stock/tests/stockfixture.h"
#include "testing/brokenworkbooks.h"

#include <QTemporaryDir>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Runs the stock import on workbooks written into a temporary folder and compares the database
// tables, the boxes told and the result column that the import writes back into the same file. The
// fixture diverts the shell opener into opened_, which shows a test whether the import presented
// its file afterwards. A sheet is built by workbook() from vehicle() rows under the template's
// titles, under one fixed file name, so a second call in the same test would replace the first
// file. Expected boxes are queued before the call that raises them.
class StockImport : public StockFormTest {
  protected:
    void SetUp() override {
        StockFormTest::SetUp();
        // The opener keeps a pointer to this fixture, so TearDown has to take it off again.
        // Returning true reports the file as opened without starting a program.
        SetShellOpener([this](const QUrl& url) {
            opened_ = url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        SetShellOpener(nullptr);
        StockFormTest::TearDown();
    }
    // A workbook with the template's titles and the given rows (columns from 1).
    QString workbook(const QVector<QStringList>& rows) {
        Workbook wb;
        Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
        const QStringList titles = StockImportTitles();
        for (int c = 0; c < titles.size(); ++c)
            sheet.setValue(0, c, titles[c]);
        // Row 0 holds the titles, so data row r lands on sheet row r + 1. A QStringList(29) of
        // empty texts still takes up its row and makes the gap the first test needs.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                sheet.setValue(r + 1, c, rows[r][c]);
        const QString path = dir_.filePath(QStringLiteral("import.xls"));
        EXPECT_TRUE(wb.save(path));
        return path;
    }
    static QStringList vehicle(const char* dph, const char* kw, const char* price) {
        QStringList row(29);
        row[0] = S(dph);
        row[1] = S("YLS5015TAT26HHXWHT");
        row[2] = S("远澜S5");
        row[3] = S("S5 1.5T 自动豪华型");
        row[5] = S("珍珠白");
        // Dates are written as a person would type them; the import stores digits alone,
        // 2026-10-25 becoming 20261025 and 2026-12-01 10:15:00 becoming 20261201101500.
        row[10] = S("2026-10-25");
        row[12] = S(kw);
        row[14] = S("2026-12-01 10:15:00");
        row[15] = S(price);
        row[16] = S("125000");
        // The quotes would end the text early in a statement that pasted it in unescaped; the
        // first test reads them back unchanged.
        row[20] = S("导入 'x'");
        row[28] = S("远澜");
        return row;
    }
    QTemporaryDir dir_;
    QString opened_;
};

TEST_F(StockImport, NewAndKnownVehiclesWithTheResultColumnUntilAnEmptyRow) {
    // The vehicle after the empty row is complete and new, so its absence afterwards shows that
    // the import stopped at the gap instead of skipping it.
    const QString path = workbook({vehicle("LNEW00000000000001", "N-01", "139800"),
                                   vehicle("LYLE3CA26TK000201", "N-02", "79800"), QStringList(29),
                                   vehicle("LNEW00000000000002", "N-03", "139800")});
    EXPECT_TRUE(ImportStockVehicles(path));
    EXPECT_EQ(opened_, path);
    EXPECT_EQ(value(S("select kw from jxs_clkc where dph = 'LNEW00000000000001'")), S("N-01"));
    EXPECT_EQ(value(S("select ysrksj from jxs_clkc where dph = 'LNEW00000000000001'")), S("20261201101500"));
    EXPECT_EQ(value(S("select scrq from clmxzk where dph = 'LNEW00000000000001'")), S("20261025"));
    EXPECT_EQ(value(S("select bz from jxs_clkc where dph = 'LNEW00000000000001'")), S("导入 'x'"));
    EXPECT_EQ(value(S("select kw from jxs_clkc where dph = 'LYLE3CA26TK000201'")), S("N-02"));
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where dph = 'LNEW00000000000002'")), 0);
    Workbook wb;
    ASSERT_TRUE(wb.load(path));
    // Column 30, counted from 0, lies beyond the 29 cells of a vehicle row. The row after the gap
    // was not read and gets no result.
    EXPECT_EQ(wb.sheets[0].text(1, 30), S("插入成功"));
    EXPECT_EQ(wb.sheets[0].text(2, 30), S("更新成功"));
    EXPECT_TRUE(wb.sheets[0].text(4, 30).isEmpty());
}

TEST_F(StockImport, AMissingPriceEndsTheImportAndTheTemplateHasItsTitles) {
    const QString path = workbook(
        {vehicle("LNEW00000000000003", "N-01", "139800"), vehicle("LNEW00000000000004", "N-01", "")});
    // The price is missing in the second row only: the call returns false although the first row
    // is stored, so false does not mean that nothing was written.
    dialogs().expect(S("提示"), S("销售指导价不能为空！"));
    EXPECT_FALSE(ImportStockVehicles(path));
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where dph = 'LNEW00000000000003'")), 1);
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where dph = 'LNEW00000000000004'")), 0);

    dialogs().expectInfo(S("库存车辆导入模板已经保存到您的桌面上！ "));
    const QString tpl = WriteStockImportTemplate(dir_.path());
    Workbook wb;
    ASSERT_TRUE(wb.load(tpl));
    EXPECT_EQ(wb.sheets[0].text(0, 0), S("底盘号(必填)"));
    EXPECT_EQ(wb.sheets[0].text(0, 28), S("品牌"));
}

// Files that are no stock list of the template: refused with the reason before any row is read and
// not shown; a row whose cells do not fit their columns is refused and told; nothing is stored.
TEST_F(StockImport, BrokenFilesAreRefusedWithTheirReasons) {
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles,
         S("导入文件的标题与模板不符：第1列应为“底盘号(必填)”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::ReversedTitles,
         S("导入文件的标题与模板不符：第1列应为“底盘号(必填)”，文件中为“品牌”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("以下1行未导入：\n第2行：“底盘号(必填)”有100000个字符，最多20个。")},
    };
    const int records = count(S("select count(*) from clmxzk")), stock = count(S("select count(*) from jxs_clkc"));
    const auto broken = WriteBrokenWorkbooks(dir_.path(), QStringLiteral("sheet1"), StockImportTitles());
    // A kind missing from the messages would give an empty expected text, so the number of files
    // is pinned to the four entries.
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        opened_.clear();
        dialogs().expect(S("提示"), messages.value(b.kind));
        // Oversized cells refuse their row and not the file, so that run returns true; the other
        // three kinds are refused whole.
        EXPECT_EQ(ImportStockVehicles(b.path), b.kind == BrokenKind::HugeCells);
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(opened_.isEmpty(), b.kind != BrokenKind::HugeCells) << "only read rows have outcomes to show";
        EXPECT_EQ(count(S("select count(*) from clmxzk")), records);
        EXPECT_EQ(count(S("select count(*) from jxs_clkc")), stock);
    }
    Workbook wb;
    // This relies on the file with the oversized cells being the last one written, the only one
    // whose row got a result.
    ASSERT_TRUE(wb.load(broken.last().path));
    EXPECT_EQ(wb.sheets[0].text(1, 30), S("导入失败！"));
}

} // namespace
