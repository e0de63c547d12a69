/*
 * Lists the used cars in stock and, on the last tab, their cost lines. One set of filters feeds
 * two searches through addTerms: the stock search fills the shared dm2->cds_esc_clkc, and the cost
 * search fills the form's own cds_esc_fy. The first four tabs show the same fetched rows through a
 * local filter on zt, so moving between them needs no query, whereas entering the cost tab
 * searches at once. Tab order, the filter table and the Tab values have to stay in step.
 */
#include "usedcars/escclkc.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/gridexport.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escclkcxj.h"
#include "usedcars/escclxx.h"
#include "usedcars/escfy.h"
#include "usedcars/escparts.h"
#include "usedcars/escsc.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {

// Indexed by the tab, in the order of the captions in the constructor: index 2, 在库/待售, gives
// zt='1'. The cost tab has no entry, so it must be ruled out before indexing.
const char* const kStockTabFilters[] = {"", "zt='0'", "zt='1'", "zt='2'"};

// Position 6 places cm directly after dph and before cd. Reordering the first six names would move
// the car name elsewhere without any error.
QStringList stockFields(bool withName) {
    QStringList f{"jxsh", "jxsjc", "rksj", "zt",  "dd_zyh", "dph",  "cd",   "cllb", "cp",   "cx",   "ks",   "fdjlx",
                  "fdjh", "ll",    "bslx", "ys",  "ck",     "qtzz", "cph",  "gcrq", "xslc", "yyt",  "xsz",  "ylqx",
                  "byqx", "cjqk",  "sfdy", "fqfk", "zscs",  "bj",   "ygj",  "scj",  "pgj",  "dj",   "tcdd"};
    if (withName) f.insert(6, QStringLiteral("cm"));
    return f;
}

} // namespace

Tesc_clkc_f::Tesc_clkc_f()
    : ListForm({.formName = QStringLiteral("esc_clkc_f"),
                .caption = S("二手车车辆库存"),
                .dataSet = dm2->cds_esc_clkc,
                .keyFields = QStringLiteral("jxsh;dph"),
                .filtersPerRow = 4}) {
    cds_esc_fy = new ClientDataSet(QStringLiteral("cds_esc_fy"), this);
    cds_esc_fy->SetRemoteServer(dm2->cds_esc_clkc->RemoteServer());
    cds_esc_fy->SetProviderName(QStringLiteral("dsp_pub"));
    // The dealer's short name is looked up by jxsh in the global dealer dataset, so the cost query
    // does not have to deliver it.
    cds_esc_fy->AddLookupField(QStringLiteral("jxsjc"), FieldType::String, 40, QStringLiteral("jxsh"),
                               dm->GlobalJxsk_cds,
                               QStringLiteral("jxsh"), QStringLiteral("jxsjc"), S("经销商简称"));
    ClientDataSet* costs = cds_esc_fy;
    // The stock dataset is shared through dm2 and outlives the form. Without removing the filter,
    // its next user could see the rows of the last tab alone. The local pointer lets the lambda
    // reach the cost dataset without capturing the form.
    releaseWhenClosed([costs] {
        dm2->cds_esc_clkc->SetFiltered(false);
        dm2->cds_esc_clkc->Close();
        costs->Close();
    });
    DateCheck = new QCheckBox(S("入库日期"));
    DateCheck->setObjectName(QStringLiteral("DateCheck"));
    DateCheck->setChecked(true);
    QWidget* dates = UsedCarDateRange(FromDate, ToDate, DateCheck);
    connect(DateCheck, &QCheckBox::toggled, this, [this](bool on) {
        FromDate->setEnabled(on);
        ToDate->setEnabled(on);
    });
    addFilter(QString(), dates);
    VinEdit = addFilter(S("底盘号"), UpperCaseEdit(new QLineEdit));
    VinEdit->setObjectName(QStringLiteral("VinEdit"));
    SellerEdit = addFilter(S("收购客户名称"), new QLineEdit);
    SellerEdit->setObjectName(QStringLiteral("SellerEdit"));
    PlateEdit = addFilter(S("车牌号"), new QLineEdit);
    PlateEdit->setObjectName(QStringLiteral("PlateEdit"));

    // The position of each caption becomes its Tab value through currentTab(), so a tab inserted
    // here shifts the ones after it and the entries of kStockTabFilters with them.
    const ListTabPages pages =
        PutTabsOverGrid(this, "tabs", {S("全部"), S("未入库"), S("在库/待售"), S("已预订"), S("费用明细")});
    Tabs = pages.tabs;
    Pages = pages.stack;
    Pages->addWidget(grid());
    CostGrid = new DataGrid(this);
    CostGrid->setObjectName(QStringLiteral("CostGrid"));
    CostGrid->setDataSet(cds_esc_fy);
    CostGrid->setColumns({{QStringLiteral("jxsh"), S("经销商号")},
                          {QStringLiteral("jxsjc"), S("经销商简称")},
                          {QStringLiteral("dph"), S("底盘号")},
                          {QStringLiteral("fyxm"), S("费用项目")},
                          {QStringLiteral("je"), S("金额")},
                          {QStringLiteral("czy"), S("操作员")},
                          {QStringLiteral("rq"), S("日期")},
                          {QStringLiteral("memo"), S("备注")},
                          {QStringLiteral("cph"), S("车牌号")}});
    Pages->addWidget(CostGrid);
    grid()->setColumns(UsedCarStockColumns(stockFields(true)));
    ShowStockInTimes();
    Pages->setCurrentWidget(grid());
    connect(Tabs, &QTabBar::currentChanged, this, [this] { RunGuarded([this] { tabChanged(); }); });
    // Double-clicking runs the action rather than openClick() directly, so the right B090502
    // applies to it as it does to the button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    connect(CostGrid, &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });

    SearchAction = addAction({.caption = S("检索"),
                              .rightCode = QStringLiteral("B090501"),
                              .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] {
                                 // One button serves both searches, so the right and the busy text
                                 // are the same for cars and costs.
                                 if (currentTab() == Costs)
                                     searchCosts();
                                 else
                                     search();
                             });
    NewAction = addAction({.caption = S("新建")}, [this] { newClick(); });
    OpenAction = addAction({.caption = S("打开"), .rightCode = QStringLiteral("B090502")}, [this] { openClick(); });
    CostAction = addAction({.caption = S("费用"), .rightCode = QStringLiteral("B090503")}, [this] { costClick(); });
    ExportAction =
        addAction({.caption = S("导出"), .rightCode = QStringLiteral("B090504")}, [this] { exportClick(); });
    UploadAction = addAction({.caption = S("上传")}, [this] { uploadClick(); });
    UploadAction->setToolTip(S("将本地二手车数据上传至总部服务器"));
    CloseAction = addCloseAction(S("关闭"));
    countText = [](int rows) { return S("共检索到【 %1 】辆车辆信息").arg(rows); };
}

Tesc_clkc_f::Tab Tesc_clkc_f::currentTab() const {
    return Tab(Tabs->currentIndex());
}

void Tesc_clkc_f::setCurrentTab(Tab tab) {
    Tabs->setCurrentIndex(tab);
}

void Tesc_clkc_f::firstShown() {
    // The dates are prepared before the focus is set, so the seller edit is the one that has it at
    // the end.
    RunGuarded([this] {
        // 1. The upload only at its site.
        UploadAction->setVisible(CurrentSiteProfile().usedStockUpload);
        // 2. - 3.
        OpenUsedCarList(FromDate, ToDate, SearchAction);
        SellerEdit->setFocus();
    });
}

void Tesc_clkc_f::RunSearch() {
    SearchAction->run();
}

// Adds the conditions both searches share, so the cost tab covers exactly the cars the stock
// search would find. The first eight characters of rksj are compared as text with both ends
// included: with an end of 20240131, a car stored at any time that day is found. While the box is
// ticked, a row whose rksj is null drops out.
void Tesc_clkc_f::addTerms(QueryBuilder& q) const {
    if (DateCheck->isChecked())
        q.where(QStringLiteral("substr(rksj, 1, 8) >= :rk_from and substr(rksj, 1, 8) <= :rk_to"),
                {{QStringLiteral("rk_from"), FromDate->value()}, {QStringLiteral("rk_to"), ToDate->value()}});
    // The seller of the logged-in dealer's deals, also at a station of kind "5".
    const QString seller = SellerEdit->text().trimmed();
    if (!seller.isEmpty())
        q.where(QStringLiteral("rtrim(dd_zyh) in (select rtrim(zyh) from esc_jy where rtrim(jxsh) = :seller_dealer "
                               "and kh_mc like :seller)"),
                {{QStringLiteral("seller_dealer"), DealerCode.trimmed()}, {QStringLiteral("seller"), Contains(seller)}});
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(VinEdit->text().trimmed()));
    q.optional(QStringLiteral("cph like :cph"), QStringLiteral("cph"), Contains(PlateEdit->text().trimmed()));
    // A station of kind "5" sees the cars of all dealers; any other kind is held to its own. Both
    // sides are trimmed so that padding in the column does not hide a match.
    if (StationKind.trimmed() != QLatin1String("5"))
        q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
}

QueryBuilder Tesc_clkc_f::buildQuery() {
    QueryBuilder q(EscSaleSql("stock_list"));
    addTerms(q);
    q.orderBy(QStringLiteral("dph"));
    return q;
}

// The filter is switched off before counting, so the label gives what the search fetched, not what
// the tab shows. With 30 cars fetched and 12 of them at zt='1', the third tab lists 12 under a
// count of 30.
void Tesc_clkc_f::afterSearch() {
    ClientDataSet* ds = dataSet();
    ds->SetFiltered(false);
    countLabel()->setText(countText(ds->RecordCount()));
    // The comparison with Costs keeps the index inside the four-entry table.
    const QString filter = currentTab() < Costs ? QLatin1String(kStockTabFilters[currentTab()]) : QString();
    ds->SetFilter(filter);
    ds->SetFiltered(!filter.isEmpty());
}

void Tesc_clkc_f::searchCosts() {
    // The cost lines of the stock cars the filters find.
    QueryBuilder cars(EscSaleSql("stock_keys"));
    addTerms(cars);
    // Dealer and VIN are joined into one key, for example "D01|LSV123", so stock_keys must produce
    // its keys in the same form. The separator keeps different pairs from running into the same
    // text. The parameters of the inner query have to be handed over with its SQL, since its
    // placeholders are now part of the outer statement.
    QueryBuilder q(EscSaleSql("stock_costs") + QStringLiteral(" where rtrim(jxsh) || '|' || rtrim(dph) in (") +
                       cars.sql() + QStringLiteral(")"),
                   cars.params());
    q.applyTo(*cds_esc_fy);
    cds_esc_fy->Open();
    countLabel()->setText(S("共检索到【 %1 】条记录").arg(cds_esc_fy->RecordCount()));
    countLabel()->setVisible(true);
}

// The cost tab is read anew at each entry, because the filters may have changed since. The other
// tabs just change columns and filter on rows already fetched; the car name column appears on the
// first tab alone.
void Tesc_clkc_f::tabChanged() {
    if (currentTab() == Costs) {
        Pages->setCurrentWidget(CostGrid);
        SearchAction->run();
        return;
    }
    Pages->setCurrentWidget(grid());
    grid()->setColumns(UsedCarStockColumns(stockFields(currentTab() == All)));
    ClientDataSet* ds = dataSet();
    const QString filter = QLatin1String(kStockTabFilters[currentTab()]);
    ds->SetFilter(filter);
    ds->SetFiltered(!filter.isEmpty());
}

// Shows the current car for reading: saving is disabled and the controls are locked after the form
// is built and before it runs. The form works on the list's own dataset, so it shows whichever row
// is current there.
void Tesc_clkc_f::openClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    TForm_esc_clxx form(ds, this);
    form.save_btn->setEnabled(false);
    form.SetControlsEditable(false, palette().color(QPalette::Button));
    ExecModal(form);
}

void Tesc_clkc_f::costClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // The costs are loaded into the same dataset the cost tab displays, replacing the lines found
    // there. Entering that tab later searches again and restores them.
    Tesc_fyf::LoadCarCosts(cds_esc_fy);
    Tesc_fyf form(this, cds_esc_fy);
    ExecModal(form);
}

void Tesc_clkc_f::newClick() {
    Tesc_clkc_xj_f::OpenNew(this);
}

void Tesc_clkc_f::uploadClick() {
    try {
        UploadUsedCarsToHeadOffice(dm->SocketConnection1, dm->zb_sktcnt, DealerCode);
    } catch (const Error&) {
        // A failed upload is told as a warning and returns, so the success message below is not
        // reached.
        MessageBox(FailureWords(S("本地二手车信息上传失败！")), S("提示"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("已成功将本地二手车信息上传至总部服务器！"), S("提示"), MsgIcon::Information);
}

// Exports what the current tab shows. Dataset and grid must be passed as a pair, and an unopened
// or empty dataset produces no file and no message.
void Tesc_clkc_f::exportClick() {
    if (currentTab() == Costs) {
        if (cds_esc_fy->Active() && !cds_esc_fy->IsEmpty()) ExportGridToFile(cds_esc_fy, CostGrid);
        return;
    }
    ClientDataSet* ds = dataSet();
    if (ds->Active() && !ds->IsEmpty()) ExportGridToFile(ds, grid());
}

} // namespace tarvik
