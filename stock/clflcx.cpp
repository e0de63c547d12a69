/*
 * Enters rebates for many vehicles at once. The active tab decides the source: strategy lines in
 * dm->cds_htxscl or vehicle records in dm->cds_clcx, each with its own mark field. A search fills
 * the tab's dataset, the operator marks rows in it, and ok_btnClick appends one rebate per marked
 * row to dm->cds_jxsfl, asks for confirmation and applies them together. Strategy lines bring
 * their own rebate type and amount; vehicles take both from the common panel. The datasets belong
 * to dm and are shared with other forms.
 */
#include "stock/clflcx.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "pricing/htxscl.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/clcxrules.h"
#include "stock/flsql.h"
#include "stock/kcrules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// A row counts as chosen when its mark field, trimmed, equals this text; other content counts as
// not chosen.
const QString kMark = QStringLiteral("√");

// Belongs together with markField: both must be asked with the same tab, since "bz" is the mark of
// the strategy lines and "ABS" that of the vehicles.
ClientDataSet& linesOf(Tclflcx_f::Tab tab) {
    return tab == Tclflcx_f::PolicyLines ? *dm->cds_htxscl : *dm->cds_clcx;
}
QString markField(Tclflcx_f::Tab tab) {
    return tab == Tclflcx_f::PolicyLines ? QStringLiteral("bz") : QStringLiteral("ABS");
}

QDateEdit* picker(QWidget* owner, const char* name) {
    auto* d = new QDateEdit(owner);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// A date box of the vehicle tab with its picker beside it: the box takes the picked day.
MaskEdit* dateBoxWithPicker(QWidget* owner, QHBoxLayout* row, const char* name, const char* mask) {
    auto* box = new MaskEdit(QString::fromLatin1(mask), owner);
    box->setObjectName(QLatin1String(name));
    // The picker's name gets a suffix, "ckrq1_dtp" beside "ckrq1", because VehicleRecordFilterOf
    // looks the box up by its plain name.
    QDateEdit* p = picker(owner, (std::string(name) + "_dtp").c_str());
    // Set before the signal is connected, so the box stays empty, and thus adds no condition,
    // until a day is picked.
    p->setDate(QDate::currentDate());
    QObject::connect(p, &QDateEdit::dateChanged, box,
                     [box](const QDate& d) { box->setValue(d.toString(QStringLiteral("yyyyMMdd"))); });
    row->addWidget(box);
    row->addWidget(p);
    return box;
}

const GridColumn kLineColumns[] = {
    {"bz", "选中"},         {"zcbh", "政策编号"},        {"cllb", "策略类别"},     {"clmc", "策略名称"},
    {"lb", "类别"},         {"htbh", "合同编号"},        {"dph", "底盘号", 150},        {"xsj", "销售指导价"},
    {"rqlx", "日期类型"},   {"jj", "进价"},              {"zc1", "厂家政策"},      {"zcje1", "厂家政策金额"},
    {"zc2", "管理层政策"},  {"zcje2", "管理层政策金额"}, {"zc3", "销售顾问政策"},  {"zcje3", "销售顾问政策金额"},
    {"zc4", "赠送费"},      {"zcje4", "赠送费金额"},     {"zc5", "二网政策"},      {"zcje5", "二网政策金额"},
    {"zc6", "二网销售服务费"}, {"zcje6", "二网销售服务费金额"}, {"memo", "备注"},
};

const GridColumn kVehicleColumns[] = {
    {"ABS", "选中"},        {"dph", "底盘号", 150}, {"cx", "车系"},        {"xh", "车型", 170},
    {"ys", "颜色"},         {"wlh", "物料号", 160},      {"xsj", "指导价"},     {"jj", "进价"},
    {"zt", "状态"},         {"xszyh", "入库作业号"}, {"jxsysrq", "入库日期"}, {"zzxsrq", "出库日期"},
    {"fdjh", "发动机号"},   {"fgsh", "销售网点"},   {"kw", "库位"},        {"pzlx", "配置类型"},
    {"memo", "备注"},
};

} // namespace

// Builds and connects the controls; the starting values that depend on the day or the branch
// follow in showEvent. Object names matter here, as VehicleRecordFilterOf reads the vehicle
// conditions through them, whichever panel a control sits on.
Tclflcx_f::Tclflcx_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("clflcx_f"));
    setWindowTitle(S("批量输入返利信息"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    search_btn = AddToolAction(this, bar, S("检索"), [this] { search_btnClick(); });
    close_btn = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    ok_btn = AddToolAction(this, bar, S("确定"), [this] { ok_btnClick(); });

    // The common panel.
    auto* common = new QGridLayout;
    layout->addLayout(common);
    StockPanel panel(this, common);
    fllx_cmb = new DBComboBox(this);
    fllx_cmb->setObjectName(QStringLiteral("fllx_cmb"));
    // Types may also be typed in, not just taken from the list.
    fllx_cmb->setListOnly(false);
    FillOnOpen(fllx_cmb, [] { return DistinctValues(RebateSql("fl_strategy_names"), {{QStringLiteral("jxsh"), DealerCode}}); });
    auto* typeCell = new QWidget(this);
    auto* typeRow = new QHBoxLayout(typeCell);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->addWidget(fllx_cmb, 1);
    auto* choose = new QPushButton(S("选择"), typeCell);
    choose->setObjectName(QStringLiteral("choose_btn"));
    // In a dialog a push button is by default clicked by Enter; here Enter in the type and amount
    // boxes has to move the focus instead.
    choose->setAutoDefault(false);
    typeRow->addWidget(choose);
    panel.place("返利类型", typeCell);
    connect(choose, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            Txsclxzf chooser(this);
            chooser.CallerForm = QStringLiteral("clflcx");
            chooser.CallerList = fllx_cmb;
            ExecModal(chooser);
        });
    });
    je_edt = new QLineEdit(this);
    je_edt->setObjectName(QStringLiteral("je_edt"));
    // Whole numbers only: amounts and percentages alike.
    je_edt->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), je_edt));
    // The label is kept because amountKindChanged rewrites it.
    je_label = panel.place("金额", je_edt);
    flrq_edt = new QLineEdit(this);
    flrq_edt->setObjectName(QStringLiteral("flrq_edt"));
    // The text comes from the picker or from showEvent, never from typing, so it has the form
    // yyyyMMdd that ok_btnClick relies on when it compares dates as text.
    flrq_edt->setReadOnly(true);
    flrq_dtp = picker(this, "flrq_dtp");
    auto* dateCell = new QWidget(this);
    auto* dateRow = new QHBoxLayout(dateCell);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(flrq_edt, 1);
    dateRow->addWidget(flrq_dtp);
    panel.place("返利日期", dateCell);
    connect(flrq_dtp, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { flrq_edt->setText(d.toString(QStringLiteral("yyyyMMdd"))); });
    memo_edt = new QLineEdit(this);
    memo_edt->setObjectName(QStringLiteral("memo_edt"));
    panel.place("备注", memo_edt);
    jefs_cmb = new QComboBox(this);
    jefs_cmb->setObjectName(QStringLiteral("jefs_cmb"));
    // amountKindChanged and ok_btnClick compare with these exact texts; a changed caption has to
    // be changed there too.
    jefs_cmb->addItems({S("固定金额"), S("指导价的百分比")});
    panel.place("计额方式", jefs_cmb);
    connect(jefs_cmb, &QComboBox::currentIndexChanged, this, [this] { amountKindChanged(); });
    auto priceList = [&](const char* label, const char* name, const char* column) {
        // The inner function runs after this constructor has ended, so it captures the column
        // pointer by value. That pointer must be to a string literal, as in the calls below.
        return panel.list(label, name, [column] { return PriceValues({.column = QLatin1String(column)}); }, false);
    };
    cx_cmb = priceList("车系", "cx_cmb", "cx");
    xh_cmb = priceList("车型", "xh_cmb", "xh");
    wlh_cmb = priceList("物料号", "wlh_cmb", "wlh");
    ys_cmb = priceList("颜色", "ys_cmb", "ys");
    dph_edt = panel.edit("底盘号", "dph_edt");
    // A choice from the list, not every typed character, moves on.
    connect(cx_cmb, qOverload<int>(&QComboBox::activated), this, [this] { dph_edt->setFocus(); });
    // The focus is led along the entry: type, then amount, then memo.
    connect(fllx_cmb, qOverload<int>(&QComboBox::activated), this, [this] { je_edt->setFocus(); });
    // A combo box has a line edit only while it is editable; otherwise the pointer is null.
    if (fllx_cmb->lineEdit())
        connect(fllx_cmb->lineEdit(), &QLineEdit::returnPressed, this, [this] { je_edt->setFocus(); });
    connect(je_edt, &QLineEdit::returnPressed, this, [this] { memo_edt->setFocus(); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // 车辆返利: strategy lines of sold contracts.
    auto* linesPage = new QWidget(PageControl1);
    auto* linesLayout = new QVBoxLayout(linesPage);
    auto* linesRow = new QHBoxLayout;
    linesLayout->addLayout(linesRow);
    kp_chk = new QCheckBox(S("开票日期"), linesPage);
    kp_chk->setObjectName(QStringLiteral("kp_chk"));
    kprq1 = picker(linesPage, "kprq1");
    kprq2 = picker(linesPage, "kprq2");
    dd_chk = new QCheckBox(S("订单日期"), linesPage);
    dd_chk->setObjectName(QStringLiteral("dd_chk"));
    ddrq1 = picker(linesPage, "ddrq1");
    ddrq2 = picker(linesPage, "ddrq2");
    all1_chk = new QCheckBox(S("全部选中"), linesPage);
    all1_chk->setObjectName(QStringLiteral("all1_chk"));
    // The element type is written out because a list of mixed widget pointers cannot be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{kp_chk, kprq1, new QLabel(S("至"), linesPage), kprq2, dd_chk,
                                                       ddrq1, new QLabel(S("至"), linesPage), ddrq2, all1_chk})
        linesRow->addWidget(w);
    linesRow->addStretch(1);
    // The dates can be changed only while their switch is on, which is also the only time
    // searchLines uses them.
    for (QDateEdit* d : {kprq1, kprq2}) {
        d->setEnabled(false);
        connect(kp_chk, &QCheckBox::toggled, d, &QWidget::setEnabled);
    }
    for (QDateEdit* d : {ddrq1, ddrq2}) {
        d->setEnabled(false);
        connect(dd_chk, &QCheckBox::toggled, d, &QWidget::setEnabled);
    }
    lineGrid = new DataGrid(linesPage);
    lineGrid->setObjectName(QStringLiteral("lineGrid"));
    // The grid shows the shared dataset directly, so a new search or a changed mark needs no
    // copying into the grid.
    lineGrid->setDataSet(dm->cds_htxscl);
    lineGrid->setColumns(QVector<GridColumn>(std::begin(kLineColumns), std::end(kLineColumns)));
    linesLayout->addWidget(lineGrid, 1);
    PageControl1->addTab(linesPage, S("车辆返利"));

    // 车辆信息: the dealer's vehicle records.
    auto* vehiclesPage = new QWidget(PageControl1);
    auto* vehiclesLayout = new QVBoxLayout(vehiclesPage);
    auto* vehiclesRow = new QHBoxLayout;
    vehiclesLayout->addLayout(vehiclesRow);
    vehiclesRow->addWidget(new QLabel(S("入库日期"), vehiclesPage));
    // The receiving boxes are named "MaskEdit1" and "MaskEdit2", unlike their members, because
    // those are the names VehicleRecordFilterOf searches for.
    rkrq1 = dateBoxWithPicker(vehiclesPage, vehiclesRow, "MaskEdit1", "!9999/99/00;0;_");
    vehiclesRow->addWidget(new QLabel(S("至"), vehiclesPage));
    rkrq2 = dateBoxWithPicker(vehiclesPage, vehiclesRow, "MaskEdit2", "!9999/99/00;0;_");
    vehiclesRow->addWidget(new QLabel(S("出库日期"), vehiclesPage));
    ckrq1 = dateBoxWithPicker(vehiclesPage, vehiclesRow, "ckrq1", "!9999/99/99;0; ");
    vehiclesRow->addWidget(new QLabel(S("至"), vehiclesPage));
    ckrq2 = dateBoxWithPicker(vehiclesPage, vehiclesRow, "ckrq2", "!9999/99/99;0; ");
    vehiclesRow->addWidget(new QLabel(S("检索条数"), vehiclesPage));
    jls_cmb = new QComboBox(vehiclesPage);
    jls_cmb->setObjectName(QStringLiteral("jls_cmb"));
    FillRowLimits(jls_cmb);
    vehiclesRow->addWidget(jls_cmb);
    all2_chk = new QCheckBox(S("全部选中"), vehiclesPage);
    all2_chk->setObjectName(QStringLiteral("all2_chk"));
    vehiclesRow->addWidget(all2_chk);
    gd_chk = new QCheckBox(S("更多条件"), vehiclesPage);
    gd_chk->setObjectName(QStringLiteral("gd_chk"));
    vehiclesRow->addWidget(gd_chk);
    count_label = new QLabel(vehiclesPage);
    count_label->setObjectName(QStringLiteral("count_label"));
    vehiclesRow->addWidget(count_label, 1);
    morePanel = new QWidget(vehiclesPage);
    morePanel->setObjectName(QStringLiteral("morePanel"));
    auto* moreGrid = new QGridLayout(morePanel);
    moreGrid->setContentsMargins(0, 0, 0, 0);
    StockPanel more(morePanel, moreGrid);
    dph1_edt = more.edit("底盘号", "dph1_edt");
    dph2_edt = more.edit("至", "dph2_edt");
    zt_cmb = new QComboBox(morePanel);
    zt_cmb->setObjectName(QStringLiteral("zt_cmb"));
    // The last two texts are the ones AddVehicleRecordFilter tests for; the first one adds no
    // condition.
    zt_cmb->addItems({S("所有车辆"), S("库存车辆"), S("已售车辆")});
    more.place("车辆状态", zt_cmb);
    fgsh_edt = more.edit("销售网点", "fgsh_edt");
    fgsh_edt->setToolTip(S(" 双击选择经销商"));
    fdjh_edt = more.edit("发动机号", "fdjh_edt");
    // Hiding this panel does not switch its conditions off: the filter reads the controls whether
    // they are visible or not. That keeps the branch set in showEvent in force.
    morePanel->setVisible(false);
    vehiclesLayout->addWidget(morePanel);
    connect(gd_chk, &QCheckBox::toggled, morePanel, &QWidget::setVisible);
    vehicleGrid = new DataGrid(vehiclesPage);
    vehicleGrid->setObjectName(QStringLiteral("vehicleGrid"));
    vehicleGrid->setDataSet(dm->cds_clcx);
    vehicleGrid->setColumns(QVector<GridColumn>(std::begin(kVehicleColumns), std::end(kVehicleColumns)));
    vehiclesLayout->addWidget(vehicleGrid, 1);
    PageControl1->addTab(vehiclesPage, S("车辆信息"));

    connect(lineGrid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { toggleMark(PolicyLines); }); });
    connect(vehicleGrid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { toggleMark(Vehicles); }); });
    // Clearing the box removes all marks of that tab, including those set singly by double click.
    connect(all1_chk, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { markAll(PolicyLines, on); }); });
    connect(all2_chk, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { markAll(Vehicles, on); }); });
    FillReceivingDatesOnDoubleClick(rkrq1, rkrq2);
    // The items were added before the signal was connected, so the label has to be set once by
    // hand.
    amountKindChanged();
}

void Tclflcx_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets this event each time it is shown again; without the flag that would overwrite
    // what the operator has entered.
    if (shown_) return;
    shown_ = true;
    // An operator of a branch is held to its outlet: the vehicle search always carries this fgsh
    // condition and the edit cannot be changed.
    if (!BranchCode.isEmpty()) {
        fgsh_edt->setText(BranchCode);
        fgsh_edt->setReadOnly(true);
    }
    dph_edt->clear();
    const QDate today = QDate::currentDate();
    flrq_edt->setText(today.toString(QStringLiteral("yyyyMMdd")));
    {
        // With the picker silenced, the text set above does not depend on whether setDate changes
        // the day.
        const QSignalBlocker block(flrq_dtp);
        flrq_dtp->setDate(today);
    }
    const QDate server = StockToday();
    // Both ranges start as the month so far: for 18 March they run from 1 to 18 March. They have
    // no effect until their switches are ticked.
    kprq1->setDate(QDate(server.year(), server.month(), 1));
    ddrq1->setDate(QDate(server.year(), server.month(), 1));
    kprq2->setDate(server);
    ddrq2->setDate(server);
    // Only a starting value; ok_btnClick refuses zero on the vehicle tab.
    je_edt->setText(QStringLiteral("0"));
}

Tclflcx_f::Tab Tclflcx_f::activeTab() const {
    // The values of Tab must follow the order in which the pages are added: strategy lines first,
    // vehicles second.
    return Tab(PageControl1->currentIndex());
}

void Tclflcx_f::amountKindChanged() {
    const bool percent = jefs_cmb->currentText() == S("指导价的百分比");
    je_label->setText(percent ? S("百分比(%)") : S("金额"));
    je_edt->setToolTip(percent ? S("输入指导价的百分比") : QString());
}

void Tclflcx_f::search_btnClick() {
    BusyScope busy(PageControl1, S("正在检索数据，请稍候…… "));
    if (activeTab() == PolicyLines)
        searchLines();
    else
        searchVehicles();
}

void Tclflcx_f::searchLines() {
    QueryBuilder q(RebateSql("fl_policy_lines"), {{QStringLiteral("jxsh"), DealerCode}});
    // The strategy name has to match in full, while the chassis number below matches by its
    // ending.
    q.optional(QStringLiteral("clmc = :clmc"), QStringLiteral("clmc"), ValueOrNull(fllx_cmb->text()));
    const QString chassis = dph_edt->text().trimmed();
    if (!chassis.isEmpty()) q.where(QStringLiteral("dph like :dph"), {{QStringLiteral("dph"), u'%' + chassis}});
    // The vehicle conditions count only inside the date switches; the colour is the vehicle's clys.
    auto vehiclesOf = [&](const char* statement, const char* prefix, QDateEdit* from, QDateEdit* to) {
        const QString p = QLatin1String(prefix);
        QueryBuilder inner(RebateSql(statement),
                           {{p + QStringLiteral("jxsh"), DealerCode},
                            {p + QStringLiteral("from"), from->date().toString(QStringLiteral("yyyyMMdd"))},
                            {p + QStringLiteral("to"), to->date().toString(QStringLiteral("yyyyMMdd"))}});
        const std::pair<const char*, DBComboBox*> conditions[] = {
            {"cx", cx_cmb}, {"xh", xh_cmb}, {"wlh", wlh_cmb}, {"clys", ys_cmb}};
        for (const auto& [column, box] : conditions)
            inner.optional(QStringLiteral("%1 like :%2%1").arg(QLatin1String(column), p), p + QLatin1String(column),
                           StartsWith(box->text().trimmed()));
        q.where(QStringLiteral("dph in (%1)").arg(inner.sql()), inner.params());
    };
    if (kp_chk->isChecked()) vehiclesOf("fl_invoiced_vehicles", "kp_", kprq1, kprq2);
    if (dd_chk->isChecked()) vehiclesOf("fl_ordered_vehicles", "dd_", ddrq1, ddrq2);
    q.orderBy(QStringLiteral("htbh"));
    q.applyTo(*dm->cds_htxscl);
    dm->cds_htxscl->Open();
    // Done after opening, so that the marks can be written into the rows just fetched.
    if (Field* f = dm->cds_htxscl->FindField(QStringLiteral("bz"))) f->SetReadOnly(false);
}

void Tclflcx_f::searchVehicles() {
    const int limit = RowLimit(jls_cmb);
    // RowLimit has already told the operator and set the focus, so nothing more is said here; the
    // same goes for a refused date below.
    if (limit < 0) return;
    const VehicleRecordFilter filter = VehicleRecordFilterOf(this);
    ClientDataSet& ds = *dm->cds_clcx;
    const int count = SearchVehicleRecords(ds, filter, limit);
    if (count < 0) return;
    // Locks all fields first and then frees the mark, so vehicle data cannot be changed through
    // this grid.
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetReadOnly(true);
    if (Field* f = ds.FindField(QStringLiteral("ABS"))) f->SetReadOnly(false);
    if (ds.IsEmpty()) {
        MessageBox(S("没有找到满足该条件的记录！"), S("提示"), MsgIcon::Information);
        return;
    }
    // The number covers all matches, also those beyond the limit. With a limit of 100 and 2350
    // matches the label says 2350, yet 100 rows are loaded and can be marked.
    count_label->setText(S("共检索到<") + QString::number(count) + S(">条记录。"));
}

// Flips the mark of the current row. The change is posted to the dataset alone; this form never
// applies the dataset it belongs to.
void Tclflcx_f::toggleMark(Tab tab) {
    ClientDataSet& ds = linesOf(tab);
    if (!HasRows(&ds)) return;
    Field& mark = ds.FieldByName(markField(tab));
    const bool marked = mark.AsString().trimmed() == kMark;
    ds.Edit();
    mark.SetAsString(marked ? QString() : kMark);
    ds.Post();
}

void Tclflcx_f::markAll(Tab tab, bool on) {
    ClientDataSet& ds = linesOf(tab);
    if (!HasRows(&ds)) return;
    MarkEveryRow(&ds, markField(tab), on ? kMark : QString());
}

// Checks the input, turns the marked rows into pending rebates, then asks before anything is
// written. Each early return leaves the dialog open with the marks in place.
void Tclflcx_f::ok_btnClick() {
    QString today;
    GetServerDate(&today, nullptr);
    const QString type = fllx_cmb->text().trimmed();
    // Required on both tabs, although strategy lines later use their own clmc as the type.
    if (type.isEmpty()) {
        MessageBox(S("返利类型不能为空！"), S("警告"), MsgIcon::Warning);
        fllx_cmb->setFocus();
        return;
    }
    const Tab tab = activeTab();
    double amount = 0;
    // Amount and rebate date are checked for vehicles alone; a strategy line brings its amount in
    // zcje1.
    if (tab == Vehicles) {
        const QString text = je_edt->text().trimmed();
        bool ok = false;
        amount = text.toDouble(&ok);
        if (text.isEmpty() || (ok && amount == 0.0)) {
            MessageBox(S("请输入返利金额！"), S("警告"), MsgIcon::Warning);
            return;
        }
        if (!ok) {
            MessageBox(S("请输入返利金额或百分比！"), S("警告"), MsgIcon::Warning);
            return;
        }
        // The window of the rebate date: seven days either side of today.
        const QString day = flrq_edt->text().trimmed();
        const QDate now = QDate::currentDate();
        const QString earliest = now.addDays(-7).toString(QStringLiteral("yyyyMMdd"));
        const QString latest = now.addDays(7).toString(QStringLiteral("yyyyMMdd"));
        // Text comparison works because yyyyMMdd sorts by date, also across a year's end: on
        // 20240103 the window runs from 20231227 to 20240110, both days included. An empty date
        // passes.
        if (!day.isEmpty() && (day < earliest || day > latest)) {
            MessageBox(S("返利日期不能设置成7天之后，或7天之前，请核查！"), S("警告"), MsgIcon::Warning);
            flrq_edt->setFocus();
            return;
        }
    }
    ClientDataSet& lines = linesOf(tab);
    ClientDataSet& rebates = *dm->cds_jxsfl;
    int rows = 0;
    double sum = 0;
    if (HasRows(&lines)) {
        // Rows can be appended only to an open dataset; one that is already open is used as it
        // stands.
        if (!rebates.Active()) OpenWith(rebates, RebateSql("fl_empty"));
        const bool percent = jefs_cmb->currentText() == S("指导价的百分比");
        if (tab == Vehicles && !percent && jefs_cmb->currentText() != S("固定金额")) {
            ShowInfo(S("请正确选择计额方式！"));
            return;
        }
        // Fetched once for the whole loop, since a field object gives the value of whichever row
        // is current.
        const Field& mark = lines.FieldByName(markField(tab));
        for (lines.First(); !lines.Eof(); lines.Next()) {
            if (mark.AsString().trimmed() != kMark) continue;
            const QString dph = lines.FieldByName(QStringLiteral("dph")).AsString().trimmed();
            const QString fllx =
                tab == PolicyLines ? lines.FieldByName(QStringLiteral("clmc")).AsString().trimmed() : type;
            // One rebate per dealer, vehicle and type: a pair already stored is reported and
            // skipped, and the loop goes on with the next row. Skipped rows count neither in the
            // number nor in the sum.
            if (QueryHasRows(RebateSql("fl_exists"), {{QStringLiteral("jxsh"), DealerCode},
                                                      {QStringLiteral("dph"), dph},
                                                      {QStringLiteral("fllx"), fllx}})) {
                ShowInfo(S("车辆: ") + dph + S(" 返利类型: ") + fllx + S(" 在数据库中已存在，请核查！"));
                continue;
            }
            // A fixed amount is used as it is. By percentage, a list price of 200000 and an entry
            // of 3 give 200000 * 3 / 100 = 6000.
            double je = amount;
            if (tab == PolicyLines)
                je = lines.FieldByName(QStringLiteral("zcje1")).AsFloat();
            else if (percent)
                je = lines.FieldByName(QStringLiteral("xsj")).AsFloat() * amount / 100;
            rebates.Append();
            const QPair<const char*, QVariant> values[] = {
                {"dph", dph},   {"jxsh", DealerCode}, {"fllx", fllx}, {"je", je},
                {"czy", OperatorName}, {"rq", today}, {"flrq", flrq_edt->text().trimmed()},
                {"memo", memo_edt->text().trimmed()}, {"zt", QStringLiteral("1")}, {"tcbz", QStringLiteral("0")}};
            for (const auto& [field, v] : values)
                rebates.FieldByName(QLatin1String(field)).SetValue(v);
            // Keeps the row pending in the dataset; nothing reaches the server before ApplyChanges
            // below.
            rebates.Post();
            ++rows;
            sum += je;
        }
    }
    // Also reached when all marked rows were skipped as already stored. Nothing has been appended
    // in that case, so there is nothing to cancel.
    if (rows == 0) {
        MessageBox(S("请选择返利车辆！"), S("警告"), MsgIcon::Warning);
        return;
    }
    // Fifteen digits keep large sums readable: with the default of six, 1234567 would appear as
    // 1.23457e+06.
    const QString question = S("您选择了") + QString::number(rows) + S("辆车进行返利") + S("\n\n") + S("共计金额") +
                             QString::number(sum, 'g', 15) + S("元") + S("\n\n") + S("需要继续操作吗？");
    if (MessageBox(question, S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) {
        // Drops the appended rows; otherwise a second confirmation would add them again and save
        // both sets.
        rebates.CancelUpdates();
        return;
    }
    if (!ApplyChanges(rebates)) {
        ShowInfo(S("数据保存失败！"));
        return;
    }
    ShowInfo(S("数据保存成功！"));
    accept();
}

} // namespace tarvik
