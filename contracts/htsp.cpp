/*
 * Lets the operator enter the plate data and the fees actually paid for the current contract row,
 * and prints two forms from it. The constructor lays out the boxes and buttons and hooks the
 * invoice amount's loss of focus; firstShown then locks two boxes according to the kind of
 * business. InvoiceAmountExit and markConfirmed write straight into the dataset given by master(),
 * switching it to edit first when needed, and PrintForm reads its amount from that same row.
 */
#include "contracts/htsp.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/moneytext.h"
#include "core/reporthost.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/errorboundary.h"
#include "prospects/visitforms.h"

#include <QLineEdit>

namespace tarvik {

namespace {

// This list supplies both the boxes and the names handed to setFees, so an added fee is shown and
// totalled together.
const std::pair<const char*, const char*> kActualFees[] = {
    {"sjclgzs", "实际购置税"}, {"sjpzf", "实际牌照费"},     {"sjspfwf", "实际上牌服务费"},
    {"sjzzzf", "实际暂住证费"}, {"sjycf", "实际验车费"},     {"sjspjjf", "实际上牌加急费"},
    {"sjspgbf", "实际工本费"},  {"sjspjyf", "实际加油费"},   {"sjsptyf", "实际拓印费"},
    {"sjspzcf", "实际注册费"},  {"sjspfyf", "实际复印费"},   {"sjsplqf", "实际路桥费"},
    {"sjfgmf", "实际反光膜费"}, {"sjsppzf", "实际报关费"}};

} // namespace

// Boxes are added in the order of these calls, so moving a call changes the layout.
Thtspf::Thtspf(QWidget* parent)
    : ActualFeesDialog(S("上牌"), "htspf", {.saved = S("该车上牌信息确认成功。"), .failed = S("该车上牌信息确认失败。")},
                       parent) {
    setFieldsPerRow(4);
    addCloseAction();
    addExplainAction();
    addConfirmAction();
    requestAction = addAction({.caption = S("申请单")},
                              [this] { PrintForm(QStringLiteral("\\report\\spsqd.rmf"), "dxspfyz", "spfyz"); });
    reimbursementAction = addAction(
        {.caption = S("报销单")}, [this] { PrintForm(QStringLiteral("\\report\\spbxd.rmf"), "dxspfbx", "spfbx"); });
    // Callers say whether a box is editable, and the flag is inverted here. Boxes take digits
    // unless another editor is named.
    const auto field = [this](const char* f, const char* label, bool editable, Editor editor = Editor::Digits) {
        addField({.field = QString::fromLatin1(f), .label = S(label), .editor = editor, .readOnly = !editable});
    };
    field("spr", "上牌经办人", true, Editor::Text);
    field("sprq", "上牌日期", false, Editor::Text);
    field("cph", "车牌号", true, Editor::Text);
    field("spdd", "上牌地点", true, Editor::Text);
    field("dph", "底盘号", true, Editor::Text);
    field("kpje", "开票金额", true);
    const std::pair<const char*, const char*> planned[] = {
        {"clgzs", "车辆购置税"}, {"pzf", "牌照费"},     {"spfwf", "上牌服务费"}, {"zzzf", "暂住证费"},
        {"spsxf", "上牌手续费"}, {"ycf", "验车费"},     {"spjjf", "上牌加急费"}, {"sptyf", "拓印费"},
        {"spjyf", "加油费"},     {"spgbf", "工本费"},   {"splqf", "路桥费"},     {"spfyf", "复印费"},
        {"spzcf", "注册费"},     {"fgmf", "反光膜费"},  {"sppzf", "报关费"},     {"spfhj", "上牌费合计"},
        {"spysf", "上牌预收费"}};
    for (const auto& [f, label] : planned)
        field(f, label, false);
    QStringList fees;
    for (const auto& [f, label] : kActualFees) {
        field(f, label, true);
        fees << QString::fromLatin1(f);
    }
    field("sjspf", "实际上牌费", false);
    field("spfyz", "上牌费预支", true);
    field("spfbx", "上牌费实销", true);
    field("sjzje", "实际总金额", false);
    field("tkje", "结帐款", false);
    field("spmemo", "备注", true, Editor::Text);
    setFees(fees, QStringLiteral("sjspf"), true);
    // The box is widened to fit a sample text of 17 characters; the cast skips this when the
    // control is no line edit.
    if (auto* vin = qobject_cast<QLineEdit*>(control(QStringLiteral("dph"))))
        WideEnoughFor(vin, QStringLiteral("LYLS5CA26TK000105"));
    // InvoiceAmountExit throws on bad input, and an exception must not escape into Qt's event
    // handling, hence the guard.
    OnWidgetEvent(control(QStringLiteral("kpje")), QEvent::FocusOut,
                  [this] { RunGuarded([this] { InvoiceAmountExit(); }); });
}

void Thtspf::firstShown() {
    // The invoice amount and the chassis number belong to the vehicle sale; other contracts type them.
    ClientDataSet* ds = master();
    // Without an active dataset this is false and both boxes stay editable.
    const bool sale = ds && ds->Active() &&
                      ds->FieldByName(QStringLiteral("ywlx")).AsString().trimmed() == S("新车销售");
    for (const char* f : {"kpje", "dph"})
        if (auto* edit = qobject_cast<QLineEdit*>(control(QString::fromLatin1(f)))) edit->setReadOnly(sale);
}

// An amount of 117000 sets `sjclgzs` to 10000, replacing what was there. An empty box counts as 0
// and sets both fields to 0.
void Thtspf::InvoiceAmountExit() {
    ClientDataSet* ds = master();
    if (!ds || !ds->Active()) return;
    const QString t = boxText(QStringLiteral("kpje")).trimmed();
    bool ok = t.isEmpty();
    const double kpje = t.isEmpty() ? 0.0 : t.toDouble(&ok);
    // Thrown before Edit, so invalid text leaves the row untouched.
    if (!ok) throw DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    ds->FieldByName(QStringLiteral("kpje")).SetAsFloat(kpje);
    ds->FieldByName(QStringLiteral("sjclgzs")).SetAsFloat(kpje / 11.7);
}

// Only sets the mark in the row and does not post it. The dataset is used unchecked, so the caller
// must have one open.
void Thtspf::markConfirmed() {
    ClientDataSet* ds = master();
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    ds->FieldByName(QStringLiteral("sp")).SetAsString(QStringLiteral("1"));
}

// Returns silently when there is no open dataset or no report host. The amount is passed to the
// template in Chinese wording under the given variable name, which has to match the template.
void Thtspf::PrintForm(const QString& templateName, const char* variable, const char* amountField) {
    ClientDataSet* ds = master();
    if (!ds || !ds->Active()) return;
    auto host = NewReportHost(templateName);
    if (!host) return;
    // The variable is set before the preview because the host is handed over on the next line and
    // must not be used afterwards.
    host->SetVariable(QString::fromLatin1(variable),
                      MoneyToChinese(ds->FieldByName(QString::fromLatin1(amountField)).AsFloat()));
    ShowReportPreview(std::move(host));
}

} // namespace tarvik
