/*
 * Gives control table reports a common frame: toolbar, filter row, count label and grid over a
 * dataset passed in by the derived form. The setup decides whether there is a chart button,
 * whether a search runs on first showing and which columns cannot be charted. The derived form
 * adds its filter boxes and columns and supplies presetFilters and search; searchClick calls
 * search and then reports the count. The chart works from the current grid cell, whose column
 * becomes the grouping.
 */
#include "reports/controltable.h"

#include "core/chat.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "reports/funnelparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Pairs of field and caption, in the order in which DailyControlColumns hands them to the grid.
constexpr const char* kDailyColumns[][2] = {
    {"rq", "日期"},          {"jxsh", "经销商号"},        {"gsmc", "公司名称"},
    {"xlzb", "销量指标"},     {"drdd", "当日订单"},        {"ljdd", "累计订单"},
    {"drxl", "当日销量"},     {"ljxl", "累计销量"},        {"sydd", "剩余订单"},
    {"ydqjfdd", "月底前可控订单"}, {"cbcj", "指标差距"},    {"zjcjzb", "直接差价指标"},
    {"drcj", "当日差价(不含税)"}, {"ljcj", "累计差价"},     {"dccj", "平均单台差价"},
    {"zjcjdcl", "直接差价达成率(%)"}, {"bfzb", "保费指标"}, {"dyljbf", "当月累计保费"},
    {"bfdcl", "保费达成率(%)"}, {"dtbfys", "单台保费营收"},  {"sjtbts", "实际投保台数"},
    {"tbl", "投保率(%)"},      {"lzdkjs", "贷款贷款件数"},  {"lzsxf", "累计分期付款手续费"},
    {"lzdkl", "融资贷款率(%)"}, {"zhzb", "装璜指标"},       {"dyljzh", "当月累计装璜"},
    {"zhdcl", "装璜达成率(%)"}, {"dtzhys", "单台装璜营收"},  {"spts", "上牌台数"},
    {"spfwf", "上牌服务费"},    {"dtfwf", "平均单台服务费"}, {"fwfsql", "服务费收取率(%)"},
    {"cjzb", "差价指标"},       {"ljzcj", "累计总差价"},     {"dtzcj", "单台总差价"},
    {"dcl", "达成率(%)"},
};
// Percentages and per-unit amounts, whose footer shows the mean of the rows: 80 and 100 give 90,
// where a sum would give 180. The mean is taken over rows, without weighting by units.
constexpr const char* kAveraged[] = {"bfdcl", "dtbfys", "lzdkl", "tbl",   "dtzhys", "zhdcl",
                                     "dcl",   "dtfwf",  "fwfsql", "dtzcj", "zjcjdcl"};
// Descriptive fields that get no footer figure. A field in neither list is summed, so a new text
// column has to be entered here. xsy and xsjl are not among the daily columns and matter only to a
// grid that adds them.
constexpr const char* kNotSummed[] = {"rq", "jxsh", "gsmc", "xsy", "xsjl"};

} // namespace

QVector<GridColumn> DailyControlColumns() {
    QVector<GridColumn> out;
    for (const auto& c : kDailyColumns)
        out << GridColumn(QLatin1String(c[0]), S(c[1]));
    return out;
}

ControlTableForm::ControlTableForm(const ControlTableSetup& setup, ClientDataSet* dataSet) : setup_(setup), ds_(dataSet) {
    const auto [layout, bar] = MakeStatsFrame(this, setup.formName, setup.caption);
    search_btn = StatsTool(this, bar, {.caption = S("检索")}, [this] { searchClick(); });
    // The button is made only when the setup names a chart label; cellClicked and chartClick check
    // for this themselves.
    if (setup.chartLabel) chart_btn = StatsTool(this, bar, {.caption = S("图表")}, [this] { chartClick(); });
    export_btn = StatsTool(this, bar, {.caption = S("导出")}, [this] { exportClick(); });
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    auto* row = new QHBoxLayout;
    filters_ = new QHBoxLayout;
    row->addLayout(filters_);
    row->addStretch(1);
    Label_count = new QLabel(this);
    Label_count->setObjectName(QStringLiteral("Label_count"));
    row->addWidget(Label_count);
    layout->addLayout(row);
    Grid = new DataGrid(this);
    Grid->setObjectName(QLatin1String(setup.gridName));
    Grid->setDataSet(dataSet);
    layout->addWidget(Grid, 1);
    connect(Grid, &QAbstractItemView::clicked, this, [this] { cellClicked(); });
}

DBDateEdit* ControlTableForm::addDate(const char* label, const char* name) {
    return AddDateBox(this, filters_, label, name);
}

QLineEdit* ControlTableForm::addText(const char* label, const char* name) {
    return AddTextBox(this, filters_, label, name, 120);
}

MonthEdit* ControlTableForm::addMonth(const char* label, const char* name) {
    return AddMonthBox(this, filters_, label, name);
}

// Call this after the grid has its columns, since it walks through them and would otherwise add
// nothing. For example, rq is skipped, tbl is averaged and ljdd is summed.
void ControlTableForm::addDailyFooter() {
    Grid->setFooterVisible(true);
    for (const GridColumn& c : Grid->columns()) {
        // As a byte array the name is compared with the table entries by content, not by pointer.
        const QByteArray f = c.fieldName.toUtf8();
        if (std::any_of(std::begin(kNotSummed), std::end(kNotSummed), [&](const char* n) { return f == n; })) continue;
        const bool average = std::any_of(std::begin(kAveraged), std::end(kAveraged), [&](const char* n) { return f == n; });
        Grid->addFooterSummary(SummaryItem(c.fieldName, average ? SummaryKind::Average : SummaryKind::Sum));
    }
}

void ControlTableForm::firstShown() {
    RunGuarded([this] {
        // The presets come first so that the automatic search already runs with them.
        presetFilters();
        if (setup_.searchOnShow) searchClick();
    });
}

void ControlTableForm::searchClick() {
    bool found = false;
    {
        // The inner block ends the busy state before the label is written, and also on the early
        // return. When search gives false, the label keeps its previous text.
        BusyScope busy(this, S("正在检索数据，请稍候…… "));
        if (!search()) return;
        found = ds_->Active() && !ds_->IsEmpty();
    }
    Label_count->setText(found ? S("共检索到【 ") + QString::number(ds_->RecordCount()) + S(" 】条纪录")
                               : S(" 检索不到相关信息！ "));
    if (ds_) CountLine::follow(Label_count, ds_);
}

void ControlTableForm::cellClicked() {
    if (!chart_btn || !setup_.hint) return;
    const int col = Grid->currentIndex().column();
    // Without a current cell the column is -1, and the tooltip stays as it was.
    if (col < 0 || col >= Grid->columns().size()) return;
    // The hint needs a %1, where the caption of the clicked column goes.
    chart_btn->setToolTip(S(setup_.hint).arg(Grid->captionOf(Grid->columns().at(col))));
}

void ControlTableForm::chartClick() {
    if (!setup_.chartLabel || !ds_->Active() || ds_->IsEmpty()) return;
    const int col = Grid->currentIndex().column();
    if (col < 0 || col >= Grid->columns().size()) return;
    const GridColumn& column = Grid->columns().at(col);
    // Columns the setup rules out as a grouping end here without a message.
    if (setup_.excluded.contains(column.fieldName)) return;
    // The clicked column is the grouping, and ljdd and drxl are offered as the figures, so the
    // dataset of a form with a chart must hold both fields.
    ShowChoiceChart(this, ds_, QLatin1String(setup_.chartLabel), S(setup_.chartTitle), {column.fieldName, Grid->captionOf(column)},
                    {QStringLiteral("ljdd"), S("累计订单"), false}, {QStringLiteral("drxl"), S("当日销量"), false});
}

void ControlTableForm::exportClick() {
    if (ds_->Active()) ExportGridToFile(ds_, Grid);
}

} // namespace tarvik
