#pragma once

#include "platform/office/tableexport.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class Field;

// Rows of a dataset as an export sees them: the named fields in that order (captions as given,
// else the fields' labels) over the dataset's rows as filtered and sorted. Numbers, dates and
// booleans keep their type; text and decoded fields give the text the grid shows. A field named
// "CLH" (vehicle numbers) stays text so that long numbers are kept exactly. Names of fields the
// dataset lacks are left out and listed by missing().
class DataSetTable : public TableSource {
  public:
    DataSetTable(const ClientDataSet& dataSet, const QStringList& fieldNames,
                 const QStringList& captions = {});
    QVector<ExportColumn> columns() const override { return columns_; }
    int rowCount() const override;
    QVariant value(int row, int col) const override;
    QString text(int row, int col) const override;
    const QStringList& missing() const { return missing_; }

  private:
    const ClientDataSet& ds_;
    QVector<ExportColumn> columns_;
    QVector<const Field*> fields_;
    QStringList missing_;
};

// The rows of a grid: its shown columns bound to a field, in display order, with their captions.
class DataGridTable : public DataSetTable {
  public:
    explicit DataGridTable(const DataGrid& grid);
};

// Grids with more rows than this export under a progress dialog with a cancel button.
constexpr int kExportProgressRows = 3000;

// The progress of a long export: a dialog ("正在导出数据……", cancel "取消") shown when the total
// exceeds kExportProgressRows; the window keeps repainting meanwhile.
class ExportProgress {
  public:
    explicit ExportProgress(int total);
    ~ExportProgress();
    // false once the operator cancelled.
    bool step(int done);
    // The same as a callback for ExportOptions::progress (nothing when no dialog is needed).
    std::function<bool(int, int)> callback();

  private:
    std::unique_ptr<QProgressDialog> dialog_;
};

// Writes a table under ExportProgress, with the wait cursor. A cancelled export leaves no file.
ExportStatus ExportWithProgress(const TableSource& table, ExportFormat format, const QString& file,
                                ExportOptions options = {}, QString* error = nullptr);

// The two kinds of grid the list forms export: the plain data grid and the grouped table view;
// they offer different file types.
enum class GridKind { DataGrid, TableView };

// The report a grid exports: the caption of the form it stands in names the sheet, and with
// today's date ("yyyyMMdd", no blanks) the file the quick export proposes on the desktop.
QString ExportFileName(const DataGrid& grid);
QString ExportSheetName(const DataGrid& grid);

// The save dialog's filters of the quick export.
QString ExportGridFilter(GridKind kind);

// The quick export: nothing when the dataset is not open; otherwise asks for a file (on the desktop,
// named by ExportFileName) and writes the
// grid in the format its extension names (compared exactly: ".xls", ".txt", ".html", ".xml",
// ".PDF", ".DBF", ".doc", ".mdb" for a data grid; ".xls", ".xml", ".txt", ".html" for a table view);
// another extension writes nothing and says nothing. A written file is announced with
// "文件【name】保存成功！" (caption "提示"). `dataSet` defaults to the grid's.
void ExportGridToFile(ClientDataSet* dataSet, DataGrid* grid, GridKind kind = GridKind::DataGrid);
void ExportGridToFile(DataGrid* grid, GridKind kind = GridKind::DataGrid);

// The writers for a data grid; each shows the saved message after writing and answers whether
// the file was written. ".xls" files are written in the current spreadsheet format under the name
// given; ".doc" files are RTF documents. Access databases cannot be written here: that writer
// says so and writes nothing.
bool ExportDBGridToXls(ClientDataSet* dataSet, DataGrid* grid, const QString& file);
bool ExportDBGridToText(ClientDataSet* dataSet, DataGrid* grid, const QString& file);
bool ExportDBGridToXml(ClientDataSet* dataSet, DataGrid* grid, const QString& file);
bool ExportDBGridToHtml(ClientDataSet* dataSet, DataGrid* grid, const QString& file);
bool ExportDBGridToAccess(ClientDataSet* dataSet, DataGrid* grid, const QString& file);
bool ExportDBGridToDbf(ClientDataSet* dataSet, DataGrid* grid, const QString& file);
bool ExportDBGridToPdf(ClientDataSet* dataSet, DataGrid* grid, const QString& file);
bool ExportDBGridToRtf(ClientDataSet* dataSet, DataGrid* grid, const QString& file);

// The message shown instead of writing an Access database.
QString AccessExportMessage();

} // namespace tarvik
