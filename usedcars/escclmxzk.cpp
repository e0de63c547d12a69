/*
 * Lists the used-car register for a stock-in period and splits the loaded rows by tab, next to a
 * second form that shows filters over a dataset that is never opened. A search runs buildQuery on
 * the server, then afterSearch counts the rows and applies the current tab's filter. Changing tabs
 * refilters those rows without a new query. The register uses a shared dataset of dm2, so the form
 * clears the filter and closes it when it is released.
 */
#include "usedcars/escclmxzk.h"

#include "core/datam2.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "usedcars/escparts.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

// Indexed by Tab, so the order must match both the enum and the captions given to PutTabsOverGrid.
// The tab 已订 is index 2 and selects zt='2'.
const char* const kRecordTabFilters[] = {"", "zt='1'", "zt='2'", "zt='3'"};

} // namespace

Tesc_clmxzk_f::Tesc_clmxzk_f()
    : ListForm({.formName = QStringLiteral("esc_clmxzk_f"),
                .caption = S("二手车车辆明细"),
                .dataSet = dm2->cds_esc_clmxzk,
                .keyFields = QStringLiteral("jxsh;dph"),
                .filtersPerRow = 3}) {
    // The dataset belongs to dm2 and outlives the form. Clearing the filter before closing keeps
    // the next user of the dataset from inheriting this form's tab.
    releaseWhenClosed([] {
        dm2->cds_esc_clmxzk->SetFiltered(false);
        dm2->cds_esc_clmxzk->Close();
    });
    addFilter(S("入库日期"), UsedCarDateRange(FromDate, ToDate));
    CustomerEdit = addFilter(S("客户接待号"), new QLineEdit);
    CustomerEdit->setObjectName(QStringLiteral("CustomerEdit"));
    VinEdit = addFilter(S("底盘号"), new QLineEdit);
    VinEdit->setObjectName(QStringLiteral("VinEdit"));
    const ListTabPages pages = PutTabsOverGrid(this, "tabs", {S("全部"), S("在库"), S("已订"), S("已售")});
    Tabs = pages.tabs;
    pages.stack->addWidget(grid());
    pages.stack->setCurrentWidget(grid());
    QVector<GridColumn> columns = UsedCarStockColumns(
        {"jxsh", "jxsjc", "cm",   "dph",  "cd",   "cllb", "cp",   "cx",  "ks",   "fdjlx", "ll",     "bslx",   "ys",
         "ck",   "qtzz",  "cph",  "gcrq", "xslc", "yyt",  "xsz",  "ylqx", "byqx", "cjqk", "sfdy",  "fqfk",   "zscs",
         "bj",   "ygj",   "scj",  "pgj",  "dj",   "tcdd", "zt",   "rksj", "sg_zyh", "xs_zyh", "kh_zyh", "fdjh"});
    // The columns come from a set shared with the other used-car lists, so the captions that
    // differ here are replaced in this copy, before the grid receives it.
    for (GridColumn& c : columns) {
        if (c.fieldName == QLatin1String("ylqx")) c.caption = S("养路期限");
        if (c.fieldName == QLatin1String("sg_zyh")) c.caption = S("收购流水号");
        if (c.fieldName == QLatin1String("xs_zyh")) c.caption = S("销售流水号");
        if (c.fieldName == QLatin1String("kh_zyh")) c.caption = S("客户流水号");
    }
    grid()->setColumns(columns);
    ShowStockInTimes();
    connect(Tabs, &QTabBar::currentChanged, this, [this] { RunGuarded([this] { tabChanged(); }); });
    SearchAction = addAction({.caption = S("检索"),
                              .rightCode = QStringLiteral("B090601"),
                              .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] { search(); });
    // A closed or empty list is ignored silently, so no empty file is produced.
    ExportAction = addAction({.caption = S("导出")}, [this] {
        if (dataSet()->Active() && !dataSet()->IsEmpty()) ExportGridToFile(dataSet(), grid());
    });
    ExportAction->setToolTip(S("导出为Excel"));
    CloseAction = addCloseAction(S("关闭"));
    countText = [](int rows) { return S("共检索到【 %1 】辆车辆信息").arg(rows); };
}

Tesc_clmxzk_f::Tab Tesc_clmxzk_f::currentTab() const {
    return Tab(Tabs->currentIndex());
}

void Tesc_clmxzk_f::setCurrentTab(Tab tab) {
    Tabs->setCurrentIndex(tab);
}

void Tesc_clmxzk_f::firstShown() {
    RunGuarded([this] {
        OpenUsedCarList(FromDate, ToDate, SearchAction);
        CustomerEdit->setFocus();
    });
}

// The day limits include both ends. Only the first eight characters of rksj are compared, so a car
// stocked in the afternoon of 20240331 still matches an end date of 20240331; comparing the full
// time text would lose it.
QueryBuilder Tesc_clmxzk_f::buildQuery() {
    QueryBuilder q(EscSaleSql("records"));
    q.where(QStringLiteral("substr(rksj, 1, 8) >= :rk_from and substr(rksj, 1, 8) <= :rk_to"),
            {{QStringLiteral("rk_from"), FromDate->value()}, {QStringLiteral("rk_to"), ToDate->value()}});
    // Restricts the register to the user's own dealer code, except for station kind "5", which
    // gets the rows of every dealer.
    if (StationKind.trimmed() != QLatin1String("5"))
        q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    q.optional(QStringLiteral("kh_zyh like :kh_zyh"), QStringLiteral("kh_zyh"), Contains(CustomerEdit->text().trimmed()));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(VinEdit->text().trimmed()));
    q.orderBy(QStringLiteral("dph"));
    return q;
}

// The filter is switched off before counting, so the count line tells how many cars the search
// found, not how many the current tab shows. tabChanged then puts the tab's filter back.
void Tesc_clmxzk_f::afterSearch() {
    ClientDataSet* ds = dataSet();
    ds->SetFiltered(false);
    countLabel()->setText(countText(ds->RecordCount()));
    tabChanged();
}

// The filter text is set before filtering is switched, so the rows are never filtered by the
// previous tab's condition. An empty text turns filtering off.
void Tesc_clmxzk_f::tabChanged() {
    ClientDataSet* ds = dataSet();
    const QString filter = QLatin1String(kRecordTabFilters[currentTab()]);
    ds->SetFilter(filter);
    ds->SetFiltered(!filter.isEmpty());
}

namespace {

// The grid of 收购车辆 stays empty: a dataset of its own that is never opened.
ClientDataSet* emptyList() {
    // Created on first use and kept for the life of the program, so each opening of the form gets
    // the same dataset.
    static ClientDataSet* ds = new ClientDataSet(QStringLiteral("cds_qzsgcl"));
    return ds;
}

} // namespace

Tqzsgcl_f::Tqzsgcl_f()
    : ListForm({.formName = QStringLiteral("qzsgcl_f"), .caption = S("收购车辆"), .dataSet = emptyList()}) {
    DBDateEdit *from = nullptr, *to = nullptr;
    addFilter(S("接洽日期"), UsedCarDateRange(from, to));
    addFilter(S("客户名称"), new QLineEdit)->setObjectName(QStringLiteral("khmc"));
    addFilter(S("电话"), new QLineEdit)->setObjectName(QStringLiteral("dh"));
    SearchAction = addAction({.caption = S("检索")}, [] {});
    HelpAction = addAction({.caption = S("帮助")}, [] {});
    CloseAction = addCloseAction(S("关闭"));
    NewAction = addAction({.caption = S("新建")}, [] {});
    OpenAction = addAction({.caption = S("打开")}, [] {});
    DeleteAction = addAction({.caption = S("删除")}, [] {});
}

// The condition 1 = 0 is never true, so this query could return no rows even if it were run.
QueryBuilder Tqzsgcl_f::buildQuery() {
    return QueryBuilder(EscSaleSql("stock_list") + QStringLiteral(" where 1 = 0"));
}

} // namespace tarvik
