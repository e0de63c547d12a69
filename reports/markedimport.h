#pragma once

// The spreadsheet imports of the reports that mark each row's outcome in column 7 and show the
// marked copy: the first sheet of the chosen workbook, of the titles of the import's template, read
// from row 2 until a row whose first cell is empty; the copy is saved on the desktop and opened with
// the desktop's program. A row whose cell does not fit its column is refused and marked failed, and
// the reasons of the refused rows are told once the copy is shown.

#include "platform/office/spreadsheet.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace tarvik {

class ImportColumnWidths;

class MarkedImport {
  public:
    // Asks for the file and reads it; false when cancelled (nothing said), unreadable, not of the
    // template's titles or without rows (each told).
    bool open(const QString& caption, const QStringList& titles);
    Sheet& sheet() { return book_.sheets[0]; }
    // The data rows from row 2: rows 1 … count (0-based), the first cell of each not empty.
    int rowCount() const;
    QString cell(int row, int col) const;
    void mark(int row, const QString& text);
    // Why the row cannot be taken: the first of the cells (field of `widths`, sheet column) wider
    // than its column, named by its template title; empty when all fit.
    QString tooWide(int row, const ImportColumnWidths& widths, const QList<std::pair<const char*, int>>& cells) const;
    // Marks the row "更新失败！" and keeps the reason for the operator.
    void refuse(int row, const QString& reason);
    // Tells the reasons of the refused rows; false when there were none.
    bool tellRefused() const;
    // Saves the marked copy on the desktop ("name（导入结果）.xlsx"), opens it and tells the refused rows.
    void showMarked();

  private:
    Workbook book_;
    QString path_;
    QStringList titles_;
    QStringList refused_;
};

// "更新成功", or "更新失败！" when the statement failed or changed no row.
QString UpdateMark(bool ok);

} // namespace tarvik
