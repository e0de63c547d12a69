/*
 * Runs the sales contract list: it builds the query from the search boxes, shows the result under
 * status tabs and starts the actions on the current row. The contract tabs share one data set,
 * dm->cds_xsht, and a status tab only puts a filter on zt; the prospects tab has its own data set
 * and statement. Actions that change a contract first test that there are rows, then the row's
 * state, then ask the user, and only then write. The constructor builds tabs, grids and actions
 * before it applies the site settings, because those switch tabs and change controls already made.
 */
#include "contracts/xshtml.h"

#include "contracts/contractlistsetup.h"
#include "contracts/dsdj.h"
#include "contracts/htimport.h"
#include "contracts/htlistsql.h"
#include "contracts/htlx.h"
#include "contracts/prompts.h"
#include "contracts/shjl.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/dbgrid.h"
#include "core/dispatch.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "core/siteprofiles.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridexport.h"
#include "pricing/htxscl.h"
#include "prospects/prospectlinks.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>

namespace tarvik {

namespace {


using prompts::ask;
using prompts::tell;

// The columns of the status tabs; the "全部" grid of the template export has more.
QVector<GridColumn> statusColumns(bool allTab) {
    // The order of the appends is the column order. The short form has 16 columns; allTab adds
    // dshj, dszw, dszt, fph and jssj, which makes 21. The status grid uses the short form, and the
    // template export picks the form by tab.
    QVector<GridColumn> c;
    for (const char* f : {"htbh", "yhmc", "dph", "zt", "cwzt"})
        c.append(GridColumn(S(f)));
    if (allTab)
        for (const char* f : {"dshj", "dszw", "dszt"})
            c.append(GridColumn(S(f)));
    c.append(GridColumn(S("xh"), S("车型")));
    c.append(GridColumn(S("clys"), S("颜色")));
    for (const char* f : {"qyrq", "lxr", "lxrdh", "xsy", "yjjcrq", "gclx", "fkfs"})
        c.append(GridColumn(S(f)));
    if (allTab) c.append(GridColumn(S("fph")));
    c.append(GridColumn(S("memo")));
    c.append(GridColumn(S("fgsh")));
    if (allTab) c.append(GridColumn(S("jssj")));
    return c;
}

// The position of a caption is its tab number, and three other places count on it: the Tab values,
// the filter texts in tabChanged and the export prefixes below. Adding or moving a tab means
// changing all of them together.
const QStringList kTabCaptions{"未建订单潜客", "全部",   "未确认", "已确认", "已开票",
                               "已检查",       "已交车", "已退车", "已退款", "已作废"};

// The export prefixes of the template export by tab ("已退车" keeps the name it always had).
const char* const kTemplatePrefixes[] = {
    nullptr,          "全部销售订单",   "未确认销售订单", "已确认销售订单", "已开票销售订单",
    "已检查销售订单", "已交车销售订单", "已作废销售订单", nullptr,          nullptr};

// Runs a statement on the server and tells its failure or its success; answers whether it ran.
bool executeAndTell(const QString& sql, const Params& params, const char* failed, const char* done) {
    // Works through the shared scratch set dm->cds_tmp, so nothing still needed may be held there.
    // A data error is logged and told to the user instead of being passed on; callers search again
    // only when the answer is true.
    try {
        ExecuteWith(*dm->cds_tmp, sql, params);
    } catch (const Error&) {
        LogCaught();
        tell(S(failed));
        return false;
    }
    tell(S(done));
    return true;
}

QString plainNumber(double v) {
    // Fifteen significant digits keep large totals readable: 1234567.5 prints as such, while the
    // default of six digits would give 1.23457e+06. Trailing zeros are not printed.
    return QString::number(v, 'g', 15);
}

// The QPointer turns null by itself when the form is destroyed, so the next call creates a new
// one, while a form that is still alive is reused. The answer is nullptr when no form was created
// or when it is not a QDialog.
QDialog* modelessForm(QPointer<QWidget>& holder, const QString& className) {
    if (!holder) holder = Forms().create(className);
    return qobject_cast<QDialog*>(holder.data());
}

} // namespace

Txshtf::Txshtf()
    : ListForm({.formName = QStringLiteral("xshtf"),
                .caption = QStringLiteral("销售合同"),
                .dataSet = dm->cds_xsht,
                .layoutKey = QStringLiteral("xsht"),
                .keyFields = QStringLiteral("htbh"),
                .filtersPerRow = 4}) {
    // The data set belongs to dm and outlives this form. Without this the zt filter of the last
    // tab would still be on it for its next user.
    releaseWhenClosed([] {
        dm->cds_xsht->SetFiltered(false);
        dm->cds_xsht->Close();
    });
    SetUpContractRecord();
    // --- top panel
    SignDates = MakeDateRange(S("签约日期"));
    SignDates.enabled->setObjectName(QStringLiteral("CheckBox5"));
    addFilter(QString(), SignDates.row);
    Edit1 = addFilter(S("客户名称"), new QLineEdit);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit5 = addFilter(S("手机"), new QLineEdit);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    ComboBox2 = addFilter(S("购车类型"), new DBComboBox);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setItems({S("所有"), S("现车"), S("在途"), S("订车")});
    ComboBox2->setListOnly(true);
    ComboBox2->setText(S("所有"));
    Edit6 = addFilter(S("底盘号"), new QLineEdit);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    KeepUpperCase(Edit6);
    sqyh_cmb = addFilter(S("申请优惠"), new DBComboBox);
    sqyh_cmb->setObjectName(QStringLiteral("sqyh_cmb"));
    sqyh_cmb->setItems({QString(), S("是"), S("否")});
    sqyh_cmb->setListOnly(true);
    ComboBox1 = addFilter(S("车系"), new DBComboBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setDropDownFill([] { return ChoicesOf("series", QStringLiteral("cx")); });
    ywlx_cmb = addFilter(S("业务类型"), new DBComboBox);
    ywlx_cmb->setObjectName(QStringLiteral("ywlx_cmb"));
    ywlx_cmb->setItems({QString(), S("新车销售"), S("装潢"), S("保险"), S("贷款"), S("上牌"), S("虚拟")});
    ComboBox5 = new DBComboBox;
    ComboBox5->setObjectName(QStringLiteral("ComboBox5"));
    ComboBox5->setItems({QString(), S("直销"), S("批发"), S("转卖")});
    ComboBox5->setDropDownFill([] { return ChoicesOf("sales_types", QStringLiteral("mc")); });
    const SiteProfile& site = CurrentSiteProfile();
    addFilter(site.salesTypeIsCustomerType ? S("客户类型") : S("销售类型"), ComboBox5);
    // A site with its own list replaces the fixed entries; the blank first entry is kept so that
    // the condition can be left open.
    if (!site.salesTypeFilters.isEmpty()) ComboBox5->setItems(QStringList{QString()} + site.salesTypeFilters);
    ComboBox4 = addFilter(S("销售员"), new DBComboBox);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->setDropDownFill([] { return ChoicesOf("salespeople", QStringLiteral("xsy")); });
    CheckBox6 = addFilter(QString(), new QCheckBox(S("更多条件")));
    CheckBox6->setObjectName(QStringLiteral("CheckBox6"));

    // --- second panel, hidden until "更多条件"
    MoreConditionsPanel more(this);
    Panel2 = more.widget();
    // These ranges start unticked, so buildQuery ignores their dates until the user ticks the box.
    auto uncheckedRange = [](const char* caption, const char* boxName) {
        DateRangeControls c = MakeDateRange(S(caption));
        c.enabled->setObjectName(QString::fromLatin1(boxName));
        c.enabled->setChecked(false);
        return c;
    };
    ConfirmDates = uncheckedRange("确认日期", "CheckBox3");
    more.place(QString(), ConfirmDates.row, "confirm_dates");
    Edit4 = new QLineEdit;
    more.place(S("合同编号"), Edit4, "Edit4");
    ComboBox3 = new DBComboBox;
    ComboBox3->setItems({S("所有"), S("未预收"), S("已预收"), S("已结帐")});
    ComboBox3->setListOnly(true);
    ComboBox3->setText(S("所有"));
    more.place(S("收款状态"), ComboBox3, "ComboBox3");
    DeliveryDates = uncheckedRange("交车日期", "CheckBox4");
    more.place(QString(), DeliveryDates.row, "delivery_dates");
    Edit2 = new QLineEdit;
    more.place(S("备注"), Edit2, "Edit2");
    Edit3 = new QLineEdit;
    more.place(S("销售网点"), Edit3, "Edit3");
    InvoiceDates = uncheckedRange("开票日期", "CheckBox7");
    more.place(QString(), InvoiceDates.row, "invoice_dates");
    Edit7 = new QLineEdit;
    more.place(S("联系人"), Edit7, "Edit7");
    Edit8 = new QLineEdit;
    more.place(S("提车人"), Edit8, "Edit8");
    Edit9 = new QLineEdit;
    more.place(S("开票名称"), Edit9, "Edit9");
    CheckBox1 = new QCheckBox(S("延迟开票"));
    more.place(QString(), CheckBox1, "CheckBox1");
    CheckBox2 = new QCheckBox(S("查看装潢"));
    more.place(QString(), CheckBox2, "CheckBox2");
    CheckBox8 = new QCheckBox(S("用品部待确认"));
    more.place(QString(), CheckBox8, "CheckBox8");
    // Both boxes stay hidden unless DecorationInContracts is set, which is tested at the end of
    // the constructor. Hidden and unticked they add no condition.
    CheckBox2->setVisible(false);
    CheckBox8->setVisible(false);
    connect(CheckBox6, &QCheckBox::toggled, this, [this](bool on) { moreConditions(on); });
    // clicked is sent for the user's own clicks and not for setChecked. The right is therefore
    // tested only when the user ticks the box, and taking the tick back in decorationRight does
    // not call this again.
    for (QCheckBox* box : {CheckBox2, CheckBox8})
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) {
            if (on) decorationRight(box);
        });

    // --- tabs over the grids
    const ListTabPages pages = PutTabsOverGrid(this, "bsSkinPageControl1", kTabCaptions);
    Tabs = pages.tabs;
    stack_ = pages.stack;
    PendingGrid = new DataGrid(stack_);
    PendingGrid->setObjectName(QStringLiteral("cxGridDBTableView1"));
    // Prospects come from their own data set, so a search on that tab leaves the contract list as
    // it was.
    PendingGrid->setDataSet(dm->cds_gkjd);
    PendingGrid->setColumns(ProspectColumns(ProspectPendingColumns()));
    stack_->addWidget(PendingGrid);
    grid()->setObjectName(QStringLiteral("cxgrid1DBTableView1"));
    grid()->setToolTip(S("双击鼠标打开"));
    stack_->addWidget(grid());
    StatusGrid = new DataGrid(stack_);
    StatusGrid->setObjectName(QStringLiteral("status_grid"));
    // The same data set as the grid of all contracts, so both grids show the same current record
    // and a change of status tab needs no new query.
    StatusGrid->setDataSet(dm->cds_xsht);
    StatusGrid->setColumns(statusColumns(false));
    StatusGrid->setToolTip(S("双击鼠标打开"));
    stack_->addWidget(StatusGrid);
    // A double click goes through the action and not straight to openContract, so it takes the
    // same way as the button with its right code.
    for (DataGrid* g : {grid(), StatusGrid})
        connect(g, &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    connect(PendingGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunAction({}, [this] { pendingDoubleClick(); }); });
    // The start tab is chosen before currentChanged is connected, so tabChanged does not run while
    // the tool bar is still unbuilt. This is also why the stack page has to be set by hand here.
    Tabs->setTabVisible(Pending, false);
    Tabs->setCurrentIndex(All);
    stack_->setCurrentWidget(grid());
    connect(Tabs, &QTabBar::currentChanged, this, [this] { tabChanged(); });

    // --- tool bar
    SearchAction =
        addAction({.caption = S("检索"), .rightCode = QStringLiteral("B010601")}, [this] { runSearch(); });
    HelpAction = addAction({.caption = S("帮助")}, [] {});
    CloseAction = addCloseAction(S("关闭"));
    NewAction =
        addAction({.caption = S("新建"), .rightCode = QStringLiteral("B010602")}, [this] { newContract(); });
    OpenAction =
        addAction({.caption = S("打开"), .rightCode = QStringLiteral("B010603")}, [this] { openContract(); });
    VoidAction =
        addAction({.caption = S("作废"), .rightCode = QStringLiteral("B010605")}, [this] { voidContract(); });
    LateInvoiceAction = addAction({.caption = S("延迟开票"), .rightCode = QStringLiteral("B010606")},
                                  [this] { lateInvoice(); });
    DeleteAction = addAction({.caption = S("删除"), .rightCode = QStringLiteral("B010604")},
                             [this] { deleteContract(); });
    PrintAction = addAction({.caption = S("打印"), .rightCode = QStringLiteral("B010609")},
                            [this] { printContract(); });
    CancelVehicleAction = addAction({.caption = S("退订")}, [this] { cancelVehicle(); });
    TemplateExportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B010621")},
                                     [this] { templateExport(); });
    TemplateExportAction->setToolTip(
        S("按模版导出销售合同（多种格式），该功能只适用于导出数据分页中第二页起的数据"));
    RecordsAction = addAction({.caption = S("审核记录")}, [this] { approvalRecords(); });
    WaitingAction = addAction({.caption = S("待审")}, [this] { waitingDocuments(); });
    ExportAction =
        addAction({.caption = S("导出"), .rightCode = QStringLiteral("B010621")}, [this] { plainExport(); });
    ExportAction->setToolTip(S("导出销售合同，该功能只适用于导出数据分页中第二页起的数据"));
    CorrectAction = addAction({.caption = S("修改"), .rightCode = QStringLiteral("B010611")},
                              [this] { correctContract(); });
    // Works on the grid of all contracts whichever tab is shown, under the same layout key "xsht"
    // that the form uses.
    ColumnsAction = addAction({.caption = S("列")}, [this] {
        LoadGridLayout(QStringLiteral("xsht"), grid(), true);
        ChooseGridColumns(QStringLiteral("xsht"), grid());
    });
    ColumnsAction->setToolTip(S("自定义标题列"));
    StrategyAction =
        addAction({.caption = S("策略"), .rightCode = QStringLiteral("B010622")}, [this] { strategies(); });
    ImportAction = addAction({.caption = S("导入")}, [this] { importContracts(); });
    ImportAction->setVisible(false);
    ReviewAction =
        addAction({.caption = S("审核"), .rightCode = QStringLiteral("B010620")}, [this] { review(); });

    // --- what showing the form sets
    if (ShowPendingTabs == QLatin1String("1")) {
        Tabs->setTabVisible(Pending, true);
        setCurrentTab(Pending);
    }
    if (DecorationInContracts) {
        CheckBox2->setVisible(true);
        CheckBox8->setVisible(true);
    }
    // An operator of a branch sees his branch number fixed in the box. buildQuery reads fgsh from
    // this box, so locking the text is what keeps the search to that branch.
    if (!BranchCode.isEmpty()) {
        Edit3->setText(BranchCode);
        Edit3->setReadOnly(true);
    }
    // The same two conditions decide in importContracts which import runs; a new import needs both
    // places changed.
    ImportAction->setVisible(DealerBrand == S("通用别克") || DealerCode == QLatin1String("ZOLT"));
    LoadGridLayout(QStringLiteral("xsht"), grid());
    setFocusProxy(Edit1);
}

Txshtf::~Txshtf() = default;

Txshtf::Tab Txshtf::currentTab() const {
    return Tab(Tabs->currentIndex());
}

// Setting the index a tab bar already has sends no signal, so tabChanged is called directly in
// that case. Either way the grid and filter are brought up to date once.
void Txshtf::setCurrentTab(Tab tab) {
    if (Tabs->currentIndex() == tab)
        tabChanged();
    else
        Tabs->setCurrentIndex(tab);
}

// The tabs from the third on share one grid; what tells them apart is only the filter set in
// tabChanged.
DataGrid* Txshtf::tabGrid() const {
    switch (currentTab()) {
    case Pending:
        return PendingGrid;
    case All:
        return grid();
    default:
        return StatusGrid;
    }
}

void Txshtf::tabChanged() {
    const Tab tab = currentTab();
    stack_->setCurrentWidget(tabGrid());
    if (tab == Pending) return; // a search must be run there
    // Indexed by tab number. The tab "已交车" is number 6 and gives zt='4'; the last tab breaks the
    // run and gives zt='9'. The first entry is a placeholder, since the prospects tab has returned
    // before this.
    static const char* const filters[] = {"",       "",       "zt='0'", "zt='1'", "zt='2'",
                                          "zt='3'", "zt='4'", "zt='5'", "zt='6'", "zt='9'"};
    ClientDataSet* ds = dataSet();
    ds->SetFilter(QString::fromLatin1(filters[tab]));
    ds->SetFiltered(true);
    // Before the first search the set is closed and there is nothing to count. The filter is set
    // first so that the count belongs to the tab now shown.
    if (ds->Active()) {
        countLabel()->setText(QStringLiteral("共计[ %1 ]份订单").arg(ds->RecordCount()));
        countLabel()->show();
    }
}

// Showing the panel changes no condition. Hiding it resets some, but starts no search, so the list
// stays as it is until the user searches again.
void Txshtf::moreConditions(bool on) {
    Panel2->setVisible(on);
    if (on) return;
    // Hidden conditions that would surprise are reset; the invoice dates, the accessories box and
    // the contact, collector and invoice-name texts stay in force.
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    ConfirmDates.enabled->setChecked(false);
    DeliveryDates.enabled->setChecked(false);
    Edit2->clear();
    Edit4->clear();
    ComboBox1->setText(QString());
    ywlx_cmb->setText(QString());
    ComboBox4->setText(QString());
    ComboBox5->setText(QString());
    ComboBox3->setText(S("所有"));
    if (BranchCode.isEmpty()) Edit3->clear(); // an operator of a branch keeps his branch
}

// Called after the user has ticked the box; without the right B010614 the tick is taken back, so
// the condition does not reach the query.
void Txshtf::decorationRight(QCheckBox* box) {
    if (!CheckCzyQx(QStringLiteral("B010614"))) box->setChecked(false);
}

void Txshtf::search_spbtnClick() {
    SearchAction->run();
}

void Txshtf::runSearch() {
    if (currentTab() == Pending) {
        searchPending();
        return;
    }
    // The tab is changed before the search so that the status filter is gone and the result is
    // shown in full. A search started on "已交车" therefore ends on the tab of all contracts.
    if (currentTab() != All) setCurrentTab(All);
    search();
}

QueryBuilder Txshtf::buildQuery() {
    QueryBuilder q(HtListSql("contracts"));
    q.where(QStringLiteral("jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(Edit3->text()));
    q.optional(QStringLiteral("yhmc like :yhmc"), QStringLiteral("yhmc"), Contains(Edit1->text().trimmed()));
    if (SignDates.enabled->isChecked())
        q.dateRange(QStringLiteral("qyrq"), SignDates.fromValue(), SignDates.toValue());
    // The first eight characters of qrsj are compared because a time can follow the date. Compared
    // whole, "20240131093000" is greater than "20240131", so contracts confirmed on the last day
    // of the range would be lost.
    if (ConfirmDates.enabled->isChecked())
        q.where(QStringLiteral("substr(qrsj, 1, 8) >= :qr_from and substr(qrsj, 1, 8) <= :qr_to"),
                {{QStringLiteral("qr_from"), ConfirmDates.fromValue()},
                 {QStringLiteral("qr_to"), ConfirmDates.toValue()}});
    if (DeliveryDates.enabled->isChecked())
        q.dateRange(QStringLiteral("jcrq"), DeliveryDates.fromValue(), DeliveryDates.toValue());
    if (InvoiceDates.enabled->isChecked())
        q.dateRange(QStringLiteral("kprq"), InvoiceDates.fromValue(), InvoiceDates.toValue());
    q.optional(QStringLiteral("xsy = :xsy"), QStringLiteral("xsy"), ValueOrNull(ComboBox4->text()));
    q.optional(QStringLiteral("lxrdh = :lxrdh"), QStringLiteral("lxrdh"), ValueOrNull(Edit5->text()));
    q.optional(QStringLiteral("memo like :memo"), QStringLiteral("memo"), Contains(Edit2->text().trimmed()));
    // The caption of the box is also the value looked for in fph, and lateInvoice tests for the
    // same text. Changing the caption alone would make this search find nothing.
    if (CheckBox1->isChecked())
        q.where(QStringLiteral("fph = :late_fph"), {{QStringLiteral("late_fph"), CheckBox1->text()}});
    // Contracts with decoration or gift lines; the accessories department's confirmation pending.
    const QString decorated = QStringLiteral("exists (select 1 from xszs z where trim(z.jxsh) = "
                                             "trim(xsht.jxsh) and trim(z.htbh) = trim(xsht.htbh) "
                                             "and z.jxsh = :zs_jxsh)");
    // With both boxes ticked the subquery appears twice, but both conditions bind zs_jxsh to the
    // same dealer code.
    if (CheckBox2->isChecked()) q.where(decorated, {{QStringLiteral("zs_jxsh"), DealerCode}});
    // An empty ypqrzt counts as '0', so contracts on which the accessories department has not yet
    // acted are found too.
    if (CheckBox8->isChecked())
        q.where(decorated + QStringLiteral(" and coalesce(ypqrzt, '0') = '0'"),
                {{QStringLiteral("zs_jxsh"), DealerCode}});
    q.optional(QStringLiteral("htbh = :htbh"), QStringLiteral("htbh"), ValueOrNull(Edit4->text()));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(Edit6->text().trimmed()));
    q.optional(QStringLiteral("lxr like :lxr"), QStringLiteral("lxr"), Contains(Edit7->text().trimmed()));
    q.optional(QStringLiteral("khjcr like :khjcr"), QStringLiteral("khjcr"),
               Contains(Edit8->text().trimmed()));
    q.optional(QStringLiteral("kpmc like :kpmc"), QStringLiteral("kpmc"), Contains(Edit9->text().trimmed()));
    // "所有" is a text of the list and not a stored value, so it must not become a condition.
    if (ComboBox2->text() != S("所有"))
        q.optional(QStringLiteral("gclx = :gclx"), QStringLiteral("gclx"), ValueOrNull(ComboBox2->text()));
    // Pairs the text of the box with the code in cwzt: "已预收" searches for '2'. "所有" equals none of
    // the texts and adds no condition.
    static const char* const paymentStates[][2] = {{"未预收", "1"}, {"已预收", "2"}, {"已结帐", "3"}};
    for (const auto& state : paymentStates)
        if (ComboBox3->text() == S(state[0]))
            q.where(QStringLiteral("cwzt = :cwzt"),
                    {{QStringLiteral("cwzt"), QString::fromLatin1(state[1])}});
    q.optional(QStringLiteral("cx = :cx"), QStringLiteral("cx"), ValueOrNull(ComboBox1->text()));
    q.optional(QStringLiteral("xslx = :xslx"), QStringLiteral("xslx"), ValueOrNull(ComboBox5->text()));
    q.optional(QStringLiteral("ywlx = :ywlx"), QStringLiteral("ywlx"), ValueOrNull(ywlx_cmb->text()));
    const QString discount = QStringLiteral("exists (select 1 from yhsh y where trim(y.jxsh) = "
                                            "trim(xsht.jxsh) and trim(y.htbh) = trim(xsht.htbh))");
    // The box has three states: "是" asks for a row in yhsh, "否" for none, and blank leaves both
    // conditions out.
    if (sqyh_cmb->text() == S("是")) q.where(discount);
    if (sqyh_cmb->text() == S("否")) q.where(QStringLiteral("not ") + discount);
    // The limit is part of the statement and not of the display, so the count, the sum and the
    // exports made from the result are limited as well.
    if (SalespersonRestricted(SalespersonRule::AuditList))
        LimitToVisibleSalespeople(q, QStringLiteral("xsy"));
    q.orderBy(QStringLiteral("htbh"));
    return q;
}

void Txshtf::afterSearch() {
    ClientDataSet* ds = dataSet();
    // An empty result gives an invalid value instead of a sum of 0, which is what makes the next
    // test skip the new text.
    const QVariant total =
        ds->IsEmpty() ? QVariant() : ds->Aggregate(AggregateKind::Sum, QStringLiteral("ygzje"));
    if (total.isValid() && !total.isNull())
        lastCount_ = QStringLiteral("共计[ %1 ]份订单,共计合同金额[ %2 ]元")
                         .arg(ds->RecordCount())
                         .arg(plainNumber(total.toDouble()));
    countLabel()->setText(lastCount_); // no rows: the label keeps what it said
    countLabel()->setVisible(!lastCount_.isEmpty());
}

// The search boxes have no effect here: the statement takes only the dealer and, where it applies,
// the limit to visible salespeople.
void Txshtf::searchPending() {
    QueryBuilder q(HtListSql("pending_prospects"), {{QStringLiteral("jxsh"), DealerCode}});
    if (SalespersonRestricted(SalespersonRule::ProspectList))
        LimitToVisibleSalespeople(q, QStringLiteral("czy"));
    q.orderBy(QStringLiteral("zyh"));
    ClientDataSet* ds = dm->cds_gkjd;
    {
        // The block ends the busy state as soon as the rows are there, before the label is
        // written, and also when opening fails with an exception.
        BusyScope busy(PendingGrid);
        q.applyTo(*ds);
        ds->Open();
    }
    countLabel()->setText(QStringLiteral("共计[ %1 ]份潜客").arg(ds->RecordCount()));
    countLabel()->show();
}

// Tests the contract set even while the prospects tab is shown. Active is asked first so that
// IsEmpty is not called on a closed set.
bool Txshtf::hasRows() const {
    return dataSet()->Active() && !dataSet()->IsEmpty();
}

bool Txshtf::onAllTab() const {
    return currentTab() == All;
}

QString Txshtf::text(const char* field) const {
    return FieldText(dataSet(), field);
}

void Txshtf::refreshContracts() {
    // The same statement again; a failure leaves the list as it is.
    try {
        ClientDataSet* ds = dataSet();
        ds->Close();
        ds->Open();
    } catch (const Error&) {
        LogCaught();
    }
}

void Txshtf::newContract() {
    Thtlx_f chooser(this);
    ExecModal(chooser);
}

void Txshtf::openContract() {
    if (!hasRows()) return;
    ClientDataSet* ds = dataSet();
    // The record is put into edit mode before either window opens, as both are started on this
    // current row.
    ds->Edit();
    if (CheckBox2->isChecked()) {
        ShowFormModal({.className = QStringLiteral("Txsht_zs_f")});
        return;
    }
    const QString gclx = text("gclx");
    // Only the two vehicle sources named here are passed on as they stand; other values, an empty
    // one included, open the editor as "订车".
    const QString type = gclx == S("现车") || gclx == S("在途") ? gclx : S("订车");
    OpenContractEditor(type);
}

void Txshtf::voidContract() {
    if (!hasRows() || !onAllTab()) return;
    const QString zt = text("zt");
    // zt is text and compared as text, so both "0" and an empty value count as unconfirmed and are
    // sent to deletion instead. The value "4" is stopped by the next test.
    if (zt < QLatin1String("1")) {
        tell(S("该订单还未确认可以直接删除。"));
        return;
    }
    if (zt == QLatin1String("4")) {
        tell(S("该订单已经交车不能作废。"));
        return;
    }
    if (!ask(S("确认要作废这份销售订单吗？"))) return;
    if (executeAndTell(HtListSql("void"),
                       {{QStringLiteral("htbh"), text("htbh")}, {QStringLiteral("jxsh"), text("jxsh")}},
                       "该订单作废操作失败，请检查网络重试。", "该订单作废成功。"))
        SearchAction->run();
}

void Txshtf::lateInvoice() {
    if (!hasRows()) return;
    if (text("fph") != S("延迟开票")) {
        tell(S("不是延迟开票，不能重新开票"));
        return;
    }
    // The amount is taken as text before the window opens, and the lambda keeps its own copy. It
    // is handed over twice, as the property Amount and directly in the field Edit2 if the window
    // has one.
    const QString amount = dataSet()->FieldByName(QStringLiteral("yfk")).AsString();
    ShowFormModal(
        {.className = QStringLiteral("Thtyckpf"), .properties = {{QStringLiteral("Amount"), amount}}},
        [amount](QWidget* form) {
            if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("Edit2"))) e->setText(amount);
        });
}

void Txshtf::deleteContract() {
    if (!hasRows() || !onAllTab()) return;
    // Deleting is the counterpart of voiding: it is for contracts with zt "0" or empty, and only
    // while yfk is not above zero. Both tests come before the question, so the user is not asked
    // about something that will be refused.
    if (text("zt") > QLatin1String("0")) {
        tell(S("该订单已确认不能删除。"));
        return;
    }
    if (dataSet()->FieldByName(QStringLiteral("yfk")).AsFloat() > 0) {
        tell(S("该订单已收过款不能删除。"));
        return;
    }
    if (!ask(S("确认要删除这份销售订单吗？"))) return;
    bool deleted = true;
    try {
        ExecuteWith(*dm->cds_tmp, HtListSql("delete"),
                    {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), text("htbh")}});
    } catch (const Error&) {
        LogCaught();
        deleted = false;
    }
    tell(deleted ? S("该份销售订单纪录删除成功。") : S("该份销售订单纪录删除失败，请重试。"));
    // Runs after a failure too, so the list shows what the server holds. Conditions typed since
    // the last search are not applied, unlike with SearchAction.
    refreshContracts();
}

void Txshtf::printContract() {
    if (!hasRows()) return;
    // Static, so there is one print centre for all instances of this list; calling again raises
    // the open one.
    static QPointer<QWidget> centre;
    QDialog* form = modelessForm(centre, QStringLiteral("Txshtdyf"));
    if (!form) {
        // The message is for the case that no form could be created. A form that exists but is not
        // a dialog ends the action without a message.
        if (!centre) ShowInfo(QString::fromUtf8(kNotProvided));
        return;
    }
    // Closing destroys the form, which empties the static pointer and lets the next call create a
    // new one.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    form->raise();
}

void Txshtf::cancelVehicle() {
    if (!hasRows() || !onAllTab()) return;
    // Text comparison again: "0" and "1" pass, "2" and above are refused as already invoiced.
    if (text("zt") > QLatin1String("1")) {
        tell(S("该订单已开票不能退订。"));
        return;
    }
    if (!ask(S("确认要退订这份销售订单吗？"))) return;
    if (executeAndTell(HtListSql("cancel_vehicle"), {{QStringLiteral("htbh"), text("htbh")}},
                       "该份销售订单纪录退订失败，请重试。", "该份销售订单纪录退订成功。"))
        SearchAction->run();
}

void Txshtf::templateExport() {
    if (!hasRows()) return;
    const Tab tab = currentTab();
    const char* prefix = kTemplatePrefixes[tab];
    // Tabs without a prefix, the prospects tab among them, have no template export and leave
    // without a message.
    if (!prefix) return;
    // A temporary grid gives the export a fixed column set, independent of how the user has
    // arranged the visible one. It reads the shared data set, so the filter of the current tab
    // still applies.
    DataGrid exportGrid;
    exportGrid.setDataSet(dataSet());
    exportGrid.setColumns(statusColumns(tab == All));
    Tshuchu_f dialog(this);
    dialog.ExecuteExport(&exportGrid, QStringLiteral("xsdd"), S(prefix));
}

void Txshtf::plainExport() {
    if (!hasRows()) return;
    const Tab tab = currentTab();
    if (tab == Pending || tab == Void) return;
    // Takes the grid on screen, so unlike the template export this follows the columns of the
    // visible tab.
    ExportGridToFile(dataSet(), tabGrid());
}

void Txshtf::approvalRecords() {
    if (!hasRows()) return;
    // The records are loaded into the shared set before the window is made. dshj of the current
    // contract is then handed over as the step still pending.
    OpenWith(*dm->cds_shjl, HtListSql("approval_records"), {{QStringLiteral("bh"), text("htbh")}});
    Tshjl_f records(this);
    records.StepName = S("订单确认");
    records.PendingStep = text("dshj");
    ExecModal(records);
}

void Txshtf::waitingDocuments() {
    if (!hasRows()) return;
    Tdsdj_f waiting(this);
    OpenWith(*dm->cds_pub, HtListSql("waiting_contracts"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dszw"), OperatorPosition}});
    waiting.DocumentKind = QStringLiteral("xsht");
    ExecModal(waiting);
}

void Txshtf::correctContract() {
    if (!hasRows()) return;
    ShowFormModal({.className = QStringLiteral("Txshtxgf")});
}

void Txshtf::strategies() {
    if (!hasRows()) return;
    Thtxsclf form(this);
    // Called by hand, and before the window is run, so that its preparation is done when the user
    // sees it.
    form.FormShow();
    ExecModal(form);
}

void Txshtf::review() {
    if (!hasRows()) return;
    // Only delivered contracts, zt "4", can be reviewed, and a filled zjlshr marks one as already
    // reviewed, so a first reviewer's name is not overwritten.
    if (text("zt") != QLatin1String("4")) {
        tell(S("销售合同交车后才能审核."));
        return;
    }
    if (!text("zjlshr").isEmpty()) {
        tell(S("该销售合同已经审核."));
        return;
    }
    if (!ask(S("确认要审核该销售合同吗？"))) return;
    QString date, time;
    // Date and time come from the server, so the stamp does not depend on the clock of the
    // workstation. They are stored joined together in zjlshsj.
    GetServerDate(&date, &time);
    ClientDataSet* ds = dataSet();
    ds->Edit();
    SetFieldText(ds, "zjlshr", OperatorName);
    SetFieldText(ds, "zjlshsj", date + time);
    // Starts at 1 so that an exception in ApplyUpdates counts as a failure; only a returned 0
    // reports success.
    int rejected = 1;
    try {
        rejected = ds->ApplyUpdates(0);
    } catch (const Error&) {
        LogCaught();
    }
    tell(rejected > 0 ? S("销售合同审核失败。") : S("销售合同审核成功。"));
}

void Txshtf::importContracts() {
    // The two tests are independent: an installation that meets both runs both imports, one after
    // the other.
    if (DealerBrand == S("通用别克")) ImportContracts(ContractImportKind::Brand, grid());
    if (DealerCode == QLatin1String("ZOLT")) ImportContracts(ContractImportKind::Dealer, grid());
}

// Turns the prospect under the cursor into a new contract. The record is appended first and filled
// from the prospect, and the editor then opens on it. The contract and the prospect lie in
// different data sets, so both can be read and written side by side.
void Txshtf::pendingDoubleClick() {
    ClientDataSet* prospect = dm->cds_gkjd;
    if (currentTab() != Pending || !prospect->Active() || prospect->IsEmpty()) return;
    AppendNewContract(S("新车销售"));
    ClientDataSet* ds = dataSet();
    auto from = [prospect](const char* field) { return FieldText(prospect, field); };
    SetFieldText(ds, "gkjdh", from("zyh"));
    SetFieldText(ds, "yhmc", from("khdw"));
    SetFieldText(ds, "dh", from("dh"));
    // The operator of the prospect, czy, fills both xsy and bxy.
    SetFieldText(ds, "xsy", from("czy"));
    SetFieldText(ds, "bxy", from("czy"));
    for (const char* f :
         {"dz", "lxr", "sfzh", "cz", "yb", "gcyt", "sf", "cs", "xq", "szqy", "xxly", "xslx", "xstj"})
        SetFieldText(ds, f, from(f));
    SetFieldText(ds, "lxrdh", from("lxdh"));
    FormRequest editor{.className = QString::fromLatin1(kContractEditor),
                       .openMode = QStringLiteral("new"),
                       .properties = {{QStringLiteral("EditorMode"), QStringLiteral("new")},
                                      {QStringLiteral("SaleKind"), QStringLiteral("ddxs")}}};
    // Without the right to choose a vehicle the contract can only be an order: the other two
    // sources are disabled, and the model data is looked up here because the user cannot pick it
    // from a vehicle.
    const bool orderOnly = !CanChooseVehicle();
    if (orderOnly) {
        editor.properties.insert(QStringLiteral("VehicleSource"), S("订车"));
        editor.disabled << S("现车") << S("在途");
        PrivateQuery price;
        if (price.open(HtListSql("price_by_vehicle"), {{QStringLiteral("cx"), from("cx")},
                                                       {QStringLiteral("xh"), from("xh")},
                                                       {QStringLiteral("ys"), from("ys")}})) {
            // wlh is copied out before the same query object is opened again, because the second
            // result takes the place of the first.
            const QString wlh = price.text(QStringLiteral("wlh"));
            SetFieldText(ds, "wlh", wlh);
            if (!price.open(HtListSql("price_by_material"), {{QStringLiteral("wlh"), wlh}})) {
                tell(S("没有找到该物料号的相关信息。"));
                // The appended record is dropped and the editor stays closed. If already the first
                // lookup finds nothing, the editor still opens, but without model data and price.
                ds->Cancel();
                return;
            }
            // An order names a model and not a particular vehicle, so the fields that identify one
            // are emptied before the model data is written.
            for (const char* f : {"dph", "hgzh", "bsxh", "fdjh"})
                SetFieldText(ds, f, QString());
            for (const char* f : {"cx", "xh", "wlh", "cpms", "pzlx"})
                SetFieldText(ds, f, price.text(QString::fromLatin1(f)));
            SetFieldText(ds, "clys", price.text(QStringLiteral("ys")));
            // The price xsj goes into ck only for new vehicle sales; for other kinds of business
            // ck is left alone.
            if (FieldText(ds, "ywlx") == S("新车销售"))
                SetFieldText(ds, "ck", price.text(QStringLiteral("xsj")));
        }
    }
    ShowFormModal(editor, [orderOnly](QWidget* form) {
        // Ticks the radio button to match the VehicleSource given above, once the form exists.
        if (orderOnly) TickRadio(form, S("订车"));
    });
}

} // namespace tarvik
