/*
 * Shows a dealer's sales records between two dates and counts them by day, month or salesperson on
 * further tabs of the same window. search() fills dm->cds_xscx for the list tab, while
 * statistics() picks a row of kSalesCounts by the current tab and opens that statement on
 * dm->cds_xscxtj, which the counting tabs share. chart() draws what statistics() last opened and
 * runs no query of its own. Changing the tab closes the shared result, so statistics() has to run
 * again before a chart can be drawn.
 */
#include "reports/xscx.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "reports/figuresql.h"
#include "reports/funnelparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// One counting tab: the key of its SQL text, the result fields its grid and chart read, and the
// captions shown for them.
struct SalesCountInfo {
    const char* statement;
    const char* label;
    const char* count;
    const char* caption; // of the label column
    const char* title;   // of the chart
    const char* amount;
    const char* income;
};

// The rows stand in the order of the Tab values from ByDay on, because the code looks them up by
// tab minus ByDay: BySalesperson is 3 and ByDay is 1, so it finds row 2.
const SalesCountInfo kSalesCounts[] = {
    {"sales_by_day", "rq", "rqxss", "日期", "日期销售统计图", "rqxsjg", "rqqtfy"},
    {"sales_by_month", "yf", "yfxss", "月份", "月份销售统计图", "yfxsjg", "yfqtfy"},
    {"sales_by_salesperson", "xsy", "xsyxss", "销售员", "销售员销售统计图", "xsyxsjg", "xsyqtfy"},
};

} // namespace

Txscxf::Txscxf(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("xscxf"));
    setWindowTitle(S("销售查询"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = StatsToolBar(this, layout);
    SpeedButton1 = StatsTool(this, bar, {.caption = S("检索")}, [this] { search(); });
    SpeedButton2 = StatsTool(this, bar, {.caption = S("统计")}, [this] { statistics(); });
    SpeedButton5 = StatsTool(this, bar, {.caption = S("图表")}, [this] { chart(); });
    SpeedButton5->setToolTip(S("统计车系结果图表显示"));
    close_btn = StatsTool(this, bar, {.caption = S("关闭")}, [this] { CloseStatsForm(this); });

    auto* panel = new QHBoxLayout;
    layout->addLayout(panel);
    auto label = [this, panel](const char* text) { panel->addWidget(new QLabel(S(text), this)); };
    label("底盘号");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    TypeInCapitals(Edit1);
    panel->addWidget(Edit1);
    AddDateRange(this, panel, "销售日期", &DateTimePicker1, "DateTimePicker1", &DateTimePicker2, "DateTimePicker2");
    label("二级网点");
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    panel->addWidget(Edit3);
    panel->addStretch(1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    const char* captions[TabCount] = {"所有", "按日期统计", "按月份统计", "按销售员统计"};
    for (int t = 0; t < TabCount; ++t) {
        grids[t] = new DataGrid;
        grids[t]->setObjectName(QStringLiteral("grid%1").arg(t));
        grids[t]->setDataSet(t == All ? dm->cds_xscx : dm->cds_xscxtj);
        PageControl1->addTab(grids[t], S(captions[t]));
    }
    grids[All]->setColumns({{"xsdh", S("销售单号")},
                            {"xsjg", S("销售价格")},
                            {"qtfy", S("总收入")},
                            {"xsrq", S("销售日期")},
                            {"xsy", S("销售员")},
                            {"yhmc", S("客户名称")},
                            {"tcrq", S("提车日期")},
                            {"xh", S("型号"), 170},
                            {"ys", S("颜色")},
                            {"cx", S("车系")},
                            {"wlh", S("物料号"), 170},
                            {"dph", S("底盘号"), 160}});
    for (int t = ByDay; t < TabCount; ++t) {
        const SalesCountInfo& c = kSalesCounts[t - ByDay];
        grids[t]->setColumns({{QLatin1String(c.label), S(c.caption)},
                              {QLatin1String(c.count), S("销售车数")},
                              {QLatin1String(c.amount), S("销售总价")},
                              {QLatin1String(c.income), S("销售总收入")}});
    }
    // The counting grids look at one dataset but name different fields, rq against yf for example,
    // so a result left open would not fit the columns of the next tab.
    connect(PageControl1, &QTabWidget::currentChanged, this, [] { dm->cds_xscxtj->Close(); });
    releaseWhenClosed([] {
        dm->cds_xscx->Close();
        dm->cds_xscxtj->Close();
    });
    setFocusProxy(Edit1);
}

void Txscxf::firstShown() {
    RunGuarded([this] {
        PresetMonthToDate(DateTimePicker1, DateTimePicker2);
        PresetBranch(Edit3);
    });
}

void Txscxf::search() {
    // Moving to the list tab first also closes an open count, through the currentChanged handler,
    // when another tab was current.
    PageControl1->setCurrentIndex(All);
    QueryBuilder q(FigureSql("sales_records"), {{QStringLiteral("jxsh"), DealerCode},
                                                 {QStringLiteral("d1"), DateTimePicker1->value()},
                                                 {QStringLiteral("d2"), DateTimePicker2->value()}});
    // The chassis text is trimmed first, so stray spaces do not become part of the pattern.
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(Edit1->text().trimmed()));
    q.applyTo(*dm->cds_xscx);
    dm->cds_xscx->Open();
    ShowThroughDateMask(dm->cds_xscx->FindField(QStringLiteral("xsrq")));
}

void Txscxf::statistics() {
    // The list tab has no row in the table; without this step its index would be 0 - 1 = -1. The
    // tab is changed before the query opens, since the change closes the dataset that is about to
    // be filled.
    if (PageControl1->currentIndex() == All) PageControl1->setCurrentIndex(ByDay);
    const SalesCountInfo& c = kSalesCounts[PageControl1->currentIndex() - ByDay];
    OpenWith(*dm->cds_xscxtj, FigureSql(c.statement),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("d1"), DateTimePicker1->value()},
              {QStringLiteral("d2"), DateTimePicker2->value()}});
}

void Txscxf::chart() {
    ClientDataSet* ds = dm->cds_xscxtj;
    const int tab = PageControl1->currentIndex();
    // A chart needs rows that statistics() opened for this very tab; on the list tab, or after a
    // tab change has closed the result, the click does nothing.
    if (tab == All || !ds->Active() || ds->IsEmpty()) return;
    const SalesCountInfo& c = kSalesCounts[tab - ByDay];
    ShowCountChart(this, ds, QLatin1String(c.label), QLatin1String(c.count), S(c.title), S("销售数"));
}

} // namespace tarvik
