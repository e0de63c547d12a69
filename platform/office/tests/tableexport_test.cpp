/*
 * Exports small in-memory tables to real files and reads them back through independent readers:
 * Python scripts, shapelib, the poppler tools, pandoc and the project's own Workbook. The fixture
 * holds the table, the options and a temporary directory. A test first changes table_ if it needs
 * other data, then exportSample writes the table as it stands and hands back the path for the
 * reader. The remaining tests call ExportTable directly, to check what cancelled and failed
 * exports leave on disk and how percentages typed as text are stored.
 */
#include "officetestutil.h"
#include "platform/office/spreadsheet.h"
#include "platform/office/tableexport.h"
#include "platform/text/gbk.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <shapefil.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class TableExportTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Returns the path even when the export fails, because gtest's ASSERT_ macros can't be used in
    // a function that returns a value. The failure is recorded with the exporter's message, and
    // the caller's own reading then goes on with whatever is there.
    QString exportSample(ExportFormat format, const QString& name) {
        const QString file = path(name);
        QString error;
        EXPECT_EQ(ExportTable(table_, format, file, options_, &error), ExportStatus::Ok)
            << error.toStdString();
        return file;
    }
    // Nothing but the files the test made itself: no temporary leftovers.
    QStringList filesInDir() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    // gtest builds a new fixture for each test, so files and changes to table_ or options_ never
    // reach another test. The directory is removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir dir_;
    MemoryTable table_ = SampleTable();
    ExportOptions options_{QStringLiteral("客户清单"), {}};
};

// A table long enough for several PDF pages and for the progress to be asked several times.
MemoryTable LongTable(int rows) {
    MemoryTable t;
    t.cols = {{QStringLiteral("xh"), QStringLiteral("序号"), ColumnKind::Integer},
              {QStringLiteral("xm"), QStringLiteral("客户姓名"), ColumnKind::Text}};
    // Numbering starts at 1, so rows[0] holds 客户1 and the last record of LongTable(150) holds
    // 客户150.
    for (int i = 1; i <= rows; ++i)
        t.rows.append({i, QStringLiteral("客户%1").arg(i)});
    return t;
}

} // namespace

TEST_F(TableExportTest, SpreadsheetOpensInOpenpyxlAndOurReaderWithTypedCells) {
    // The format argument decides the contents, not the name: an xlsx package is written here
    // under an .xls name, and both readers below must open it all the same.
    const QString file = exportSample(ExportFormat::Xlsx, QStringLiteral("客户.xls"));
    // JSON has no date type, so the script turns dates into ISO text. openpyxl gives a date cell
    // as a datetime at midnight, hence the T00:00:00 expected below.
    const QJsonArray rows = RunPythonJson(QStringLiteral(R"(
import json, sys, datetime, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], "rb")).active  # a file object: any name
def v(x):
    return x.isoformat() if isinstance(x, (datetime.date, datetime.datetime)) else x
print(json.dumps([[v(c.value) for c in row] for row in ws.iter_rows()], ensure_ascii=False))
)"),
                                          {file})
                                .array();
    // One caption row and three records, so record n of the table is rows[n + 1].
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("客户姓名"));
    EXPECT_EQ(rows[0].toArray()[4].toString(), QStringLiteral("车辆号"));
    const QJsonArray r1 = rows[1].toArray();
    EXPECT_EQ(r1[0].toString(), QStringLiteral("张三"));
    EXPECT_EQ(r1[1].toDouble(), 3);
    EXPECT_EQ(r1[2].toDouble(), 125000.5);
    EXPECT_EQ(r1[3].toString(), QStringLiteral("2024-05-17T00:00:00"));
    EXPECT_EQ(r1[4].toString(), QStringLiteral("LSVAB4187E2000123"));
    // As a number this would lose its three leading zeros, and toString() on a JSON number gives
    // an empty string, so only a text cell passes.
    EXPECT_EQ(rows[2].toArray()[4].toString(), QStringLiteral("00012345678901234")); // kept as text
    EXPECT_EQ(rows[2].toArray()[2].toDouble(), -12.25);
    EXPECT_TRUE(rows[3].toArray()[3].isNull());

    Workbook wb;
    ASSERT_TRUE(wb.load(file));
    const Sheet& s = wb.sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("客户清单"));
    EXPECT_EQ(s.rowTexts(3), (QStringList{QStringLiteral("王五（大客户）"), QStringLiteral("1200"),
                                          QStringLiteral("0"), QString(), QString()}));
    EXPECT_EQ(s.value(1, 3), QVariant(QDate(2024, 5, 17)));
    EXPECT_TRUE(s.cell(0, 0)->format.bold);
}

TEST_F(TableExportTest, CommaSeparatedTextHasCaptionsAndShownValuesWithoutQuotes) {
    const QString file = exportSample(ExportFormat::Csv, QStringLiteral("客户.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Checked on the raw bytes, because the csv reader below would strip quotes without a trace.
    EXPECT_FALSE(bytes.contains('"'));
    // The utf-8-sig encoding drops a byte order mark if there is one; read as plain UTF-8 it would
    // stick to the first caption and break the comparison.
    const QJsonArray rows = RunPythonJson(QStringLiteral(R"(
import csv, json, sys
print(json.dumps(list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline=""))), ensure_ascii=False))
)"),
                                          {file})
                                .array();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("客户姓名"));
    // The amount has its two places here, 125000.50, as the text shown to a user, while the
    // spreadsheet and XML tests expect the bare value 125000.5.
    const QStringList r1{QStringLiteral("张三"), QStringLiteral("3"), QStringLiteral("125000.50"),
                         QStringLiteral("2024-05-17"), QStringLiteral("LSVAB4187E2000123")};
    for (int c = 0; c < r1.size(); ++c)
        EXPECT_EQ(rows[1].toArray()[c].toString(), r1[c]);
    EXPECT_EQ(rows[3].toArray()[3].toString(), QString());
}

TEST_F(TableExportTest, XmlNamesFieldsAndKeepsTypedValues) {
    const QString file = exportSample(ExportFormat::Xml, QStringLiteral("客户.xml"));
    // ElementTree gives None for the text of an empty element, so the script turns that into an
    // empty string. Each field comes out as name, caption, type, which are the indexes 0 to 2 used
    // below.
    const QJsonObject doc = RunPythonJson(QStringLiteral(R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(json.dumps({"title": root.get("title"),
                  "fields": [[f.get("name"), f.get("caption"), f.get("type")] for f in root.find("fields")],
                  "rows": [[v.text or "" for v in r] for r in root.find("rows")]}, ensure_ascii=False))
)"),
                                          {file})
                                .object();
    EXPECT_EQ(doc["title"].toString(), QStringLiteral("客户清单"));
    const QJsonArray fields = doc["fields"].toArray();
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[2].toArray()[1].toString(), QStringLiteral("金额"));
    EXPECT_EQ(fields[3].toArray()[2].toString(), QStringLiteral("date"));
    const QJsonArray rows = doc["rows"].toArray();
    // Three rows and not four: the captions are in the fields element, not among the rows.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("张三"));
    EXPECT_EQ(rows[0].toArray()[2].toString(), QStringLiteral("125000.5"));
    EXPECT_EQ(rows[0].toArray()[3].toString(), QStringLiteral("2024-05-17"));
    EXPECT_EQ(rows[2].toArray()[3].toString(), QString());
}

TEST_F(TableExportTest, HtmlTableHasTealCaptionsAndSilverOddRows) {
    // Characters with a meaning in markup, set before the export so that they go through the
    // writer.
    table_.rows[0][0] = QStringLiteral("<张&三>");
    const QString file = exportSample(ExportFormat::Html, QStringLiteral("客户.html"));
    // HTMLParser turns character references back into characters before handle_data, so cells
    // compare with the original text. It may deliver one cell in several pieces, which is why the
    // script appends.
    const QJsonObject doc = RunPythonJson(QStringLiteral(R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.colors = []; self.table = None; self.cell = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "table": self.table = a.get("bgcolor")
        if tag == "tr": self.rows.append([]); self.colors.append(a.get("bgcolor"))
        if tag in ("td", "th"): self.cell = ""
    def handle_endtag(self, tag):
        if tag in ("td", "th"): self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, d):
        if self.cell is not None: self.cell += d
p = P(); p.feed(open(sys.argv[1], encoding="utf-8").read())
print(json.dumps({"rows": p.rows, "colors": p.colors, "table": p.table}, ensure_ascii=False))
)"),
                                          {file})
                                .object();
    EXPECT_EQ(doc["table"].toString(), QStringLiteral("#C0C0C0"));
    const QJsonArray colors = doc["colors"].toArray();
    ASSERT_EQ(colors.size(), 4);
    // The caption row comes first; records counted from 1 then alternate, odd ones silver and even
    // ones white.
    EXPECT_EQ(colors[0].toString(), QStringLiteral("#008080"));
    EXPECT_EQ(colors[1].toString(), QStringLiteral("#C0C0C0"));
    EXPECT_EQ(colors[2].toString(), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(colors[3].toString(), QStringLiteral("#C0C0C0"));
    const QJsonArray rows = doc["rows"].toArray();
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("<张&三>"));
    EXPECT_EQ(rows[1].toArray()[3].toString(), QStringLiteral("2024-05-17"));
    EXPECT_EQ(rows[3].toArray()[1].toString(), QStringLiteral("1200"));
}

TEST_F(TableExportTest, DbfReadsBackThroughShapelibWithGbkTextNumbersAndDates) {
    const QString file = exportSample(ExportFormat::Dbf, QStringLiteral("客户.DBF"));
    // The encoded name is a temporary that lives until the end of this statement, long enough for
    // the call.
    DBFHandle dbf = DBFOpen(QFile::encodeName(file).constData(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), 3);
    ASSERT_EQ(DBFGetFieldCount(dbf), 5);
    EXPECT_EQ(dbf->iLanguageDriver, 0x7A); // GBK
    char name[XBASE_FLDNAME_LEN_READ + 1];
    int width = 0, decimals = 0;
    EXPECT_EQ(DBFGetFieldInfo(dbf, 0, name, &width, &decimals), FTString);
    EXPECT_STREQ(name, "XM");
    // DBF widths count bytes. The seven characters, full-width brackets included, take two bytes
    // each in GBK, so the field is 14 wide; a width counted in characters would cut the name in
    // half.
    EXPECT_EQ(width, GbkLength(QStringLiteral("王五（大客户）")));
    EXPECT_EQ(DBFGetNativeFieldType(dbf, 3), 'D');
    EXPECT_EQ(DBFGetFieldInfo(dbf, 2, name, &width, &decimals), FTDouble);
    EXPECT_EQ(decimals, 2);
    // Shapelib returns a pointer into a buffer of its own that a later read may overwrite, so each
    // string is converted or compared at once and never kept.
    EXPECT_EQ(GbkToString(DBFReadStringAttribute(dbf, 0, 0)), QStringLiteral("张三"));
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, 1), 3);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 0, 2), 125000.5);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 0, 3), "20240517");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 4), "00012345678901234");
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 2), -12.25);
    EXPECT_EQ(GbkToString(DBFReadStringAttribute(dbf, 2, 0)), QStringLiteral("王五（大客户）"));
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 2, 3));
    DBFClose(dbf);
}

TEST_F(TableExportTest, PdfTableBreaksAcrossPagesWithTheCaptionsOnEveryPage) {
    table_ = LongTable(150);
    table_.rows[0][1] = QStringLiteral("张三 2024-05-17 125000.50");
    // Ideographs that some fonts share with a radical of another code point.
    table_.rows[1][1] = QStringLiteral("一人口日月金车门户");
    const QString file = exportSample(ExportFormat::Pdf, QStringLiteral("客户.PDF"));
    bool ok = false;
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file}, &ok);
    ASSERT_TRUE(ok);
    // If pdfinfo's output has no such line, the capture is empty and toInt() gives 0, so the next
    // check fails.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    EXPECT_GE(pages, 3);
    // The final "-" sends the text to standard output, and -layout keeps the cells of a table row
    // on one line.
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}, &ok);
    ASSERT_TRUE(ok);
    // No record contains 客户姓名, so the count is that of the printed captions alone: one for each
    // page.
    EXPECT_EQ(text.count(QStringLiteral("客户姓名")), pages) << text.left(400).toStdString();
    EXPECT_EQ(text.count(QStringLiteral("客户清单")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("张三 2024-05-17 125000.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("一人口日月金车门户"))) << text.left(600).toStdString();
    // Records 1 and 2 were overwritten above, so the search starts at 3, then takes one from the
    // middle and the last. The newline or space after the number keeps 客户3 from matching 客户30.
    for (int i : {3, 77, 150})
        EXPECT_TRUE(text.contains(QStringLiteral("客户%1\n").arg(i)) ||
                    text.contains(QStringLiteral("客户%1 ").arg(i)))
            << i;
}

TEST_F(TableExportTest, RtfUnderADocNameReadsBackInPandoc) {
    const QString file = exportSample(ExportFormat::Rtf, QStringLiteral("客户.doc"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(6) == "{\\rtf1");
    bool ok = false;
    // The input format is named outright because the .doc extension doesn't tell pandoc that this
    // is RTF.
    const QString text = RunTool(
        QStringLiteral("pandoc"),
        {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"), QStringLiteral("plain"), file},
        &ok);
    ASSERT_TRUE(ok);
    for (const QString& s : {QStringLiteral("客户姓名"), QStringLiteral("张三"), QStringLiteral("125000.50"),
                             QStringLiteral("2024-05-17"), QStringLiteral("王五（大客户）"),
                             QStringLiteral("LSVAB4187E2000123")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

TEST_F(TableExportTest, CancelledOrFailedExportsLeaveNoPartialFile) {
    table_ = LongTable(3000);
    const QString existing = path(QStringLiteral("old.xlsx"));
    {
        // The inner scope closes the file, so its text is on disk before the first export aims at
        // it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous contents");
    }
    for (ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv, ExportFormat::Xml, ExportFormat::Html,
                                ExportFormat::Dbf, ExportFormat::Pdf, ExportFormat::Rtf}) {
        int calls = 0;
        ExportOptions options;
        // The callback holds calls by reference, so both must live in the same pass of the loop.
        // The total counts records without the caption row.
        options.progress = [&calls](int done, int total) {
            EXPECT_EQ(total, 3000);
            ++calls;
            return done < 1024;
        };
        EXPECT_EQ(ExportTable(table_, format, path(QStringLiteral("new.out")), options),
                  ExportStatus::Cancelled);
        // Five calls mean that four reported fewer than 1024 rows and the fifth reached it, as
        // with 0, 256, 512, 768 and 1024, and that nobody asked again after the refusal. It is
        // checked before the second export, which goes on with the same counter.
        EXPECT_EQ(calls, 5);
        EXPECT_EQ(ExportTable(table_, format, existing, options), ExportStatus::Cancelled);
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("previous contents"));
    }
    // Seven formats cancelled twice make fourteen exports, and neither new.out nor a temporary
    // file may remain from them.
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("old.xlsx")});

    QString error;
    // The directory doesn't exist, so the file can't be created: that is Failed with a message, as
    // distinct from Cancelled.
    EXPECT_EQ(ExportTable(table_, ExportFormat::Csv, path(QStringLiteral("no/such/dir/x.txt")), {}, &error),
              ExportStatus::Failed);
    EXPECT_FALSE(error.isEmpty());
}

// A column of percentages shown as text ("12.5%") reaches the spreadsheet as numbers with a percent
// format of as many places, so that it sums and sorts; other text stays text, and the sheet bears
// the report's name.
TEST_F(TableExportTest, PercentagesBecomeNumbersWithAPercentFormatOnASheetNamedAfterTheReport) {
    MemoryTable t;
    // Both columns are declared as Text, so only the cell's own text can mark it as a percentage.
    // In the last record 12%的人 has a percent sign but goes on after it.
    t.cols = {{QStringLiteral("xm"), QStringLiteral("销售顾问"), ColumnKind::Text},
              {QStringLiteral("cjl"), QStringLiteral("成交率"), ColumnKind::Text}};
    t.rows = {{QStringLiteral("张伟"), QStringLiteral("12.5%")},
              {QStringLiteral("李娜"), QStringLiteral("-3%")},
              {QStringLiteral("王芳"), QStringLiteral("100.00%")},
              {QStringLiteral("12%的人"), QStringLiteral("")}};
    const QString file = path(QStringLiteral("成交率.xlsx"));
    QString error;
    ASSERT_EQ(ExportTable(t, ExportFormat::Xlsx, file, {QStringLiteral("顾问成交率"), {}}, &error),
              ExportStatus::Ok)
        << error.toStdString();
    // Rows count from 1 in openpyxl, so min_row=2 skips the captions. The four records of two
    // cells are flattened row by row: cell = record * 2 + column, with both counted from 0.
    const QJsonObject read = RunPythonJson(QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], "rb")).active
print(json.dumps({"sheet": ws.title,
                  "cells": [[c.value, c.number_format] for row in ws.iter_rows(min_row=2) for c in row]},
                 ensure_ascii=False))
)"),
                                           {file})
                                 .object();
    EXPECT_EQ(read.value("sheet").toString(), QStringLiteral("顾问成交率"));
    const QJsonArray cells = read.value("cells").toArray();
    ASSERT_EQ(cells.size(), 8);
    // The value is the percentage divided by 100, and the format keeps the places that were typed:
    // 12.5% becomes 0.125 with 0.0%, while 100.00% becomes 1 with 0.00%.
    struct Want {
        int cell;
        double value;
        const char* format;
    } numbers[] = {{1, 0.125, "0.0%"}, {3, -0.03, "0%"}, {5, 1.0, "0.00%"}};
    for (const Want& w : numbers) {
        SCOPED_TRACE(w.cell);
        const QJsonArray c = cells[w.cell].toArray();
        ASSERT_TRUE(c[0].isDouble());
        EXPECT_DOUBLE_EQ(c[0].toDouble(), w.value);
        EXPECT_EQ(c[1].toString(), QString::fromLatin1(w.format));
    }
    EXPECT_EQ(cells[6].toArray()[0].toString(), QStringLiteral("12%的人"));
}
