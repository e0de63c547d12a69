#pragma once

#include "platform/office/spreadsheet.h"

#include <QHash>

namespace tarvik {

// A sheet read as the imports read it: a row of column titles, then one record per row. Columns
// are found by their trimmed titles, so their order in the file is free; records count from 0.
//
//   SheetRecords rows(*wb.sheetByName("sheet1"));
//   if (!rows.missingTitles({"物料号", "车型"}).isEmpty()) ...
//   for (int r = 0; r < rows.recordCount(); ++r) QString wlh = rows.text(r, "物料号");
class SheetRecords {
  public:
    explicit SheetRecords(const Sheet& sheet, int titleRow = 0);

    int recordCount() const;
    int column(const QString& title) const; // -1 when no column has the title
    QStringList missingTitles(const QStringList& wanted) const;
    // The trimmed text of a record's cell; empty for a missing title.
    QString text(int record, const QString& title) const;
    QVariant value(int record, const QString& title) const;
    // By position (columns from 0), as the layouts with fixed columns read.
    QString text(int record, int col) const;
    // A number cell, or a text cell holding a number; an empty cell is 0. *ok false for other text.
    double number(int record, const QString& title, bool* ok = nullptr) const;
    bool isBlank(int record) const; // every cell empty

  private:
    const Sheet& sheet_;
    int titleRow_;
    QHash<QString, int> columns_;
};

} // namespace tarvik
