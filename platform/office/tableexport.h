#pragma once

#include "platform/office/xlsxwriter.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace tarvik {

enum class ColumnKind { Text, Integer, Number, Date, DateTime, Boolean };

struct ExportColumn {
    QString name;    // field name (DBF field names, XML)
    QString caption; // shown title
    ColumnKind kind = ColumnKind::Text;
    int decimals = -1;       // numbers: places to keep (-1: as they come)
    bool keepAsText = false; // spreadsheets: a text cell even when it looks like a number
};

// Rows to export: the grid's shown columns over the dataset's rows.
class TableSource {
  public:
    virtual ~TableSource() = default;
    virtual QVector<ExportColumn> columns() const = 0;
    virtual int rowCount() const = 0;
    // Typed value (numbers, QDate, QDateTime, bool) for typed columns; text otherwise.
    virtual QVariant value(int row, int col) const = 0;
    // The text the grid shows.
    virtual QString text(int row, int col) const = 0;
};

// The file formats of the grid export.
enum class ExportFormat { Xlsx, Csv, Xml, Html, Dbf, Pdf, Rtf };

enum class ExportStatus { Ok, Cancelled, Failed };

struct ExportOptions {
    QString title; // PDF heading, HTML title, sheet name
    // Called every few hundred rows with the rows written so far; false cancels the export.
    std::function<bool(int done, int total)> progress;
    // Spreadsheets: the look of the caption row (bold when not given).
    std::optional<CellFormat> headerFormat;
};

// Writes the rows into `file`. The file appears only complete: a cancelled or failed export leaves
// whatever stood there before (nothing when it is new). *error gets the reason of a failure.
ExportStatus ExportTable(const TableSource& source, ExportFormat format, const QString& file,
                         const ExportOptions& options = {}, QString* error = nullptr);

// A table held in memory (tests, string grids, small statistics).
class MemoryTable : public TableSource {
  public:
    QVector<ExportColumn> cols;
    QVector<QVector<QVariant>> rows;
    QVector<ExportColumn> columns() const override { return cols; }
    int rowCount() const override { return rows.size(); }
    QVariant value(int row, int col) const override;
    QString text(int row, int col) const override;
};

// `count` rows of another table from row `first` on (cut at its end).
class TableRange : public TableSource {
  public:
    TableRange(const TableSource& source, int first, int count)
        : src_(source), first_(qMax(0, first)),
          count_(qBound(0, count, qMax(0, source.rowCount() - first_))) {}
    QVector<ExportColumn> columns() const override { return src_.columns(); }
    int rowCount() const override { return count_; }
    QVariant value(int row, int col) const override { return src_.value(first_ + row, col); }
    QString text(int row, int col) const override { return src_.text(first_ + row, col); }

  private:
    const TableSource& src_;
    int first_, count_;
};

// The text of a value as an export shows it: numbers without a needless ".0", dates "yyyy-MM-dd".
QString ExportText(const QVariant& value, int decimals = -1);

} // namespace tarvik
