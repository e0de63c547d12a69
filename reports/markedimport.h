#pragma once

// The spreadsheet imports of the reports that mark each row's outcome in column 7 and show the
// marked copy: the first sheet of the chosen workbook read from row 2 until a row whose first cell
// is empty; the copy is saved on the desktop and opened with the desktop's program.

#include "platform/office/spreadsheet.h"

#include <QString>

namespace tarvik {

class MarkedImport {
  public:
    // Asks for the file and reads it; false when cancelled (nothing said) or unreadable (the
    // reader's message said).
    bool open(const QString& caption);
    Sheet& sheet() { return book_.sheets[0]; }
    // The data rows from row 2: rows 1 … count (0-based), the first cell of each not empty.
    int rowCount() const;
    QString cell(int row, int col) const;
    void mark(int row, const QString& text);
    // Saves the marked copy on the desktop ("name（导入结果）.xlsx") and opens it.
    void showMarked();

  private:
    Workbook book_;
    QString path_;
};

// "更新成功", or "更新失败！" when the statement failed or changed no row.
QString UpdateMark(bool ok);

} // namespace tarvik
