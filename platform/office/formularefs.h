#pragma once

#include <QString>
#include <functional>

namespace tarvik {

// A cell or range reference inside a spreadsheet formula: "C46", "$A$1", "F12:F42", "日报!$H:$H",
// "'my sheet'!B3". Rows and columns count from 0; a single cell has last == first.
struct FormulaReference {
    QString sheet;        // the sheet named in front of "!", without quotes; empty when unqualified
    QString prefix;       // the sheet part as written, "!" included ("" when unqualified)
    bool wholeColumns = false; // "$H:$H": columns only, no rows
    bool range = false;        // written with ":"
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    bool absFirstRow = false, absFirstCol = false, absLastRow = false, absLastCol = false;
    bool invalid = false; // set by a change that moves it off the sheet: written "#REF!"
};

// Calls `change` for every cell and range reference of a formula (text in double quotes is left
// alone, function names are no references) and answers the formula with the changed references
// written back; everything else stays as written.
QString RewriteFormulaReferences(const QString& formula, const std::function<void(FormulaReference&)>& change);

// The formula as a copy `rows` down and `cols` to the right reads it: relative rows and columns
// move, "$" parts stay; a reference moved off the sheet becomes "#REF!".
QString MoveFormula(const QString& formula, int rows, int cols);

// The formula after `count` rows were inserted before `row` of the sheet `sheetName`: references
// to that sheet (unqualified ones count when the formula stands on it) at or below the row move
// down, ranges reaching over the row grow.
QString InsertRowsInFormula(const QString& formula, const QString& sheetName, bool onThatSheet, int row, int count);

} // namespace tarvik
