/*
 * Edits one row of the shared dataset cds_jxsfl in a form whose inputs and buttons follow the
 * row's state in zt. Saving runs through the base form's save() with checkRules, beforeApply and
 * afterSave as its steps; approval and its undo write zt themselves and send it through
 * applyAndTell, which closes the form on success. Save and undo write "1", approval writes "2",
 * and "2" and "3" lock the inputs. The caller has to place the dataset on the wanted row and set
 * RebateEditorMode and ChassisFixed before the form is shown.
 */
#include "stock/flxx.h"

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/htxscl.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/flsql.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

ClientDataSet& rebates() {
    return *dm->cds_jxsfl;
}

} // namespace

void PrepareNewRebate(const QString& chassis) {
    QString today;
    GetServerDate(&today, nullptr);
    ClientDataSet& ds = rebates();
    // A dataset that is already open keeps its rows, and the new one joins them. The statement
    // used otherwise matches no row and just supplies the columns.
    if (!ds.Active()) OpenWith(ds, RebateSql("fl_empty"));
    ds.Append();
    // State "0" lasts until the first save, where beforeApply puts "1". The rebate date starts as
    // today and can be changed in the form.
    const QPair<const char*, QVariant> values[] = {
        {"jxsh", DealerCode}, {"zt", QStringLiteral("0")}, {"je", 0.0},     {"dph", chassis.trimmed()},
        {"rq", today},        {"flrq", today},              {"czy", OperatorName}};
    for (const auto& [field, v] : values)
        ds.FieldByName(QLatin1String(field)).SetValue(v);
}

Tflxx_f::Tflxx_f(QWidget* parent) : DocumentForm(dm->cds_jxsfl, parent) {
    setObjectName(QStringLiteral("flxx_f"));
    setWindowTitle(S("返利信息"));
    setCloseQuestionEnabled(false);
    setSaveWords({.failed = S("数据保存失败！"), .saved = S("数据保存成功！")});
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    // The cast is unchecked: the base form's layout has to be a QVBoxLayout. Position 0 puts the
    // bar above the fields.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, toolBar);
    close_btn = AddToolAction(this, toolBar, S("关闭"), [this] { reject(); });
    save_btn = AddToolAction(this, toolBar, S("保存"), [this] { save_btnClick(); });
    undo_btn = AddToolAction(this, toolBar, S("撤销"), [this] { undo_btnClick(); });
    approve_btn = AddToolAction(this, toolBar, S("审核"), [this] { approve_btnClick(); });

    auto* dph = static_cast<QLineEdit*>(
        addField({.field = QStringLiteral("dph"), .label = S("底盘号"), .editor = Editor::Text}));
    UpperCaseInput(dph);
    dph->setMaxLength(17);
    auto* fllx = static_cast<DBComboBox*>(
        addField({.field = QStringLiteral("fllx"), .label = S("返利类型"), .editor = Editor::Combo}));
    // The choices are the dealer's distinct strategy names from xscl, not the types kept in
    // b_fllx.
    FillOnOpen(fllx, [] { return DistinctValues(RebateSql("fl_strategy_names"), {{QStringLiteral("jxsh"), DealerCode}}); });
    auto* choose = new QPushButton(S("选择"), this);
    choose->setObjectName(QStringLiteral("choose_btn"));
    choose->setAutoDefault(false);
    PutBesideControl(fllx, choose);
    connect(choose, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            Txsclxzf chooser(this);
            chooser.CallerForm = QStringLiteral("flxx");
            ExecModal(chooser);
        });
    });
    auto* je = addField({.field = QStringLiteral("je"), .label = S("金额"), .editor = Editor::Digits});
    QWidget* flrq = addField({.field = QStringLiteral("flrq"), .label = S("返利日期"), .editor = Editor::Date});
    AddDateButton(flrq, master(), QStringLiteral("flrq"));
    QWidget* memo = addField({.field = QStringLiteral("memo"), .label = S("备注"), .editor = Editor::Text});
    // Read-only because code fills them: PrepareNewRebate writes the operator and entry date,
    // approve_btnClick the approver and approval time.
    for (const auto& [field, label] : {std::pair{"czy", "操作员"}, std::pair{"rq", "操作日期"},
                                       std::pair{"shr", "审核人"}, std::pair{"shsj", "审核时间"}})
        addField({.field = QLatin1String(field), .label = S(label), .editor = Editor::Text, .readOnly = true});

    // Enter walks type, amount and chassis number; a chosen type goes on to the amount.
    connect(fllx, qOverload<int>(&QComboBox::activated), this, [je] { je->setFocus(); });
    // A combo box has a line edit only while it is editable.
    if (fllx->lineEdit()) connect(fllx->lineEdit(), &QLineEdit::returnPressed, this, [je] { je->setFocus(); });
    if (auto* e = qobject_cast<QLineEdit*>(je)) connect(e, &QLineEdit::returnPressed, this, [dph] { dph->setFocus(); });
    if (auto* e = qobject_cast<QLineEdit*>(flrq)) connect(e, &QLineEdit::returnPressed, this, [memo] { memo->setFocus(); });
    connect(dph, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { chassisEntered(); }); });
}

// Applied here rather than in the constructor, because the caller can set the two mode members
// only once the form exists.
void Tflxx_f::firstShown() {
    ApplyRebateState();
}

// A closed dataset, a missing field and an empty field all give an empty string, so callers need
// no test of their own but cannot tell these cases apart.
QString Tflxx_f::value(const char* field) const {
    const ClientDataSet* ds = master();
    const Field* f = ds && ds->Active() ? ds->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// For a row in state "1", save and approve are enabled and undo is not; in "2" or "3" only undo
// is. A new rebate in state "0" can just be saved, the other two buttons being hidden.
void Tflxx_f::ApplyRebateState() {
    const bool isNew = RebateEditorMode == QLatin1String("new");
    undo_btn->setVisible(!isNew);
    approve_btn->setVisible(!isNew);
    if (!master()->Active()) return;
    const QString zt = value("zt");
    const bool approved = zt == QLatin1String("2") || zt == QLatin1String("3");
    save_btn->setEnabled(!approved);
    approve_btn->setEnabled(zt == QLatin1String("1"));
    undo_btn->setEnabled(approved);
    // A line edit becomes read-only, so its text can still be selected and copied; other widgets
    // are disabled, and a missing control is passed over.
    auto setEditable = [](QWidget* w, bool on) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(!on);
        else if (w)
            w->setEnabled(on);
    };
    for (const char* f : {"fllx", "je", "flrq", "memo"})
        setEditable(control(QLatin1String(f)), !approved);
    setEditable(control(QStringLiteral("dph")), !approved && ChassisFixed != QLatin1String("1"));
}

// Helps the typing only: an unknown vehicle is reported here, but checkRules does not look the
// number up again.
void Tflxx_f::chassisEntered() {
    if (QueryHasRows(RebateSql("fl_vehicle_known"), {{QStringLiteral("dph"), value("dph")}}))
        control(QStringLiteral("memo"))->setFocus();
    else
        ShowInfo(S("找不到该底盘号的车辆！"));
}

// After a failure the form stays open and keeps its mode. After a success the rows are read again
// before accept() closes the form.
bool Tflxx_f::applyAndTell(const QString& ok, const QString& failed) {
    ClientDataSet& ds = *master();
    if (!ApplyChanges(ds)) {
        ShowInfo(failed);
        return false;
    }
    ShowInfo(ok);
    RebateEditorMode.clear();
    ReopenQuietly(ds);
    accept();
    return true;
}

// The platform's save: the type and the amount refused with warnings, a second rebate of the type
// refused, the state written after the checks, the outcome told in its words, the list read again.
void Tflxx_f::save_btnClick() {
    save();
}

bool Tflxx_f::checkRules() {
    ClientDataSet& ds = *master();
    if (ControlText(control(QStringLiteral("fllx"))).trimmed().isEmpty()) {
        MessageBox(S("返利类型不能为空！"), S("警告"), MsgIcon::Warning);
        control(QStringLiteral("fllx"))->setFocus();
        return false;
    }
    // Posts a pending edit, so the checks below and the duplicate query read from the dataset what
    // was typed.
    ds.CheckBrowseMode();
    if (value("je").isEmpty() || ds.FieldByName(QStringLiteral("je")).AsFloat() == 0.0) {
        MessageBox(S("请输入返利金额！"), S("警告"), MsgIcon::Warning);
        return false;
    }
    // Asked for a new rebate only: in edit mode the row is already in the table and would be found
    // as its own duplicate.
    if (RebateEditorMode == QLatin1String("new") &&
        QueryHasRows(RebateSql("fl_exists"), {{QStringLiteral("jxsh"), DealerCode},
                                              {QStringLiteral("dph"), value("dph")},
                                              {QStringLiteral("fllx"), value("fllx")}})) {
        ShowInfo(S("该车辆该种返利类型已存在，请核查！"));
        return false;
    }
    return true;
}

// Runs after checkRules has left the edit state, hence the new Edit. Whatever state the row had,
// "0" of a new one included, a save leaves it at "1".
void Tflxx_f::beforeApply() {
    ClientDataSet& ds = *master();
    ds.Edit();
    ds.FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    ds.FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
    ds.FieldByName(QStringLiteral("tcbz")).SetAsString(QStringLiteral("0"));
    ds.Post();
}

// With the mode cleared, a second save from the same form is not refused as a duplicate of the row
// just written.
void Tflxx_f::afterSave() {
    RebateEditorMode.clear();
    ReopenQuietly(*master());
}

// Does not use save(), because beforeApply would set zt back to "1". The button is enabled in
// state "1" only, and the approval time is the server's date and time joined without a separator.
void Tflxx_f::approve_btnClick() {
    QString date, time;
    GetServerDate(&date, &time);
    ClientDataSet& ds = *master();
    ds.Edit();
    ds.FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("2"));
    ds.FieldByName(QStringLiteral("shr")).SetAsString(OperatorName);
    ds.FieldByName(QStringLiteral("shsj")).SetAsString(date + time);
    ds.Post();
    applyAndTell(S("审核保存成功！"), S("审核保存失败！"));
}

// Enabled for "2" and "3" alike, so both fall back to "1", from where the rebate can be edited and
// approved again.
void Tflxx_f::undo_btnClick() {
    if (MessageBox(S("确认要撤销该返利信息的审核状态吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    ClientDataSet& ds = *master();
    ds.Edit();
    ds.FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
    ds.Post();
    applyAndTell(S("数据保存成功！"), S("数据保存失败！"));
}

void Tflxx_f::reject() {
    // Leaving abandons what was not saved: the list reads the table again.
    ClientDataSet& ds = *master();
    // Cancel drops just the edit under way. A save refused for a zero amount has already posted
    // its row through CheckBrowseMode; ChangeCount finds such a row and the reopening removes it.
    if (ds.State() == dsEdit || ds.State() == dsInsert) ds.Cancel();
    if (ds.ChangeCount() > 0) ReopenQuietly(ds);
    DocumentForm::reject();
}

} // namespace tarvik
