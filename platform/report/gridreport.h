#pragma once

// The grid report: prints the shown columns of a data grid as a table, with the captions
// repeated at the top of every page, inside the page frame of a template (title, page header
// and footer) when one is loaded. The preview draws a border around each page.

#include "platform/report/report.h"
#include "platform/ui/datagrid.h"

namespace tarvik::report {

class GridReport : public Report {
    Q_OBJECT
  public:
    explicit GridReport(QObject* parent = nullptr);

    // The data link name of the grid's rows in the generated bands.
    static constexpr const char* GridLinkName = "grid";

    // Adds the table of the grid's shown columns (captions, widths in proportion to the grid's,
    // scaled to the printable width) unless the template has its own data band.
    void SetGrid(const DataGrid& grid);
    // The same for a dataset and explicit columns (empty caption: the field's label).
    void SetColumns(ClientDataSet* dataSet, const QVector<GridColumn>& columns);
};

} // namespace tarvik::report
