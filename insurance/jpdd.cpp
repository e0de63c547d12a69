/*
 * Runs the order list of one accessory kind, fixed when the form is made. The tab pages drive the
 * list: changing the tab runs the query, and buildQuery turns the tab index into a condition on
 * the state `ZT`. Opening an order loads its lines into the second data set and hands both sets to
 * the editor or to the detail view, depending on the state. Deleting applies both sets together,
 * while sending changes only the header row. Server refusals reach the form through
 * `LastRejection`, which both sets share.
 */
#include "insurance/jpdd.h"

#include "core/configure.h"
#include "core/datam.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/pubmodes.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "insurance/bxrules.h"
#include "insurance/bxsql.h"
#include "insurance/ddmxbrowse.h"
#include "insurance/gridcolumns.h"
#include "insurance/jpddgysxx.h"
#include "insurance/jpddrules.h"
#include "insurance/jpddxj.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/workforms.h"
#include "platform/win/system.h"
#include "pricing/pricingui.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const char* const kNoConnection = "连接应用服务器失败，无法操作！  ";

// `xh` does not come from the query; it is the calculated field the constructor adds to the order
// data set.
QVector<GridColumn> orderColumns() {
    return TitledColumns({{"xh", "序号"},       {"GYSMC", "供应商名称"}, {"DDH", "订单号"},   {"DDLX", "订单类型"},
                          {"RQ", "订单日期"},   {"ZT", "状态"},          {"KXZT", "款项状态"}, {"DHPZ", "订货品种数"},
                          {"DHJE", "订货金额"}, {"GHPZ", "供货品种数"},  {"GHJE", "供货金额"}, {"FKRQ", "付款日期"},
                          {"DGFS", "订购方式"}, {"CZYMC", "操作员"},     {"BZ", "备注"},       {"KHDAH", "供应商号"},
                          {"FC", "分厂"},       {"DHRQ", "到货日期"},    {"YSRQ", "入库日期"}},
                         {{"xh", 50}, {"GYSMC", 180}, {"DDH", 110}});
}

} // namespace

// Any kind other than "3" is taken as "2". The value is copied, so a later change of
// AccessoryOrderKind leaves an open list alone, and it must be set before the right codes and
// captions below are built.
Tjpdd_f::Tjpdd_f()
    : ListForm({.formName = QStringLiteral("jpdd_f"),
                .caption = S("订单"),
                .dataSet = new ClientDataSet(QStringLiteral("dd_cds")),
                .keyFields = QStringLiteral("DDH")}),
      Kind(AccessoryOrderKind == QLatin1String("3") ? QStringLiteral("3") : QStringLiteral("2")) {
    setOpensMaximised(true);
    dd_cds = dataSet();
    // The data set was created without an owner in the initializer list; with this parent the form
    // deletes it.
    dd_cds->setParent(this);
    dd_cds->SetProviderName(QStringLiteral("dd_dsp"));
    dd_cds->SetRemoteServer(dm->main_sktcnt);
    ddmx_cds = new ClientDataSet(QStringLiteral("ddmx_cds"), this);
    ddmx_cds->SetProviderName(QStringLiteral("dd_dsp"));
    ddmx_cds->SetRemoteServer(dm->main_sktcnt);
    // Both sets write to the same `LastRejection`, so the latest message wins. Whoever reports it
    // must clear it before applying.
    for (ClientDataSet* ds : {dd_cds, ddmx_cds})
        ds->OnReconcileError = [this](ClientDataSet&, const QString& message, RowChange::Kind) {
            LastRejection = message;
            return ReconcileAction::Skip;
        };
    dd_cds->AddCalcField(QStringLiteral("xh"), FieldType::Integer, 0, S("序号"));
    // Only the display is translated. The field keeps its code, so tests such as `ZT` = "1" still
    // work.
    dd_cds->DeclareField(QStringLiteral("ZT")).SetDisplayDecoder(
        [](const QVariant& v) { return AccessoryOrderStatusText(v.toString()); });

    DateTimePicker1 = addFilter(S("订单日期"), new DBDateEdit);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = addFilter(S("至"), new DBDateEdit);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (DBDateEdit* d : {DateTimePicker1, DateTimePicker2})
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    // The tabs must stay in the order of the enum Page, whose values also serve as state codes in
    // buildQuery: the tab at index 3 is Audited and lists the orders with `ZT` "3".
    const ListTabPages pages = PutTabsOverGrid(
        this, "PageControl1",
        {S("查询结果"), S("未确认"), S("已确认"), S("已审核"), S("已发送"), S("已到货"), S("已入库"), S("  统计  ")});
    PageControl1 = pages.tabs;
    stack_ = pages.stack;
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns(orderColumns());
    grid()->setToolTip(S("双击打开订单"));
    PaintNumberedCurrentRow(grid(), QStringLiteral("xh"), [](const CellContext& c, CellStyle& s) {
        if (c.field.FieldName().compare(QLatin1String("ZT"), Qt::CaseInsensitive) == 0 &&
            c.value.toString().trimmed() == QLatin1String("1"))
            s.foreground = QColor(Qt::red);
    });
    // The grid must be added first: the tab handler shows stack index 0 for the order pages and 1
    // for the statistics.
    stack_->addWidget(grid());
    // the statistics page: its grid and totals stay empty
    auto* stats = new QWidget(stack_);
    auto* statsLayout = new QVBoxLayout(stats);
    StatGrid = new DataGrid(stats);
    StatGrid->setObjectName(QStringLiteral("StatGrid"));
    auto* statsData = new ClientDataSet(QStringLiteral("tj_cds"), this);
    for (const char* f : {"gysh", "gysmc", "dds", "dhje", "yfje", "wfje"})
        statsData->AddFieldDef(QLatin1String(f), FieldType::String, 20);
    // Creates the set in memory from the field definitions, so this grid needs no provider or
    // server.
    statsData->CreateDataSet();
    StatGrid->setDataSet(statsData);
    StatGrid->setColumns({{QStringLiteral("gysh"), S("供应商号")}, {QStringLiteral("gysmc"), S("供应商")},
                          {QStringLiteral("dds"), S("订单数")},    {QStringLiteral("dhje"), S("订货金额")},
                          {QStringLiteral("yfje"), S("应发金额")}, {QStringLiteral("wfje"), S("未发金额")}});
    statsLayout->addWidget(StatGrid, 1);
    auto* totals = new QGridLayout;
    // Each total takes two grid columns: number 2 puts its caption in column 4 and its value in
    // column 5.
    auto total = [&](int column, const char* caption, const char* value) {
        totals->addWidget(new QLabel(S(caption), stats), 0, column * 2, Qt::AlignRight);
        auto* l = new QLabel(QLatin1String(value), stats);
        totals->addWidget(l, 0, column * 2 + 1);
        return l;
    };
    OrderCountLabel = total(0, "共计订单数：", "0");
    OrderAmountLabel = total(1, "共计订货金额：", "0.00");
    SettledLabel = total(2, "共计结清：", "0.00");
    PendingLabel = total(3, "共计待结：", "0.00");
    statsLayout->addLayout(totals);
    stack_->addWidget(stats);
    // Changing the tab is itself a search, except on the statistics page. Code that moves the tab
    // without wanting a query must block the signals of PageControl1.
    connect(PageControl1, &QTabBar::currentChanged, this, [this](int i) {
        stack_->setCurrentIndex(i == Statistics ? 1 : 0);
        if (i != Statistics) RunGuarded([this] { search(); });
    });

    // The button number and the kind together select the right code, so renumbering a button
    // changes the right it asks for.
    auto action = [this](int button, const char* caption, std::function<void()> body) {
        return addAction({.caption = S(caption), .rightCode = AccessoryOrderRight(Kind, button)}, std::move(body));
    };
    Search_btn = action(1, "检索", [this] { searchClick(); });
    New_btn = action(2, "新建", [this] { newClick(); });
    Open_btn = action(3, "打开", [this] { openClick(); });
    Delete_btn = action(4, "删除", [this] { deleteClick(); });
    Delete_btn->setToolTip(S("删除尚未确认的订单"));
    Send_btn = action(5, "发送", [this] { sendClick(); });
    Send_btn->setToolTip(S("将订单发送到厂家"));
    Arrive_btn = action(6, "到货", [] {});
    Check_btn = action(7, "验收", [] {});
    Return_btn = action(8, "退货", [] {});
    sl_btn = action(9, "受理", [] {});
    Sum_btn = action(10, "统计", [] {});
    Chart_btn = action(11, "图表", [] {});
    bsSkinSpeedButton1 = action(12, "导出", [] {});
    Help_btn = action(13, "帮助", [] {});
    Close_btn = addCloseAction(S("关闭"));
    // These actions carry no right code; the kind alone decides below which of them are visible.
    Site_btn = addAction({.caption = S("汽车精品网站")}, [this] { siteClick(); });
    Notice_btn = addAction({.caption = S("告用户书")}, [this] { documentClick(QStringLiteral("gyhs.jpg")); });
    Flow_btn = addAction({.caption = S("订货流程")}, [this] { documentClick(QStringLiteral("dhlc.jpg")); });
    Guide_btn = addAction({.caption = S("业务指导")}, [this] { documentClick(QStringLiteral("ywzd.doc")); });
    Supplier_btn = addAction({.caption = S("供应商信息")}, [this] { supplierClick(); });
    const bool accessories = Kind == QLatin1String("2");
    for (FormAction* a : {Site_btn, Notice_btn, Flow_btn, Guide_btn})
        a->setVisible(accessories);
    Supplier_btn->setVisible(!accessories);
    setWindowTitle(AccessoryCategory(Kind) + S("订单"));
    // Goes through the action, so a double click and the button share one path.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { Open_btn->run(); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout()->addWidget(StatusBar1);
    // The closing step captures the two data sets instead of the form, and closes the lines before
    // the orders they belong to.
    releaseWhenClosed([orders = dd_cds, lines = ddmx_cds] {
        lines->Close();
        orders->Close();
    });
}

Tjpdd_f::~Tjpdd_f() = default;

void Tjpdd_f::firstShown() {
    ListForm::firstShown();
    const QDate today = QDate::currentDate();
    // The pickers take their value as "yyyyMMdd", although they display it with dashes. addMonths
    // falls back to the last day of a shorter month: on 31 March the range starts at the end of
    // February.
    DateTimePicker1->setValue(today.addMonths(-1).toString(QStringLiteral("yyyyMMdd")));
    DateTimePicker2->setValue(today.toString(QStringLiteral("yyyyMMdd")));
    // Both connections are made to the main server's address; a failure stops 检索 and 新建.
    connectFailed_ = !ConnectBesideMainServer(dm->sc_sktcnt);
    // The call stands left of the ||, so the second connection is attempted even when the first
    // has failed, and either failure is remembered.
    connectFailed_ = !ConnectBesideMainServer(dm->main_sktcnt) || connectFailed_;
    // Without the blocker, a change of tab here would start a query before the operator asks for
    // one.
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(Results);
}

Tjpdd_f::Page Tjpdd_f::currentPage() const {
    return static_cast<Page>(PageControl1->currentIndex());
}

// Reports the result remembered from the first showing; it does not try to connect again.
bool Tjpdd_f::connected() {
    if (!connectFailed_) return true;
    ShowInfo(S(kNoConnection));
    return false;
}

QueryBuilder Tjpdd_f::buildQuery() {
    QueryBuilder q(BxSql("accessory_orders"), {{QStringLiteral("fwzh"), DealerCode},
                                               {QStringLiteral("d1"), DateTimePicker1->value()},
                                               {QStringLiteral("d2"), DateTimePicker2->value()},
                                               {QStringLiteral("dgfs"), Kind}});
    const int page = PageControl1->currentIndex();
    // Only pages 1 to 6 filter by state: on Sent (4) the condition is `ZT` = "4". Results lists
    // all states. The station, date range and kind are passed as parameters on each page.
    if (page >= Unconfirmed && page <= Stocked)
        q.where(QStringLiteral("ZT = :zt"), {{QStringLiteral("zt"), QString::number(page)}});
    q.orderBy(QStringLiteral("FWZH, FC, DDH"));
    return q;
}

void Tjpdd_f::searchClick() {
    if (!connected()) return;
    // The button searches across all states, so it first leaves a state page. The tab change
    // already runs the query, and returning here prevents a second one.
    if (PageControl1->currentIndex() != Results) {
        PageControl1->setCurrentIndex(Results); // runs the query of the page
        return;
    }
    search();
}

void Tjpdd_f::refreshOn(const QString& ddh) {
    if (currentPage() == Statistics) {
        // With the signals blocked the tab handler does not run, so the stack is switched by hand
        // and the search below stays the only one.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(Results);
        stack_->setCurrentIndex(0);
    }
    search();
    // An empty number means there is no order to return to, and the position the search left is
    // kept.
    if (!ddh.isEmpty() && dd_cds->Active()) dd_cds->Locate(QStringLiteral("DDH"), ddh);
}

// Station, branch `FC` and order number together identify the order. They are read from the
// current row, so callers check for rows first.
void Tjpdd_f::loadLines() {
    OpenWith(*ddmx_cds, BxSql("accessory_order_lines"),
             {{QStringLiteral("fwzh"), PolicyText(dd_cds, "FWZH")},
              {QStringLiteral("fc"), PolicyText(dd_cds, "FC")},
              {QStringLiteral("ddh"), PolicyText(dd_cds, "DDH")}});
}

// Expects dd_cds to be in insert or edit state already and the lines to be open. On acceptance the
// list is queried again and stands on the confirmed number.
void Tjpdd_f::showEditor() {
    Tjpdd_xj_f editor(dd_cds, ddmx_cds, Kind, this);
    if (ExecModal(editor) == QDialog::Accepted) {
        refreshOn(editor.ConfirmedNumber);
        return;
    }
    // The order matters: Cancel drops the row still being edited, then CancelUpdates drops changes
    // that were posted but not applied.
    if (dd_cds->State() != dsBrowse) dd_cds->Cancel();
    if (dd_cds->ChangeCount() > 0) dd_cds->CancelUpdates();
}

void Tjpdd_f::newClick() {
    if (!connected()) return;
    // The list holds only the new order until the next search.
    OpenWith(*dd_cds, BxSql("accessory_order_none"));
    OpenWith(*ddmx_cds, BxSql("accessory_lines_none"));
    // The editor works on the current row, so the new order must exist as an inserted row before
    // it opens.
    dd_cds->Append();
    showEditor();
}

void Tjpdd_f::openClick() {
    if (!HasRows(dd_cds)) return;
    loadLines();
    // Only unconfirmed orders may be edited; any other state gets the read-only view. The lines
    // are loaded before, as both windows need them.
    if (PolicyText(dd_cds, "ZT") == QLatin1String("1")) {
        dd_cds->Edit();
        showEditor();
        return;
    }
    Tddmx_browse_f detail(dd_cds, ddmx_cds, this);
    ExecModal(detail);
}

void Tjpdd_f::deleteClick() {
    if (!HasRows(dd_cds)) return;
    if (PolicyText(dd_cds, "ZT") != QLatin1String("1")) {
        ShowInfo(S("对不起，只有未确认的订单可以删除。  "));
        return;
    }
    if (AskOkCancel(S("订单【") + PolicyText(dd_cds, "DDH") + S("】即将删除，删除后将不可恢复，您确定要继续吗？  "), false) !=
        mbOk)
        return;
    // Kept now because the row is gone after Delete, while a refusal needs the number to find the
    // order again.
    const QString ddh = PolicyText(dd_cds, "DDH");
    loadLines();
    // Each pass deletes the first remaining line, so the loop ends when none is left. An order
    // without lines skips it.
    while (!ddmx_cds->IsEmpty()) {
        ddmx_cds->First();
        ddmx_cds->Delete();
    }
    dd_cds->Delete();
    // Otherwise a message from an earlier operation could be shown as the reason for this refusal.
    LastRejection.clear();
    // Header and lines go in one call with no error tolerated; a result above 0 means a refusal,
    // and both sets are then rolled back locally.
    if (ApplyUpdatesTogether({dd_cds, ddmx_cds}, 0) > 0) {
        // The order stays as the server keeps it; the server's word is shown.
        ddmx_cds->CancelUpdates();
        dd_cds->CancelUpdates();
        dd_cds->Locate(QStringLiteral("DDH"), ddh);
        if (!LastRejection.isEmpty()) ShowPlainMessage(LastRejection);
        return;
    }
    ShowInfo(S("订单已删除。  "));
}

void Tjpdd_f::sendClick() {
    if (!HasRows(dd_cds)) return;
    if (PolicyText(dd_cds, "ZT") != QLatin1String("3")) {
        ShowInfo(S("请选择状态为【已审核】的订单。  "));
        return;
    }
    bool sent = false;
    {
        BusyScope busy(this, S("正在发送订单，请稍候……"));
        StatusBar1->showMessage(S("正在发送订单，请稍候……"));
        // Sending, as done here, moves the order's state from "3" to "4" on the server. The inner
        // block ends the busy display before a message box opens.
        sent = ChangeRowOnServer(dd_cds, [](ClientDataSet* ds) {
            ds->FieldByName(QStringLiteral("ZT")).SetAsString(QStringLiteral("4"));
        });
        StatusBar1->clearMessage();
    }
    if (!sent) {
        ShowInfo(S("对不起，订单没有发送成功。  "));
        return;
    }
    ShowInfo(S("订单已发送！  "));
    ShowInfo(S("订单发送成功！   "));
}

void Tjpdd_f::documentClick(const QString& fileName) {
    QString error, local;
    {
        BusyScope busy(this, S("正在下载文件，请稍候……"));
        StatusBar1->showMessage(S("正在下载文件，请稍候……"));
        // An empty path is the sign of failure, and `error` then holds the text to show.
        local = FetchAccessoryFile(AccessorySetting("picserver"), fileName, &error);
        StatusBar1->clearMessage();
    }
    if (local.isEmpty()) {
        ShowError(error);
        return;
    }
    ShellOpen(local);
}

void Tjpdd_f::siteClick() {
    // The login is never shown: it is put on the clipboard for the operator to paste.
    const QString login = AccessorySetting("websitelogin");
    // The two settings are independent: without a login the clipboard stays untouched, and without
    // a site nothing is opened.
    if (!login.isEmpty()) {
        QApplication::clipboard()->setText(login);
        ShowInfo(S("网站的登录名和密码已复制到剪贴板（两者相同），登录时粘贴即可。"));
    }
    const QString site = AccessorySetting("website");
    if (!site.isEmpty()) ShellOpen(site);
}

// The kind is passed on so that the window can show the supplier for it; its button is visible
// only for kind "3".
void Tjpdd_f::supplierClick() {
    Tjpdd_gysxx_f info(Kind, this);
    ExecModal(info);
}

} // namespace tarvik
