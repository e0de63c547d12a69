/*
 * Searches the dealer's orders and starts the work on them: new orders, editing, viewing,
 * deleting, applications, production state and statistics. Search results live in dm->cds_ddcl,
 * while the order being worked on is loaded separately into dm->cds_ddml with its lines, and the
 * editors read it from there. Orders are divided by kind into normal and special, which have
 * different checks and different editors. The status code zt decides what may still be changed,
 * and it is compared as text. The tabs over the grid select a page by index, and that index also
 * picks the statistics statement.
 */
#include "orders/ddml.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "orders/ddrules.h"
#include "orders/ddxj.h"
#include "orders/dhjhrules.h"
#include "platform/text/stamps.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricingui.h"
#include "prospects/prospectcolumns.h"
#include "prospects/prospectlinks.h"

#include <QComboBox>
#include <QDate>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The result grid's columns with the captions of the order table (the list's own where it has one).
const QVector<GridColumn>& resultColumns() {
    // Built on the first call and shared afterwards, so the long list is not made anew for another
    // window.
    static const QVector<GridColumn> c{
        {"zt", "状态"},           {"xszyh", "销售作业号"},     {"dhs", "订货数"},         {"sls", "受理数"},
        {"dhlx", "订货类型"},     {"shzt", "审核状态"},        {"dhsj", "订货时间"},      {"slsj", "受理时间"},
        {"dhr", "订货人"},        {"dhje", "订货金额"},        {"slje", "受理金额"},      {"flf", "返利"},
        {"khzcf", "信息奖励"},    {"yjjlf", "提车奖励"},       {"ggf", "广宣金额"},       {"ssdzcf", "4S店补贴"},
        {"cxf", "终端促销奖励"},  {"cjf", "降价补差"},         {"xzf", "选装费"},         {"ztbtf", "自提车补贴"},
        {"zxscflf", "专项市场返利"}, {"kczgzcbtf", "库存车转工作车补贴"}, {"cjflf", "冲减返利费"},
        {"shrxm", "收货人"},      {"shrlxdh", "收货人电话"},   {"jhdd", "交货地点"},      {"slr", "受理人"},
        {"ghs", "供货数"},        {"ghl", "供货率"},           {"shr", "审核人"},         {"shsj", "审核时间"},
        {"xsshbz", "财务审核不通过原因"}, {"dfsj", "待发时间"}, {"cjjhdsj", "创建交货单时间"},
        {"cjjhdr", "创建交货单人"}, {"tckssj", "提车开始时间"}, {"tcjssj", "提车结束时间"}, {"tcr", "提车人"},
        {"ckr", "出库人"},        {"fhs", "发货数"},           {"sdcs", "送达城市"},      {"gzsj", "结算时间"},
        {"gzr", "结算人"},        {"xj", "现金"},              {"cd1", "承兑（0.3%）"},   {"cd2", "承兑（下浮50%）"},
        {"mx", "免息"},           {"cjggf", "冲减广告费"},     {"tzje", "调整金额"},      {"kkje", "扣款金额"},
        {"kkbz", "扣款备注"},     {"yjjlbl", "奖励比率"},      {"kptzd", "开票通知单"},   {"kptzdr", "开票通知人"},
        {"kptzdsj", "开票通知时间"}, {"kptzdh", "开票通知单号"}, {"fplx", "发票类型"},     {"kddh", "快递单号"},
        {"kpje", "开票金额"},     {"fph", "发票号"},           {"fprq", "发票日期"},      {"yjrq", "邮寄日期"},
        {"kpsj", "发票录入时间"}, {"kpr", "录入人"},           {"ysr", "验收人"},         {"yssj", "验收时间"},
        {"dhbz", "订货备注"},     {"slxsbz", "受理销售备注"},  {"gzbz", "结算备注"},      {"tzddyr", "通知单打印人"},
        {"tzddysj", "通知单打印时间"}, {"jjddyr", "交接单打印人"}, {"jjddysj", "交接单打印时间"},
        {"jsddyr", "结算单打印人"}, {"jsddysj", "结算单打印时间"}};
    return c;
}

QString textOf(const ClientDataSet* ds, const char* field) {
    return PlanText(ds, field);
}

} // namespace

Tddmlf::Tddmlf()
    : ListForm({.formName = QStringLiteral("ddmlf"),
                .caption = QStringLiteral("订单"),
                .dataSet = dm->cds_ddcl,
                .keyFields = QStringLiteral("xszyh"),
                .filtersPerRow = 4}) {
    // Both datasets belong to the data module, not to this window, so they are closed explicitly
    // when the list goes.
    releaseWhenClosed([] {
        dm->cds_ddml->Close();
        dm->cds_ddcl->Close();
    });
    const DateRangeControls dates = MakeDateRange();
    DateFrom = dates.from;
    DateTo = dates.to;
    addFilter(QStringLiteral("订货日期"), dates.row);
    NumberEdit = addFilter(QStringLiteral("销售作业号"), new QLineEdit);
    NumberEdit->setObjectName(QStringLiteral("Edit1"));
    UpperCaseInput(NumberEdit);
    KindBox = addFilter(QStringLiteral("订货类型"), new QComboBox);
    KindBox->setObjectName(QStringLiteral("ComboBox1"));
    StatusBox = addFilter(QStringLiteral("状态"), new QComboBox);
    StatusBox->setObjectName(QStringLiteral("ComboBox2"));
    StatusBox->addItem(QStringLiteral("所有"));
    for (const auto& [item, code] : OrderStatusItems())
        StatusBox->addItem(item, code);
    // The box holds the company's name alone. newOrder() looks the name up again to get the code
    // and the authorised series, so a typed name that does not exist is caught there.
    CompanyBox = addFilter(QStringLiteral("销售公司"), new DBComboBox);
    CompanyBox->setObjectName(QStringLiteral("ComboBox3"));
    CompanyBox->setEditable(true);
    CompanyBox->setDropDownFill([] {
        QStringList names;
        PrivateQuery q;
        q.open(PlanSql("plan_companies"), {{QStringLiteral("jxsh"), DealerCode}});
        for (q->First(); !q->Eof(); q->Next())
            names << q.text(QStringLiteral("xsgsmc"));
        return names;
    });
    // A new choice of type or status searches at once. StatusBox was filled before this
    // connection, and firstShown() sets filling_ while it fills KindBox, so filling the boxes
    // starts no search.
    for (QComboBox* box : {KindBox, StatusBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_) SearchAction->run();
        });

    const ListTabPages pages =
        PutTabsOverGrid(this, "tabs", {"检索结果", "按月份", "按订货类型", "按车系", "按发车"});
    Tabs = pages.tabs;
    stack_ = pages.stack;
    // The pages must be added in the order of the tabs, since a tab's index is used directly as
    // the page's index: the results first, then month, type, series and dispatch.
    stack_->addWidget(grid());
    grid()->setObjectName(QStringLiteral("DBGrid1"));
    grid()->setColumns(resultColumns());
    // The status and the audit mark are drawn in red over the cells the data module leaves empty.
    // Time stamps show through the mask "9999/99/99 99:99:99", the month through "9999/99".
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        static const QSet<QString> stamps{"dhsj", "slsj", "shsj", "dfsj", "cjjhdsj", "tckssj", "tcjssj", "gzsj",
                                          "kptzdsj", "kpsj", "yssj", "tzddysj", "jjddysj", "jsddysj"};
        const QString name = c.field.FieldName().toLower();
        const QString v = c.value.toString().trimmed();
        // A value in a stamp column that is not 14 characters long, an empty one for example, is
        // left as it stands and not forced through the mask.
        if (stamps.contains(name) && v.size() == 14) {
            s.text = StampText(v);
            return;
        }
        // The status and audit columns get their text here from the stored code. Other columns
        // leave before the red colour is set.
        if (name == QLatin1String("zt")) s.text = OrderStatusLabel(v);
        else if (name == QLatin1String("shzt")) s.text = OrderAuditMark(v);
        else return;
        s.foreground = Qt::red;
    });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    // Makes a statistics page and appends it to the stack, so the order of the four calls below
    // fixes the page numbers.
    auto statGrid = [this](const char* name, ClientDataSet* ds, const QVector<GridColumn>& columns) {
        auto* g = new DataGrid(stack_);
        g->setObjectName(QString::fromLatin1(name));
        g->setDataSet(ds);
        g->setColumns(columns);
        stack_->addWidget(g);
        return g;
    };
    // The month, type and series grids share dm->cds_ddtj, which holds the result of one statement
    // at a time. Running the statistics for one of these tabs replaces the figures of the other
    // two. The dispatch grid has a dataset of its own and keeps its rows.
    MonthGrid = statGrid("DBGrid3", dm->cds_ddtj, {{"yf", "月份"}, {"yfdhs", "订货数"}, {"yfghs", "供货数"}});
    TypeGrid = statGrid("DBGrid2", dm->cds_ddtj, {{"lx", "订货类型"}, {"lxdhs", "订货数"}, {"lxghs", "供货数"}});
    SeriesGrid = statGrid("DBGrid4", dm->cds_ddtj, {{"cx", "车系"}, {"cxdhs", "订货数"}, {"cxghs", "供货数"}});
    DispatchGrid = statGrid("DBGrid10", dm2->cds_ddtj,
                            {{"xh", "型号"},
                             {"ys", "颜色"},
                             {"pzlx", "配置类型"},
                             {"ns", "内饰"},
                             {"abs", "ABS"},
                             {"cpms", "产品描述"},
                             {"xzj", "选装件"},
                             {"dhs", "订货数"},
                             {"sls", "受理数"},
                             {"ghs", "供货数"},
                             {"fhs", "发货数"}});
    // Changing the tab just swaps the visible page. The figures are loaded when the statistics
    // action runs.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { stack_->setCurrentIndex(i); });

    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    NewAction = addAction({.caption = QStringLiteral("新建")}, [this] { newOrder(false); });
    SpecialAction = addAction({.caption = QStringLiteral("创建")}, [this] { newOrder(true); });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { openOrder(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { deleteOrder(); });
    NetworkAction = addAction({.caption = QStringLiteral("网络")}, [this] { application(true); });
    SupportAction = addAction({.caption = QStringLiteral("客户")}, [this] { application(false); });
    DiscountAction = addAction({.caption = QStringLiteral("折扣")}, [this] { discount(); });
    ProductionAction = addAction({.caption = QStringLiteral("生产")}, [this] { production(); });
    StatsAction = addAction({.caption = QStringLiteral("统计")}, [this] { statistics(); });
    PrintAction = addAction({.caption = QStringLiteral("打印")}, [this] { printDispatch(); });
    ExportAction = addAction({.caption = QStringLiteral("导出")}, [this] { exportDispatch(); });
    HelpAction = addAction({.caption = QStringLiteral("帮助")}, [] {});
    ChartAction = addAction({.caption = QStringLiteral("图表")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    setFocusProxy(NumberEdit);
}

Tddmlf::~Tddmlf() = default;

// Fills the order types and the default company on first showing. Clearing and filling KindBox
// changes its index, so filling_ holds back the search that would otherwise start from here. The
// "所有" entry must stay first, because buildQuery() reads index 0 as no restriction.
void Tddmlf::firstShown() {
    filling_ = true;
    KindBox->clear();
    KindBox->addItem(QStringLiteral("所有"));
    KindBox->addItems(PlanTypes());
    filling_ = false;
    CompanyBox->setText(FirstSalesCompany());
    NumberEdit->setFocus();
}

Tddmlf::Page Tddmlf::page() const {
    return Page(Tabs->currentIndex());
}

// Sets the stack as well as the tab: when the tab already has this index, QTabBar sends no change
// signal and the page would not be brought up to date.
void Tddmlf::showPage(Page p) {
    Tabs->setCurrentIndex(p);
    stack_->setCurrentIndex(p);
}

// The guard for actions on a single order: the results page must be in front, so that the current
// row is one the user can see.
bool Tddmlf::resultRows() const {
    return page() == Results && HasRows(dataSet());
}

// ---------------------------------------------------------------- search

QueryBuilder Tddmlf::buildQuery() {
    // The dealer and the two dates are fixed parts of the search. Type and status join in when
    // their index is above 0; the status is compared by the code kept as item data, not by the
    // caption shown.
    QueryBuilder q(OrderSql("order_search"), {{QStringLiteral("jxsh"), DealerCode},
                                              {QStringLiteral("d1"), DateFrom->value()},
                                              {QStringLiteral("d2"), DateTo->value()}});
    q.optional(QStringLiteral("xszyh = :xszyh"), QStringLiteral("xszyh"), NumberEdit->text().trimmed());
    if (KindBox->currentIndex() > 0) q.optional(QStringLiteral("dhlx = :dhlx"), QStringLiteral("dhlx"), KindBox->currentText());
    if (StatusBox->currentIndex() > 0)
        q.optional(QStringLiteral("zt = :zt"), QStringLiteral("zt"), StatusBox->currentData().toString());
    return q.orderBy(QStringLiteral("xszyh desc"));
}

// Runs the search and writes the totals under the list. The results page is brought forward first,
// so a search started from a statistics tab shows its rows.
void Tddmlf::RunSearch() {
    showPage(Results);
    countLabel()->clear();
    bool ok = false;
    {
        // The inner block ends the busy notice as soon as the search returns, before the totals
        // are added up.
        BusyScope busy(stack_, QStringLiteral("正在检索数据，请稍候…… "));
        ok = search();
    }
    double cars = 0, amount = 0;
    if (ok) {
        // Adds up cars and money over the found orders by moving the dataset's own cursor. Two
        // orders with 3 and 2 cars give "共【2】份订单，【5】辆车". The cursor then goes back to the first
        // order, as the loop leaves it at the end.
        for (dataSet()->First(); !dataSet()->Eof(); dataSet()->Next()) {
            cars += PlanNumber(dataSet(), "dhs");
            amount += PlanNumber(dataSet(), "dhje");
        }
        dataSet()->First();
    }
    countLabel()->setText(ok ? QStringLiteral("共【") + QString::number(dataSet()->RecordCount()) +
                                   QStringLiteral("】份订单，【") + ShortNumber(cars) + QStringLiteral("】辆车，【") +
                                   ShortNumber(amount) + QStringLiteral("】元！")
                             : QStringLiteral("共【0】份订单"));
    countLabel()->setVisible(true);
}

// ---------------------------------------------------------------- new and open

double Tddmlf::shopSubsidy() {
    // A dealer without a subsidy row gets 0, so the callers need no check of their own.
    PrivateQuery q;
    return q.open(OrderSql("order_subsidy"), {{QStringLiteral("jxsh"), DealerCode}})
               ? q->FieldByName(QStringLiteral("ssdzcf")).AsFloat()
               : 0.0;
}

// Checks whether an order may be started, fills a fresh header from the dealer and the sales
// company, and opens the editor on it. A special order skips the closing time, the need for
// authorised series, last month's award and the quota.
void Tddmlf::newOrder(bool special) {
    const QString company = CompanyBox->text().trimmed();
    if (company.isEmpty()) {
        ShowInfo(QStringLiteral("请选择一个销售公司。"));
        CompanyBox->setFocus();
        return;
    }
    // The parameter "DD" at "0" closes the week for normal orders. Special orders can still be
    // created then.
    if (!special && SystemParameter(QStringLiteral("DD")) == QLatin1String("0")) {
        ShowInfo(QStringLiteral("本周发车计划制定时间已过，无法新增。"));
        return;
    }
    PrivateQuery c;
    if (!c.open(PlanSql("plan_company_by_name"),
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsgsmc"), company}})) {
        ShowInfo(QStringLiteral("未找到该销售公司的授权车系."));
        return;
    }
    const QString xsgsdm = c.text(QStringLiteral("xsgsdm")), sqcx = c.text(QStringLiteral("sqcx"));
    if (!special && sqcx.isEmpty()) {
        ShowInfo(QStringLiteral("在该仓库中未找到授权的车系或者授权车系不在该仓库中。"));
        return;
    }
    PrivateQuery dealer;
    dealer.open(OrderSql("order_dealer"), {{QStringLiteral("jxsh"), DealerCode}});
    ClientDataSet* order = dm->cds_ddml;
    // The header lives in the shared cds_ddml. Append puts it in insert state, which the
    // SetPlanValue calls below need, and the editor carries on from that unsaved row.
    OpenWith(*order, OrderSql("order_empty"));
    order->Append();
    SetPlanValue(order, "jxsh", DealerCode);
    SetPlanValue(order, "jhdd", dealer.text(QStringLiteral("shdz")));
    SetPlanValue(order, "sdcs", dealer.text(QStringLiteral("szcs")));
    for (const char* f : {"dj", "shrxm", "shrlxdh"})
        SetPlanValue(order, f, dealer.text(QString::fromLatin1(f)));
    SetPlanValue(order, "dhr", OperatorName);
    SetPlanValue(order, "dhlx", special ? QStringLiteral("特殊订货") : QStringLiteral("正常订货"));
    SetPlanValue(order, "xsgsdm", xsgsdm);
    SetPlanValue(order, "fxc", c.text(QStringLiteral("fxc")));
    SetPlanValue(order, "swdb", c.text(QStringLiteral("swdb")));
    // The first six characters of the compact date are year and month: 20240315 gives 202403.
    SetPlanValue(order, "khyd", ServerDateCompact.left(6));
    const double subsidy = shopSubsidy();
    double award = 0;
    if (!special) {
        // The award is looked up for the month before the server's date. QDate keeps the day
        // within the shorter month, so 2024-03-31 goes to 2024-02-29 and yields 202402; a date in
        // January yields December of the year before.
        const QDate today = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
        PrivateQuery a;
        a.open(OrderSql("order_award"), {{QStringLiteral("xsgsdm"), xsgsdm},
                                         {QStringLiteral("jxsh"), DealerCode},
                                         {QStringLiteral("yf"), today.addMonths(-1).toString(QStringLiteral("yyyyMM"))}});
        // When num is 0 there is no award for that month, and both rate and amount are set to 0
        // whatever the other fields hold.
        const bool granted = a->FieldByName(QStringLiteral("num")).AsInteger() != 0;
        SetPlanValue(order, "yjjlbl", granted ? a->FieldByName(QStringLiteral("yjjlbl")).AsFloat() : 0.0);
        award = granted ? a->FieldByName(QStringLiteral("yjjlf")).AsFloat() : 0.0;
        // The quota of the current month is left in the shared cds_jhtq, so it has to be loaded
        // before the editor opens.
        OpenWith(*dm2->cds_jhtq, OrderSql("order_quota"), {{QStringLiteral("jxsh"), DealerCode},
                                                          {QStringLiteral("xsgsdm"), xsgsdm},
                                                          {QStringLiteral("jhyd"), ServerDateCompact.left(6)}});
    }
    LoadDetailRows(dm->ddnr, OrderSql("order_lines_empty"), {});
    openEditor(special, QStringLiteral("new"), award, subsidy, sqcx);
}

void Tddmlf::openEditor(bool special, const QString& mode, double award, double subsidy, const QString& sqcx) {
    (void)sqcx; // the special-order catalogue is not limited to the sales company's series
    // Both editors are handled through their common base. The casts give the two branches of the
    // conditional one type, and the pointer frees the editor when the modal run is over, not when
    // the list closes.
    std::unique_ptr<OrderEditor> editor(special ? static_cast<OrderEditor*>(new Tddxjtsf(this))
                                                : static_cast<OrderEditor*>(new Tddxjf(this)));
    // Mode, award and subsidy must be set before Prepare(), which runs ahead of showing the
    // dialog.
    editor->OpenMode = mode;
    editor->AwardAmount = award;
    editor->ShopSubsidy = subsidy;
    if (mode != QLatin1String("new")) editor->setWindowTitle(QStringLiteral("订单编辑"));
    editor->Prepare();
    ExecModal(*editor);
}

// Opens the chosen order in the editor for its kind while type and status still permit editing,
// otherwise in a plain view of its lines. Number and type are copied first, and the order is then
// read afresh from the server instead of from the search row.
void Tddmlf::openOrder() {
    if (!HasRows(dataSet())) return;
    const QString xszyh = textOf(dataSet(), "xszyh"), dhlx = textOf(dataSet(), "dhlx");
    const bool normal = dhlx == QStringLiteral("正常订货");
    // The order is past editing: header and lines are loaded for display, and Tddnrf shows the
    // lines without putting the header into edit state.
    if (!OrderOpensForEditing(dhlx, textOf(dataSet(), "zt"))) {
        OpenWith(*dm->cds_ddml, OrderSql("order_by_number"), {{QStringLiteral("xszyh"), xszyh}});
        LoadDetailRows(dm->cds_ddnr, OrderSql("order_lines"), {{QStringLiteral("xszyh"), xszyh}});
        Tddnrf view(this);
        ExecModal(view);
        return;
    }
    const double subsidy = shopSubsidy();
    OpenWith(*dm->cds_ddml, OrderSql("order_by_number"), {{QStringLiteral("xszyh"), xszyh}});
    LoadDetailRows(dm->cds_ddnr, OrderSql("order_lines"), {{QStringLiteral("xszyh"), xszyh}});
    const QString xsgsdm = textOf(dm->cds_ddml, "xsgsdm");
    QString sqcx;
    // A normal order needs the quota in cds_jhtq, just as in newOrder(). The quota is the one of
    // the current server month.
    if (normal) {
        OpenWith(*dm2->cds_jhtq, OrderSql("order_quota"), {{QStringLiteral("jxsh"), DealerCode},
                                                          {QStringLiteral("xsgsdm"), xsgsdm},
                                                          {QStringLiteral("jhyd"), ServerDateCompact.left(6)}});
    } else {
        PrivateQuery c;
        if (c.open(PlanSql("plan_company_by_code"),
                   {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsgsdm"), xsgsdm}}))
            sqcx = c.text(QStringLiteral("sqcx"));
    }
    // The header must be in edit state before the field is set. A reopened order carries no award:
    // the rate is put to 0 here and the amount is passed as 0 below.
    dm->cds_ddml->Edit();
    SetPlanValue(dm->cds_ddml, "yjjlbl", 0.0);
    openEditor(!normal, QStringLiteral("open"), 0, subsidy, sqcx);
}

// ---------------------------------------------------------------- delete, production

void Tddmlf::deleteOrder() {
    // Deletes an order that has not been uploaded, after a question, and searches again so that
    // the list no longer shows it.
    if (!resultRows()) return;
    // Codes are compared as text, character by character. "0" and an empty status pass; "1" and
    // higher are refused.
    if (textOf(dataSet(), "zt") > QLatin1String("0")) {
        ShowInfo(QStringLiteral("该周发车计划已经上传,让办事处撤销后再删除."));
        return;
    }
    if (!AskYes(QStringLiteral(" 确认要删除该周发车计划？  "), QStringLiteral("提示"), false)) return;
    QString error;
    const QString xszyh = textOf(dataSet(), "xszyh");
    // The statement runs through cds_tmp, so the result list and its cursor stay in place when the
    // deletion fails.
    if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, OrderSql("order_delete"), {{QStringLiteral("xszyh"), xszyh}}); },
                      error)) {
        ShowInfo(QStringLiteral(" 该周发车计划删除失败，请重试。 "));
        return;
    }
    ShowInfo(QStringLiteral("  该周发车计划已被成功删除。 "));
    RunSearch();
}

void Tddmlf::production() {
    // From status "4" on the action does nothing and gives no message.
    if (!resultRows() || textOf(dataSet(), "zt") >= QLatin1String("4")) return;
    PrivateQuery q;
    // The production state is found by the production number sczyh, not by the order number. No
    // row means that production has not been ordered yet.
    const QString text =
        q.open(OrderSql("order_production"), {{QStringLiteral("sczyh"), textOf(dataSet(), "sczyh")}})
            ? QStringLiteral("生产状态：") + q.text(QStringLiteral("ms"))
            : QStringLiteral("该订单还未下达生产。");
    MessageBox(text, QStringLiteral("生产状态"), MsgIcon::None);
}

// ---------------------------------------------------------------- applications

void Tddmlf::application(bool network) {
    // Network fee and customer support applications follow one course; the flag picks the
    // statements, the dataset and the form. An application already made is opened again, otherwise
    // a new one is begun.
    if (!resultRows()) return;
    const QString xszyh = textOf(dataSet(), "xszyh"), zt = textOf(dataSet(), "zt");
    PrivateQuery b;
    // The balance left for this dealer and sales company is passed as text, "0" when the server
    // has no row for them.
    const QString balance =
        b.open(OrderSql(network ? "order_network_balance" : "order_support_balance"),
               {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xsgsdm"), textOf(dataSet(), "xsgsdm")}})
            ? ShortNumber(b->FieldByName(QStringLiteral("ye")).AsFloat())
            : QStringLiteral("0");
    ClientDataSet* apps = network ? dm2->cds_wlyy : dm2->cds_khzc;
    const char* form = network ? kNetworkFeeForm : kCustomerSupportForm;
    // An existing application opens at whatever status the order has, so it can still be looked at
    // later. Saving needs both codes at "0" or below: an order at "0" with an application at "1"
    // opens without permission to save.
    if (OpenWith(*apps, OrderSql(network ? "order_network_apps" : "order_support_apps"),
                 {{QStringLiteral("xszyh"), xszyh}})) {
        apps->Edit();
        OpenOrderApplication({.className = QString::fromLatin1(form),
                              .saveAllowed = zt <= QLatin1String("0") && textOf(apps, "zt") <= QLatin1String("0"),
                              .balance = balance});
        return;
    }
    // This comes after the search for an existing application, so a confirmed order refuses a new
    // application but not a look at the old one.
    if (zt > QLatin1String("0")) {
        ShowInfo(QStringLiteral("该订单已经确认不能再做申请。"));
        return;
    }
    apps->Append();
    SetPlanValue(apps, "xszyh", xszyh);
    SetPlanValue(apps, "sqr", OperatorName);
    // The amount starts from the figure in the order itself, wlyyf for the network fee and khzcf
    // for customer support.
    SetPlanValue(apps, "je", PlanNumber(dataSet(), network ? "wlyyf" : "khzcf"));
    OpenOrderApplication({.className = QString::fromLatin1(form), .openMode = QStringLiteral("new"), .balance = balance});
}

// Opens the order's discount request or begins a new one, along the same lines as application(),
// but with the limit one step higher: status "1" still allows it and "2" does not.
void Tddmlf::discount() {
    if (!resultRows()) return;
    const QString xszyh = textOf(dataSet(), "xszyh"), zt = textOf(dataSet(), "zt");
    // The full order and its lines are put into the shared datasets before the request form opens,
    // since the search row alone does not hold the lines.
    OpenWith(*dm->cds_ddml, OrderSql("order_by_number"), {{QStringLiteral("xszyh"), xszyh}});
    LoadDetailRows(dm->cds_ddnr, OrderSql("order_lines"), {{QStringLiteral("xszyh"), xszyh}});
    ClientDataSet* requests = dm->cds_dhbgml;
    if (OpenWith(*requests, OrderSql("order_discounts"), {{QStringLiteral("xszyh"), xszyh}})) {
        requests->Edit();
        OpenOrderApplication({.className = QString::fromLatin1(kDiscountRequestForm),
                              .saveAllowed = zt <= QLatin1String("1") && textOf(requests, "zt") <= QLatin1String("1")});
        return;
    }
    // Without an earlier request, an order above "1" ends here; with one, the branch above has
    // already shown it.
    if (zt > QLatin1String("1")) {
        ShowInfo(QStringLiteral("该订单已经确认不能再做折扣申请。"));
        return;
    }
    requests->Append();
    // The request keeps the order's number under another field name, jhzyh, while the lookup above
    // passes it as xszyh.
    SetPlanValue(requests, "jhzyh", xszyh);
    SetPlanValue(requests, "bgr", OperatorName);
    SetPlanValue(requests, "bgrq", ServerDateCompact);
    OpenOrderApplication({.className = QString::fromLatin1(kDiscountRequestForm)});
}

// ---------------------------------------------------------------- statistics, print, export

void Tddmlf::statistics() {
    // The results page has no statistics of its own, so starting from there moves on to the month
    // page.
    if (page() == Results) showPage(ByMonth);
    const Params params{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("d1"), DateFrom->value()},
                        {QStringLiteral("d2"), DateTo->value()}};
    // Indexed by page number. The empty first slot belongs to the results page, which the line
    // above has ruled out, and the dispatch page lies beyond the table and takes the separate way
    // below. A new tab placed before dispatch needs an entry here.
    static const char* const kStatements[] = {nullptr, "order_stats_month", "order_stats_type", "order_stats_series"};
    // The first three statistics just fill their grid; a summary line is written for dispatch
    // alone.
    if (page() != Dispatch) {
        OpenWith(*dm->cds_ddtj, OrderSql(kStatements[page()]), params);
        return;
    }
    countLabel()->clear();
    ClientDataSet* ds = dm2->cds_ddtj;
    QString error;
    bool ok = false;
    {
        BusyScope busy(stack_, QStringLiteral("正在统计数据，请稍候…… "));
        ok = RunReporting([&] { OpenWith(*ds, OrderSql("order_stats_dispatch"), params); }, error);
    }
    if (!ok) {
        MessageBox(QStringLiteral("   没有满足条件的记录！    "), QStringLiteral("提示"), MsgIcon::Warning);
        return;
    }
    // The two arrays run in parallel, and their order is also that of the placeholders %2 to %5 in
    // the text below. Changing one of the three means changing the others.
    double sums[4] = {0, 0, 0, 0};
    static const char* const kSums[] = {"dhs", "sls", "ghs", "fhs"};
    for (ds->First(); !ds->Eof(); ds->Next())
        for (int i = 0; i < 4; ++i)
            sums[i] += PlanNumber(ds, kSums[i]);
    // The summing loop leaves the cursor at the end; this brings the grid back to its first row.
    ds->First();
    countLabel()->setText(QStringLiteral("共【%1】条记录，订货数【%2】，受理数【%3】，供货数【%4】，发货数【%5】。")
                              .arg(ds->RecordCount())
                              .arg(ShortNumber(sums[0]), ShortNumber(sums[1]), ShortNumber(sums[2]),
                                   ShortNumber(sums[3])));
    countLabel()->setVisible(true);
}

void Tddmlf::printDispatch() {
    ClientDataSet* ds = dm2->cds_ddtj;
    // Works from any tab as long as the dispatch statistics have been run and hold rows.
    if (!HasRows(ds)) return;
    // Leaves out the rows without ordered cars. The filter sits on the dataset that the dispatch
    // grid also shows, so it must not stay on.
    ds->SetFilter(QStringLiteral("dhs > 0"));
    ds->SetFiltered(true);
    // The destructor takes the filter off on every way out, including the early return when the
    // report template cannot be loaded.
    struct Unfilter {
        ClientDataSet* ds;
        ~Unfilter() { ds->SetFiltered(false); }
    } unfilter{ds};
    auto host = std::make_unique<Treportf>();
    if (!host->LoadReport(QStringLiteral("\\report\\ddtj.rmf"))) return;
    host->DB_ddtj->DataSet = ds;
    host->SetVariable(QStringLiteral("rq"), ServerToday().toString(QStringLiteral("yyyy'年'MM'月'dd'日'")));
    host->SetVariable(QStringLiteral("czymc"), OperatorName);
    ShowReportPreview(std::move(host));
}

void Tddmlf::exportDispatch() {
    // Unlike printing, exporting needs the dispatch tab in front, as the file is made from that
    // grid.
    if (page() != Dispatch || !HasRows(dm2->cds_ddtj)) return;
    ExportGridToFile(dm2->cds_ddtj, DispatchGrid);
}

// ---------------------------------------------------------------- the order's lines

Tddnrf::Tddnrf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ddnrf"));
    setWindowTitle(QStringLiteral("订单明细"));
    auto* layout = new QVBoxLayout(this);
    Grid = new DataGrid(this);
    // The grid reads the shared lines dataset directly, so openOrder() loads the order's lines
    // before it creates this dialog.
    Grid->setDataSet(dm->cds_ddnr);
    Grid->setColumns({{"cx", "车系"},     {"wlh", "物料号"},     {"cpms", "产品描述"}, {"cxzt", "选装描述"},
                      {"dhs", "订货数"},  {"sls", "受理数"},     {"ghs", "供货数"},    {"yts", "已提数"},
                      {"fhs", "发货数"},  {"yss", "验收数"},     {"dj", "销售价"},     {"flf", "返利"},
                      {"yjjlf", "提车奖励"}, {"khzcf", "信息奖励"}, {"ggf", "广宣费用"}, {"ssdzcf", "4S店补贴"},
                      {"cxf", "终端促销奖励"}, {"tpyhf", "特批优惠"}, {"cjf", "降价补差"}, {"qtf", "其他费用"},
                      {"xsbz", "备注"}});
    layout->addWidget(Grid);
    resize(1000, 480);
}

} // namespace tarvik
