/*
 * Fills the waybill list from the shared dataset cds_ydxx and keeps its counts apart in cds_ydtj,
 * which the month and series grids both show. The tab bar and stack_ must stay on the same index,
 * because page() reads the tab and the actions decide by it what they may do. RunSearch loads the
 * list through buildQuery and adds its rows up into the count label. Acceptance and log first load
 * their dialog's dataset by the ydh of the current row, then run the dialog modally.
 */
#include "orders/ydxx.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "orders/ddys.h"
#include "orders/dhjhrules.h"
#include "orders/followrules.h"
#include "orders/wlxx.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "prospects/prospectcolumns.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

Tydxxf::Tydxxf()
    : ListForm({.formName = QStringLiteral("ydxxf"),
                .caption = QStringLiteral("运单处理"),
                .dataSet = dm->cds_ydxx,
                .keyFields = QStringLiteral("ydh"),
                .filtersPerRow = 4}) {
    // The dataset belongs to the data module and outlives this window, so it is closed explicitly.
    releaseWhenClosed([] { dm->cds_ydxx->Close(); });
    WaybillEdit = addFilter(QStringLiteral("运单号"), new QLineEdit);
    WaybillEdit->setObjectName(QStringLiteral("Edit1"));
    UpperCaseInput(WaybillEdit);
    const DateRangeControls dates = MakeDateRange();
    DateFrom = dates.from;
    DateTo = dates.to;
    addFilter(QStringLiteral("开单日期"), dates.row);
    OrderEdit = addFilter(QStringLiteral("订单流水号"), new QLineEdit);
    OrderEdit->setObjectName(QStringLiteral("Edit2"));
    UpperCaseInput(OrderEdit);
    StatusBox = addFilter(QStringLiteral("状态"), new QComboBox);
    StatusBox->setObjectName(QStringLiteral("ComboBox1"));
    // This entry carries no code and must stay first: buildQuery takes index 0 as no restriction
    // and binds the code of the others to zt.
    StatusBox->addItem(QStringLiteral("所有"));
    StatusBox->addItem(QStringLiteral("未验收"), QStringLiteral("1"));
    StatusBox->addItem(QStringLiteral("已验收"), QStringLiteral("2"));

    // The order of the tabs must match enum Page, since page() casts the tab index straight to it.
    const ListTabPages pages = PutTabsOverGrid(this, "tabs", {"查询结果", "按月份", "按车系"});
    Tabs = pages.tabs;
    stack_ = pages.stack;
    // The stack numbers its pages in the order they are added, so the list has to go in first,
    // then the month grid, then the series grid.
    stack_->addWidget(grid());
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns(WideColumns({{"ydh", "运单号"},       {"xszyh", "订单流水号"},  {"bs", "板数"},
                        {"cls", "车辆数"},       {"yss", "验收数"},        {"yjddsj", "预计到达时间"},
                        {"sjddsj", "实际到达时间"}, {"wlsh", "物流商号"},  {"wlsjc", "物流商简称"},
                        {"zt", "状态"},          {"sdcs", "送达城市"},     {"jhdd", "交货地点"},
                        {"ysjjsj", "运输交接时间"}, {"lxr", "联系人"},     {"lxrdh", "联系人电话"},
                        {"sjlxr", "司机"},       {"sjlxdh", "司机电话"},   {"ysfs", "运输方式"},
                        {"bz", "备注"},          {"pf", "评分"},           {"pfmemo", "评分备注"}}));
    // Only the drawn text changes; the dataset keeps the code in zt, which the search compares.
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        const QString name = c.field.FieldName().toLower();
        const QString v = c.value.toString().trimmed();
        if (name == QLatin1String("zt")) {
            s.text = WaybillStatusLabel(v);
            s.foreground = Qt::red;
        } else {
            PaintStamp(c, s);
        }
    });
    // Both grids hang on cds_ydtj, so counting by series replaces the counts by month. Their
    // columns differ by field: yf and its counts for months, cx and its counts for series.
    auto statGrid = [this](const char* name, const QVector<GridColumn>& columns) {
        auto* g = new DataGrid(stack_);
        g->setObjectName(QString::fromLatin1(name));
        g->setDataSet(dm->cds_ydtj);
        g->setColumns(columns);
        stack_->addWidget(g);
        return g;
    };
    MonthGrid = statGrid("DBGrid2", {{"yf", "月份"}, {"yfyds", "运单数"}, {"yfbs", "板数"}, {"yfcls", "车辆数"},
                                     {"yfyss", "验收数"}});
    SeriesGrid = statGrid("DBGrid3", {{"cx", "车系"}, {"cxyds", "运单数"}, {"cxbs", "板数"}, {"cxcls", "车辆数"}});
    // Changing the tab only turns the page; the counts are read again when 统计 runs.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { stack_->setCurrentIndex(i); });

    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B020501")},
                             [this] { RunSearch(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B020502")},
                           [this] { openAcceptance(); });
    LogAction = addAction({.caption = QStringLiteral("路途"), .rightCode = QStringLiteral("B020503")},
                          [this] { openLog(); });
    StatsAction = addAction({.caption = QStringLiteral("统计"), .rightCode = QStringLiteral("B020504")},
                            [this] { statistics(); });
    ExportAction = addAction({.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B020505")},
                             [this] { exportResult(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    setFocusProxy(WaybillEdit);
}

Tydxxf::~Tydxxf() = default;

// Index 1 is 未验收, so the first search is narrowed to zt = 1 unless the user picks another state.
void Tydxxf::firstShown() {
    StatusBox->setCurrentIndex(1);
    WaybillEdit->setFocus();
}

Tydxxf::Page Tydxxf::page() const {
    return Page(Tabs->currentIndex());
}

// A tab bar signals only a real change of index, so the stack is set here as well and does not
// depend on the signal.
void Tydxxf::showPage(Page p) {
    Tabs->setCurrentIndex(p);
    stack_->setCurrentIndex(p);
}

QueryBuilder Tydxxf::buildQuery() {
    QueryBuilder q(FollowSql("waybill_search"), {{QStringLiteral("jxsh"), DealerCode},
                                                  {QStringLiteral("d1"), DateFrom->value()},
                                                  {QStringLiteral("d2"), DateTo->value()}});
    q.optional(QStringLiteral("ydh = :ydh"), QStringLiteral("ydh"), WaybillEdit->text().trimmed());
    q.optional(QStringLiteral("xszyh = :xszyh"), QStringLiteral("xszyh"), OrderEdit->text().trimmed());
    // With 已验收 chosen, the condition zt = :zt is bound to "2".
    if (StatusBox->currentIndex() > 0)
        q.optional(QStringLiteral("zt = :zt"), QStringLiteral("zt"), StatusBox->currentData().toString());
    return q.orderBy(QStringLiteral("ydh"));
}

// Turns to the list first, because openAcceptance and exportResult work only from that page. The
// acceptance dialog calls this too, so the totals follow an acceptance.
void Tydxxf::RunSearch() {
    showPage(Results);
    bool ok = false;
    {
        // The inner block ends the busy notice before the rows are added up.
        BusyScope busy(stack_, QStringLiteral("正在检索数据，请稍候…… "));
        ok = search();
    }
    double loads = 0, cars = 0;
    if (ok) {
        // The totals come from the loaded rows: two waybills with bs 2 and 3 and cls 8 and 10 give
        // 2 waybills, 5 loads and 18 cars. The walk moves the cursor to the end, so it is put back
        // on the first row.
        for (dataSet()->First(); !dataSet()->Eof(); dataSet()->Next()) {
            loads += PlanNumber(dataSet(), "bs");
            cars += PlanNumber(dataSet(), "cls");
        }
        dataSet()->First();
    }
    countLabel()->setText(ok ? QStringLiteral("共【") + QString::number(dataSet()->RecordCount()) +
                                   QStringLiteral("】份运单，【") + ShortNumber(loads) + QStringLiteral("】板，【") +
                                   ShortNumber(cars) + QStringLiteral("】辆车！")
                             : QStringLiteral("共【0】份运单"));
    countLabel()->setVisible(true);
}

// The pages of counts have no current waybill to accept, hence the page test. The cars must be
// loaded before the dialog is built.
void Tydxxf::openAcceptance() {
    if (page() != Results || !HasRows(dataSet())) return;
    OpenWith(*dm->cds_ydys, FollowSql("waybill_cars"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("ydh"), PlanText(dataSet(), "ydh")}});
    Tddysf dialog(this);
    ExecModal(dialog);
}

void Tydxxf::openLog() {
    if (!HasRows(dataSet())) return;
    OpenWith(*dm2->cds_ysltxx, FollowSql("waybill_log"), {{QStringLiteral("ydh"), PlanText(dataSet(), "ydh")}});
    Twlxxf dialog(this);
    ExecModal(dialog);
}

// From the list it goes to the month page; on a page of counts it stays there. The turn must come
// before the statement is chosen, which depends on page(). Only the dealer and the dates restrict
// the counts, not the other filters, and the label is cleared because its totals describe the
// list.
void Tydxxf::statistics() {
    if (page() == Results) showPage(ByMonth);
    BusyScope busy(stack_, QStringLiteral("正在统计数据，请稍候…… "));
    OpenWith(*dm->cds_ydtj, FollowSql(page() == ByMonth ? "waybill_stats_month" : "waybill_stats_series"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("d1"), DateFrom->value()},
              {QStringLiteral("d2"), DateTo->value()}});
    countLabel()->clear();
}

void Tydxxf::exportResult() {
    if (page() != Results || !HasRows(dataSet())) return;
    ExportGridToFile(dataSet(), grid());
}

} // namespace tarvik
