#pragma once

#include "platform/office/xlsxwriter.h"
#include "platform/office/zipfile.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace tarvik {

struct CellRange {
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    bool contains(int row, int col) const {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
};

struct SheetCell {
    QVariant value; // QString, double, bool, QDate, QDateTime; null when empty
    CellFormat format;
    QString formula; // "=SUM(C46:C76)"; empty for a plain value (value then holds the last result read)
};

// One sheet in memory: cells by row and column (both from 0), merged ranges and column widths.
// Values read from a file: text (shared, inline or formula results), numbers as double, dates
// (numbers with a date format) as QDate or, with a time of day, QDateTime; empty cells are null.
class Sheet {
  public:
    QString name;

    int rowCount() const { return rows_.size(); }  // last used row + 1
    int columnCount() const { return columns_; }   // last used column + 1
    QVariant value(int row, int col) const;        // null outside the used area
    const SheetCell* cell(int row, int col) const; // nullptr when empty
    // Writing a value or a cell replaces a formula that stood there.
    void setValue(int row, int col, const QVariant& value);
    void setCell(int row, int col, const QVariant& value, const CellFormat& format);
    // A formula cell ("=" in front is added when missing) with the result last calculated, if
    // known; the cell keeps its format.
    void setFormula(int row, int col, const QString& formula, const QVariant& lastResult = {});
    QString formula(int row, int col) const; // "" for no formula
    // The value as the operator sees it: text as is, whole numbers without ".0", other numbers
    // with up to 15 significant digits, dates "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss".
    QString text(int row, int col) const;

    // Moves the rows from `row` on down by `count` (merges, values, formulas and row heights move
    // with them), as inserting whole rows does: references of this sheet's formulas to the moved
    // rows follow them, ranges over the row grow, and the new rows take the formats and height of
    // the row above.
    void insertRows(int row, int count);
    // Removes the rows from `row` on (`count` of them); the rows below move up with their values
    // and merges. A merge wholly inside the removed rows goes, one reaching into them shrinks.
    void deleteRows(int row, int count);
    void clearRow(int row);

    // Copies the cells of `from` (values, formats and formulas, relative references moved as by a
    // copy), the merges inside it and its row heights to the area whose top left cell is
    // (toRow, toCol); empty source cells empty the target cells.
    void copyRange(const CellRange& from, int toRow, int toCol);
    // Changes the format of every cell of a range (values and formulas stay).
    void formatRange(const CellRange& range, const std::function<void(CellFormat&)>& change);
    // Lines round every cell of the range, the look of a range's continuous borders: thin, or
    // hairlines (CellFormat::HairLine).
    void setBorders(const CellRange& range, quint8 line = CellFormat::ThinLine);

    QVector<CellRange> merges;
    QMap<int, double> columnWidths;
    QMap<int, double> rowHeights; // in points, rows whose height was set

    // Reading by title: the column (from 0) whose text in titleRow equals the title after
    // trimming; -1 when none.
    int columnOfTitle(int titleRow, const QString& title) const;
    // The trimmed texts of a row over the used columns.
    QStringList rowTexts(int row) const;

  private:
    QVector<QVector<SheetCell>> rows_;
    int columns_ = 0;
};

// How much of a workbook from outside is read before reading stops: the inflated parts of an .xlsx
// (ZipLimits), and the cells of every kind (a sheet may not reach past the last row or column the
// format has, nor all sheets together hold more cells than the limit). A file past them is refused
// as too large, whatever its size on disk.
struct WorkbookLimits {
    ZipLimits zip;
    int rows = 1 << 20;       // 1,048,576, the rows of a sheet
    int columns = 1 << 14;    // 16,384, the columns of a sheet
    qint64 cells = 8'000'000; // cells held for all sheets (a row's cells from the first column to its last)
    qint64 legacyBytes = qint64(256) << 20; // the size of a legacy .xls file
};

// A workbook in memory: read from .xlsx (or a legacy binary .xls), changed, saved as .xlsx.
class Workbook {
  public:
    QVector<Sheet> sheets;

    Sheet& addSheet(const QString& name);
    Sheet* sheetByName(const QString& name); // case-insensitive
    // Sheet::insertRows on sheet `index`; the other sheets' references to it follow too.
    void insertRows(int index, int row, int count);

    // Reads a file; the kind is taken from its contents (a zip package is .xlsx, an OLE2 compound
    // file a legacy .xls), whatever its name. False with a message in *error when the file is
    // missing, not a spreadsheet or larger than the limits; the parts are read as they inflate, so
    // memory stays within what the limits allow on the way.
    bool load(const QString& path, QString* error = nullptr, const WorkbookLimits& limits = WorkbookLimits());
    // Saves as .xlsx under any name (".xls" names keep their name). The file is replaced only when
    // the new one was written completely.
    bool save(const QString& path, QString* error = nullptr) const;

  private:
    bool loadXlsx(const QString& path, QString* error, const WorkbookLimits& limits);
    bool loadXls(const QString& path, QString* error, const WorkbookLimits& limits);
};

// "A1" -> row 0, column 0; false for a reference that is not a cell.
bool ParseCellReference(const QString& ref, int* row, int* col);
QString ColumnLetters(int col); // 0 -> "A", 26 -> "AA"
// The column of its letters, the reverse of ColumnLetters: "A" -> 0, "AB" -> 27, in either case;
// -1 for text that is not column letters.
int ColumnNumber(QStringView letters);
inline int ColumnNumber(const char* letters) {
    return ColumnNumber(QString::fromLatin1(letters));
}

// A path beside `target` for writing before the file is complete; the caller renames it into place
// with ReplaceFile or removes it.
QString TemporarySibling(const QString& target);
// Puts `temporary` in place of `target` (an existing target is replaced); false when it could not.
bool ReplaceFile(const QString& temporary, const QString& target, QString* error = nullptr);

} // namespace tarvik
