/*
 * Runs the vehicle search window: a set of conditions, a result grid, and further tabs that count
 * vehicles by series, day, month or status. search_spbClick and tj_spdClick both take their
 * conditions from filter(), so a list and a count start from the same input. Their rows go into
 * datasets of the data module dm, except the status counts, which have a dataset of their own. The
 * actions on a single vehicle use the current row of the search result, so a search has to come
 * first; deleting starts one itself when none is open. A tab change by the operator reruns the
 * search or the count, while showTab switches without either.
 */
#include "stock/clcx.h"

#include "core/chat.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/statuscodes.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/clcxbj.h"
#include "stock/clcxrules.h"
#include "stock/clcxsql.h"
#include "stock/jjtzlist.h"
#include "stock/kcrules.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Indexed by Tab, so the order must follow that enum; the constructor adds the tabs in this order
// too.
const char* const kClcxTabCaptions[Tclcxf::TabCount] = {" 检索",      "按车系",     "按入库日期", "按入库月份",
                                                         "按出库日期", "按出库月份", "按状态"};

// A grouping: the group key's expression over the chosen records, the key column's caption and
// whether the key shows as a day or a month.
struct Grouping {
    // Goes into the statement as SQL text, not as a bound value, so it has to stay a constant of
    // this table. For a receiving value starting with 20261206, the day key is 20261206 and the
    // month key 202612, which puts the whole month into one group.
    const char* key;
    const char* caption;
    // Chooses SlashedDate as the display of the key; the grouping itself still works on the
    // undecorated digits.
    bool dated;
};
// Parallel to kClcxTabCaptions and also indexed by Tab. The entry for Search has null pointers,
// which is harmless only because tj_spdClick returns for that tab before it reads an entry.
const Grouping kGroupings[Tclcxf::TabCount] = {
    {nullptr, nullptr, false},
    {"cx", "车系", false},
    {"substr(jxsysrq, 1, 8)", "入库日期", true},
    {"substr(jxsysrq, 1, 6)", "入库月份", true},
    {"substr(zzxsrq, 1, 8)", "出库日期", true},
    {"substr(zzxsrq, 1, 6)", "出库月份", true},
    {"zt", "状态", false},
};

// The columns of the result grid in their order; the captions the list gives its columns.
const GridColumn kClcxColumns[] = {
    {"pp", "品牌"},        {"cx", "车系"},         {"xh", "车型", 170},    {"dph", "底盘号", 150},
    {"fdjh", "发动机号"},  {"ys", "颜色"},         {"zt", "状态"},         {"xszyh", "入库作业号"},
    {"jxsysrq", "入库日期"}, {"zzxsrq", "出库日期"}, {"ydh", "运单号"},      {"jxsh", "经销商号"},
    {"jxsjc", "经销商简称"}, {"fgsh", "销售网点"},   {"kw", "库位"},         {"wlh", "物料号"},
    {"scrq", "生产日期"},  {"hgzh", "合格证号", 120},   {"pch", "批次号"},      {"pzlx", "配置类型"},
    {"ns", "内饰"},        {"scyt", "生产用途"},   {"bsxh", "新车编号"},   {"xsj", "销售指导价"},
    {"jj", "经销商进价"},  {"xzj", "选装件"},      {"xzf", "选装费"},      {"memo", "备注"},
    {"fph", "发票号"},     {"fprq", "发票日期"},   {"sfxyc", "三方协议车"}, {"sffph", "三方发票号码"},
    {"sffprq", "三方出票日期"}, {"sfcpzq", "三方票据周期"}, {"sfzt", "票据是否已平"}, {"sfszrq", "赎证日期"},
    {"sfjsrq", "结算日期"}, {"yjxsh", "车辆性质"},
};

// The columns the result grid lets the operator change; the vehicle record edit saves them.
const char* const kEditableColumns[] = {"pp", "xsj", "jj", "fph", "fprq", "yjxsh"};

// Built anew on each call, so a count uses the DealerCode of that moment.
Params clcxDealerParam() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

} // namespace

Tclcxf::~Tclcxf() = default;

// The status counts have this dataset to themselves, so opening another grouping does not replace
// them. The other counting tabs share dm->cds_clcxtj, which holds just the grouping opened last.
ClientDataSet* Tclcxf::cds_clcxtjazt() const {
    return &tjazt_->ds();
}

Tclcxf::Tclcxf(QWidget* parent) : WorkForm(parent), tjazt_(std::make_unique<PrivateQuery>()) {
    setObjectName(QStringLiteral("clcxf"));
    setWindowTitle(S("车辆查询"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    auto act = [&](const char* caption, const char* hint, std::function<void()> body) {
        return AddToolAction(this, bar, S(caption), S(hint), std::move(body));
    };
    search_spb = act("检索", "", [this] { search_spbClick(); });
    close_spbtn = act("关闭", "", [this] { close(); });
    del_spd = act("删除", "", [this] { del_spdClick(); });
    modify_spd = act("修改", "", [this] { modify_spdClick(); });
    tj_spd = act("统计", "", [this] { tj_spdClick(); });
    dc_spd = act("导出", "导出车辆查询", [this] { dc_spdClick(); });
    chart_spd = act("图表", "", [this] { chart_spdClick(); });
    rebate_spd = act("返利", "", [this] { rebate_spdClick(); });
    xsxx_btn = act("全息", "", [this] { xsxx_btnClick(); });
    price_spd = act("历史进价", "", [this] { price_spdClick(); });

    // The top panel.
    auto* topRow = new QHBoxLayout;
    layout->addLayout(topRow);
    auto* topGrid = new QGridLayout;
    topRow->addLayout(topGrid, 1);
    StockPanel top(this, topGrid);
    dph_edt = top.edit("底盘号", "dph_edt");
    fdjh_edt = top.edit("发动机号", "fdjh_edt");
    auto dateEdit = [this](const char* name, const char* mask) {
        auto* e = new MaskEdit(QString::fromLatin1(mask), this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    MaskEdit1 = dateEdit("MaskEdit1", "!9999/99/00;0;_");
    MaskEdit2 = dateEdit("MaskEdit2", "!9999/99/00;0;_");
    top.place("入库日期", MaskEdit1);
    top.place("至", MaskEdit2);
    jls_edt = new QComboBox(this);
    jls_edt->setObjectName(QStringLiteral("jls_edt"));
    FillRowLimits(jls_edt);
    jls_edt->setToolTip(S("检索结果取多少条"));
    top.place("检索条数", jls_edt);
    fgsh_edt = top.edit("销售网点", "fgsh_edt");
    gd = new QCheckBox(S("更多条件"), this);
    gd->setObjectName(QStringLiteral("gd"));
    topGrid->addWidget(gd, 1, 2);
    jg_label = new QLabel(this);
    jg_label->setObjectName(QStringLiteral("jg_label"));
    topRow->addWidget(jg_label);

    // The further conditions.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* moreGrid = new QGridLayout(Panel1);
    moreGrid->setContentsMargins(0, 0, 0, 0);
    StockPanel more(Panel1, moreGrid);
    // The inner lambda copies the pointer column because it may run after the constructor has
    // returned; the string literals passed in live as long as the program. The outer lambda
    // captures by reference and is used only within the constructor.
    auto priceList = [&](const char* label, const char* name, const char* column) {
        DBComboBox* box = more.list(label, name, [column] {
            return PriceValues({.column = QLatin1String(column)});
        }, false);
        // A choice from the list, not every typed character, moves on.
        connect(box, qOverload<int>(&QComboBox::activated), this, [this] { dph_edt->setFocus(); });
        return box;
    };
    cx_cmb = priceList("车系", "cx_cmb", "cx");
    xh_cmb = priceList("车型", "xh_cmb", "xh");
    wlh_cmb = priceList("物料号", "wlh_cmb", "wlh");
    ys_cmb = priceList("颜色", "ys_cmb", "ys");
    dph1_edt = more.edit("底盘号", "dph1_edt");
    dph2_edt = more.edit("至", "dph2_edt");
    zt_cmb = new QComboBox(Panel1);
    zt_cmb->setObjectName(QStringLiteral("zt_cmb"));
    zt_cmb->addItems({S("所有车辆"), S("库存车辆"), S("已售车辆")});
    connect(zt_cmb, &QComboBox::activated, this, [this] { dph_edt->setFocus(); });
    more.place("车辆状态", zt_cmb);
    ckrq1 = new MaskEdit(QStringLiteral("!9999/99/99;0; "), Panel1);
    ckrq1->setObjectName(QStringLiteral("ckrq1"));
    ckrq2 = new MaskEdit(QStringLiteral("!9999/99/99;0; "), Panel1);
    ckrq2->setObjectName(QStringLiteral("ckrq2"));
    more.place("出库日期", ckrq1);
    more.place("至", ckrq2);
    layout->addWidget(Panel1);
    Panel1->setVisible(false);
    connect(gd, &QCheckBox::toggled, this, [this] { RunGuarded([this] { gdClick(); }); });

    // Enter in a condition searches; a double click on a receiving date fills it.
    for (QLineEdit* e : {dph_edt, fdjh_edt, fgsh_edt, dph1_edt, dph2_edt, static_cast<QLineEdit*>(MaskEdit1),
                         static_cast<QLineEdit*>(MaskEdit2), static_cast<QLineEdit*>(ckrq1),
                         static_cast<QLineEdit*>(ckrq2)})
        connect(e, &QLineEdit::returnPressed, this, [this] { search_spb->run(); });
    // Needs jls_edt to be editable by now: QComboBox::lineEdit() returns null for a box that is
    // not.
    connect(jls_edt->lineEdit(), &QLineEdit::returnPressed, this, [this] { search_spb->run(); });
    FillReceivingDatesOnDoubleClick(MaskEdit1, MaskEdit2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    // The loop index serves as tab position, Tab value and index into grids, captions and
    // groupings at once. A new tab needs its place in all of them, or activeTab() would name the
    // wrong one.
    for (int t = 0; t < TabCount; ++t) {
        auto* grid = new DataGrid(PageControl1);
        grid->setObjectName(t == Search ? QStringLiteral("cxGrid1") : QStringLiteral("tjGrid%1").arg(t));
        grids[t] = grid;
        PageControl1->addTab(grid, S(kClcxTabCaptions[t]));
        if (t == Search) {
            grid->setDataSet(dm->cds_clcx);
            grid->setColumns(QVector<GridColumn>(std::begin(kClcxColumns), std::end(kClcxColumns)));
            grid->setEditable(true);
            grid->setFooterVisible(true);
            grid->addFooterSummary(SummaryItem(QStringLiteral("dph"), SummaryKind::Count));
            grid->setNavigatorButtons(NavMoves | NavFilter);
            grid->setGroupPanelVisible(true);
        } else {
            grid->setDataSet(t == ByStatus ? cds_clcxtjazt() : dm->cds_clcxtj);
            grid->setColumns({{QStringLiteral("tjfs"), S(kGroupings[t].caption)}, {QStringLiteral("num"), S("数量")}});
            grid->setFooterVisible(true);
            grid->addFooterSummary(SummaryItem(QStringLiteral("num"), SummaryKind::Sum, QString(), 0));
        }
    }
    // Connected only after the loop: adding the first page to an empty QTabWidget emits
    // currentChanged, which would start a search while the form is still being built.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int i) { RunGuarded([this, i] { tabChanged(i); }); });
    // The receiving date shows as a date ("2026/12/06"), whatever the time after it.
    dm->cds_clcx->DeclareField(QStringLiteral("jxsysrq")).SetDisplayDecoder([](const QVariant& v) {
        return SlashedDate(v.toString().trimmed().left(8));
    });
    // The lists step through their rows by the wheel.
    new WheelAsArrowKeys(this);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Tclcxf::firstShown() {
    FormShow();
}

// When BranchCode is set, the operator is held to that branch: the field is filled with it and
// locked. Otherwise the field stays free for typing.
void Tclcxf::FormShow() {
    if (!BranchCode.isEmpty()) {
        fgsh_edt->setText(BranchCode);
        fgsh_edt->setReadOnly(true);
    }
    dph_edt->clear();
}

// The cast is valid because the constructor adds the pages in the order of the enum.
Tclcxf::Tab Tclcxf::activeTab() const {
    return Tab(PageControl1->currentIndex());
}

// setCurrentIndex emits currentChanged before it returns, so the flag is up exactly while
// tabChanged is called. Without it, a search started from a counting tab would switch to the
// result tab, start a second search from there and then go on with its own.
void Tclcxf::showTab(Tab tab) {
    switching_ = true;
    PageControl1->setCurrentIndex(tab);
    switching_ = false;
}

// Brings the newly chosen tab up to date through its toolbar action. For the counting tabs this is
// needed because most of them show the same dataset, which may still hold another tab's grouping.
void Tclcxf::tabChanged(int index) {
    if (switching_) return;
    if (index == Search)
        search_spb->run();
    else
        tj_spd->run();
}

// Unchecking empties the further conditions before hiding them, so no condition stays filled in
// where the operator cannot see it. The status list goes back to no selection (-1), not to its
// first entry. The conditions of the top panel are kept.
void Tclcxf::gdClick() {
    if (!gd->isChecked()) {
        for (QLineEdit* e : {static_cast<QLineEdit*>(ckrq1), static_cast<QLineEdit*>(ckrq2), dph1_edt, dph2_edt})
            e->clear();
        zt_cmb->setCurrentIndex(-1);
        for (DBComboBox* b : {cx_cmb, xh_cmb, wlh_cmb, ys_cmb})
            b->setText(QString());
    }
    Panel1->setVisible(gd->isChecked());
}

VehicleRecordFilter Tclcxf::filter() const {
    return VehicleRecordFilterOf(this);
}

// Moves to the result tab first, whichever tab was showing. A negative row limit ends the search
// before the dataset is touched, and a negative count ends it before the fields and the count line
// are set up.
void Tclcxf::search_spbClick() {
    showTab(Search);
    const int limit = RowLimit(jls_edt);
    if (limit < 0) return;
    BusyScope busy(jg_label, S("正在检索数据，请稍候…… "));
    ClientDataSet& ds = *dm->cds_clcx;
    const int count = SearchVehicleRecords(ds, filter(), limit);
    if (count < 0) return;
    // Locks every field first and then opens only those in kEditableColumns, so a column added to
    // the query is read-only until it is listed there. A listed column that the result lacks is
    // skipped.
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetReadOnly(true);
    for (const char* f : kEditableColumns)
        if (Field* field = ds.FindField(QLatin1String(f))) field->SetReadOnly(false);
    CountLine::follow(jg_label, &ds);
    if (!ds.IsEmpty())
        jg_label->setText(S("共检索到<") + QString::number(count) + S(">条记录。"));
    else
        MessageBox(S("没有找到满足该条件的记录！"), S("提示"), MsgIcon::Information);
}

// Counts in two layers: the inner query lists the dealer's vehicles under the current conditions,
// the outer one groups them by the tab's key. If the conditions cannot be added, it stops and
// leaves the earlier counts in place.
void Tclcxf::tj_spdClick() {
    const Tab tab = activeTab();
    // No grouping belongs to the result tab: nothing to count there.
    if (tab == Search) return;
    const Grouping& g = kGroupings[tab];
    BusyScope busy(jg_label, S("正在统计数据，请稍候…… "));
    QueryBuilder q(VehicleQuerySql("clcx_list"), clcxDealerParam());
    if (!AddVehicleRecordFilter(q, filter(), false)) return;
    ClientDataSet& ds = tab == ByStatus ? *cds_clcxtjazt() : *dm->cds_clcxtj;
    // The two-argument arg() fills both places in one pass and does not look again at what it
    // inserted, so one %1 is left for the inner query. By series this gives: select cx as tjfs,
    // count(*) as num from (%1) v group by cx order by cx nulls first.
    OpenOver(ds,
             // The vehicles without a value count first on both backends (PostgreSQL sorts nulls last).
             QStringLiteral("select %1 as tjfs, count(*) as num from (%2) v group by %1 order by %1 nulls first")
                 .arg(QLatin1String(g.key), QStringLiteral("%1")),
             q);
    // The decoder is set on every run, even to null, because the tabs sharing cds_clcxtj all call
    // their key tjfs: a series name must not be shown through the date decoder of an earlier
    // grouping.
    if (Field* key = ds.FindField(QStringLiteral("tjfs"))) {
        if (tab == ByStatus)
            key->SetDisplayDecoder([](const QVariant& v) { return VehicleRecordStatus(v.toString().trimmed()); });
        else if (g.dated)
            key->SetDisplayDecoder(SlashedDate);
        else
            key->SetDisplayDecoder(nullptr);
    }
    grids[tab]->setDataSet(&ds);
    CountLine::follow(jg_label, &ds);
    // num summed over the groups is the number of vehicles, while the record count is the number
    // of groups: groups of 5, 2 and 4 show as 3 records and 11 vehicles. A null sum leaves the
    // total out of the line.
    const QVariant sum = ds.Aggregate(AggregateKind::Sum, QStringLiteral("num"));
    const QString groups = QString::number(ds.RecordCount());
    if (sum.isNull())
        jg_label->setText(S("共检索到<") + groups + S(">条记录。"));
    else
        jg_label->setText(S("共检索到<") + groups + S(">条记录，累计车辆数<") +
                          QString::number(sum.toLongLong()) + S(">。"));
}

// Reads the search result's current row, even while a counting tab is showing. Callers check
// HasRows first, since without a row there is no chassis number to read.
QString Tclcxf::currentChassis() const {
    return dm->cds_clcx->FieldByName(QStringLiteral("dph")).AsString().trimmed();
}

// Only a vehicle whose trimmed status is exactly 7 can be deleted; others end with a warning. If
// no search is open, one runs first and the question then concerns the row that is current
// afterwards.
void Tclcxf::del_spdClick() {
    ClientDataSet& ds = *dm->cds_clcx;
    if (!ds.Active()) search_spbClick();
    if (!HasRows(&ds)) return;
    if (ds.FieldByName(QStringLiteral("zt")).AsString().trimmed() != QLatin1String("7")) {
        MessageBox(S("非库存整车车辆禁止删除！"), S("提示"), MsgIcon::Warning);
        return;
    }
    // Taken once before the question, so the chassis number the operator confirms is the one bound
    // to the delete statement.
    const QString dph = currentChassis();
    if (MessageBox(S("底盘号：") + dph + S(", 确认要删除该车辆吗？"), S("提示"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    QString error;
    // A failure comes back as false with its text in error, and the method returns without
    // reopening the list. Only a successful delete reloads it.
    if (!RunReporting([&] { ExecuteWith(*dm->cds_tmp, VehicleQuerySql("clcx_delete"), {{QStringLiteral("dph"), dph}}); },
                      error)) {
        MessageBox(S("车辆信息删除失败，错误原因：") + error, S("提示"), MsgIcon::Information);
        return;
    }
    ReopenQuietly(ds);
}

void Tclcxf::modify_spdClick() {
    if (!HasRows(dm->cds_clcx)) return;
    Tclcxbjf editor(this);
    ExecModal(editor);
}

void Tclcxf::dc_spdClick() {
    const Tab tab = activeTab();
    if (tab == Search && dm->cds_clcx->Active())
        ExportGridToFile(dm->cds_clcx, grids[Search]);
    else if (tab == BySeries && dm->cds_clcxtj->Active())
        ExportGridToFile(dm->cds_clcxtj, grids[BySeries]);
}

// Draws what the tab's last count left in its dataset and does not count by itself; with no rows
// there it does nothing. The dataset must be chosen as in tj_spdClick, status apart from the rest.
void Tclcxf::chart_spdClick() {
    const Tab tab = activeTab();
    if (tab == Search) return;
    ClientDataSet* ds = tab == ByStatus ? cds_clcxtjazt() : dm->cds_clcxtj;
    if (!HasRows(ds)) return;
    ShowCountChart(this, ds, QStringLiteral("tjfs"), QStringLiteral("num"), S("车辆数统计图"), S("车辆数"));
}

void Tclcxf::rebate_spdClick() {
    if (activeTab() != Search || !HasRows(dm->cds_clcx)) return;
    // Loaded before the dialog is created, for this dealer and the current chassis number only.
    OpenWith(*dm->cds_jxsfl, VehicleQuerySql("clcx_rebates"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), currentChassis()}});
    // The dialog is created by its registered name, and holder owns it until the method ends; d
    // only borrows it. qobject_cast gives null both for a null widget and for one that is not a
    // QDialog, so both cases end in the same message.
    std::unique_ptr<QWidget> holder(Forms().create(QStringLiteral("Tclflxx_f")));
    auto* d = qobject_cast<QDialog*>(holder.get());
    if (!d) {
        ShowInfo(S(kNotProvided));
        return;
    }
    // Passed as a dynamic property because the dialog is known here only as a QDialog. The name
    // has to match what the dialog reads, and the compiler cannot check it.
    d->setProperty("ChassisNo", currentChassis());
    ExecModal(*d);
}

void Tclcxf::xsxx_btnClick() {
    if (!HasRows(dm->cds_clcx)) return;
    const QString dph = currentChassis();
    // Asked before the viewer is created, so a vehicle without an archive record gets a message
    // instead of a viewer with nothing to show.
    if (!QueryHasRows(VehicleQuerySql("clcx_archive_of_vehicle"), {{QStringLiteral("dph"), dph}})) {
        ShowInfo(S("找不到该车的购车相关信息。"));
        return;
    }
    std::unique_ptr<QWidget> holder(Forms().create(QStringLiteral("Tkhxxlf")));
    auto* d = qobject_cast<QDialog*>(holder.get());
    if (!d) {
        ShowInfo(S(kNotProvided));
        return;
    }
    // The viewer searches by these as it opens.
    d->setProperty("ChassisNo", dph);
    d->setProperty("CustomerName", QString());
    ExecModal(*d);
}

// Hands the chassis number over in the constructor, so the log does not depend on the current row
// afterwards.
void Tclcxf::price_spdClick() {
    if (!HasRows(dm->cds_clcx)) return;
    Tcljjtzf log(currentChassis(), this);
    ExecModal(log);
}

} // namespace tarvik
