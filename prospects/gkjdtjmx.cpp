/*
 * Shows the rows of a select supplied by the caller in a grid and exports them. The constructor
 * connects the data set to the server and the grid but does not open it; the caller sets the
 * command text, opens it and then shows the dialog. Labels are put on the fields at each opening,
 * because only then is it known which fields the select has brought.
 */
#include "prospects/gkjdtjmx.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "prospects/prospectcolumns.h"

#include <QVBoxLayout>

namespace tarvik {

namespace {

// Field sizes of the detail's persistent fields (characters).
struct DetailField {
    const char* name;
    int size;
};
// The AfterOpen handler goes through this table by name; a field that is not listed keeps the
// label it arrived with.
constexpr DetailField kFields[] = {
    {"jxsh", 10}, {"zyh", 10},  {"khdw", 40},  {"qh", 4},     {"dh", 0},        {"dz", 40},   {"lxr", 10},
    {"sfzh", 18}, {"jqrq", 8},  {"gcyq", 4},   {"gcyt", 10},  {"xh", 100},      {"ys", 100},  {"lffs", 10},
    {"xxly", 10}, {"gcxz", 10}, {"ysyx", 50},  {"pjyq", 50},  {"gjcs", 0},      {"zhjg", 10}, {"bz", 100},
    {"htbh", 10}, {"cz", 0},    {"yb", 6},     {"email", 40}, {"lxdh", 0},      {"czy", 10},  {"qyrq", 8},
    {"gzd", 10},  {"dzcx", 0},  {"zy", 0},     {"jtcy", 0},   {"jqsj", 6},      {"clsyd", 0}, {"khlb", 1},
    {"qrr", 10},  {"qrsj", 14}, {"clspd", 10}, {"fgsh", 10},  {"jsr", 10},      {"jsrdh", 0}, {"dzxh", 50},
    {"dzpl", 0},  {"dzjg", 0},  {"lyms", 50},  {"dzcx2", 0},  {"dzxh2", 50},    {"dzpl2", 0}, {"lyms2", 50},
    {"dzjg2", 0}, {"xb", 10},   {"jl", 0},     {"ylxh", 0},   {"xxlymemo", 50}, {"ytjz", 10}, {"jtfs", 10},
    {"stry", 10}, {"zzdb", 10}, {"khnl", 10},  {"hyqk", 10},  {"sj", 10},
};

// The order here is the order handed to the grid, and it is independent of the order in kFields.
const QStringList kGridColumns{
    "zyh",   "fgsh", "khdw",     "dh",    "czy",  "jqrq", "jqsj", "qh",    "dz",    "lxr",   "sfzh",   "gcyq",
    "gcyt",  "xh",   "ys",       "lffs",  "xxly", "gcxz", "ysyx", "pjyq",  "gjcs",  "zhjg",  "cz",     "yb",
    "email", "lxdh", "qyrq",     "htbh",  "gzd",  "dzcx", "zy",   "jtcy",  "clsyd", "khlb",  "qrr",    "qrsj",
    "clspd", "fgsh", "jsr",      "jsrdh", "dzxh", "dzpl", "dzjg", "dzcx2", "dzxh2", "dzpl2", "dzjg2",  "xb",
    "jl",    "ylxh", "xxlymemo", "ytjz",  "jtfs", "stry", "zzdb", "khnl",  "hyqk",  "sj",    "xsgsdm", "bz"};

} // namespace

// Everything made here has the dialog as parent, so Qt deletes the data set and the grid with it.
Tgkjdtjmxf::Tgkjdtjmxf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("gkjdtjmxf"));
    setWindowTitle(QStringLiteral("潜在客户统计明细"));
    cds_gkjd = new ClientDataSet(this);
    cds_gkjd->setObjectName(QStringLiteral("cds_gkjd"));
    cds_gkjd->SetRemoteServer(dm->SocketConnection1);
    cds_gkjd->SetProviderName(QStringLiteral("dsp_pub"));
    // The labels stay with the fields whatever the caller's select brings back.
    cds_gkjd->AfterOpen = [](ClientDataSet& ds) {
        // The caller's select may leave out fields of the table; FindField then gives null and the
        // name is passed over.
        for (const DetailField& f : kFields)
            if (Field* field = ds.FindField(QLatin1String(f.name)))
                field->SetDisplayLabel(ProspectLabel(QLatin1String(f.name)));
    };
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    QPushButton* exportButton = AddRowButton(row, this, "btn_export", "导出", &Tgkjdtjmxf::ExportClick);
    exportButton->setToolTip(QStringLiteral("导出为Excel"));
    AddRowButton(row, this, "btn_close", "关闭", &QDialog::reject);
    AddRowButton(row, this, "btn_help", "帮助", [] {});
    row->addStretch();
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("grid"));
    Grid->setDataSet(cds_gkjd);
    Grid->setColumns(ProspectColumns(kGridColumns));
    layout->addWidget(Grid, 1);
    resize(900, 500);
}

// Exports through the grid as well as the data set; with no caller having opened cds_gkjd there is
// nothing to export.
void Tgkjdtjmxf::ExportClick() {
    ExportGridToFile(cds_gkjd, Grid);
}

} // namespace tarvik
