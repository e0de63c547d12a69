/*
 * Shows used-car deals from two sides, purchase payment and sale receipt, as two grids over one
 * dataset. The current tab decides which grid is visible, which date and customer columns are
 * searched and which side the payment form opens on. Changing the tab searches again, because the
 * rows fetched for one side are not those of the other. Searches start through SearchAction, so
 * its right check applies to the tab change and RunSearch as well as to the button, and buildQuery
 * supplies the SQL. The dataset belongs to dm2 and is shared with the payment form, which reads
 * and updates its current row.
 */
#include "usedcars/esccw.h"

#include "core/datam2.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "usedcars/esccwmx.h"
#include "usedcars/escparts.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

// A row is identified by dealer and deal number together, since stations of kind "5" can list the
// deals of several dealers at once.
Tform_esc_cw::Tform_esc_cw()
    : ListForm({.formName = QStringLiteral("esc_cw"),
                .caption = S("二手车财务管理"),
                .dataSet = dm2->cds_esc_jy,
                .keyFields = QStringLiteral("jxsh;zyh"),
                .filtersPerRow = 5}) {
    // The dataset outlives the form because dm2 owns it, so it has to be closed explicitly.
    releaseWhenClosed([] { dm2->cds_esc_jy->Close(); });
    addFilter(S("建档日期"), UsedCarDateRange(FromDate, ToDate));
    StateBox = addFilter(S("款项状态"), new QComboBox);
    StateBox->setObjectName(QStringLiteral("StateBox"));
    // buildQuery compares these captions as text, so a caption changed here must be changed there
    // too. 全部 matches none of its branches and therefore sets no condition.
    StateBox->addItems({S("全部"), S("收购待付款"), S("收购已结账"), S("销售待付款"), S("销售已结账"), S("销售已开票")});
    KindBox = addFilter(S("收购类型"), new QComboBox);
    KindBox->setObjectName(QStringLiteral("KindBox"));
    KindBox->setEditable(true);
    KindBox->addItems({QString(), S("寄售"), S("置换"), S("报废"), S("过户"), S("固定资产处置")});
    PurchaserEdit = addFilter(S("收购员"), new QLineEdit);
    PurchaserEdit->setObjectName(QStringLiteral("PurchaserEdit"));
    FileEdit = addFilter(S("档案号"), UpperCaseEdit(new QLineEdit));
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    CustomerEdit = addFilter(S("客户名称"), new QLineEdit);
    CustomerEdit->setObjectName(QStringLiteral("CustomerEdit"));
    VinEdit = addFilter(S("底盘号"), UpperCaseEdit(new QLineEdit));
    VinEdit->setObjectName(QStringLiteral("VinEdit"));
    PlateEdit = addFilter(S("车牌号"), new QLineEdit);
    PlateEdit->setObjectName(QStringLiteral("PlateEdit"));
    SalespersonEdit = addFilter(S("销售员"), new QLineEdit);
    SalespersonEdit->setObjectName(QStringLiteral("SalespersonEdit"));

    // The captions must stay in the order of the Tab enum, Purchase 0 and Sale 1, because
    // currentTab casts the tab index straight to it.
    const ListTabPages pages = PutTabsOverGrid(this, "tabs", {S("收购付款"), S("销售收款")});
    Tabs = pages.tabs;
    Pages = pages.stack;
    Pages->addWidget(grid());
    grid()->setColumns(UsedCarDealColumns({"jxsh", "jxsjc", "zt", "cwzt", "zyh", "dph", "xjsj", "xjrmc", "xsymc",
                                           "kh_mc", "kh_lxr", "kh_lxdh", "kh_xb", "kh_sfzh", "kh_dh", "kh_address",
                                           "kh_memo", "cllb", "cp", "cx", "cph", "gcrq", "xslc", "memo"}));
    SaleGrid = new DataGrid(this);
    SaleGrid->setObjectName(QStringLiteral("SaleGrid"));
    SaleGrid->setDataSet(dm2->cds_esc_jy);
    SaleGrid->setColumns(UsedCarDealColumns({"jxsh", "jxsjc", "zt1", "cwzt", "zyh", "dph", "cllb", "cp", "cx", "cph",
                                             "gcrq", "xslc", "xsy1", "kh_zyh1", "kh_mc1", "kh_sfzh1", "kh_address1",
                                             "kh_memo1", "kh_xb1", "kh_lxr1", "kh_lxdh1", "kh_dh1", "xjsj1", "xjczy1",
                                             "memo1"}));
    Pages->addWidget(SaleGrid);
    Pages->setCurrentWidget(grid());
    // Connected only after the tabs exist, as adding the first tab to a QTabBar already emits this
    // signal. SearchAction is assigned further down; the lambda reads the member when it runs, not
    // now.
    connect(Tabs, &QTabBar::currentChanged, this, [this] {
        Pages->setCurrentWidget(currentGrid());
        SearchAction->run();
    });
    // The double click runs the action instead of calling paymentClick, so it passes the same
    // right check as the button.
    for (DataGrid* g : {grid(), SaleGrid})
        connect(g, &DataGrid::rowDoubleClicked, this, [this] { PaymentAction->run(); });

    SearchAction = addAction({.caption = S("检索"),
                              .rightCode = QStringLiteral("B090701"),
                              .busyText = QStringLiteral("正在检索数据，请稍候…… ")},
                             [this] { search(); });
    PaymentAction =
        addAction({.caption = S("款项"), .rightCode = QStringLiteral("B090702")}, [this] { paymentClick(); });
    // The export takes the visible grid, so the file has the columns of the side being looked at.
    ExportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B090703")}, [this] {
        if (dataSet()->Active() && !dataSet()->IsEmpty()) ExportGridToFile(dataSet(), currentGrid());
    });
    ColumnsAction = addAction({.caption = S("列")}, [] {});
    HelpAction = addAction({.caption = S("帮助")}, [] {});
    CloseAction = addCloseAction(S("关闭"));
}

Tform_esc_cw::Tab Tform_esc_cw::currentTab() const {
    return Tab(Tabs->currentIndex());
}

void Tform_esc_cw::setCurrentTab(Tab tab) {
    Tabs->setCurrentIndex(tab);
}

// Anything other than the purchase tab yields the sale grid.
DataGrid* Tform_esc_cw::currentGrid() const {
    return currentTab() == Purchase ? grid() : SaleGrid;
}

void Tform_esc_cw::RunSearch() {
    SearchAction->run();
}

void Tform_esc_cw::firstShown() {
    RunGuarded([this] {
        OpenUsedCarList(FromDate, ToDate, SearchAction);
        FileEdit->setFocus();
    });
}

// Dates are compared on the first eight digits of the stamp: 20240305143000 is cut to 20240305, so
// a deal created on the afternoon of the last day is still within the range. The purchase tab uses
// zt, xjsj and kh_mc, the sale tab their counterparts ending in 1.
QueryBuilder Tform_esc_cw::buildQuery() {
    QueryBuilder q(EscSaleSql("deals"));
    const Params range{{QStringLiteral("xj_from"), FromDate->value()}, {QStringLiteral("xj_to"), ToDate->value()}};
    const QString customer = CustomerEdit->text().trimmed();
    if (currentTab() == Purchase) {
        q.where(QStringLiteral("zt > '2' and substr(xjsj, 1, 8) >= :xj_from and substr(xjsj, 1, 8) <= :xj_to"), range);
        q.optional(QStringLiteral("kh_mc like :customer"), QStringLiteral("customer"), Contains(customer));
    } else {
        q.where(QStringLiteral("zt1 > '2' and substr(xjsj1, 1, 8) >= :xj_from and substr(xjsj1, 1, 8) <= :xj_to"),
                range);
        q.optional(QStringLiteral("kh_mc1 like :customer"), QStringLiteral("customer"), Contains(customer));
    }
    // The finance state cwzt is one column for both sides: blank while the purchase is unpaid, '1'
    // once it is settled, '4' when the sale is settled and '5' when it is invoiced. 收购已结账 and
    // 销售待付款 therefore share '1'. Null and blanks both count as unpaid.
    const QString state = StateBox->currentText();
    if (state == S("收购待付款"))
        q.where(QStringLiteral("coalesce(rtrim(cwzt), '') = ''"));
    else if (state == S("收购已结账") || state == S("销售待付款"))
        q.where(QStringLiteral("cwzt = '1'"));
    else if (state == S("销售已结账"))
        q.where(QStringLiteral("cwzt = '4'"));
    else if (state == S("销售已开票"))
        q.where(QStringLiteral("cwzt = '5'"));
    // These filters do not depend on the tab, so a purchase can also be found by its salesperson
    // and a sale by its purchaser.
    q.optional(QStringLiteral("xsymc like :xsymc"), QStringLiteral("xsymc"), Contains(PurchaserEdit->text().trimmed()));
    q.optional(QStringLiteral("sglx like :sglx"), QStringLiteral("sglx"), Contains(KindBox->currentText().trimmed()));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(VinEdit->text().trimmed()));
    q.optional(QStringLiteral("xsy1 like :xsy1"), QStringLiteral("xsy1"), Contains(SalespersonEdit->text().trimmed()));
    q.optional(QStringLiteral("cph like :cph"), QStringLiteral("cph"), Contains(PlateEdit->text().trimmed()));
    q.optional(QStringLiteral("zyh like :zyh"), QStringLiteral("zyh"), Contains(FileEdit->text().trimmed()));
    // Only a station of kind "5" sees the deals of other dealers. Both sides of the comparison are
    // trimmed, so trailing blanks in the column or the code do not hide rows.
    if (StationKind.trimmed() != QLatin1String("5"))
        q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    q.orderBy(QStringLiteral("zyh"));
    return q;
}

// PaymentSide has to be set before the form is shown, because its firstShown picks pages, buttons
// and lines by side. "SK" stands for the purchase tab here and "FK" for the sale tab.
void Tform_esc_cw::paymentClick() {
    if (!dataSet()->Active() || dataSet()->IsEmpty()) return;
    TForm_esc_cwmx form(this);
    form.PaymentSide = currentTab() == Purchase ? QStringLiteral("SK") : QStringLiteral("FK");
    ExecModal(form);
}

} // namespace tarvik
