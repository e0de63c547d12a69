#pragma once

// A workbook of one sheet for the import tests: the titles in its first row, then the lines.

#include "platform/office/spreadsheet.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace tarvik::testing {

// One line of a workbook: cells by column, counted from 0.
using SheetLine = QHash<int, QVariant>;

// Saves a workbook whose sheet holds the titles in its first row and then the lines.
inline bool SaveImportWorkbook(const QString& path, const QString& sheetName, const QStringList& titles,
                               const QList<SheetLine>& lines) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(sheetName);
    for (int c = 0; c < titles.size(); ++c)
        sheet.setValue(0, c, titles[c]);
    for (int r = 0; r < lines.size(); ++r)
        for (auto it = lines[r].begin(); it != lines[r].end(); ++it)
            sheet.setValue(r + 1, it.key(), it.value());
    return wb.save(path);
}

} // namespace tarvik::testing
