/*
 * Shows gross-profit statistics for a date range on four tabs, by finance or business date and by
 * day or month. kProfitTabs supplies each tab's texts and its statement. The grids share the one
 * dataset dm->cds_mltj, which holds the rows of the last statistics only, so changing the tab runs
 * statistics again to load the rows and the total. chart draws from the rows already loaded.
 */
#include "reports/mltj.h"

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
#include "reports/figuresql.h"
#include "reports/funnelparts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

struct ProfitTabInfo {
    const char* caption;
    const char* statement;
    const char* label;   // of c1
    const char* rebates; // of c3
    const char* title;   // of the chart
    bool finance;
};

// The order must follow Tmltj_f::Tab, because the tab's index selects the entry in the
// constructor, in statistics and in chart.
const ProfitTabInfo kProfitTabs[Tmltj_f::TabCount] = {
    {"按财务日期", "profit_finance_day", "日期", "当日已审返利", "按财务日期毛利统计图", true},
    {"按财务月份", "profit_finance_month", "月份", "当月已审返利", "按财务月份毛利统计图", true},
    {"按业务日期", "profit_business_day", "日期", "预估返利", "按业务日期毛利统计图", false},
    {"按业务月份", "profit_business_month", "月份", "预估返利", "按业务月份毛利统计图", false},
};

} // namespace

Tmltj_f::Tmltj_f(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("mltj_f"));
    setWindowTitle(S("毛利统计"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = StatsToolBar(this, layout);
    bsSkinSpeedButton1 = StatsTool(this, bar, {.caption = S("统计")}, [this] { statistics(); });
    map_spbtn = StatsTool(this, bar, {.caption = S("图表")}, [this] { chart(); });
    help_btn = StatsTool(this, bar, {.caption = S("帮助")}, [] {});
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });

    auto* panel = new QHBoxLayout;
    layout->addLayout(panel);
    AddDateRange(this, panel, "统计日期", &ksrq, "ksrq", &jsrq, "jsrq");
    panel->addWidget(new QLabel(S("统计类型"), this));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // statistics goes by position: the second entry sends cbj, otherwise jj is sent. New or moved
    // entries need a change there.
    ComboBox2->addItems({S("按进价"), S("按成本价")});
    panel->addWidget(ComboBox2);
    panel->addWidget(new QLabel(S("毛利："), this));
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    panel->addWidget(Label7);
    panel->addStretch(1);
    auto* hint = new QLabel(S("提示：按财务统计，是根据在统计日期范围内的销售车辆进销差额与已审核的返利记录得出毛利；\n"
                              "按业务统计，是根据在统计日期范围内的销售车辆进销差额及车辆对应的返利信息得出毛利；"),
                            this);
    layout->addWidget(hint);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    for (int t = 0; t < TabCount; ++t) {
        grids[t] = new DataGrid;
        grids[t]->setObjectName(QStringLiteral("grid%1").arg(t));
        grids[t]->setDataSet(dm->cds_mltj);
        // The four statements have to deliver the same columns c1 to c4, since the grids differ
        // only in their headings.
        grids[t]->setColumns({{"c1", S(kProfitTabs[t].label)},
                              {"c2", S("进销差额")},
                              {"c3", S(kProfitTabs[t].rebates)},
                              {"c4", S("合计")}});
        PageControl1->addTab(grids[t], S(kProfitTabs[t].caption));
    }
    // Connected after the tabs are added, because QTabWidget already emits currentChanged when its
    // first tab goes in, and statistics would then run before the dates are preset.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { RunAction({.caption = S("统计")}, [this] { statistics(); }); });
    // The dataset is reached through dm and is not the form's own, so it has to be closed
    // explicitly when the form goes.
    releaseWhenClosed([] { dm->cds_mltj->Close(); });
}

void Tmltj_f::firstShown() {
    // Only the dates are filled in here; figures appear on 统计 or a change of tab.
    RunGuarded([this] { PresetMonthToDate(ksrq, jsrq); });
}

void Tmltj_f::statistics() {
    const ProfitTabInfo& t = kProfitTabs[PageControl1->currentIndex()];
    const Params params = {{QStringLiteral("jxsh"), DealerCode},
                           {QStringLiteral("d1"), ksrq->value()},
                           {QStringLiteral("d2"), jsrq->value()},
                           {QStringLiteral("kind"), ComboBox2->currentIndex() == 1 ? QStringLiteral("cbj")
                                                                                   : QStringLiteral("jj")}};
    // Both queries take the same params, so the total is asked for the same dates and price basis
    // as the rows.
    OpenWith(*dm->cds_mltj, FigureSql(t.statement), params);
    // A query of its own leaves the rows in cds_mltj untouched. The day and month tabs of one view
    // share a total statement, so only the finance flag matters here.
    PrivateQuery total;
    total.open(FigureSql(t.finance ? "profit_finance_total" : "profit_business_total"), params);
    // Two decimals are shown, so 12345.6 appears as 12345.60 元.
    Label7->setText(QString::number(total->Fields(0).AsFloat(), 'f', 2) + S(" 元"));
}

void Tmltj_f::chart() {
    ClientDataSet* ds = dm->cds_mltj;
    if (!ds->Active() || ds->IsEmpty()) return;
    // The title is taken from the current tab and fits the loaded rows because a change of tab
    // reloads them.
    const ProfitTabInfo& t = kProfitTabs[PageControl1->currentIndex()];
    ShowValuesChart(this, ds, QStringLiteral("c1"), S(t.title), {QStringLiteral("c2"), S("进销差额")},
                    {QStringLiteral("c3"), S("返利")}, {QStringLiteral("c4"), S("合计")}, [](Tchatf& chart) {
                        // Each kind of chart draws its own value: the bars the difference, the line
                        // the rebates, the pie the sum.
                        chart.Series[Tchatf::LineSeries].valueSource = QStringLiteral("c3");
                        chart.Series[Tchatf::PieSeries].valueSource = QStringLiteral("c4");
                    });
}

} // namespace tarvik
