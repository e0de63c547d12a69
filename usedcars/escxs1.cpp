/*
 * Shows the used-car sales and drives a sale from car choice to hand-over. Two shared data sets
 * stand behind it: the deals, which a search loads once and the tabs then only filter, and the
 * buyer prospects, which have their own query and grid on the first tab. A new sale goes through
 * the car picker, then the contract editor, then a fresh search. Voiding, deleting and handing
 * over first test the state of the loaded row, ask the user, and then run a statement; the list is
 * reloaded after success.
 */
#include "usedcars/escxs1.h"

#include "core/datam2.h"
#include "core/listscope.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/gridexport.h"
#include "usedcars/escclxs.h"
#include "usedcars/escparts.h"
#include "usedcars/escprint.h"
#include "usedcars/escxs1xj.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

// The filter of each deal tab on the loaded rows (none on 全部).
const char* const kTabFilters[] = {"", "", "zt1='1'", "zt1='2'", "zt1='3'", "zt1='4'", "zt1='5'", "zt1='0'",
                                   "cwzt='5'"};

} // namespace

// A deal is identified by jxsh and zyh together, since a station of kind 5 loads the deals of
// several dealers into one list.
Tesc_xs1_f::Tesc_xs1_f()
    : ListForm({.formName = QLatin1String(kUsedCarSaleList),
                .caption = S("二手车销售订单"),
                .dataSet = dm2->cds_esc_jy,
                .keyFields = QStringLiteral("jxsh;zyh"),
                .filtersPerRow = 5}) {
    // The data set belongs to dm2 and outlives this form, so the filter and the rows are released
    // here, or the next user of it would inherit them.
    releaseWhenClosed([] {
        dm2->cds_esc_jy->SetFiltered(false);
        dm2->cds_esc_jy->Close();
    });
    DateCaption = new QLabel(S("签约日期"));
    DateCaption->setObjectName(QStringLiteral("DateCaption"));
    addFilter(QString(), UsedCarDateRange(FromDate, ToDate, DateCaption));
    CustomerEdit = addFilter(S("客户名称"), new QLineEdit);
    CustomerEdit->setObjectName(QStringLiteral("CustomerEdit"));
    SalespersonEdit = addFilter(S("销售员"), new QLineEdit);
    SalespersonEdit->setObjectName(QStringLiteral("SalespersonEdit"));
    VinEdit = addFilter(S("底盘号"), UpperCaseEdit(new QLineEdit));
    VinEdit->setObjectName(QStringLiteral("VinEdit"));
    PlateEdit = addFilter(S("车牌号"), new QLineEdit);
    PlateEdit->setObjectName(QStringLiteral("PlateEdit"));

    // The captions must keep the order of the Tab enum and of kTabFilters, because currentTab
    // casts the index and the filter is looked up by it. For example 审核通过 is index 4, which is
    // Approved, with the filter zt1='3'.
    const ListTabPages pages = PutTabsOverGrid(this, "tabs",
                                               {S("未建档"), S("全部"), S("未确认"), S("已确认"), S("审核通过"),
                                                S("审核未通过"), S("已交车"), S("已作废"), S("已结账")});
    Tabs = pages.tabs;
    Pages = pages.stack;
    // The tabs stand below the grids.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        // Removed before the position is computed, as removal shifts the indexes: with the tabs at
        // 1 and the pages at 2, the pages move to 1 and the tabs go in at 2.
        box->removeWidget(Tabs);
        box->insertWidget(box->indexOf(Pages) + 1, Tabs);
    }
    Tabs->setShape(QTabBar::RoundedSouth);
    ProspectGrid = new DataGrid(this);
    ProspectGrid->setObjectName(QStringLiteral("ProspectGrid"));
    ProspectGrid->setDataSet(dm2->cds_esc_gkjd);
    ProspectGrid->setColumns(UsedCarBuyerColumns(true));
    Pages->addWidget(ProspectGrid);
    Pages->addWidget(grid());
    grid()->setColumns(UsedCarDealColumns(
        {"jxsh",  "jxsjc", "zt1",    "cwzt",    "zyh",     "dph",      "cm",       "cllb",     "ks",
         "bj",    "zgpmj", "cjj",    "dcml",    "khlx",    "qdkh",     "cp",       "cx",       "cph",
         "gcrq",  "xslc",  "xsy1",   "sglx",    "xsfx",    "kh_zyh1",  "kh_mc1",   "kh_sfzh1", "kh_memo1",
         "kh_address1", "kh_xb1", "kh_lxr1", "kh_lxdh1", "kh_dh1", "xjsj1", "xjczy1", "memo1"}));
    // Set before the signal is connected, so tabChanged does not run during construction; for that
    // reason the matching page is chosen by hand in the next line.
    Tabs->setCurrentIndex(All);
    Pages->setCurrentWidget(grid());
    connect(Tabs, &QTabBar::currentChanged, this, [this] { RunGuarded([this] { tabChanged(); }); });
    // Double clicks run the action, not the click method, so they pass the same right code as the
    // button. The action is created further down, which is fine because the lambda reads it only
    // when clicked.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    connect(ProspectGrid, &DataGrid::rowDoubleClicked, this, [this] { NewAction->run(); });

    SearchAction = addAction({.caption = S("检索"),
                              .rightCode = QStringLiteral("B090401"),
                              .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] {
                                 // One button serves two queries: the prospects on 未建档, the deals
                                 // on the other tabs.
                                 if (currentTab() == NotFiled)
                                     searchProspects();
                                 else
                                     search();
                             });
    NewAction = addAction({.caption = S("新建"), .rightCode = QStringLiteral("B090402")}, [this] { newClick(); });
    OpenAction = addAction({.caption = S("打开"), .rightCode = QStringLiteral("B090403")}, [this] { openClick(); });
    VoidAction = addAction({.caption = S("作废"), .rightCode = QStringLiteral("B090408")}, [this] { voidClick(); });
    UndoAction = addAction({.caption = S("删除"), .rightCode = QStringLiteral("B090407")}, [this] { undoClick(); });
    PrintAction = addAction({.caption = S("打印"), .rightCode = QStringLiteral("B090409")}, [this] { printClick(); });
    HandOverAction =
        addAction({.caption = S("交车"), .rightCode = QStringLiteral("B090406")}, [this] { handOverClick(); });
    // Shares its right code with printing, and does nothing while the deals are closed or empty.
    ExportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B090409")}, [this] {
        if (hasDeal()) ExportGridToFile(dataSet(), grid());
    });
    ExportAction->setToolTip(S("导出为Excel"));
    CloseAction = addCloseAction(S("关闭"));
    countText = [](int rows) { return S("共检索到【 %1 】份二手车销售单信息").arg(rows); };
}

Tesc_xs1_f::Tab Tesc_xs1_f::currentTab() const {
    return Tab(Tabs->currentIndex());
}

void Tesc_xs1_f::setCurrentTab(Tab tab) {
    Tabs->setCurrentIndex(tab);
}

bool Tesc_xs1_f::hasDeal() const {
    // Active is tested first, so a closed data set is not asked whether it is empty.
    return dataSet()->Active() && !dataSet()->IsEmpty();
}

QString Tesc_xs1_f::current(const char* field) const {
    return EscText(dataSet(), field);
}

void Tesc_xs1_f::firstShown() {
    // One guard covers the three steps, so a failure in one skips those after it.
    // HeadOfficeApproval is read here because openEditor copies it into the contract editor.
    RunGuarded([this] {
        OpenUsedCarList(FromDate, ToDate, SearchAction);
        VinEdit->setFocus();
        HeadOfficeApproval = ReadHeadOfficeApproval(HeadOfficeApproval);
    });
}

void Tesc_xs1_f::RunSearch() {
    SearchAction->run();
}

QueryBuilder Tesc_xs1_f::buildQuery() {
    QueryBuilder q(EscSaleSql("deals"));
    // Only the first eight characters are compared, so a time after the date does not matter:
    // 20240305143000 is cut to 20240305 and still falls within a range ending on 20240305, while
    // the full text would sort after it. Both date edits must give the same eight-character form.
    q.where(QStringLiteral("substr(xjsj1, 1, 8) >= :xj_from and substr(xjsj1, 1, 8) <= :xj_to"),
            {{QStringLiteral("xj_from"), FromDate->value()}, {QStringLiteral("xj_to"), ToDate->value()}});
    q.optional(QStringLiteral("kh_mc1 like :kh_mc1"), QStringLiteral("kh_mc1"), Contains(CustomerEdit->text().trimmed()));
    q.optional(QStringLiteral("xsy1 like :xsy1"), QStringLiteral("xsy1"), Contains(SalespersonEdit->text().trimmed()));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(VinEdit->text().trimmed()));
    q.optional(QStringLiteral("cph like :cph"), QStringLiteral("cph"), Contains(PlateEdit->text().trimmed()));
    // A station of kind "5" sees the sales of every dealer.
    if (StationKind.trimmed() != QLatin1String("5"))
        q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    // Unlike the dealer condition, this one holds for station kind 5 as well.
    q.where(QStringLiteral("xs = '1'"));
    q.orderBy(QStringLiteral("zyh1, zyh"));
    return q;
}

void Tesc_xs1_f::afterSearch() {
    // The count of the search; the tab's filter stays in force.
    ClientDataSet* ds = dataSet();
    // The filter goes off before counting: with 12 deals loaded and 3 of them on the current tab,
    // the label says 12.
    ds->SetFiltered(false);
    countLabel()->setText(countText(ds->RecordCount()));
    const QString filter = QLatin1String(kTabFilters[currentTab()]);
    ds->SetFilter(filter);
    ds->SetFiltered(!filter.isEmpty());
}

void Tesc_xs1_f::searchProspects() {
    QueryBuilder q(EscSaleSql("buyers_not_sold"), {{QStringLiteral("sold"), S("已成交")}});
    q.dateRange(QStringLiteral("jqrq"), FromDate->value(), ToDate->value());
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    q.optional(QStringLiteral("khdw like :khdw"), QStringLiteral("khdw"), Contains(CustomerEdit->text().trimmed()));
    ListScope scope;
    // The dealer condition is already in the query above, so the scope is left to limit by
    // salesperson only, through czy.
    scope.dealerColumn.clear();
    scope.salespersonColumns = {QStringLiteral("czy")};
    ScopeToOperator(q, scope);
    q.orderBy(QStringLiteral("zyh"));
    ClientDataSet* ds = dm2->cds_esc_gkjd;
    q.applyTo(*ds);
    ds->Open();
    countLabel()->setText(S("共检索到【 %1 】份客户接待纪录").arg(ds->RecordCount()));
    // This path does not go through search(), so the label is shown here explicitly.
    countLabel()->setVisible(true);
}

// Switching tabs runs no query. The same two date edits serve both lists, so the caption changes
// with the column they limit: jqrq for prospects, xjsj1 for deals.
void Tesc_xs1_f::tabChanged() {
    const bool prospects = currentTab() == NotFiled;
    DateCaption->setText(prospects ? S("接洽日期") : S("签约日期"));
    Pages->setCurrentWidget(prospects ? static_cast<QWidget*>(ProspectGrid) : grid());
    if (prospects) return;
    ClientDataSet* ds = dataSet();
    const QString filter = QLatin1String(kTabFilters[currentTab()]);
    ds->SetFilter(filter);
    // An empty filter text, as on 全部, switches filtering off and shows the loaded deals in full.
    ds->SetFiltered(!filter.isEmpty());
}

void Tesc_xs1_f::openEditor(const QString& mode) {
    Tesc_xs1_xj_f editor(this);
    editor.EditMode = mode;
    editor.HeadOfficeApproval = HeadOfficeApproval;
    ExecModal(editor);
}

void Tesc_xs1_f::newClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active()) return;
    // A deal being entered must not be filtered away: under 已交车 the filter zt1='5' would hide a
    // row without that state.
    ds->SetFiltered(false);
    LoadCarsForSale();
    Tesc_clxs_f picker(this);
    // Without a car chosen no contract opens: the list's current deal stays as it was.
    if (ExecModal(picker) != QDialog::Accepted) {
        // Brings back the filter switched off above when a deal tab is showing, without a new
        // query.
        tabChanged();
        return;
    }
    ClientDataSet* buyers = dm2->cds_esc_gkjd;
    // Buyer data is taken over only from 未建档, where the user can see which prospect is current; on
    // other tabs the contract starts without it.
    if (currentTab() == NotFiled && buyers->Active() && !buyers->IsEmpty()) CopyBuyerProspect(ds);
    openEditor(QStringLiteral("xj"));
    // Cancel ends a row still in edit, then CancelUpdates drops changes not yet applied, so
    // nothing left over from the editor stays when the search reloads.
    if (ds->State() != dsBrowse) ds->Cancel();
    ds->CancelUpdates();
    // Calls search() directly because the action would load the prospects on 未建档, and the new deal
    // belongs to the other list.
    search();
}

void Tesc_xs1_f::openClick() {
    if (!hasDeal()) return;
    openEditor(QStringLiteral("xg"));
}

void Tesc_xs1_f::voidClick() {
    if (!hasDeal()) return;
    if (current("zt1") != QLatin1String("1")) {
        MessageBox(S("只能作废未确认的销售单。"), S("提示"), MsgIcon::Information);
        return;
    }
    if (MessageBox(S("确认要作废该销售单吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    bool done = false;
    // An exception and a false result end in the same warning; only the exception leaves its cause
    // in the log.
    try {
        done = ChangeUsedCarSale("sale_void");
    } catch (const Error&) {
        LogCaught();
        done = false;
    }
    if (!done) {
        MessageBox(S("该销售单作废失败。"), S("提示"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("该销售单作废成功。"), S("提示"), MsgIcon::Information);
    refresh();
}

void Tesc_xs1_f::undoClick() {
    if (!hasDeal()) return;
    const QString state = current("zt1");
    // Passes an empty state as well as 0 and 1, the states filtered under 已作废 and 未确认; with 2 to 5
    // the deal is refused.
    if (!state.isEmpty() && state != QLatin1String("0") && state != QLatin1String("1")) {
        MessageBox(S("只能删除未确认的销售单。"), S("提示"), MsgIcon::Information);
        return;
    }
    if (MessageBox(S("确认要删除该销售单吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    bool done = false;
    try {
        // The chassis number goes along as an extra parameter, taken from the loaded row.
        done = ChangeUsedCarSale("sale_undo", {{QStringLiteral("dph"), current("dph")}});
    } catch (const Error&) {
        LogCaught();
        done = false;
    }
    if (!done) {
        MessageBox(S("该销售单删除失败。"), S("提示"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("该销售单删除成功。"), S("提示"), MsgIcon::Information);
    SearchAction->run();
}

void Tesc_xs1_f::handOverClick() {
    if (!hasDeal()) return;
    if (current("zt1") != QLatin1String("3")) {
        MessageBox(S("只能交车审核通过的销售单。"), S("提示"), MsgIcon::Information);
        return;
    }
    if (MessageBox(S("确认要进行交车处理吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // Read once from the current row, so the stock check and the hand-over work on the same deal.
    const Params deal{{QStringLiteral("jxsh"), current("jxsh")}, {QStringLiteral("zyh"), current("zyh")},
                      {QStringLiteral("dph"), current("dph")}};
    try {
        HeadOfficeQuery q;
        q.open(EscSaleSql("car_in_stock"), ParamsUsedBy(EscSaleSql("car_in_stock"), deal));
        // A count of 0 stops the hand-over before anything is written; the list is refreshed
        // because the loaded row may be out of date.
        if (q.text(QStringLiteral("num")).toInt() == 0) {
            MessageBox(S("此车辆未在库存中，请检查。"), S("提示"), MsgIcon::Warning);
            refresh();
            return;
        }
        QString date, time;
        GetServerDate(&date, &time);
        // ParamsUsedBy picks the deal values the statement names; the operator, date and time are
        // added after it, with the date and time from the server and not from the workstation
        // clock.
        Params args = ParamsUsedBy(EscSaleSql("hand_over"), deal);
        args.append({QStringLiteral("jcr"), OperatorName});
        args.append({QStringLiteral("jcrq"), date});
        args.append({QStringLiteral("jcsj"), time});
        HeadOfficeQuery run;
        ExecuteWith(run.ds(), EscSaleSql("hand_over"), args);
    } catch (const Error&) {
        MessageBox(FailureWords(S("该销售单交车失败。")), S("提示"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("该销售单交车成功。"), S("提示"), MsgIcon::Information);
    refresh();
}

void Tesc_xs1_f::printClick() {
    if (!hasDeal()) return;
    ShowUsedCarSalePrint(this);
}

} // namespace tarvik
