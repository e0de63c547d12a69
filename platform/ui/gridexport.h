#pragma once

#include "platform/office/tableexport.h"

#include <QString>

class QWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;

// The rows of a grid as an export sees them: the shown columns bound to a field, in display order,
// with their captions, over the dataset's rows as filtered and sorted. Numbers, dates and booleans
// keep their type; text and decoded fields give the text the grid shows. A column whose field is
// "CLH" (vehicle numbers) stays text so that long numbers are kept exactly.
class DataGridTable : public TableSource {
  public:
    explicit DataGridTable(const DataGrid& grid);
    QVector<ExportColumn> columns() const override { return columns_; }
    int rowCount() const override;
    QVariant value(int row, int col) const override;
    QString text(int row, int col) const override;

  private:
    const DataGrid& grid_;
    QVector<ExportColumn> columns_;
    QVector<class Field*> fields_;
};

// Grids with more rows than this export under a progress dialog with a cancel button.
constexpr int kExportProgressRows = 3000;

// Writes a table under a progress dialog ("正在导出数据……", cancel "取消") when it has more than
// kExportProgressRows rows; the window keeps repainting meanwhile. A cancelled export leaves no file.
ExportStatus ExportWithProgress(const TableSource& table, ExportFormat format, const QString& file,
                                const QString& title = QString(), QString* error = nullptr);

// The two kinds of grid the list forms export: the plain data grid and the grouped table view;
// they offer different file types.
enum class GridKind { DataGrid, TableView };

// The save dialog's filters of the quick export.
QString ExportGridFilter(GridKind kind);

// The quick export: nothing when the dataset is not open; otherwise asks for a file and writes the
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
