/*
 * Shows the dealer's fund plans on one tab and the vehicles received against them on another, both
 * narrowed by the same filters. A single search action serves the tab in front: the plans go
 * through the list form's own search, the receipts through a query built here on a separate
 * dataset. planTerms holds the shared conditions, so a change there affects both. New and existing
 * plans are handed to a modal form chosen by class name, while deletion is done here on the list's
 * dataset.
 */
#include "organisation/zjjh.h"

#include "core/datam.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/vehiclecolumns.h"
#include "organisation/orgsql.h"
#include "organisation/sitesql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "prospects/prospectcolumns.h"
#include "prospects/prospectlinks.h"
#include "prospects/visitforms.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

const QString kPlanWarn = QStringLiteral("警告信息");

} // namespace

Tzjjhf::Tzjjhf()
    : ListForm({.formName = QStringLiteral("zjjhf"),
                .caption = QStringLiteral("资金计划"),
                .dataSet = dm->cds_zjjh,
                .keyFields = QStringLiteral("lsh"),
                .filtersPerRow = 4}) {
    // Just the shared plan dataset is closed here; the receipts dataset is created for this form.
    // dm is tested at closing time because it may no longer exist then.
    releaseWhenClosed([] {
        if (dm) dm->cds_zjjh->Close();
    });
    MonthEdit = addFilter(QStringLiteral("年月"), new MaskEdit(QStringLiteral("!9999/99;0; ")));
    MonthEdit->setObjectName(QStringLiteral("ny_edit"));
    SeriesEdit = addFilter(QStringLiteral("车型"), new QLineEdit);
    SeriesEdit->setObjectName(QStringLiteral("cx_edit"));
    FromEdit = addFilter(QStringLiteral("创建日期"), new DBDateEdit);
    FromEdit->setObjectName(QStringLiteral("ksrq"));
    ToEdit = addFilter(QStringLiteral("至"), new DBDateEdit);
    ToEdit->setObjectName(QStringLiteral("jsrq"));

    grid()->setColumns(QVector<GridColumn>({{"lsh", "流水号"},
                                            {"yf", "年月"},
                                            {"bh", "计划类别"},
                                            {"cx", "车系"},
                                            {"xh", "型号"},
                                            {"ys", "颜色"},
                                            {"qckccb", "期初库存成本"},
                                            {"qcrq", "初期日期"},
                                            {"cgcb", "采购成本"},
                                            {"cgsl", "采购数量"},
                                            {"cgje", "预计采购金额"},
                                            {"cgrq", "采购日期"},
                                            {"xscb", "销售成本"},
                                            {"xssl", "销售数量"},
                                            {"xsje", "销售金额"},
                                            {"xsrq", "销售日期"},
                                            {"qmkccb", "期末库存成本"},
                                            {"czy", "填表人"},
                                            {"rq", "填表日期"},
                                            {"zt", "状态"},
                                            {"memo", "备注"},
                                            {"shr", "审核人"},
                                            {"shsj", "审核时间"},
                                            {"shyj", "审核意见"}}));
    grid()->setFooterVisible(true);
    grid()->addFooterSummary(
        SummaryItem(QStringLiteral("lsh"), SummaryKind::Count, QStringLiteral("共%1条")));
    // OpenAction is assigned further down; the lambda reads it at the double click, by which time
    // it is set.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    cds_rkcltj = NewListDataSet(this, QStringLiteral("cds_rkcltj"), QStringLiteral("dsp_rkml"));
    ReceiptGrid = new DataGrid;
    ReceiptGrid->setObjectName(QStringLiteral("rk_grid"));
    ReceiptGrid->setDataSet(cds_rkcltj);
    // The plan's own columns, then the received vehicle's, whose chassis number is captioned "底盘号 " here.
    QVector<GridColumn> receiptColumns{{"lsh", "流水号"},    {"yf", "年月"},       {"bh", "计划类别"},
                                       {"cgcb", "采购成本"}, {"cgsl", "采购数量"}, {"cgje", "预计采购金额"}};
    // The loop variable is a copy, so the different caption stays in this grid and the common
    // column definitions are not altered.
    for (GridColumn column : ReceivedVehicleColumns()) {
        if (column.fieldName == QLatin1String("dph")) column.caption = QStringLiteral("底盘号 ");
        receiptColumns.append(column);
    }
    ReceiptGrid->setColumns(receiptColumns);
    ReceiptGrid->setFooterVisible(true);
    ReceiptGrid->addFooterSummary(
        SummaryItem(QStringLiteral("zyh"), SummaryKind::Count, QStringLiteral("共%1台")));
    ReceiptGrid->setNavigatorButtons(NavAll);
    const ListTabPages pages =
        PutTabsOverGrid(this, "PageControl1", {QStringLiteral("检索结果"), QStringLiteral("车辆入库明细")});
    Pages = pages.tabs;
    // Pages must be added in the order of the tab titles, because the tab index is used directly
    // as the stack index: 0 shows the plans, 1 the receipts.
    pages.stack->addWidget(grid());
    pages.stack->addWidget(ReceiptGrid);
    QStackedWidget* stack = pages.stack;
    // Changing tabs merely switches the page. The receipts are not queried by it, so they show the
    // result of their last search, or nothing, until the user searches again.
    connect(Pages, &QTabBar::currentChanged, stack, &QStackedWidget::setCurrentIndex);

    SearchAction =
        addAction({.caption = QStringLiteral("检索"), .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                  [this] { RunSearch(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    NewAction = addAction({.caption = QStringLiteral("新建")}, [this] { NewPlan(); });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { OpenPlan(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { DeletePlan(); });
    // Works on the plan grid whichever tab is in front, and does nothing while that list is closed
    // or empty.
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [this] {
        if (dataSet()->Active() && !dataSet()->IsEmpty()) ExportGridToFile(grid());
    });
    ExportAction->setToolTip(QStringLiteral("普通EXCEL导出"));

    // Starts the range at the first of the current month: with today as "20240517", the first six
    // characters plus "01" give "20240501", and the range ends on the 17th.
    const QString today = ProspectToday();
    FromEdit->setValue(today.left(6) + QStringLiteral("01"));
    ToEdit->setValue(today);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Adds the conditions common to both searches. alias is put before each column name and brings its
// own dot: "z." gives "z.jxsh", an empty one gives "jxsh". Both queries must therefore offer these
// columns under the alias they pass.
void Tzjjhf::planTerms(QueryBuilder& q, const QString& alias) const {
    q.where(alias + QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    // Cutting rq to eight characters compares the day alone, so a plan created at any time on the
    // last day is still included. One arg call fills both %1 marks.
    q.where(QStringLiteral("substr(%1rq, 1, 8) >= :ksrq and substr(%1rq, 1, 8) <= :jsrq").arg(alias),
            {{QStringLiteral("ksrq"), FromEdit->value()}, {QStringLiteral("jsrq"), ToEdit->value()}});
    // The mask's separator is not part of the month: six digits "yyyymm".
    q.optional(alias + QStringLiteral("yf = :yf"), QStringLiteral("yf"),
               ValueOrNull(MonthEdit->value().remove(QLatin1Char('/'))));
    // Finds the typed text anywhere in the series, unlike the month above, which must match
    // exactly.
    q.optional(QStringLiteral("instr(%1cx, :cx) > 0").arg(alias), QStringLiteral("cx"),
               ValueOrNull(SeriesEdit->text()));
}

QueryBuilder Tzjjhf::buildQuery() {
    QueryBuilder q(SiteSql("fund_plans"));
    planTerms(q, QString());
    return q;
}

// Both tabs share this label, so it is set after either search; a result with rows clears and
// hides it.
void Tzjjhf::showEmpty(bool empty) {
    countLabel()->setText(empty ? QStringLiteral("您选择的范围内没有数据记录。") : QString());
    countLabel()->setVisible(empty);
}

// If the list's own search does not go through, the method returns at once and leaves the message
// as it was. The receipts are outside that search, which is why their query is applied and opened
// by hand.
void Tzjjhf::RunSearch() {
    if (Pages->currentIndex() == Plans) {
        if (!search()) return;
        showEmpty(dataSet()->IsEmpty());
        return;
    }
    QueryBuilder q(SiteSql("fund_plan_receipts"));
    planTerms(q, QStringLiteral("z."));
    q.applyTo(*cds_rkcltj);
    cds_rkcltj->Open();
    showEmpty(cds_rkcltj->IsEmpty());
}

void Tzjjhf::NewPlan() {
    ClientDataSet* ds = dataSet();
    // Before the first search the dataset is still closed; it is opened here so that the modal
    // form finds it active. Rows already listed are left in place.
    if (!ds->Active()) OpenWith(*ds, SiteSql("fund_plan_none"));
    ShowFormModal({.className = QStringLiteral("Tzjjhbjf"), .openMode = QStringLiteral("new")});
}

void Tzjjhf::OpenPlan() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    ShowFormModal({.className = QStringLiteral("Tzjjhbjf"), .openMode = QStringLiteral("open")});
}

// Refuses a plan with status "2", which counts as reviewed, and asks before deleting any other.
void Tzjjhf::DeletePlan() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (OrgText(ds, "zt") == QLatin1String("2")) {
        MessageBox(QStringLiteral("对不起，该单据已审核不能删除！           "), kPlanWarn, MsgIcon::Warning);
        return;
    }
    if (MessageBox(QStringLiteral("确认要删除选中的单据吗？                "), kPlanWarn, MsgIcon::Warning,
                   {mbYes, mbNo}, mbNo) != mbYes)
        return;
    // The row leaves the local list first and is then applied to the server. If that fails,
    // CancelUpdates brings it back; if it succeeds, no new search is needed because the row is
    // already gone.
    ds->Delete();
    if (!ApplyChanges(*ds)) {
        ds->CancelUpdates();
        MessageBox(QStringLiteral("单据删除出错，请重试。            "), QStringLiteral("出错信息"),
                   MsgIcon::Error);
        return;
    }
    MessageBox(QStringLiteral("单据删除成功！            "), QStringLiteral("提示信息"),
               MsgIcon::Information);
}

} // namespace tarvik
