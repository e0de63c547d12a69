/*
 * Checks that formulas are rewritten correctly when cells are copied or rows inserted, and that
 * they reach a saved workbook together with values, looks, merges and row heights. The first two
 * tests run tables of strings through MoveFormula and InsertRowsInFormula. The fixture tests
 * change a Workbook in memory, save it and let openpyxl read the file, so the writer is judged by
 * another program than its own reader. C++ calls count rows and columns from zero, while formulas
 * and the JSON use sheet references: formula(4, 2) is cell C5.
 */
#include "officetestutil.h"
#include "platform/office/formularefs.h"
#include "platform/office/spreadsheet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The formulas, row heights, border sides, fills and alignments of every sheet as openpyxl reads
// them: [{name, cells: {"A1": value or "=formula"}, heights: {"1": 30}, look: {"A1": [...]}}].
const char* kOpenpyxlLook = R"(
import io, json, sys, openpyxl
wb = openpyxl.load_workbook(io.BytesIO(open(sys.argv[1], "rb").read()))
out = []
for ws in wb.worksheets:
    cells, look = {}, {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None: cells[c.coordinate] = c.value
            b = c.border
            sides = "".join(k for k, s in (("l", b.left), ("r", b.right), ("t", b.top), ("b", b.bottom)) if s is not None and s.style)
            fill = str(c.fill.fgColor.rgb) if c.fill is not None and c.fill.fill_type == "solid" else ""
            if sides or fill or c.alignment.horizontal:
                look[c.coordinate] = [sides, fill, c.alignment.horizontal or ""]
    heights = {str(k): v.height for k, v in ws.row_dimensions.items() if v.height}
    out.append({"name": ws.title, "cells": cells, "heights": heights, "look": look,
                "merges": sorted(str(r) for r in ws.merged_cells.ranges)})
print(json.dumps(out, ensure_ascii=False))
)";

// The script opens the bytes itself because openpyxl refuses a path ending in ".xls", whatever the
// file contains. When the script fails the array is empty, so callers assert its size before they
// index into it.
QJsonArray OpenpyxlLook(const QString& file) {
    return RunPythonJson(QString::fromLatin1(kOpenpyxlLook), {file}).array();
}

// gtest builds a new fixture for each test, so file names cannot clash between tests. The
// directory is deleted with its contents when the fixture goes.
class OfficeFormulasTest : public ::testing::Test {
  protected:
    // Only joins the names; the file need not exist yet.
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

} // namespace

// rows and cols say how far the formula itself is moved. With 34 rows, F46 becomes F80 while the
// numbers 1.17 and 10000 stay. A "$" pins just the part it precedes: moved by 2 and 2, A$1 gives
// C$1 and $A1 gives $A3. The lower-case a1 comes back in capitals as C3.
TEST(FormulaReferences, CopiesMoveRelativePartsOnly) {
    const struct {
        const char* formula;
        int rows, cols;
        const char* moved;
    } cases[] = {
        {"=F46/1.17/10000", 34, 0, "=F80/1.17/10000"},
        {"=SUM(C46:C76)", 34, 0, "=SUM(C80:C110)"},
        {"=G45*10000-J45-K45", 1, 0, "=G46*10000-J46-K46"},
        {"=$A$1+A$1+$A1+a1", 2, 2, "=$A$1+C$1+$A3+C3"},
        // Whole columns move only sideways; sheet names stay, quoted or not.
        {"=SUMIFS(日报!$H:$H,日报!$A:$A,$A7,日报!B:B,$K$2)", 1, 1, "=SUMIFS(日报!$H:$H,日报!$A:$A,$A8,日报!C:C,$K$2)"},
        {"='my sheet'!B3*2+'it''s'!C1", 1, 0, "='my sheet'!B4*2+'it''s'!C2"},
        // Texts, function names that look like cells, numbers and names stay as written.
        {"=CONCATENATE(\">=\",$D$2)&\"A1\"", 5, 5, "=CONCATENATE(\">=\",$D$2)&\"A1\""},
        {"=LOG10(A1)+ATAN2(B1,C1)", 1, 1, "=LOG10(B2)+ATAN2(C2,D2)"},
        {"=1.17E+5*A1+TRUE", 1, 0, "=1.17E+5*A2+TRUE"},
        {"=ROUND(SUMIFS(F:F,A:A,$A7)/1.17,2)", 3, 0, "=ROUND(SUMIFS(F:F,A:A,$A10)/1.17,2)"},
        // Off the sheet: "#REF!", as a spreadsheet writes it.
        {"=A1-B2", -1, 0, "=#REF!-B1"},
        {"=A1", 0, -1, "=#REF!"},
    };
    // The table holds UTF-8 bytes because of the Chinese sheet names, hence fromUtf8 on both
    // sides. The streamed formula tells which case failed, and the loop goes on to the rest.
    for (const auto& c : cases)
        EXPECT_EQ(MoveFormula(QString::fromUtf8(c.formula), c.rows, c.cols), QString::fromUtf8(c.moved))
            << c.formula;
}

TEST(FormulaReferences, InsertedRowsPushReferencesDownAndWidenRanges) {
    // Two rows inserted before row 8 (index 7) of the sheet "日报".
    const struct {
        const char* formula;
        // Says whether the formula stands on "日报" itself, which decides what a reference without a
        // sheet name means. With false, "日报!E8+E8" moves just its first part; with true both parts
        // move.
        bool onThatSheet;
        const char* after;
    } cases[] = {
        {"=SUM(C7:C8)", true, "=SUM(C7:C10)"}, // reaches over the row: grows
        {"=SUM(C8:C9)", true, "=SUM(C10:C11)"},
        {"=SUM(C1:C7)", true, "=SUM(C1:C7)"},
        {"=E7+E8+E$8+$E$9", true, "=E7+E10+E$10+$E$11"},
        {"=日报!E8+E8", false, "=日报!E10+E8"},
        {"=日报!E8+E8+其他!E8", true, "=日报!E10+E10+其他!E8"},
        {"=SUMIFS(日报!$H:$H,日报!$A:$A,$A8)", false, "=SUMIFS(日报!$H:$H,日报!$A:$A,$A8)"},
    };
    // 7 is the zero-based row inserted before and 2 the number of rows. Each end of a range is
    // judged on its own: in C7:C8 the start lies above and stays, while the end moves from 8 to
    // 10. A "$" gives no protection here, since the cell itself has moved: $E$9 becomes $E$11.
    for (const auto& c : cases)
        EXPECT_EQ(InsertRowsInFormula(QString::fromUtf8(c.formula), QStringLiteral("日报"), c.onThatSheet, 7, 2),
                  QString::fromUtf8(c.after))
            << c.formula;
}

TEST_F(OfficeFormulasTest, TemplateFormulasSheetsAndLooksSurviveLoadAndSave) {
    const QString source = path(QStringLiteral("template.xlsx"));
    bool ok = false;
    // openpyxl writes every formula out in full, so the script saves a temporary workbook and
    // copies it entry by entry, patching the first sheet's XML. D4 is left with an empty element
    // that points to shared group 0, and its formula can then come only from D3.
    RunTool(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral(R"py(
import sys, re, zipfile, shutil, openpyxl
from openpyxl.styles import Border, Side, PatternFill, Alignment
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "日报"
ws["A1"] = "销售日报"
ws.row_dimensions[1].height = 30
ws["C3"] = 2; ws["C4"] = 3
ws["C5"] = "=SUM(C3:C4)"
ws["D3"] = "=C3*2"; ws["D4"] = "=C4*2"
ws["B2"].border = Border(left=Side(style="thin"), bottom=Side(style="thin"))
ws["B2"].fill = PatternFill("solid", fgColor="FF000000")
ws2 = wb.create_sheet("车型汇总")
ws2["B7"] = '=SUMIFS(日报!$H:$H,日报!$A:$A,$A7,日报!$B:$B,CONCATENATE(">=",$D$2))'
wb.save(sys.argv[1] + ".tmp")
# The second formula of column D as a shared formula, the way spreadsheet programs store a fill-down.
zin = zipfile.ZipFile(sys.argv[1] + ".tmp")
zout = zipfile.ZipFile(sys.argv[1], "w")
for item in zin.infolist():
    data = zin.read(item.filename)
    if item.filename == "xl/worksheets/sheet1.xml":
        text = data.decode()
        text = text.replace("<f>C3*2</f>", '<f t="shared" ref="D3:D4" si="0">C3*2</f>')
        text = text.replace("<f>C4*2</f>", '<f t="shared" si="0"/>')
        data = text.encode()
    zout.writestr(item, data)
zout.close()
)py"),
             source},
            &ok);
    ASSERT_TRUE(ok);
    Workbook wb;
    QString error;
    ASSERT_TRUE(wb.load(source, &error)) << error.toStdString();
    ASSERT_EQ(wb.sheets.size(), 2);
    // A reference, not a copy: the edits made through it below are what wb.save writes.
    Sheet& day = wb.sheets[0];
    EXPECT_EQ(day.formula(4, 2), QStringLiteral("=SUM(C3:C4)"));
    EXPECT_EQ(day.formula(2, 3), QStringLiteral("=C3*2"));
    EXPECT_EQ(day.formula(3, 3), QStringLiteral("=C4*2")); // the shared formula, moved
    // C3 holds the plain number 2, and a cell without a formula answers an empty string.
    EXPECT_TRUE(day.formula(2, 2).isEmpty());
    // Heights are keyed by zero-based row, so row 1 of the script is key 0.
    EXPECT_EQ(day.rowHeights.value(0), 30.0);
    EXPECT_EQ(day.cell(1, 1)->format.borders, CellFormat::BorderLeft | CellFormat::BorderBottom);
    EXPECT_EQ(day.cell(1, 1)->format.background, QColor(Qt::black));
    EXPECT_EQ(wb.sheets[1].formula(6, 1),
              QStringLiteral("=SUMIFS(日报!$H:$H,日报!$A:$A,$A7,日报!$B:$B,CONCATENATE(\">=\",$D$2))"));

    // A value written over a formula replaces it; a formula written keeps the cell's look.
    day.setValue(4, 2, 9);
    EXPECT_TRUE(day.formula(4, 2).isEmpty());
    // Passed without the leading "=", which formula() gives back all the same.
    day.setFormula(1, 1, QStringLiteral("C3+C4"));
    EXPECT_EQ(day.formula(1, 1), QStringLiteral("=C3+C4"));
    EXPECT_EQ(day.cell(1, 1)->format.background, QColor(Qt::black));

    // The name ends in ".xls", yet openpyxl must be able to read the result, and it reads only the
    // newer zipped XML format.
    const QString copy = path(QStringLiteral("销售日报(202612).xls"));
    ASSERT_TRUE(wb.save(copy, &error)) << error.toStdString();
    const QJsonArray back = OpenpyxlLook(copy);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].toObject()["name"].toString(), QStringLiteral("日报"));
    EXPECT_EQ(back[1].toObject()["name"].toString(), QStringLiteral("车型汇总"));
    const QJsonObject cells = back[0].toObject()["cells"].toObject();
    EXPECT_EQ(cells["A1"].toString(), QStringLiteral("销售日报"));
    EXPECT_EQ(cells["D4"].toString(), QStringLiteral("=C4*2"));
    EXPECT_EQ(cells["B2"].toString(), QStringLiteral("=C3+C4"));
    // openpyxl answers the formula text for a formula cell, so getting the number 9 shows that the
    // SUM is really gone from the file.
    EXPECT_EQ(cells["C5"].toDouble(), 9);
    EXPECT_EQ(back[0].toObject()["heights"].toObject()["1"].toDouble(), 30);
    // The script joins the sides in the order l, r, t, b, so left and bottom give "lb". The empty
    // last entry means no horizontal alignment.
    EXPECT_EQ(back[0].toObject()["look"].toObject()["B2"].toArray(),
              (QJsonArray{QStringLiteral("lb"), QStringLiteral("FF000000"), QString()}));
    EXPECT_EQ(back[1].toObject()["cells"].toObject()["B7"].toString(),
              QStringLiteral("=SUMIFS(日报!$H:$H,日报!$A:$A,$A7,日报!$B:$B,CONCATENATE(\">=\",$D$2))"));
}

TEST_F(OfficeFormulasTest, CopiedBlocksAndInsertedRowsCarryFormulasFormatsMergesAndHeights) {
    Workbook wb;
    wb.addSheet(QStringLiteral("日报"));
    wb.addSheet(QStringLiteral("汇总"));
    // Both references are taken after the second addSheet, because adding a sheet may move the
    // ones already stored.
    Sheet& s = wb.sheets[0];
    Sheet& other = wb.sheets[1];
    CellFormat bold;
    bold.bold = true;
    // A block of rows 2..4 (indexes 1..3): a merged name, two values and a total formula.
    s.setCell(1, 0, QStringLiteral("车系"), bold);
    // The order is first row, first column, last row, last column, both ends included: this is
    // A2:A3.
    s.merges.append({1, 0, 2, 0});
    s.setCell(1, 2, 1.0, bold);
    s.setCell(2, 2, 2.0, bold);
    s.setFormula(3, 2, QStringLiteral("=SUM(C2:C3)"));
    s.setFormula(3, 3, QStringLiteral("=$C$4*C4"));
    s.rowHeights.insert(3, 24);
    // One reference to the other sheet and one to its own, so that the insert below has to tell
    // them apart.
    other.setFormula(0, 0, QStringLiteral("=日报!C4+C4"));

    // The block moves four rows down, from index 1 to 5. The total's C2:C3 becomes C6:C7, and in
    // "=$C$4*C4" only the second factor follows. The merge and the height of row index 3 are
    // copied along.
    s.copyRange({1, 0, 3, 3}, 5, 0); // onto rows 6..8
    EXPECT_EQ(s.text(5, 0), QStringLiteral("车系"));
    EXPECT_TRUE(s.cell(6, 2)->format.bold);
    EXPECT_EQ(s.formula(7, 2), QStringLiteral("=SUM(C6:C7)"));
    EXPECT_EQ(s.formula(7, 3), QStringLiteral("=$C$4*C8"));
    EXPECT_EQ(s.rowHeights.value(7), 24.0);
    ASSERT_EQ(s.merges.size(), 2);
    EXPECT_EQ(s.merges[1].firstRow, 5);
    EXPECT_EQ(s.merges[1].lastRow, 6);
    // Copying onto itself changes nothing; an overlapping copy reads the source before writing.
    s.copyRange({1, 0, 3, 3}, 1, 0);
    EXPECT_EQ(s.formula(3, 2), QStringLiteral("=SUM(C2:C3)"));
    // Source indexes 5..7 and target 6..8 overlap. Copying cell by cell from the top would put the
    // 1 into row 6 and then read it again for row 7, where the original 2 is expected.
    s.copyRange({5, 2, 7, 2}, 6, 2);
    EXPECT_EQ(s.value(6, 2).toDouble(), 1.0);
    EXPECT_EQ(s.value(7, 2).toDouble(), 2.0);
    EXPECT_EQ(s.formula(8, 2), QStringLiteral("=SUM(C7:C8)"));
    s.copyRange({1, 0, 3, 3}, 5, 0); // back as it was

    // Two rows inserted before row 3 (index 2): the first block's total grows, the second moves.
    wb.insertRows(0, 2, 2);
    // The insert is asked of the workbook rather than of the sheet, because formulas on other
    // sheets that point here must change too.
    EXPECT_EQ(s.text(1, 0), QStringLiteral("车系"));
    EXPECT_TRUE(s.value(2, 2).isNull());
    EXPECT_TRUE(s.cell(2, 2)->format.bold); // the look of the row above
    EXPECT_EQ(s.value(4, 2).toDouble(), 2.0);
    // The total moved from C4 to C6. Its range started above the new rows and ended in row 3,
    // which is now row 5.
    EXPECT_EQ(s.formula(5, 2), QStringLiteral("=SUM(C2:C5)"));
    EXPECT_EQ(s.formula(5, 3), QStringLiteral("=$C$6*C6"));
    EXPECT_EQ(s.formula(9, 2), QStringLiteral("=SUM(C8:C9)"));
    EXPECT_EQ(s.rowHeights.value(5), 24.0);
    // The height went with its row from key 3 to key 5, and the new row at index 3 takes none.
    EXPECT_FALSE(s.rowHeights.contains(3));
    // The merge A2:A3 spans the place of the insert, so it grows to A2:A5 instead of moving.
    EXPECT_EQ(s.merges[0].lastRow, 4);
    EXPECT_EQ(other.formula(0, 0), QStringLiteral("=日报!C6+C4"));

    // Borders round every cell of a range, a black fill, a left alignment.
    s.setBorders({10, 0, 11, 2});
    s.formatRange({10, 0, 11, 0}, [](CellFormat& f) { f.alignment = Qt::AlignLeft; });
    s.formatRange({5, 7, 5, 8}, [](CellFormat& f) { f.background = Qt::black; });
    s.setValue(10, 1, QStringLiteral("合计"));
    const QString file = path(QStringLiteral("block.xlsx"));
    QString error;
    ASSERT_TRUE(wb.save(file, &error)) << error.toStdString();
    const QJsonArray back = OpenpyxlLook(file);
    ASSERT_EQ(back.size(), 2);
    const QJsonObject cells = back[0].toObject()["cells"].toObject();
    const QJsonObject look = back[0].toObject()["look"].toObject();
    EXPECT_EQ(cells["C6"].toString(), QStringLiteral("=SUM(C2:C5)"));
    EXPECT_EQ(cells["C10"].toString(), QStringLiteral("=SUM(C8:C9)"));
    EXPECT_EQ(cells["B11"].toString(), QStringLiteral("合计"));
    EXPECT_EQ(back[0].toObject()["heights"].toObject()["6"].toDouble(), 24);
    // Still two merges, although the block was copied to the same place twice and once onto
    // itself.
    EXPECT_EQ(back[0].toObject()["merges"].toArray(), (QJsonArray{QStringLiteral("A2:A5"), QStringLiteral("A8:A9")}));
    EXPECT_EQ(look["A11"].toArray(), (QJsonArray{QStringLiteral("lrtb"), QString(), QStringLiteral("left")}));
    EXPECT_EQ(look["C12"].toArray(), (QJsonArray{QStringLiteral("lrtb"), QString(), QString()}));
    // D12 lies one column past the bordered range. The script lists only cells with a border side,
    // a solid fill or a horizontal alignment, so a missing key means no look.
    EXPECT_FALSE(look.contains(QStringLiteral("D12")));
    // H6 and I6 have no value; their fill must be written nevertheless.
    EXPECT_EQ(look["H6"].toArray()[1].toString(), QStringLiteral("FF000000"));
    EXPECT_EQ(look["I6"].toArray()[1].toString(), QStringLiteral("FF000000"));
    EXPECT_EQ(back[1].toObject()["cells"].toObject()["A1"].toString(), QStringLiteral("=日报!C6+C4"));
}
