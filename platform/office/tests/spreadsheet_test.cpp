/*
 * Checks cell references, date serials and the reading, writing and editing of workbooks. Files
 * pass between this code and Python in both directions: openpyxl reads what XlsxWriter and
 * Workbook::save write, and Workbook::load reads what openpyxl and xlwt write, so an error shared
 * by the own reader and writer cannot hide. The plain tests need no files, while the fixture tests
 * keep theirs in a temporary directory. Rows and columns count from zero in C++ and appear as "A1"
 * names in the JSON, so write(1, 3, ...) is checked as D2.
 */
#include "officetestutil.h"
#include "platform/office/spreadsheet.h"
#include "platform/office/xlsxwriter.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Every sheet of a workbook as openpyxl reads it: {name, cells: {"A1": value}, merges: ["A1:C1"]}.
// Dates come back as ISO texts, numbers as numbers.
const char* kOpenpyxlDump = R"(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            if v is None: continue
            if isinstance(v, (datetime.datetime, datetime.date)): v = v.isoformat()
            cells[c.coordinate] = v
    out.append({"name": ws.title, "cells": cells, "merges": sorted(str(r) for r in ws.merged_cells.ranges),
                "formats": {c.coordinate: c.number_format for row in ws.iter_rows() for c in row if c.value is not None}})
print(json.dumps(out, ensure_ascii=False))
)";

// Each test has its own instance and so its own directory, which is removed with its files when
// the test ends.
class SpreadsheetTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

} // namespace

// Covers the first cell, the step from one letter to two, "$" signs and the last cell of an xlsx
// sheet. Refused are a number before the letters, row 0, an empty text and letters without a row.
TEST(CellReferences, ParseAndLetters) {
    struct Case {
        const char* ref;
        bool ok;
        int row, col;
    } cases[] = {{"A1", true, 0, 0},   {"B2", true, 1, 1},   {"Z10", true, 9, 25},
                 {"AA1", true, 0, 26}, {"$C$3", true, 2, 2}, {"XFD1048576", true, 1048575, 16383},
                 {"1A", false, 0, 0},  {"A0", false, 0, 0},  {"", false, 0, 0},
                 {"AB", false, 0, 0}};
    for (const Case& c : cases) {
        // Start values that no valid reference yields, so a parser that reports success without
        // setting them is caught.
        int r = -1, col = -1;
        EXPECT_EQ(ParseCellReference(QString::fromLatin1(c.ref), &r, &col), c.ok) << c.ref;
        if (c.ok) {
            EXPECT_EQ(r, c.row) << c.ref;
            EXPECT_EQ(col, c.col) << c.ref;
            // Checks the way back as well: with "$" and digits removed, "$C$3" leaves "C", which
            // must equal ColumnLetters(2).
            EXPECT_EQ(
                ColumnLetters(col),
                QString::fromLatin1(c.ref).remove(QLatin1Char('$')).remove(QRegularExpression("[0-9]")));
        }
    }
}

// Letters count as digits 1 to 26 in base 26, less one at the end: "AB" is 1*26 + 2 - 1 = 27 and
// "ZZ" is 26*26 + 26 - 1 = 701. Lower case is accepted, but anything other than A to Z gives -1.
// So does the ten-letter text, whose value would not fit a 32-bit int.
TEST(CellReferences, ColumnNumbersOfLetters) {
    const struct {
        const char* letters;
        int col;
    } cases[] = {{"A", 0},    {"Z", 25},    {"AA", 26},     {"AB", 27},        {"AZ", 51}, {"BA", 52},
                 {"ZZ", 701}, {"AAA", 702}, {"XFD", 16383}, {"ab", 27},        {"", -1},   {"A1", -1},
                 {"A B", -1}, {"$A", -1},   {"Ä", -1},      {"ABCDEFGHIJ", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ColumnNumber(QString::fromUtf8(c.letters)), c.col) << c.letters;
    // The values sit on both sides of the steps to two letters (25, 26) and to three (701, 702),
    // where an off-by-one would show.
    for (int col : {0, 25, 26, 701, 702, 16383})
        EXPECT_EQ(ColumnNumber(ColumnLetters(col)), col);
}

// A serial counts days, with the time as a fraction of a day, so .5 is noon. With 1899-12-31 as 1,
// day zero is 1899-12-30.
TEST(DateSerials, RoundTripAndKnownValues) {
    EXPECT_EQ(DateToSerial(QDate(1899, 12, 31)), 1.0);
    EXPECT_EQ(DateToSerial(QDate(2024, 5, 17)), 45429.0);
    EXPECT_EQ(SerialToDateTime(45429.5), QDateTime(QDate(2024, 5, 17), QTime(12, 0)));
    const QDateTime dt(QDate(2023, 12, 31), QTime(23, 59, 59));
    // 23:59:59 is 86399/86400 of a day, which a double cannot hold exactly; the way back has to
    // round to give the same second.
    EXPECT_EQ(SerialToDateTime(DateTimeToSerial(dt)), dt);
    // A time just short of midnight rounds into the next day rather than to 24:00.
    EXPECT_EQ(SerialToDateTime(45429.9999999999), QDateTime(QDate(2024, 5, 18), QTime(0, 0)));
}

TEST_F(SpreadsheetTest, WrittenWorkbookReadsTheSameInOpenpyxlAndOurReader) {
    const QString file = path(QStringLiteral("out.xlsx"));
    {
        // The inner block destroys the writer before any reader opens the file.
        XlsxWriter w(file);
        ASSERT_TRUE(w.isOpen());
        w.addSheet(QStringLiteral("客户"));
        CellFormat title;
        title.bold = true;
        // Covers A1:D1, with the text held by its first cell.
        w.merge(0, 0, 0, 3, QStringLiteral("客户一览表"), title);
        w.write(1, 0, QStringLiteral("张三"));
        w.write(1, 1, 42);
        w.write(1, 2, 1234.56);
        w.write(1, 3, QDate(2024, 5, 17));
        w.write(2, 0, QDateTime(QDate(2024, 1, 2), QTime(8, 30, 5)));
        CellFormat text;
        text.numberFormat = QStringLiteral("@");
        // As a number this text would lose its two leading zeros, and a double could not keep its
        // remaining digits either. "@" is the text format of spreadsheets.
        w.writeText(2, 1, QStringLiteral("00123456789012345678"), text);
        w.write(2, 3, true);
        // Colons and square brackets are not allowed in sheet names. Each one is replaced by an
        // underscore, giving "bad_name_1_".
        w.addSheet(QStringLiteral("bad:name[1]"));
        w.write(4, 2, QStringLiteral("第二页"));
        ASSERT_TRUE(w.close()) << w.errorString().toStdString();
    }
    const QJsonArray sheets = RunPythonJson(QString::fromLatin1(kOpenpyxlDump), {file}).array();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject s0 = sheets[0].toObject(), cells = s0["cells"].toObject();
    EXPECT_EQ(s0["name"].toString(), QStringLiteral("客户"));
    EXPECT_EQ(cells["A1"].toString(), QStringLiteral("客户一览表"));
    EXPECT_EQ(cells["A2"].toString(), QStringLiteral("张三"));
    EXPECT_EQ(cells["B2"].toDouble(), 42);
    EXPECT_EQ(cells["C2"].toDouble(), 1234.56);
    // openpyxl answers a datetime even for a date-only cell, hence the midnight part.
    EXPECT_EQ(cells["D2"].toString(), QStringLiteral("2024-05-17T00:00:00"));
    EXPECT_EQ(cells["A3"].toString(), QStringLiteral("2024-01-02T08:30:05"));
    EXPECT_EQ(cells["B3"].toString(), QStringLiteral("00123456789012345678"));
    EXPECT_EQ(cells["D3"].toBool(), true);
    EXPECT_EQ(s0["merges"].toArray().first().toString(), QStringLiteral("A1:D1"));
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), QStringLiteral("bad_name_1_"));
    EXPECT_EQ(sheets[1].toObject()["cells"].toObject()["C5"].toString(), QStringLiteral("第二页"));

    Workbook wb;
    QString error;
    ASSERT_TRUE(wb.load(file, &error)) << error.toStdString();
    ASSERT_EQ(wb.sheets.size(), 2);
    const Sheet& s = wb.sheets[0];
    EXPECT_EQ(s.value(0, 0).toString(), QStringLiteral("客户一览表"));
    EXPECT_TRUE(s.cell(0, 0)->format.bold);
    EXPECT_EQ(s.value(1, 1).toDouble(), 42);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("42"));
    EXPECT_EQ(s.text(1, 2), QStringLiteral("1234.56"));
    // The file holds mere numbers with a format. The reader has to give a QDate for a date alone
    // and, in the next line, a QDateTime where there is a time.
    EXPECT_EQ(s.value(1, 3), QVariant(QDate(2024, 5, 17)));
    EXPECT_EQ(s.value(2, 0), QVariant(QDateTime(QDate(2024, 1, 2), QTime(8, 30, 5))));
    EXPECT_EQ(s.text(2, 1), QStringLiteral("00123456789012345678"));
    EXPECT_EQ(s.value(2, 3), QVariant(true));
    // C3 was never written; a gap between filled cells reads as a null value.
    EXPECT_TRUE(s.value(2, 2).isNull());
    ASSERT_EQ(s.merges.size(), 1);
    EXPECT_EQ(s.merges[0].lastCol, 3);
    // The only cell written on this sheet is in row index 4, and the empty rows above it count.
    EXPECT_EQ(wb.sheets[1].rowCount(), 5);
    EXPECT_EQ(wb.sheets[1].text(4, 2), QStringLiteral("第二页"));
}

TEST_F(SpreadsheetTest, ReadsWorkbooksOfOtherProgramsWithSharedStringsDatesAndGaps) {
    const QString file = path(QStringLiteral("other.xlsx"));
    bool ok = false;
    // openpyxl keeps its texts in the shared string table, so this file takes the reader along
    // that path. The script also leaves an empty row, one distant cell and two number formats of
    // its own making.
    RunTool(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "导入"
ws.append(["姓名", "电话", "金额", "日期", "时间"])
ws.append(["李四", "13800000000", 99.5, datetime.date(2024, 2, 29), datetime.datetime(2024, 3, 1, 14, 5, 0)])
ws.append([None, None, None, None, None])
ws.append(["  赵六 ", 13900000000, 7, "2024-13-01", None])
ws["G7"] = "远处"
ws2 = wb.create_sheet("第二页")
ws2["A1"] = 1
ws2["A1"].number_format = "yyyy\"年\"m\"月\"d\"日\""
ws2["B1"] = 45429
ws2["B1"].number_format = "[Red]0.00"
wb.save(sys.argv[1])
)"),
             file},
            &ok);
    ASSERT_TRUE(ok);
    Workbook wb;
    ASSERT_TRUE(wb.load(file));
    ASSERT_EQ(wb.sheets.size(), 2);
    const Sheet& s = wb.sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("导入"));
    // The lone cell G7 stretches the used area to seven rows and seven columns.
    EXPECT_EQ(s.rowCount(), 7);
    EXPECT_EQ(s.columnCount(), 7);
    // Reading by title row, as the imports do.
    EXPECT_EQ(s.columnOfTitle(0, QStringLiteral("金额")), 2);
    // Spaces round the title asked for are ignored, while cell texts further down keep theirs.
    EXPECT_EQ(s.columnOfTitle(0, QStringLiteral(" 日期 ")), 3);
    EXPECT_EQ(s.columnOfTitle(0, QStringLiteral("地址")), -1);
    // A row's texts are as many as the sheet has columns, so two empty strings follow the five
    // cells filled here. The date and the time come out in ISO style.
    EXPECT_EQ(s.rowTexts(1), (QStringList{QStringLiteral("李四"), QStringLiteral("13800000000"),
                                          QStringLiteral("99.5"), QStringLiteral("2024-02-29"),
                                          QStringLiteral("2024-03-01 14:05:00"), QString(), QString()}));
    EXPECT_TRUE(s.rowTexts(2).join(QString()).isEmpty());
    EXPECT_EQ(s.text(3, 0), QStringLiteral("  赵六 "));
    // A phone number stored as a number must show all its digits, not an exponent.
    EXPECT_EQ(s.text(3, 1), QStringLiteral("13900000000"));
    EXPECT_EQ(s.text(3, 3), QStringLiteral("2024-13-01")); // text stays text
    EXPECT_EQ(s.text(6, 6), QStringLiteral("远处"));
    const Sheet& s2 = wb.sheets[1];
    EXPECT_EQ(s2.value(0, 0), QVariant(QDate(1900, 1, 1).addDays(-1))); // serial 1 in a custom date format
    // The "d" in "[Red]" must not be mistaken for the day letter of a date format.
    EXPECT_EQ(s2.value(0, 1).toDouble(), 45429.0);                      // a colour is no date
}

TEST_F(SpreadsheetTest, ReadsLegacyBinaryWorkbooks) {
    const QString file = path(QStringLiteral("old.xls"));
    bool ok = false;
    // xlwt writes the old binary format, so this load cannot go through the zipped XML reader.
    RunTool(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral(R"(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("员工")
for c, t in enumerate(["工号", "姓名", "入职日期", "工资"]): ws.write(0, c, t)
ws.write(1, 0, "0001"); ws.write(1, 1, "周七")
ws.write(1, 2, datetime.date(2020, 7, 1), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
ws.write(1, 3, 5300.75)
ws.write(3, 1, "吴八")
wb.add_sheet("空")
wb.save(sys.argv[1])
)"),
             file},
            &ok);
    ASSERT_TRUE(ok);
    Workbook wb;
    QString error;
    ASSERT_TRUE(wb.load(file, &error)) << error.toStdString();
    ASSERT_EQ(wb.sheets.size(), 2);
    const Sheet& s = wb.sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("员工"));
    EXPECT_EQ(s.columnOfTitle(0, QStringLiteral("工资")), 3);
    // Written as text, so the zeros in front must stay.
    EXPECT_EQ(s.text(1, 0), QStringLiteral("0001"));
    EXPECT_EQ(s.text(1, 1), QStringLiteral("周七"));
    EXPECT_EQ(s.value(1, 2), QVariant(QDate(2020, 7, 1)));
    EXPECT_EQ(s.value(1, 3).toDouble(), 5300.75);
    // Row index 2 was skipped by the script and stays as a gap instead of closing up.
    EXPECT_TRUE(s.value(2, 1).isNull());
    EXPECT_EQ(s.text(3, 1), QStringLiteral("吴八"));
    // A sheet without cells is still listed and has no rows.
    EXPECT_EQ(wb.sheets[1].rowCount(), 0);
}

TEST_F(SpreadsheetTest, FilesThatAreNoWorkbookGiveAMessage) {
    const QString text = path(QStringLiteral("note.xls"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some text, not a workbook\n");
    // Closing flushes the text to disk before load opens the file by name.
    f.close();
    const QString brokenZip = path(QStringLiteral("broken.xlsx"));
    QFile z(brokenZip);
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    // Starts with the signature of a zip entry but has no valid archive behind it, so looking at
    // the first bytes is not enough to reject it. A hex escape takes all hex digits that follow;
    // it ends here because "g" is not one.
    z.write("PK\x03\x04garbage");
    z.close();
    // Three ways to fail: plain text under a workbook name, a damaged archive and a file that does
    // not exist. Each must leave a message and no sheets.
    for (const QString& p : {text, brokenZip, path(QStringLiteral("missing.xlsx"))}) {
        Workbook wb;
        QString error;
        EXPECT_FALSE(wb.load(p, &error)) << p.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(wb.sheets.isEmpty());
    }
}

TEST_F(SpreadsheetTest, WorkbookRoundTripMovesRowsAndMergesAndKeepsXlsNames) {
    Workbook wb;
    Sheet& s = wb.addSheet(QStringLiteral("模板"));
    s.setValue(0, 0, QStringLiteral("标题"));
    s.merges.append({0, 0, 0, 2});
    s.setValue(3, 0, QStringLiteral("制表人："));
    s.merges.append({3, 0, 3, 1});
    s.columnWidths.insert(0, 20);
    // Inserts right at the row of "制表人：", so that row and its merge go from index 3 to 5. Index 3
    // is then a new empty row, which takes the 7.5.
    s.insertRows(3, 2);
    s.setValue(3, 1, 7.5);
    // ".xls" names are written in the current format under the name given.
    const QString file = path(QStringLiteral("模板.xls"));
    QString error;
    ASSERT_TRUE(wb.save(file, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    Workbook back;
    ASSERT_TRUE(back.load(file, &error)) << error.toStdString();
    const Sheet& b = back.sheets[0];
    EXPECT_EQ(b.text(0, 0), QStringLiteral("标题"));
    EXPECT_EQ(b.value(3, 1).toDouble(), 7.5);
    EXPECT_EQ(b.text(5, 0), QStringLiteral("制表人："));
    ASSERT_EQ(b.merges.size(), 2);
    // The merge list keeps its order through save and load: the title's merge first, the moved one
    // second.
    EXPECT_EQ(b.merges[1].firstRow, 5);
    EXPECT_EQ(b.merges[1].lastCol, 1);
    EXPECT_NEAR(b.columnWidths.value(0), 20.0, 0.01);
}

TEST_F(SpreadsheetTest, LookOfCellsSurvivesLoadingAndSaving) {
    const QString source = path(QStringLiteral("styled.xlsx"));
    bool ok = false;
    RunTool(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = "标题"
ws["A1"].font = Font(name="黑体", size=16, bold=True, color="FFFF0000", underline="single")
ws["A1"].alignment = Alignment(horizontal="center", vertical="center")
ws["B2"] = 12.5
ws["B2"].fill = PatternFill("solid", fgColor="FFFFFF00")
ws["B2"].border = Border(left=Side(style="thin"), bottom=Side(style="thin"))
ws["B2"].number_format = "0.00"
ws["C3"] = "plain"
wb.save(sys.argv[1])
)"),
             source},
            &ok);
    ASSERT_TRUE(ok);
    Workbook wb;
    ASSERT_TRUE(wb.load(source));
    // Refers into wb, so it holds only as long as the workbook's sheets are left alone.
    const CellFormat& title = wb.sheets[0].cell(0, 0)->format;
    EXPECT_EQ(title.fontName, QStringLiteral("黑体"));
    EXPECT_EQ(title.fontSize, 16);
    EXPECT_TRUE(title.bold);
    EXPECT_TRUE(title.underline);
    EXPECT_EQ(title.fontColor, QColor(Qt::red));
    EXPECT_EQ(title.alignment, Qt::AlignHCenter | Qt::AlignVCenter);
    // A cell without styling of its own must load as the default format, even though the file has
    // styled cells beside it.
    EXPECT_TRUE(wb.sheets[0].cell(2, 2)->format.isDefault());
    const QString copy = path(QStringLiteral("copy.xlsx"));
    ASSERT_TRUE(wb.save(copy));
    // A script of its own, since kOpenpyxlDump reports values, merges and number formats but no
    // fonts, fills or borders.
    const QJsonObject look = RunPythonJson(QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
a, b = ws["A1"], ws["B2"]
print(json.dumps({"font": [a.font.name, a.font.sz, a.font.b, a.font.u, str(a.font.color.rgb)],
                  "align": [a.alignment.horizontal, a.alignment.vertical],
                  "fill": str(b.fill.fgColor.rgb), "border": [b.border.left.style, b.border.bottom.style],
                  "format": b.number_format, "value": b.value}, ensure_ascii=False))
)"),
                                           {copy})
                                 .object();
    // The entries stand in the script's order: name, size, bold, underline, colour with alpha
    // first.
    EXPECT_EQ(look["font"].toArray(), (QJsonArray{QStringLiteral("黑体"), 16, true, QStringLiteral("single"),
                                                  QStringLiteral("FFFF0000")}));
    EXPECT_EQ(look["align"].toArray(), (QJsonArray{QStringLiteral("center"), QStringLiteral("center")}));
    EXPECT_EQ(look["fill"].toString(), QStringLiteral("FFFFFF00"));
    EXPECT_EQ(look["border"].toArray(), (QJsonArray{QStringLiteral("thin"), QStringLiteral("thin")}));
    EXPECT_EQ(look["format"].toString(), QStringLiteral("0.00"));
    EXPECT_EQ(look["value"].toDouble(), 12.5);
}

TEST(SheetRows, DeletingRowsMovesTheRestUpWithTheirMerges) {
    Sheet s;
    // Each row carries its old index as text, so the checks below show which rows are left.
    for (int r = 0; r < 8; ++r)
        s.setValue(r, 0, QStringLiteral("r%1").arg(r));
    s.merges = {{0, 0, 0, 2},  // above: stays
                {2, 0, 2, 3},  // inside the removed rows: goes
                {1, 4, 3, 4},  // reaching into them from above: shrinks to rows 1..1 of one cell: goes
                {1, 5, 4, 5},  // across them: rows 1..2 after the delete
                {3, 6, 5, 6},  // from inside to below: rows 2..3
                {6, 0, 6, 1}}; // below: moves up by two
    // Arguments are the first row and the count: r2 and r3 go. Of a merge only the rows left
    // count, renumbered: 1..4 keeps 1 and 4 and becomes 1..2, while 3..5 keeps 4 and 5 and becomes
    // 2..3.
    s.deleteRows(2, 2);
    EXPECT_EQ(s.rowCount(), 6);
    EXPECT_EQ(s.rowTexts(1).value(0), QStringLiteral("r1"));
    EXPECT_EQ(s.rowTexts(2).value(0), QStringLiteral("r4"));
    EXPECT_EQ(s.rowTexts(5).value(0), QStringLiteral("r7"));
    QStringList merges;
    // Turned into texts so that one comparison covers number, order and all four edges, and a
    // failure prints readable ranges.
    for (const CellRange& m : s.merges)
        merges << QStringLiteral("%1,%2-%3,%4").arg(m.firstRow).arg(m.firstCol).arg(m.lastRow).arg(m.lastCol);
    EXPECT_EQ(merges, (QStringList{"0,0-0,2", "1,5-2,5", "2,6-3,6", "4,0-4,1"}));
    // Rows beyond the used area change nothing but the merges; nothing to delete is no change.
    s.deleteRows(20, 3);
    s.deleteRows(1, 0);
    EXPECT_EQ(s.rowCount(), 6);
    EXPECT_EQ(s.merges.size(), 4);
    // Inserting and deleting the same rows gives the sheet back.
    s.insertRows(1, 3);
    // The merge that starts in row 1 is pushed down whole by the insert, not stretched, so the
    // delete removes only the new rows and brings it back.
    s.deleteRows(1, 3);
    EXPECT_EQ(s.rowTexts(1).value(0), QStringLiteral("r1"));
    EXPECT_EQ(s.merges.size(), 4);
    // The last merge went from row 4 to 7 and back to 4.
    EXPECT_EQ(s.merges[3].firstRow, 4);
}
