/*
 * Shows one set of prospect-handling figures in three tabs, each with its own grid, dataset and
 * query. 检索 checks the date range, then runs the query of the visible tab alone. The first tab's
 * dataset belongs to the form; the other two are the data module's shared cds_pub and cds_tmp,
 * closed along with the form. The chart reads the first tab's dataset, whichever tab is visible.
 */
#include "reports/jxsxszhfx.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "prospects/visitforms.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Field, caption and rate mark of each figure, in display order. A non-null third entry marks a
// rate; its text is not used, just tested for presence.
constexpr const char* kFigures[][3] = {
    {"kls", "接待数", nullptr},   {"jks", "登记数", nullptr},     {"cjs", "成交数", nullptr},
    {"cjl", "成交率", "rate"},    {"scsjs", "试乘试驾数", nullptr}, {"scsjl", "试乘试驾率", "rate"},
    {"hfrs", "回访人数", nullptr}, {"hfl", "回访率", "rate"},       {"zjrs", "转介人数", nullptr},
    {"zjl", "转介率", "rate"},    {"zbrs", "战败人数", nullptr},    {"zbl", "战败率", "rate"},
    {"sgrs", "首购人数", nullptr}, {"sgl", "首购率", "rate"},       {"hgrs", "换购人数", nullptr},
    {"hgl", "换购率", "rate"},    {"rjrjds", "人均日接待数", nullptr},
};

// The leading column tells what a row stands for; the figures follow it. With percentMarks the
// rates alone gain a suffix: 成交率 becomes 成交率(%), while 成交数 stays as it is.
QVector<GridColumn> figureColumns(const char* first, const char* caption, bool percentMarks) {
    QVector<GridColumn> columns{{QLatin1String(first), S(caption), 100}};
    for (const auto& f : kFigures)
        columns << GridColumn(QLatin1String(f[0]), S(f[1]) + (percentMarks && f[2] ? QStringLiteral("(%)") : QString()));
    return columns;
}

} // namespace

Tjxsxszhfxf::Tjxsxszhfxf() {
    const auto [layout, bar] = MakeStatsFrame(this, "jxsxszhfxf", "经销商销售分析");
    search_btn = StatsTool(this, bar, {.caption = S("检索")}, [this] { SpeedButton4Click(); });
    chart_btn = StatsTool(this, bar, {.caption = S("图表")}, [this] { SpeedButton5Click(); });
    export_btn = StatsTool(this, bar, {.caption = S("导出")}, [] {});
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    auto* panel = new QHBoxLayout;
    DateTimePicker1 = AddDateBox(this, panel, "销售建档日期", "DateTimePicker1");
    DateTimePicker2 = AddDateBox(this, panel, "至", "DateTimePicker2");
    Label_result = new QLabel(this);
    Label_result->setObjectName(QStringLiteral("Label_result"));
    panel->addWidget(Label_result, 1);
    layout->addLayout(panel);
    cds_tjajxs = NewListDataSet(this, QStringLiteral("cds_tjajxs"), QStringLiteral("dsp_gkzbtj"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const char* captions[] = {"按日期", "按销售顾问", "按销售网点"};
    // Captions, datasets and columns are matched by index, which is also the tab number that
    // SpeedButton4Click switches on. Reordering one of them alone would load a result behind the
    // wrong tab.
    ClientDataSet* sets[] = {cds_tjajxs, dm->cds_pub, dm->cds_tmp};
    const QVector<GridColumn> columns[] = {figureColumns("fxc", "经销商", true), figureColumns("czy", "销售顾问", false),
                                           figureColumns("fgsh", "销售网点", false)};
    for (int t = 0; t < 3; ++t) {
        Grids[t] = new DataGrid;
        Grids[t]->setObjectName(QStringLiteral("cxGrid%1").arg(t + 1));
        Grids[t]->setDataSet(sets[t]);
        Grids[t]->setColumns(columns[t]);
        PageControl1->addTab(Grids[t], S(captions[t]));
    }
    layout->addWidget(PageControl1, 1);
    // These two datasets outlive the form, so their results would stay open in the data module if
    // nothing closed them here.
    releaseWhenClosed([] {
        dm->cds_pub->Close();
        dm->cds_tmp->Close();
    });
}

void Tjxsxszhfxf::firstShown() {
    RunGuarded([this] { PresetMonthToDate(DateTimePicker1, DateTimePicker2); });
}

void Tjxsxszhfxf::SpeedButton4Click() {
    Label_result->clear();
    // The pickers hold yyyyMMdd text, parsed here for the comparison and the day count and passed
    // to the queries unchanged. Equal dates are accepted; an end before the start is refused.
    const QDate from = QDate::fromString(DateTimePicker1->value(), QStringLiteral("yyyyMMdd"));
    const QDate to = QDate::fromString(DateTimePicker2->value(), QStringLiteral("yyyyMMdd"));
    if (to < from) {
        MessageBox(S("      选择的日期后者必须大于前者，请重选！        "), S("提示"), MsgIcon::Information);
        return;
    }
    const qint64 days = from == to ? 1 : from.daysTo(to);
    Params params{{QStringLiteral("jxsh"), DealerCode},
                  {QStringLiteral("d1"), DateTimePicker1->value()},
                  {QStringLiteral("d2"), DateTimePicker2->value()}};
    BusyScope busy(this, S("正在统计数据，请稍候…… "));
    // The first query takes the dealer and the dates, the second also the day count, the third the
    // day count and BranchCode.
    switch (PageControl1->currentIndex()) {
    case ByDay:
        OpenWith(*cds_tjajxs, FunnelSql("analysis_by_day"), params);
        break;
    case BySalesperson:
        params.append({QStringLiteral("days"), days});
        OpenWith(*dm->cds_pub, FunnelSql("analysis_by_salesperson"), params);
        break;
    default:
        params.append({QStringLiteral("days"), days});
        params.append({QStringLiteral("fgsh"), BranchCode});
        OpenWith(*dm->cds_tmp, FunnelSql("analysis_by_outlet"), params);
    }
}

void Tjxsxszhfxf::SpeedButton5Click() {
    // There is nothing to draw until the first tab has been searched and has rows; searching
    // another tab does not fill this dataset.
    if (!cds_tjajxs->Active() || cds_tjajxs->IsEmpty()) return;
    ShowChoiceChart(this, cds_tjajxs, QStringLiteral("fxc"), S("按经销商") + S("统计图"), {QStringLiteral("jks"), S("接待数")},
                    {QStringLiteral("cjs"), S("成交数")}, {QStringLiteral("cjl"), S("成交率")});
}

} // namespace tarvik
