/*
 * Edits one order plan in a dialog: its header in dm->cds_dhjhml, the cars on offer in dm->cds_cx
 * and its lines in lines_. The opener sets PlanMode and AllowedSeries and loads the header, then
 * calls Prepare, which picks the line set, opens one quantity column and enables the matching
 * save. Each save rechecks the plan, sums the lines into the header and ends in store, which hands
 * both datasets to SavePlan. The state and review result read in Prepare travel with the save so
 * that a plan changed meanwhile is refused. The special twin reuses all of this with its own
 * starting quantities and confirmation.
 */
#include "orders/dhjhxj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "orders/carcatalogue.h"
#include "orders/dhjh.h"
#include "orders/xzj.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "pricing/pricingui.h"
#include "prospects/prospectlinks.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace tarvik {

namespace {

// The line columns that start empty when a car is added, copied from the car row.
const char* const kCarColumns[] = {"cx", "wlh", "xh", "pzlx", "ys", "ns", "cpms", "dj", "khzcf", "ggf", "cxf",
                                   "ssdzcf"};

// The four per-car amounts whose plan totals every save writes.
const char* const kAmounts[] = {"khzcf", "ggf", "ssdzcf", "cxf"};

} // namespace

Tdhjhxjf::Tdhjhxjf(Tdhjhf* list, QWidget* parent) : QDialog(parent), list_(list) {
    setObjectName(QStringLiteral("dhjhxjf"));
    setWindowTitle(QStringLiteral("订货计划"));
    setWindowState(Qt::WindowMaximized);
    resize(1200, 720);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { ForecastSave(); });
    NoteAction = AddToolAction(this, bar, QStringLiteral("说明"), [] {});
    ConfirmAction = AddToolAction(this, bar, QStringLiteral("确认"), [this] { ConfirmSave(); });
    DeleteAction = AddToolAction(this, bar, QStringLiteral("删除"), [this] { DeleteLine(); });
    AddAction = AddToolAction(this, bar, QStringLiteral("增加"), [this] { AddLine(); });
    AlbumAction = AddToolAction(this, bar, QStringLiteral("图册"), [this] { AlbumClick(); });
    ReviseAction = AddToolAction(this, bar, QStringLiteral("修改"), [this] { RevisionSave(); });
    // The saves stay off until Prepare enables the one of the plan's stage, so an editor that was
    // not prepared cannot store anything.
    for (FormAction* a : {SaveAction, ConfirmAction, ReviseAction})
        a->setEnabled(false);

    // --- the header
    ClientDataSet* header = dm->cds_dhjhml;
    auto* head = new QGridLayout;
    layout->addLayout(head);
    // A logical column takes two grid columns, the label in col * 2 and the field right after it;
    // col 2 fills grid columns 4 and 5.
    auto place = [&](int row, int col, const char* label, QWidget* w) {
        head->addWidget(new QLabel(QString::fromUtf8(label), this), row, col * 2, Qt::AlignRight);
        head->addWidget(w, row, col * 2 + 1);
    };
    // The slash must not reach the field: headerChecks appends "01" to the stored text and parses
    // it as yyyyMMdd, which works for 202405 but not for 2024/05.
    MonthEdit = new MaskEdit(QStringLiteral("!9999/99;0;_"), this);
    MonthEdit->setObjectName(QStringLiteral("jhyd"));
    MonthEdit->setDataField(header, QStringLiteral("jhyd"));
    place(0, 0, "考核月度", MonthEdit);
    TypeBox = new DBComboBox(this);
    TypeBox->setObjectName(QStringLiteral("jhlx"));
    TypeBox->setListOnly(true);
    TypeBox->setItems({QString::fromUtf8(kNormalPlan), QString::fromUtf8(kSpecialPlan)});
    TypeBox->setDataField(header, QStringLiteral("jhlx"));
    TypeBox->setEnabled(false);
    place(0, 1, "订货类型", TypeBox);
    PlannerEdit = new DBEdit(this);
    PlannerEdit->setObjectName(QStringLiteral("jhr"));
    PlannerEdit->setDataField(header, QStringLiteral("jhr"));
    PlannerEdit->setReadOnly(true);
    place(0, 2, "计划人", PlannerEdit);
    MemoEdit = new DBEdit(this);
    MemoEdit->setObjectName(QStringLiteral("memo"));
    MemoEdit->setDataField(header, QStringLiteral("memo"));
    place(1, 0, "备注", MemoEdit);
    AddressEdit = new DBEdit(this);
    AddressEdit->setObjectName(QStringLiteral("dhdz"));
    AddressEdit->setDataField(header, QStringLiteral("dhdz"));
    AddressEdit->setToolTip(QStringLiteral("双击可选择分公司地址"));
    // The double click that opens the address picker is caught in eventFilter, which recognises
    // this widget by its pointer.
    AddressEdit->installEventFilter(this);
    place(1, 1, "到货地址", AddressEdit);
    TimeEdit = new DBEdit(this);
    TimeEdit->setObjectName(QStringLiteral("jhsj"));
    TimeEdit->setDataField(header, QStringLiteral("jhsj"));
    TimeEdit->setReadOnly(true);
    place(1, 2, "计划时间", TimeEdit);
    connect(MonthEdit, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { CheckMonthField(); }); });

    // --- the catalogue of the cars and the lines
    Catalogue = new CarCatalogue({{"cxms", "车系描述"},
                                  {"wlh", "物料号"},
                                  {"cpms", "产品描述"},
                                  {"xh", "车型"},
                                  {"ys", "颜色"},
                                  {"pzlx", "配置"},
                                  {"ns", "内饰"},
                                  {"xsj", "销售价"},
                                  {"khzcf", "信息奖励"},
                                  {"ggf", "广宣费用"},
                                  {"ssdzcf", "建店补贴"},
                                  {"cxf", "促销优惠"}},
                                 {}, this);
    // Hidden columns only leave the view; the values stay in the car rows, from which AddLine
    // copies them.
    for (const char* hidden : {"khzcf", "ggf", "ssdzcf", "cxf"})
        Catalogue->CarGrid->setColumnVisible(QLatin1String(hidden), false);
    // Choosing a car runs the same action as the 增加 button, so both ways go through the duplicate
    // check of AddLine.
    connect(Catalogue, &CarCatalogue::carChosen, this, [this] { AddAction->run(); });
    auto* split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split, 1);
    split->addWidget(Catalogue);
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("订货计划详细信息(双击修改相应计划数，右键选择增加选装件)"), right));
    LineGrid = new DataGrid(right);
    LineGrid->setObjectName(QStringLiteral("line_grid"));
    LineGrid->setEditable(true);
    rightLayout->addWidget(LineGrid, 1);

    // The menu gets a function instead of a pointer because lines_ is still null here; Prepare
    // sets it later.
    const OptionMenu options = AddOptionMenu(this, LineGrid, [this] { return lines_; });
    AddOptionAction = options.add;
    ClearOptionAction = options.clear;
}

Tdhjhxjf::~Tdhjhxjf() = default;

// Call this after PlanMode is set and the header row is loaded: IsNew selects the line dataset,
// and the state snapshot is read from the header. It enables the save of its stage but does not
// disable another, so it is meant for one call per editor.
void Tdhjhxjf::Prepare(const QString& caption, PlanStage stage, bool monthEditable) {
    setWindowTitle(caption);
    lines_ = IsNew() ? dm->dhjhnr : dm->cds_dhjhnr;
    LineGrid->setDataSet(lines_);
    LineGrid->setColumns({{"cx", "车系"},
                          {"wlh", "物料号"},
                          {"cpms", "产品描述"},
                          {"jhs", "预测计划数"},
                          {"xgs", "预测修改计划数"},
                          {"qrs", "月确认计划数"},
                          {"memo", "备注"},
                          {"xzj", "选装件"},
                          {"xh", "车型"},
                          {"pzlx", "配置"},
                          {"ys", "颜色"},
                          {"ns", "内饰"},
                          {"dj", "销售价"},
                          {"khzcf", "信息奖励"},
                          {"ggf", "广宣费用"},
                          {"ssdzcf", "建店补贴"},
                          {"cxf", "促销优惠"}});
    for (const char* hidden : kAmounts)
        LineGrid->setColumnVisible(QLatin1String(hidden), false);
    // The remark can be typed in at every stage. Options can be typed only in the forecast stage,
    // together with the forecast quantity.
    QStringList editable{QStringLiteral("memo")};
    switch (stage) {
    case PlanStage::Forecast:
        editable << QStringLiteral("jhs") << QStringLiteral("xzj");
        SaveAction->setEnabled(true);
        break;
    case PlanStage::Revision:
        editable << QStringLiteral("xgs");
        ReviseAction->setEnabled(true);
        break;
    case PlanStage::Confirmation:
        editable << QStringLiteral("qrs");
        ConfirmAction->setEnabled(true);
        break;
    }
    // Only the stage's columns take typing; the editor itself writes the others.
    MakeColumnsReadOnly(LineGrid, editable);
    MonthEdit->setReadOnly(!monthEditable);
    // This snapshot is what unchanged and SavePlan compare against. It must be taken before a save
    // writes a new zt into the header, otherwise the comparison would use the editor's own change.
    loadedZt_ = PlanText(dm->cds_dhjhml, "zt");
    loadedShjg_ = PlanText(dm->cds_dhjhml, "shjg");
}

void Tdhjhxjf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt can deliver more than one show event to a dialog, for instance after hiding it. The flag
    // keeps the tree from being rebuilt, and the series are read at the first showing, so
    // AllowedSeries has to be set before that.
    if (shown_) return;
    shown_ = true;
    Catalogue->SetAllowedSeries(AllowedSeries);
    RunGuarded([this] { Catalogue->BuildTree(); });
}

void Tdhjhxjf::done(int result) {
    // Set before anything closes: closing can take the focus from the month field and fire
    // editingFinished, and CheckMonthField must then stay silent. Both accept and reject end up
    // here, so the header fields cannot be read from the dataset once the dialog has returned. The
    // line dataset is left open.
    closing_ = true;
    dm->cds_cx->Close();
    dm->cds_dhjhml->Close();
    QDialog::done(result);
}

bool Tdhjhxjf::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AddressEdit && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { OpenAddressPicker(dm->cds_dhjhml, QStringLiteral("dhdz"), this); });
        // Returning true consumes the double click, so the edit does not also select a word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tdhjhxjf::AlbumClick() {
    ShowCarAlbum();
}

// ---------------------------------------------------------------- the lines

void Tdhjhxjf::startLineQuantities() {
    SetPlanValue(lines_, "jhs", 0);
    // Only a line added to a loaded plan gets a revised quantity of 0; in a new plan xgs is left
    // unset, as no revision exists yet.
    if (!IsNew()) SetPlanValue(lines_, "xgs", 0);
}

void Tdhjhxjf::AddLine() {
    if (!HasRows(dm->cds_cx)) return;
    const QString wlh = PlanText(dm->cds_cx, "wlh");
    // A material number may occur once per plan, compared without regard to case, so "ab1" blocks
    // "AB1". On a match the cursor stays on the existing line, which shows the user where it is.
    for (lines_->First(); !lines_->Eof(); lines_->Next())
        if (PlanText(lines_, "wlh").compare(wlh, Qt::CaseInsensitive) == 0) {
            ShowInfo(QStringLiteral("该物料号已存在.           "));
            return;
        }
    lines_->Append();
    // A column that the car dataset lacks is skipped and stays empty in the line. The others are
    // copied by value, so the line carries its own price and per-car amounts, which sumLines later
    // multiplies.
    for (const char* column : kCarColumns)
        if (const Field* f = dm->cds_cx->FindField(QLatin1String(column)))
            SetPlanValue(lines_, column, f->Value());
    // Virtual: the special twin starts qrs instead of jhs. It has to run before Post, while the
    // new row is still open.
    startLineQuantities();
    lines_->Post();
}

void Tdhjhxjf::DeleteLine() {
    if (!HasRows(lines_)) return;
    // Lines of a new plan need only the question below. For a loaded plan the rules decide from
    // its state, the review result held by the list and the line's own quantities; without a list
    // the review result is passed as empty.
    if (!IsNew()) {
        const QString refusal = PlanLineDeletionRefusal(loadedZt_, list_ ? list_->OpenedReviewResult : QString(),
                                                        PlanNumber(lines_, "jhs"), PlanNumber(lines_, "xgs"));
        if (!refusal.isEmpty()) {
            ShowInfo(refusal);
            return;
        }
    }
    if (AskYes(QStringLiteral("确认要删除该物料号吗？"))) lines_->Delete();
}

void Tdhjhxjf::ClearOptions() {
    ClearLineOptions(lines_);
}

// ---------------------------------------------------------------- the saves

bool Tdhjhxjf::CheckMonthField() {
    // A true answer here means that there is nothing to check. The flag stops recursion, since the
    // message box takes the focus and can fire editingFinished again while the first refusal is
    // showing. A read-only month cannot have been changed by typing, and after closing the header
    // is no longer active.
    if (checkingMonth_ || closing_ || MonthEdit->isReadOnly() || !dm->cds_dhjhml->Active()) return true;
    const QString refusal = PlanMonthRefusal(MonthEdit->value());
    if (refusal.isEmpty()) return true;
    checkingMonth_ = true;
    ShowInfo(refusal);
    MonthEdit->setFocus();
    checkingMonth_ = false;
    return false;
}

bool Tdhjhxjf::headerChecks(QString* date, QString* time) {
    ClientDataSet* header = dm->cds_dhjhml;
    // Ends an open header edit first, so that the checks read settled values; callers that go on
    // to write must put the row into edit again.
    header->CheckBrowseMode();
    const QString month = PlanText(header, "jhyd");
    auto refuse = [](const char* text, QWidget* focus) {
        ShowInfo(QString::fromUtf8(text));
        if (focus) focus->setFocus();
        return false;
    };
    if (month.isEmpty()) return refuse("请输入考核月度。", MonthEdit);
    // Adding a first day turns the month into a full date: "202405" gives 20240501 and passes,
    // while "202413" and a partly typed "2024" do not parse.
    if (!QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd")).isValid())
        return refuse("考核月度格式错误，请重输入。", MonthEdit);
    const QString assessed = SystemParameter(QStringLiteral("50"));
    // Text comparison is enough because both months are taken as yyyymm: with "202406" assessed,
    // "202405" and "202406" are refused and "202407" passes. Without a row 50 in cssz there is no
    // assessed month and the test is skipped.
    if (QueryHasRows(QStringLiteral("select bh from cssz where bh = '50'")) && month <= assessed)
        return refuse("该考核月度已经进行过考核，不能再做订货计划。", MonthEdit);
    // The date and time are filled only when the month has passed, so callers may use them only
    // after a true result.
    GetServerDate(date, time);
    if (PlanText(header, "jhlx").isEmpty()) return refuse("请选择订货类型.", TypeBox);
    if (PlanText(header, "jhr").isEmpty()) return refuse("请输入一个计划人.", PlannerEdit);
    return true;
}

bool Tdhjhxjf::unchanged() {
    PrivateQuery q;
    // Looks for the plan with the state and review result seen at opening; a count of 0 means that
    // it was altered or removed. This is an early answer only: the same two values go to SavePlan,
    // which can still report "stale" if the plan changes after this query.
    q.open(PlanSql("plan_unchanged"), {{QStringLiteral("zyh"), PlanText(dm->cds_dhjhml, "zyh")},
                                       {QStringLiteral("zt"), loadedZt_},
                                       {QStringLiteral("shjg"), loadedShjg_}});
    return q->FieldByName(QStringLiteral("n")).AsInteger() > 0;
}

void Tdhjhxjf::refreshList() {
    // The editor can be opened without a list, in which case there is nothing to search again.
    if (list_) list_->RunSearch();
}

// The totals of the lines into the header: the quantity column's sum and amount, the option fee
// for the fee quantity, and the four per-car amounts for the quantity.
namespace {

// The entries of amounts follow the order of kAmounts; sumLines and writeTotals both rely on that
// index.
struct PlanTotals {
    double quantity = 0, amount = 0, deviation = 0, optionFee = 0;
    double amounts[4] = {0, 0, 0, 0};
};

// Walks all lines and leaves the cursor at the end. Deviations are summed as absolute differences
// from the forecast, so a rise in one line does not cancel a fall in another: forecasts 10 and 5
// with quantities 8 and 6 give a quantity of 14 and a deviation of 2 + 1 = 3. The fee field is
// separate because the option fee may follow another quantity than the one being summed.
PlanTotals sumLines(ClientDataSet* lines, const char* quantityField, const char* feeField) {
    PlanTotals t;
    for (lines->First(); !lines->Eof(); lines->Next()) {
        const double n = PlanNumber(lines, quantityField);
        t.quantity += n;
        t.amount += n * PlanNumber(lines, "dj");
        t.deviation += std::fabs(n - PlanNumber(lines, "jhs"));
        t.optionFee += OptionFee(PlanText(lines, "xzj"), PlanNumber(lines, feeField));
        for (int i = 0; i < 4; ++i)
            t.amounts[i] += n * PlanNumber(lines, kAmounts[i]);
    }
    return t;
}

void writeTotals(ClientDataSet* header, const PlanTotals& t, const char* quantity, const char* amount) {
    EditRow(header);
    // The quantity is stored as a whole number, with halves rounded away from zero, while the
    // money totals stay unrounded. Quantity and amount have a column pair per stage, but xzf and
    // the four per-car totals are shared, so a later stage overwrites those of an earlier one.
    SetPlanValue(header, quantity, qint64(std::llround(t.quantity)));
    SetPlanValue(header, amount, t.amount);
    SetPlanValue(header, "xzf", t.optionFee);
    for (int i = 0; i < 4; ++i)
        SetPlanValue(header, kAmounts[i], t.amounts[i]);
}

} // namespace

bool Tdhjhxjf::store(const char* savedText, const char* failedText) {
    PlanSaveResult result;
    try {
        // SavePlan signals trouble in two ways, a thrown server error or a word in refused. In
        // both cases the dialog stays open with the entries in place; only success searches the
        // list again and closes the editor through accept.
        result = SavePlan(*dm->cds_dhjhml, *lines_, IsNew(), loadedZt_, loadedShjg_);
    } catch (const Error& e) {
        LogCaught();
        // RefusalTold reports whether the error has already been shown to the user; otherwise the
        // server's message is shown before the general failure text.
        if (!RefusalTold(e)) ShowPlainMessage(e.message()); // a refusal: told as received
        ShowInfo(QString::fromUtf8(failedText));
        return false;
    }
    if (result.refused == QLatin1String("exists")) {
        ShowInfo(QStringLiteral("该考核月度的计划已经制定，请核对。"));
        return false;
    }
    if (result.refused == QLatin1String("special")) {
        ShowInfo(QStringLiteral("该考核月度的特殊计划最多只能制定2次。"));
        return false;
    }
    if (result.refused == QLatin1String("stale")) {
        ShowInfo(QStringLiteral("该计划已经被修改,请重新打开."));
        refreshList();
        return false;
    }
    ShowInfo(QString::fromUtf8(savedText));
    refreshList();
    accept();
    return true;
}

void Tdhjhxjf::ForecastSave() {
    QString date, time;
    if (!headerChecks(&date, &time)) return;
    ClientDataSet* header = dm->cds_dhjhml;
    if (IsNew()) {
        PrivateQuery q;
        q.open(PlanSql("plan_of_month"), {{QStringLiteral("jhyd"), PlanText(header, "jhyd")},
                                          {QStringLiteral("jxsh"), PlanText(header, "jxsh")},
                                          {QStringLiteral("xsgsdm"), PlanText(header, "xsgsdm")}});
        // Tells the user before the lines are touched. The server can still answer "exists" in
        // store if another user saves the same month in between.
        if (q->FieldByName(QStringLiteral("n")).AsInteger() > 0) {
            ShowInfo(QStringLiteral("该考核月度的计划已经制定，请核对。"));
            return;
        }
        header->Edit();
        SetPlanValue(header, "jhsj", date + time);
        SetPlanValue(header, "zt", QStringLiteral("1"));
        // A new plan stores its lines' forecast quantities (an empty one as 0) and no confirmed
        // ones: a new special plan saved here is a forecast plan.
        for (lines_->First(); !lines_->Eof(); lines_->Next()) {
            EditRow(lines_);
            // Rounding comes before sumLines so that the header total matches the stored lines:
            // 2.4 and 2.4 become 2 and 2 with a total of 4, whereas rounding the sum 4.8 would
            // give 5.
            SetPlanValue(lines_, "jhs", qint64(std::llround(PlanNumber(lines_, "jhs"))));
            SetPlanValue(lines_, "qrs", QVariant());
            lines_->Post();
        }
    } else if (!unchanged()) {
        ShowInfo(QStringLiteral("该预测计划已经被修改,请重新打开."));
        refreshList();
        return;
    }
    // The forecast is both the summed quantity and the base of the option fee. The deviation comes
    // out as 0 here and is not used.
    writeTotals(header, sumLines(lines_, "jhs", "jhs"), "jhs", "jhje");
    store("订货预测计划保存成功。 ", "订货预测计划保存失败。  ");
}

void Tdhjhxjf::RevisionSave() {
    stageSave(PlanStage::Revision);
}

void Tdhjhxjf::ConfirmSave() {
    stageSave(PlanStage::Confirmation);
}

// Both stages share the same steps and differ in columns, states and texts. Nothing is written to
// the header until the user has agreed to the error rate.
void Tdhjhxjf::stageSave(PlanStage stage) {
    const bool revision = stage == PlanStage::Revision;
    ClientDataSet* header = dm->cds_dhjhml;
    header->CheckBrowseMode();
    if (!unchanged()) {
        ShowInfo(QStringLiteral("该计划已经被修改,请重新打开."));
        refreshList();
        // A stale revision closes the editor, whereas a stale confirmation leaves it open.
        if (revision) reject();
        return;
    }
    bool ok = false;
    const QString cw = SystemParameter(QStringLiteral("cw"));
    const double allowed = cw.toDouble(&ok);
    if (!ok) {
        ShowInfo(QStringLiteral("系统参数“cw”（最高允许错误率）没有设置或不是数字，无法保存。"));
        return;
    }
    QString date, time;
    GetServerDate(&date, &time);
    const PlanTotals t = sumLines(lines_, revision ? "xgs" : "qrs", "jhs");
    // The deviation is measured against the forecast lines in both stages, but the base is the
    // total of the stage before: jhs for a revision, xgs for a confirmation. A deviation of 3 on a
    // forecast total of 15 gives 20 percent. The header must be read before writeTotals changes
    // it.
    const double rate = PlanErrorRate(t.deviation, PlanNumber(header, revision ? "jhs" : "xgs"));
    const QString tail = revision ? QStringLiteral(",是否继续保存？") : QStringLiteral(",是否继续确认？");
    double excess = 0;
    QString question;
    // Exceeding the limit changes the question but does not forbid the save. A rate of 20 with 15
    // allowed records an excess of 5; a rate equal to the limit records 0.
    if (rate > allowed) {
        excess = rate - allowed;
        question = QStringLiteral("本次错误率［") + ShortNumber(rate) + QStringLiteral("％］， 已经超过最高允许错误率 ［") +
                   ShortNumber(allowed) + QStringLiteral("％］") + tail;
    } else {
        question = QStringLiteral("本次错误率［") + ShortNumber(rate) + QStringLiteral("％］") + tail;
    }
    if (!AskYes(question)) return;
    writeTotals(header, t, revision ? "xgs" : "qrs", revision ? "xgje" : "qrje");
    // The option fee follows the forecast quantity in both stages.
    SetPlanValue(header, revision ? "xgcwl" : "cwl", rate);
    SetPlanValue(header, revision ? "xgcbcwl" : "cbcwl", excess);
    SetPlanValue(header, revision ? "xgr" : "qrr", OperatorName);
    SetPlanValue(header, revision ? "xgsj" : "qrsj", date + time);
    const QString from = revision ? QStringLiteral("3") : QStringLiteral("6");
    // The state advances only from the one expected before the stage, 3 to 4 or 6 to 7, so saving
    // a plan again in another state leaves it as it is. loadedZt_ keeps the old value for the
    // server's comparison.
    if (PlanText(header, "zt") == from) SetPlanValue(header, "zt", revision ? QStringLiteral("4") : QStringLiteral("7"));
    if (revision)
        store("预测修改计划保存成功。 ", "预测修改计划保存失败。  ");
    else
        store("月确认计划保存成功。 ", "月确认计划保存失败。  ");
}

// ---------------------------------------------------------------- the special twin

Tdhjhxjtsf::Tdhjhxjtsf(Tdhjhf* list, QWidget* parent) : Tdhjhxjf(list, parent) {
    // The base constructor has already built the whole window. Its actions call ConfirmSave and
    // AlbumClick when clicked, by which time the overrides of this class answer.
    setObjectName(QStringLiteral("dhjhxjtsf"));
    // 配置 stands where the plan editor has 图册; there is no picture catalogue.
    AlbumAction->setText(QStringLiteral("配置"));
    Catalogue->CarGrid->setColumns({{"cxms", "车系描述"},
                         {"wlh", "物料号"},
                         {"cpms", "产品描述"},
                         {"xh", "车型"},
                         {"pzlx", "配置"},
                         {"ys", "颜色"},
                         {"ns", "内饰"},
                         {"xsj", "销售价"}});
}

void Tdhjhxjtsf::startLineQuantities() {
    // Special plans are made in confirmed quantities, so qrs takes the place that jhs has in the
    // base class.
    SetPlanValue(lines_, "qrs", 0);
    if (!IsNew()) SetPlanValue(lines_, "xgs", 0);
}

void Tdhjhxjtsf::ConfirmSave() {
    QString date, time;
    if (!headerChecks(&date, &time)) return;
    ClientDataSet* header = dm->cds_dhjhml;
    if (IsNew()) {
        PrivateQuery q;
        q.open(PlanSql("plan_special_of_month"), {{QStringLiteral("jhyd"), PlanText(header, "jhyd")},
                                                  {QStringLiteral("jxsh"), PlanText(header, "jxsh")},
                                                  {QStringLiteral("xsgsdm"), PlanText(header, "xsgsdm")}});
        // Up to two special plans per month are allowed: a count of 1 still lets this one through,
        // a count of 2 refuses it. The server repeats the limit with "special".
        if (q->FieldByName(QStringLiteral("n")).AsInteger() >= 2) {
            ShowInfo(QStringLiteral("该考核月度的特殊计划最多只能制定2次。"));
            return;
        }
        header->Edit();
        SetPlanValue(header, "jhsj", date + time);
        // A new special plan enters directly in state 7, the state that an ordinary plan reaches
        // through its confirmation.
        SetPlanValue(header, "zt", QStringLiteral("7"));
    } else if (!unchanged()) {
        ShowInfo(QStringLiteral("该预测计划已经被修改,请重新打开."));
        refreshList();
        return;
    }
    // Here the option fee follows the confirmed quantity too, unlike in stageSave. No error rate
    // is computed, so the deviation goes unused.
    writeTotals(header, sumLines(lines_, "qrs", "qrs"), "qrs", "qrje");
    store("特殊订货计划保存成功。 ", "特殊订货计划保存失败。  ");
}

} // namespace tarvik
