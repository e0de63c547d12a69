/*
 * Builds the two dialogs in which an order is put together and saved: one takes its lines from the
 * confirmed plan quota, the other from the car catalogue. Their common base lays out the header
 * fields, bound to dm->cds_ddml, and runs the save, calling the derived dialogs for their checks
 * and messages. Prepare has to run before lines are added, deleted or saved, because it chooses
 * the line dataset. Header and lines live in datasets of the shared data modules, not in the
 * dialogs.
 */
#include "orders/ddxj.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "orders/carcatalogue.h"
#include "orders/ddml.h"
#include "orders/ddrules.h"
#include "orders/dhjhrules.h"
#include "orders/xzj.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "prospects/prospectlinks.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The per-car amounts whose order totals every save writes.
const char* const kOrderAmounts[] = {"khzcf", "ggf", "ssdzcf", "cxf", "yjjlf", "flf"};

QString rowText(const ClientDataSet* ds, const char* field) {
    return PlanText(ds, field);
}

} // namespace

// LineGrid is created here without a layout or a dataset: the derived constructors place it in
// their own body, and Prepare attaches the lines.
OrderEditor::OrderEditor(Tddmlf* list, const char* name, const char* caption, QWidget* parent)
    : QDialog(parent), list_(list) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromUtf8(caption));
    setWindowState(Qt::WindowMaximized);
    resize(1200, 720);
    auto* layout = new QVBoxLayout(this);
    toolBar_ = TopToolBar(this, layout);
    header_ = new QGridLayout;
    layout->addLayout(header_);
    body_ = new QVBoxLayout;
    layout->addLayout(body_, 1);
    ClientDataSet* order = dm->cds_ddml;
    // The order and its lines go to the server as one document of the order's procedure.
    for (ClientDataSet* ds : {order, dm->ddnr, dm->cds_ddnr})
        ds->SetStoredByProcedure(QStringLiteral("sp_saveddml"));
    int n = 0;
    // Puts five fields on a grid row, each taking a label column and an edit column. The eighth
    // field has n = 7, so its label goes to row 1, column 4 and its edit to column 5. The derived
    // dialogs address cells of this grid by number, so adding or reordering fields shifts what
    // they rely on.
    auto place = [&](const char* label, QWidget* w) {
        header_->addWidget(new QLabel(QString::fromUtf8(label), this), n / 5, (n % 5) * 2, Qt::AlignRight);
        header_->addWidget(w, n / 5, (n % 5) * 2 + 1);
        ++n;
    };
    auto field = [&](const char* column, const char* label, bool readOnly) {
        auto* e = new DBEdit(this);
        e->setObjectName(QString::fromLatin1(column));
        e->setDataField(order, QString::fromLatin1(column));
        e->setReadOnly(readOnly);
        place(label, e);
        return e;
    };
    // The order kind: a drop-down refilled from the plan types that stays read only.
    TypeBox = new DBComboBox(this);
    TypeBox->setObjectName(QStringLiteral("dhlx"));
    TypeBox->setListOnly(true);
    TypeBox->setDropDownFill([] { return PlanTypes(); });
    TypeBox->setDataField(order, QStringLiteral("dhlx"));
    TypeBox->setEnabled(false);
    place("订货类型", TypeBox);
    OrdererEdit = field("dhr", "订货人", true);
    NoteEdit = field("dhbz", "备注 ", false);
    AddressEdit = field("jhdd", "交货地址", false);
    AddressEdit->setToolTip(QStringLiteral("双击可选择分公司地址"));
    AddressEdit->installEventFilter(this);
    TimeEdit = field("dhsj", "订货时间", true);
    CityEdit = field("sdcs", "送达城市", false);
    MonthEdit = field("khyd", "考核月度", true);
    ConsigneeEdit = field("shrxm", "收货人", false);
    PhoneEdit = field("shrlxdh", "联系电话", false);
    LineGrid = new DataGrid(this);
    LineGrid->setObjectName(QStringLiteral("DBGrid2"));
    LineGrid->setEditable(true);
}

// Returning true consumes the double click, so the edit does not also react to it by selecting a
// word.
bool OrderEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AddressEdit && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { OpenAddressPicker(dm->cds_ddml, QStringLiteral("jhdd"), this); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void OrderEditor::setLineColumns(const QVector<GridColumn>& columns) {
    LineGrid->setColumns(columns);
}

// A new order collects its lines in dm->ddnr, a stored one works on dm->cds_ddnr. Everything that
// touches lines_ depends on this choice having been made.
void OrderEditor::Prepare() {
    lines_ = IsNew() ? dm->ddnr : dm->cds_ddnr;
    LineGrid->setDataSet(lines_);
    const QStringList editable{QStringLiteral("dhs"), QStringLiteral("xsbz"), QStringLiteral("ns"),
                               QStringLiteral("yjjlf"), QStringLiteral("flf")};
    MakeColumnsReadOnly(LineGrid, editable);
}

// The line goes from the dataset only; the server learns of it with the next save, which sends the
// whole order.
void OrderEditor::DeleteLine() {
    if (!HasRows(lines_)) return;
    if (AskYes(QStringLiteral("确认要删除该物料号吗？"))) lines_->Delete();
}

// Runs in a fixed order: the dialog's own precondition, a pass over the lines that checks and sums
// them, the check of the whole order, the header totals, then the server call. A refusal before
// the totals ends the save with the dialog still open and the header totals not yet written.
void OrderEditor::Save(bool confirm) {
    ClientDataSet* order = dm->cds_ddml;
    // Finishes a pending edit of the header first, so that the checks and the document see what
    // was just typed.
    order->CheckBrowseMode();
    beforeSave();
    if (!beforeSaveOk_) return;
    QString date, time;
    GetServerDate(&date, &time);
    int quantity = 0;
    // The six sums run parallel to kOrderAmounts by index, so another amount there also needs a
    // larger array and longer loops here.
    double amount = 0, surcharge = 0, sums[6] = {0, 0, 0, 0, 0, 0};
    for (lines_->First(); !lines_->Eof(); lines_->Next()) {
        if (!IsNew()) {
            // A stored order takes the current AwardAmount on every line. This has to happen
            // before the sums below read yjjlf, or the header total would be that of the old
            // award.
            lines_->Edit();
            SetPlanValue(lines_, "yjjlf", AwardAmount);
            lines_->Post();
        }
        // The refusal is asked for line by line with the cursor on the line in question, so the
        // save stops at the first bad line and leaves it current.
        const QString refusal = lineRefusal(confirm);
        if (!refusal.isEmpty()) {
            ShowInfo(refusal);
            return;
        }
        const double q = PlanNumber(lines_, "dhs");
        // Amounts on a line are per car and are multiplied by its quantity. Lines of 3 cars at
        // 100000 and 5 at 120000 give quantity 8 and amount 900000; with khzcf of 1000 and 2000
        // that total becomes 13000.
        quantity += int(q);
        amount += q * PlanNumber(lines_, "dj");
        for (int i = 0; i < 6; ++i)
            sums[i] += q * PlanNumber(lines_, kOrderAmounts[i]);
        surcharge += OptionFee(rowText(lines_, "xzj"), q) + extraSurcharge(q);
    }
    if (!checkOrder(quantity)) return;
    EditRow(order);
    // Only a new order gets its ordering time, taken from the server's clock and not the local
    // one. Its status is "1" when confirmed, else "0"; a stored order saved without confirming
    // keeps the status it has.
    if (IsNew()) {
        SetPlanValue(order, "dhsj", date + time);
        SetPlanValue(order, "zt", confirm ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (confirm) {
        SetPlanValue(order, "zt", QStringLiteral("1"));
    }
    SetPlanValue(order, "dhs", quantity);
    SetPlanValue(order, "dhje", amount);
    SetPlanValue(order, "xzf", surcharge);
    for (int i = 0; i < 6; ++i)
        SetPlanValue(order, kOrderAmounts[i], sums[i]);
    order->Post();
    // On an Error the dialog stays open with its data, so the user can correct the order and save
    // again. The server's text is shown unless RefusalTold has dealt with it, and the general
    // failure message follows in both cases.
    try {
        SaveOrder(*order, *lines_, IsNew(), numberLetter());
    } catch (const Error& e) {
        LogCaught();
        if (!RefusalTold(e)) ShowPlainMessage(e.message()); // a refusal: told as received
        ShowInfo(QString::fromUtf8(message(confirm, false)));
        return;
    }
    ShowInfo(QString::fromUtf8(message(confirm, true)));
    // The list is searched again before the dialog closes, so it already shows the saved order;
    // list_ may be null.
    if (list_) list_->RunSearch();
    accept();
}

// ---------------------------------------------------------------- the weekly dispatch plan

Tddxjf::Tddxjf(Tddmlf* list, QWidget* parent) : OrderEditor(list, "ddxjf", "周发车计划", parent) {
    AddAction = AddToolAction(this, toolBar_, QStringLiteral("增加"), [this] { AddLines(); });
    DeleteAction = AddToolAction(this, toolBar_, QStringLiteral("删除"), [this] { DeleteLine(); });
    SaveAction = AddToolAction(this, toolBar_, QStringLiteral("保存"), [this] { Save(false); });
    // Confirming stores status "1", at which OrderOpensForEditing no longer lets a 正常订货 order be
    // edited, hence the question before anything is saved.
    ConfirmAction = AddToolAction(this, toolBar_, QStringLiteral("确认"), [this] {
        if (AskYes(QStringLiteral("确认后将无法修改周发车计划，真的要确认吗？"))) Save(true);
    });
    HelpAction = AddToolAction(this, toolBar_, QStringLiteral("说明"), [] {});
    CloseAction = AddToolAction(this, toolBar_, QStringLiteral("关闭"), [this] { reject(); });
    WeekBox = new DBComboBox(this);
    WeekBox->setObjectName(QStringLiteral("dhz"));
    WeekBox->setListOnly(true);
    WeekBox->setItems({QStringLiteral("第一周"), QStringLiteral("第二周"), QStringLiteral("第三周"), QStringLiteral("第四周")});
    WeekBox->setDataField(dm->cds_ddml, QStringLiteral("dhz"));
    // The nine fields of the base end in row 1, so row 2 is free for the week and the check box.
    header_->addWidget(new QLabel(QStringLiteral("订货周"), this), 2, 0, Qt::AlignRight);
    header_->addWidget(WeekBox, 2, 1);
    AllBox = new QCheckBox(QStringLiteral("全选"), this);
    AllBox->setObjectName(QStringLiteral("CheckBox1"));
    header_->addWidget(AllBox, 2, 3);
    auto* split = new QSplitter(Qt::Vertical, this);
    QuotaGrid = new DataGrid(split);
    QuotaGrid->setObjectName(QStringLiteral("DBGrid1"));
    QuotaGrid->setDataSet(dm2->cds_jhtq);
    QuotaGrid->setColumns({{"cx", "车系"},        {"wlh", "物料号"},        {"cpms", "产品描述"},
                           {"qrs", "月确认计划数"}, {"tjs", "周发车计划数"},  {"sys", "剩余数"},
                           {"xzj", "选装件"},      {"memo", "备注"},          {"xh", "车型"},
                           {"pzlx", "配置"},       {"ys", "颜色"},            {"ns", "内饰"},
                           {"dj", "销售价"},       {"khzcf", "信息奖励"},     {"ggf", "广宣费用"},
                           {"ssdzcf", "建店补贴"}, {"cxf", "促销优惠"}});
    QuotaGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(QuotaGrid, &DataGrid::rowDoubleClicked, this, [this] { AddAction->run(); });
    // A splitter takes in a widget that becomes its child. QuotaGrid was created in it first, so
    // the quota stands above and the order lines below.
    LineGrid->setParent(split);
    setLineColumns({{"cx", "车系"},     {"wlh", "物料号"},     {"cpms", "产品描述"}, {"dhs", "发车订货数"},
                    {"xsbz", "备注"},   {"xzj", "选装件"},     {"xh", "车型"},       {"pzlx", "配置"},
                    {"ys", "颜色"},     {"ns", "内饰"},        {"dj", "销售价"},     {"yjjlf", "业绩奖励"},
                    {"flf", "返利"},    {"ssdzcf", "建店补贴"}, {"khzcf", "信息奖励"}, {"ggf", "广宣费用"},
                    {"cxf", "促销优惠"}});
    body_->addWidget(split, 1);
}

// Copies the current quota row into a new line. The car's description comes from the quota, but
// its price and allowances come from the price list, where only a row with zt '1' counts; without
// one nothing is appended and false is returned.
bool Tddxjf::addFromQuota() {
    ClientDataSet* quota = dm2->cds_jhtq;
    PrivateQuery price;
    if (!price.open(OrderSql("order_price"), {{QStringLiteral("wlh"), rowText(quota, "wlh")}})) {
        ShowInfo(QStringLiteral("该车辆配置信息丢失或者已停产，请联系厂家管理员。"));
        return false;
    }
    lines_->Append();
    for (const char* f : {"cx", "wlh", "xh", "pzlx", "ys", "ns", "cpms", "xzj"})
        SetPlanValue(lines_, f, rowText(quota, f));
    SetPlanValue(lines_, "xsbz", rowText(quota, "memo"));
    SetPlanValue(lines_, "dj", price->FieldByName(QStringLiteral("xsj")).AsFloat());
    for (const char* f : {"flf", "khzcf", "ggf", "cxf"})
        SetPlanValue(lines_, f, price->FieldByName(QString::fromLatin1(f)).AsFloat());
    // A new order leaves out the subsidy and the award of configurations the price list flags.
    const bool noSubsidy = IsNew() && price.text(QStringLiteral("ssdzcfbz")) == QLatin1String("1");
    const bool noAward = IsNew() && price.text(QStringLiteral("yjjlfbz")) == QLatin1String("1");
    SetPlanValue(lines_, "ssdzcf", noSubsidy ? 0.0 : ShopSubsidy);
    SetPlanValue(lines_, "yjjlf", noAward ? 0.0 : AwardAmount);
    // Proposes what is left of the quota: 20 confirmed and 12 already planned give 8. The user can
    // still change it in the grid.
    SetPlanValue(lines_, "dhs", PlanNumber(quota, "qrs") - PlanNumber(quota, "tjs"));
    lines_->Post();
    return true;
}

// With 全选 ticked the lines are replaced by the whole quota; otherwise just the selected quota row
// is added, provided its wlh is not among the lines yet.
void Tddxjf::AddLines() {
    ClientDataSet* quota = dm2->cds_jhtq;
    if (!HasRows(quota)) return;
    if (AllBox->isChecked()) {
        if (HasRows(lines_) &&
            !AskYes(QStringLiteral("全部增加将清空已做周发车计划信息，确认要重新全部提取吗？")))
            return;
        // The loop has no step because each Delete removes the current row and brings up another,
        // until the set is empty.
        for (lines_->First(); !lines_->IsEmpty();)
            lines_->Delete();
        // A car missing from the price list ends the run at that row; the lines added before it
        // stay.
        for (quota->First(); !quota->Eof(); quota->Next())
            if (!addFromQuota()) return;
        return;
    }
    const QString wlh = rowText(quota, "wlh");
    // On a duplicate the loop returns with the cursor on the existing line, so that line is the
    // current one when the message appears.
    for (lines_->First(); !lines_->Eof(); lines_->Next())
        if (rowText(lines_, "wlh") == wlh) {
            ShowInfo(QStringLiteral("该物料号已存在.           "));
            return;
        }
    addFromQuota();
}

// The week is required for every save. A new order also takes over zyh from the current quota row,
// which ties it to its plan; a stored order keeps its own.
void Tddxjf::beforeSave() {
    beforeSaveOk_ = !rowText(dm->cds_ddml, "dhz").isEmpty();
    if (!beforeSaveOk_) ShowInfo(QStringLiteral("请选择订货周."));
    else if (IsNew()) {
        EditRow(dm->cds_ddml);
        SetPlanValue(dm->cds_ddml, "zyh", rowText(dm2->cds_jhtq, "zyh"));
    }
}

bool Tddxjf::checkOrder(int quantity) {
    if (!HasRows(lines_)) {
        ShowInfo(QStringLiteral("周发车计划内容不能为空。"));
        return false;
    }
    // A quantity such as 10 is a question and not a refusal, and answering yes saves it. The test
    // is the same as in LoadsFitTrucks, so a change of truck loads has to reach both.
    if (quantity % 8 != 0 && quantity % 6 != 0)
        return AskYes(QStringLiteral("一板车的运载数为6或者8辆,要继续保存信息吗？"));
    return true;
}

const char* Tddxjf::message(bool confirm, bool saved) const {
    if (confirm) return saved ? "周发车计划确认成功。 " : "周发车计划确认失败。  ";
    return saved ? "周发车计划保存成功。 " : "周发车计划保存失败。  ";
}

// ---------------------------------------------------------------- the special order

Tddxjtsf::Tddxjtsf(Tddmlf* list, QWidget* parent) : OrderEditor(list, "ddxjtsf", "订单明细", parent) {
    AddAction = AddToolAction(this, toolBar_, QStringLiteral("增加"), [this] { AddLine(); });
    DeleteAction = AddToolAction(this, toolBar_, QStringLiteral("删除"), [this] { DeleteLine(); });
    SaveAction = AddToolAction(this, toolBar_, QStringLiteral("保存"), [this] { Save(false); });
    // Uploading is a save with status "1". Unlike a 正常订货 order, an order of another kind still
    // opens for editing at that status.
    ConfirmAction = AddToolAction(this, toolBar_, QStringLiteral("上传"), [this] {
        if (AskYes(QStringLiteral("上传后总部将对该订单进行受理，真的要上传吗？"))) Save(true);
    });
    AlbumAction = AddToolAction(this, toolBar_, QStringLiteral("图册"), [] { ShowCarAlbum(); });
    HelpAction = AddToolAction(this, toolBar_, QStringLiteral("说明"), [] {});
    CloseAction = AddToolAction(this, toolBar_, QStringLiteral("关闭"), [this] { reject(); });
    // Cell (1, 2) holds the label of khyd, the seventh field placed by the base: n = 6 gives row
    // 1, column 2. The cell must be occupied, so moving that field means changing these numbers.
    if (auto* label = qobject_cast<QLabel*>(header_->itemAtPosition(1, 2)->widget()))
        label->setText(QStringLiteral("月份"));
    Catalogue = new CarCatalogue({{"cxms", "车系"},
                                  {"wlh", "物料号"},
                                  {"cpms", "产品描述"},
                                  {"xh", "车型"},
                                  {"ys", "颜色"},
                                  {"cxzt", "选装描述"},
                                  {"xzje", "选装金额"},
                                  {"pzlx", "配置"},
                                  {"ns", "内饰"},
                                  {"xsj", "销售价"},
                                  {"khzcf", "信息奖励"},
                                  {"ggf", "广宣费用"},
                                  {"ssdzcf", "建店补贴"},
                                  {"cxf", "促销优惠"}},
                                 {.leafIsSeries = true, .coloursOfModel = true, .orderBy = QStringLiteral("xh, cxzt")},
                                 this);
    // Choosing a car in the catalogue runs the same action as the 增加 button, so both ways go
    // through the duplicate check of AddLine.
    connect(Catalogue, &CarCatalogue::carChosen, this, [this] { AddAction->run(); });
    // The search boxes stand above the line grid, after the note.
    body_->addWidget(Catalogue, 1);
    for (const char* caption : {"销售数", "畅销车", "客户"}) {
        auto* idle = new FormAction({.caption = QString::fromUtf8(caption)}, [] {}, this);
        Catalogue->FilterRow->addWidget(idle->makeButton(this));
    }
    body_->addWidget(new QLabel(QStringLiteral("订单详细信息(双击修改发车订货数,右键选择增加选装件)"), this));
    body_->addWidget(LineGrid, 1);
    setLineColumns({{"cx", "车系"},        {"wlh", "物料号"},     {"cpms", "产品描述"},   {"dhs", "订货数"},
                    {"xsbz", "备注"},      {"xzj", "选装件"},     {"cxzt", "选装描述"},   {"xh", "车型"},
                    {"ys", "颜色"},        {"pzlx", "配置"},      {"ns", "内饰"},         {"dj", "销售价"},
                    {"yjjlf", "提车奖励"}, {"flf", "返利"},       {"ssdzcf", "4S店补贴"}, {"khzcf", "信息奖励"},
                    {"ggf", "广宣费用"},   {"cxf", "终端促销奖励"}});
    // The menu gets a function and not the dataset itself, because lines_ is only chosen in
    // Prepare, after this constructor has run.
    const OptionMenu options = AddOptionMenu(this, LineGrid, [this] { return lines_; });
    AddOptionAction = options.add;
    ClearOptionAction = options.clear;
}

// The tree is built at the first showing and not in the constructor; shown_ keeps a later show
// event, such as one after hiding, from building it again.
void Tddxjtsf::showEvent(QShowEvent* event) {
    OrderEditor::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The catalogue of a special order is not limited to the sales company's series.
    Catalogue->SetAllowedSeries(QStringLiteral("%"));
    RunGuarded([this] { Catalogue->BuildTree(); });
}

// Both accept and reject end in done, and closing the window rejects, so the catalogue's dataset
// is closed whichever way the dialog is left.
void Tddxjtsf::done(int result) {
    dm->cds_cx->Close();
    OrderEditor::done(result);
}

// Copies the catalogue's current car into a new line, with a wlh allowed just once per order. The
// prices come straight from the catalogue row, so unlike the dispatch plan no price query is
// needed.
void Tddxjtsf::AddLine() {
    ClientDataSet* cars = dm->cds_cx;
    if (!HasRows(cars)) return;
    const QString wlh = rowText(cars, "wlh");
    for (lines_->First(); !lines_->Eof(); lines_->Next())
        if (rowText(lines_, "wlh") == wlh) {
            ShowInfo(QStringLiteral("该物料号已存在.           "));
            return;
        }
    lines_->Append();
    for (const char* f : {"cx", "wlh", "xh", "pzlx", "ys", "ns", "cpms", "cxzt"})
        SetPlanValue(lines_, f, rowText(cars, f));
    SetPlanValue(lines_, "dj", PlanNumber(cars, "xsj"));
    for (const char* f : {"flf", "khzcf", "ggf", "cxf"})
        SetPlanValue(lines_, f, PlanNumber(cars, f));
    // The flag drops the subsidy for new and stored orders alike, whereas addFromQuota honours it
    // only on a new one.
    SetPlanValue(lines_, "ssdzcf", rowText(cars, "ssdzcfbz") == QLatin1String("1") ? 0.0 : ShopSubsidy);
    SetPlanValue(lines_, "yjjlf", 0);
    // The quantity starts at 0 for the user to fill in; saving a new order with it unchanged is
    // refused by lineRefusal.
    SetPlanValue(lines_, "dhs", 0);
    lines_->Post();
}

void Tddxjtsf::ClearOptions() {
    ClearLineOptions(lines_);
}

QString Tddxjtsf::lineRefusal(bool confirm) const {
    // The lines of a new order are checked as 保存 copies them; an upload and an order already
    // stored go on to the totals' checks.
    if (!IsNew() || confirm) return QString();
    if (rowText(lines_, "wlh").isEmpty()) return QStringLiteral("物料号为空不能保存。");
    return PlanNumber(lines_, "dhs") == 0 ? QStringLiteral("订货数不正确，请重输。") : QString();
}

// The cases are tried in order, so an order without lines is reported as empty and not as having
// quantity 0. A total of 1 to 8 passes, 9 is refused.
bool Tddxjtsf::checkOrder(int quantity) {
    const char* refusal = !HasRows(lines_) ? "订单内容不能为空。"
                          : quantity > 8   ? "一个订单的订货数不能超过8个."
                          : quantity == 0  ? "一个订单的订货数不能为 0."
                                           : nullptr;
    if (refusal) ShowInfo(QString::fromUtf8(refusal));
    return !refusal;
}

// Adds the configuration's own option amount to the fee Save works out from xzj: 3 cars at an xzje
// of 1500 add 4500. A null amount or an unknown wlh adds 0. It reads the current line, so it only
// makes sense inside the loop of Save.
double Tddxjtsf::extraSurcharge(double quantity) {
    PrivateQuery q;
    return q.open(OrderSql("order_option_amount"), {{QStringLiteral("wlh"), rowText(lines_, "wlh")}})
               ? quantity * q->FieldByName(QStringLiteral("xzje")).AsFloat()
               : 0.0;
}

// The texts are literals that outlive the call; the caller decodes them as UTF-8.
const char* Tddxjtsf::message(bool confirm, bool saved) const {
    if (confirm) return saved ? "订单信息上传成功。 " : "订单信息上传失败。  ";
    return saved ? "订单信息保存成功。 " : "订单信息保存失败。  ";
}

} // namespace tarvik
