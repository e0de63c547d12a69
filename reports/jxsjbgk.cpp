/*
 * Shows the prospect level table of one month with a column for each day, and passes the grid to
 * the export dialog. firstShown presets the current server month; searchClick reads the month back
 * and fills cds_jxsjbgk, which both the grid and the export use. Sorting goes through the form's
 * own handler instead of the grid's.
 */
#include "reports/jxsjbgk.h"

#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "prospects/visitforms.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

Tjxsjbgkf::Tjxsjbgkf() {
    const auto [layout, bar] = MakeStatsFrame(this, "jxsjbgkf", "潜在顾客级别月度管控表");
    search_btn = StatsTool(this, bar, {.caption = S("检索")}, [this] { searchClick(); });
    export_btn = StatsTool(this, bar, {.caption = S("导出")}, [this] { exportClick(); });
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });
    help_btn = StatsTool(this, bar, {.caption = S("帮助")}, [] {});
    auto* panel = new QHBoxLayout;
    MaskEdit1 = AddMonthBox(this, panel, "年月", "MaskEdit1");
    Edit4 = AddTextBox(this, panel, "销售网点", "Edit4");
    panel->addStretch(1);
    layout->addLayout(panel);
    cds_jxsjbgk = NewListDataSet(this, QStringLiteral("cds_jxsjbgk"), QStringLiteral("dsp_pub"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(cds_jxsjbgk);
    QVector<GridColumn> columns{{"khmc", S("客户名称"), 100}, {"dh", S("电话"), 100}, {"cx", S("车系"), 80},
                                {"lffs", S("来源分析"), 70},  {"sykhlb", S("上月留存"), 70}};
    // Day 5 gives field rq05 with caption 5号, day 31 gives rq31. The field number is padded to two
    // digits and the caption is not. All 31 columns are there in shorter months too, since the
    // columns are set once and not per search.
    for (int d = 1; d <= 31; ++d)
        columns << GridColumn(QStringLiteral("rq%1").arg(d, 2, 10, QLatin1Char('0')), QStringLiteral("%1号").arg(d), 40);
    // Added after the loop so that the result stands to the right of the last day.
    columns << GridColumn(QStringLiteral("zhjg"), S("促进结果"), 80);
    DBGrid1->setColumns(columns);
    // The grid's own title sort is off because the handler below sorts the dataset; with both on,
    // one click would be answered twice.
    DBGrid1->setTitleSort(false);
    connect(DBGrid1, &DataGrid::titleClicked, this,
            [this](const QString& field) { SortDataSetByColumn(cds_jxsjbgk, QString(), field); });
    PageControl1->addTab(DBGrid1, S("查询结果"));
    layout->addWidget(PageControl1, 1);
}

void Tjxsjbgkf::firstShown() {
    RunGuarded([this] {
        QString date, time;
        GetServerDate(&date, &time, true);
        // The first six characters of the yyyymmdd server date are the month: 20240315 gives
        // 202403.
        MaskEdit1->setMonth(date.left(6));
        PresetBranch(Edit4);
        Edit4->setFocus();
    });
}

void Tjxsjbgkf::searchClick() {
    QString month;
    // A month that cannot be read ends the search before the busy notice and the query, so the
    // rows on screen stay.
    if (!ReadMonth(MaskEdit1, &month)) return;
    BusyScope busy(this, S("正在统计数据，请稍候…… "));
    OpenWith(*cds_jxsjbgk, FunnelSql("level_control"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yd"), month}});
}

void Tjxsjbgkf::exportClick() {
    // Before the first search the dataset is not active, so that is tested ahead of IsEmpty.
    // Without rows the dialog is not opened at all.
    if (!cds_jxsjbgk->Active() || cds_jxsjbgk->IsEmpty()) return;
    Tshuchu_f dialog(this);
    dialog.ExecuteExport(DBGrid1, QStringLiteral("qzkhjbgk"), S("潜在客户级别管控"));
}

} // namespace tarvik
