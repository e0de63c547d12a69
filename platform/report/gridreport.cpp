/*
 * Turns a grid or a dataset into a printed table by adding two generated bands, a repeated header
 * and a data band, to the report's template. SetGrid works out the column widths and hands over to
 * SetColumns, which registers the dataset under GridLinkName and builds cells that read their
 * fields through that name. Load a template before calling either, because the bands go into the
 * template held at that moment and a later load replaces it.
 */
#include "platform/report/gridreport.h"

#include "platform/data/clientdataset.h"

namespace tarvik::report {

GridReport::GridReport(QObject* parent) : Report(parent) {
    PreviewPageBorder = true;
    Template().title = QStringLiteral("列表打印");
}

void GridReport::SetGrid(const DataGrid& grid) {
    QVector<GridColumn> columns;
    for (const QString& field : grid.visibleFieldNames()) {
        GridColumn c(field, grid.captionOf(field), 0);
        // A width set on the grid's column wins; without one, the on-screen width of the section
        // is taken. If both fail the width stays 0 and SetColumns counts it as 80.
        for (const auto& gc : grid.columns())
            if (gc.fieldName.compare(field, Qt::CaseInsensitive) == 0) c.width = gc.width;
        int section = grid.modelColumnOf(field);
        if (c.width <= 0 && section >= 0) c.width = grid.columnWidth(section);
        columns.append(c);
    }
    SetColumns(grid.dataSet(), columns);
}

void GridReport::SetColumns(ClientDataSet* dataSet, const QVector<GridColumn>& columns) {
    // Registered before the early return, so that a template with its own data band can still read
    // the rows by this alias.
    SetDataSet(QString::fromLatin1(GridLinkName), dataSet);
    ReportTemplate& t = Template();
    for (const auto& b : t.bands)
        if (b.type == BandType::MasterData) return;
    const double printable = t.page.pageWidth() - t.page.left - t.page.right;
    double total = 0;
    for (const auto& c : columns)
        total += c.width > 0 ? c.width : 80;
    Band header;
    header.name = t.uniqueName(QStringLiteral("GridHeader"));
    header.type = BandType::Header;
    header.height = 7;
    header.repeat = true;
    Band data;
    data.name = t.uniqueName(QStringLiteral("GridData"));
    data.type = BandType::MasterData;
    data.height = 6;
    data.dataLink = QString::fromLatin1(GridLinkName);
    double x = 0;
    int n = 0;
    for (const auto& c : columns) {
        // Widths of 100, 0 and 200 give a total of 380; on 190 mm of printable width the columns
        // become 50, 40 and 100 mm.
        double w = printable * (c.width > 0 ? c.width : 80) / std::max(1.0, total);
        ReportObject caption;
        caption.name = QStringLiteral("GridCaption%1").arg(++n);
        caption.x = x;
        caption.width = w;
        caption.height = header.height;
        caption.frame = FrameAll;
        caption.font.bold = true;
        caption.align = Qt::AlignCenter;
        Field* f = dataSet ? dataSet->FindField(c.fieldName) : nullptr;
        caption.text = !c.caption.isEmpty() ? c.caption : f ? f->DisplayLabel() : c.fieldName;
        // A bracket opens an expression, as in the cell text below, so one in a caption is doubled
        // to print as itself.
        caption.text.replace(u'[', QStringLiteral("[["));
        // Copied after the caption's position, width and frame are set, so that both bands'
        // columns line up.
        ReportObject cell = caption;
        cell.name = QStringLiteral("GridCell%1").arg(n);
        cell.height = data.height;
        cell.font.bold = false;
        cell.text = QStringLiteral("[%1.\"%2\"]").arg(QString::fromLatin1(GridLinkName), c.fieldName);
        cell.align = (f && isNumericType(f->DataType()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        header.objects.append(caption);
        data.objects.append(cell);
        x += w;
    }
    // The table goes after the title and page header bands of the template.
    int at = 0;
    while (at < t.bands.size() &&
           (t.bands[at].type == BandType::ReportTitle || t.bands[at].type == BandType::PageHeader))
        ++at;
    // Both go in at the same index, so the data band is inserted first and the header then pushes
    // it down.
    t.bands.insert(at, data);
    t.bands.insert(at, header);
}

} // namespace tarvik::report
