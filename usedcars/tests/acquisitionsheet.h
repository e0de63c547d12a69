#pragma once

// The acquisition sheet the used-car acquisition list's 导入 reads: titles in row 1, then one row per
// deal with its customer, price, VIN (column 18) and purchase date written as a date text.

#include "platform/office/spreadsheet.h"

#include <QDir>
#include <QStringList>

namespace tarvik::testing {

inline QString WriteAcquisitionSheet(const QDir& dir, const QStringList& vins) {
    Workbook book;
    Sheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < 55; ++c)
        sheet.setValue(0, c, QStringLiteral("c%1").arg(c + 1));
    for (int r = 0; r < vins.size(); ++r) {
        sheet.setValue(r + 1, 0, QString::fromUtf8("导入客户%1").arg(r + 1));
        sheet.setValue(r + 1, 11, 30000 + r);
        sheet.setValue(r + 1, 17, vins[r]);
        sheet.setValue(r + 1, 24, QStringLiteral("2020/6/%1").arg(r + 1));
    }
    const QString path = dir.filePath(QStringLiteral("deals.xls"));
    book.save(path);
    return path;
}

} // namespace tarvik::testing
