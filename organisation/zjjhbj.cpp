/*
 * Fills the editor on the fund plan under the cursor of the shared cds_zjjh dataset and steers it
 * between showing and filling in. ShowState reads the plan's status and locks the boxes; NewPlan
 * and EditPlan unlock them and stamp the row; SavePlan checks, posts, applies, reopens the dataset
 * and ends in ShowState again. The flag writable_ carries the mode: setWritable sets it together
 * with the boxes, and recompute consults it before it touches an amount. The series, model and
 * colour lists are queried as they are needed, the later ones narrowed by the earlier choices in
 * the row.
 */
#include "organisation/zjjhbj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/exchangesql.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

namespace tarvik {

namespace {

const QString kFundPlanCaption = QStringLiteral("提示");

// The boxes the operator fills; the others show what the plan holds.
const char* const kFundPlanBoxes[] = {"yf",   "bh",   "cx",   "xh",     "ys",   "qckccb",
                                      "qcrq", "cgcb", "cgsl", "cgje",   "cgrq", "xscb",
                                      "xssl", "xsje", "xsrq", "qmkccb", "memo"};

// Puts the dealer code in front of whatever a statement needs besides, so each vehicle list is
// bound to the logged-in dealer; an empty list of extras leaves jxsh alone.
Params fundPlanParams(std::initializer_list<std::pair<const char*, QString>> more) {
    Params p{{QStringLiteral("jxsh"), DealerCode}};
    for (const auto& [name, value] : more)
        p.append({QString::fromUtf8(name), value});
    return p;
}

// The branch filter is glued onto the statement's text, so the order clause must come last, and
// each order text passed in begins with a blank to keep it apart from what precedes it.
QStringList fundPlanVehicles(const char* statement, const QString& order, const Params& params) {
    return ColumnOf(ExchangeSql(statement) + BranchFilterSql + order, params);
}

} // namespace

// Boxes are created before anything asks for them: control() finds a box by its field name, so the
// read-only marks and the leave handlers further down depend on the addField calls above them.
// Each name in kFundPlanBoxes must have its addField here as well.
Tzjjhbjf::Tzjjhbjf(QWidget* parent) : DocumentForm(dm->cds_zjjh, parent) {
    setObjectName(QStringLiteral("zjjhbjf"));
    setWindowTitle(QStringLiteral("资金计划"));
    setFieldsPerRow(3);
    setCloseQuestion(QStringLiteral("您确实要放弃修改吗？"), kFundPlanCaption, MsgIcon::Question, false);
    QToolBar* bar = DialogToolBar(this);
    NewAction = AddBarAction(this, bar, {.caption = QStringLiteral("新建")}, [this] { NewPlan(); });
    EditAction = AddBarAction(this, bar, {.caption = QStringLiteral("编辑")}, [this] { EditPlan(); });
    SaveAction = AddBarAction(this, bar, {.caption = QStringLiteral("保存")}, [this] { SavePlan(); });
    CloseAction = AddBarAction(this, bar, {.caption = QStringLiteral("关闭")}, [this] { reject(); });

    ClientDataSet* plans = master();
    // The row holds plain digits while the box shows them with slashes: the month 202403 that
    // NewPlan writes appears as 2024/03.
    const QString month = QStringLiteral("!9999/99;0;_"), day = QStringLiteral("!9999/99/99;0;_");
    addField({.field = QStringLiteral("yf"),
              .label = QStringLiteral("年月"),
              .required = true,
              .editMask = month});
    addField({.field = QStringLiteral("bh"),
              .label = QStringLiteral("计划类别"),
              .editor = Editor::Combo,
              .required = true,
              .codes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}});
    auto* series = static_cast<DBComboBox*>(addField({.field = QStringLiteral("cx"),
                                                      .label = QStringLiteral("车系"),
                                                      .editor = Editor::Combo,
                                                      .required = true}));
    auto* model = static_cast<DBComboBox*>(
        addField({.field = QStringLiteral("xh"), .label = QStringLiteral("型号"), .editor = Editor::Combo}));
    auto* colour = static_cast<DBComboBox*>(
        addField({.field = QStringLiteral("ys"), .label = QStringLiteral("颜色"), .editor = Editor::Combo}));
    // These three are part of the key that SavePlan searches by, so they accept listed values and
    // no free typing.
    for (DBComboBox* box : {series, model, colour})
        box->setListOnly(true);
    series->setDropDownFill(
        [] { return fundPlanVehicles("fund_series", QStringLiteral(" order by cx"), fundPlanParams({})); });
    // The dataset pointer is captured, not the series text, so the list follows the series the row
    // holds when the fill runs rather than the one it held at construction.
    model->setDropDownFill([plans] {
        return fundPlanVehicles("fund_models", QStringLiteral(" order by xh"),
                                fundPlanParams({{"cx", OrgText(plans, "cx")}}));
    });
    // Narrowed by both series and model; with no model chosen the statement gets an empty xh.
    colour->setDropDownFill([plans] {
        return fundPlanVehicles("fund_colours", QStringLiteral(" order by ys"),
                                fundPlanParams({{"cx", OrgText(plans, "cx")}, {"xh", OrgText(plans, "xh")}}));
    });
    // Plain text boxes in their order on the form; an empty mask means free text. The names of the
    // amounts and their factors must agree with those that RecomputePurchase and RecomputeSales
    // pass to recompute.
    const struct {
        const char* field;
        const char* label;
        QString mask;
    } boxes[] = {
        {"qckccb", "期初库存成本", {}}, {"qcrq", "初期日期", day},      {"cgcb", "采购成本", {}},
        {"cgsl", "采购数量", {}},       {"cgje", "预计采购金额", {}},   {"cgrq", "采购日期", {}},
        {"xscb", "销售成本", {}},       {"xssl", "销售数量", {}},       {"xsje", "销售金额", {}},
        {"xsrq", "销售日期", {}},       {"qmkccb", "期末库存成本", {}}, {"memo", "备注", {}},
        {"czy", "填表人", {}},          {"rq", "填表日期", {}},
    };
    for (const auto& b : boxes)
        addField({.field = QString::fromUtf8(b.field),
                  .label = QString::fromUtf8(b.label),
                  .editor = Editor::Text,
                  .editMask = b.mask});
    // NewPlan and EditPlan fill in the drafter and the date. Both fields are missing from
    // kFundPlanBoxes, so setWritable never unlocks them again.
    for (const char* f : {"czy", "rq"})
        SetBoxWritable(control(QString::fromUtf8(f)), false);

    auto* audit = new QWidget(this);
    auto* row = new QHBoxLayout(audit);
    row->setContentsMargins(0, 0, 0, 0);
    UnauditedRadio = new QRadioButton(QStringLiteral("未审核"), audit);
    AuditedRadio = new QRadioButton(QStringLiteral("已审核"), audit);
    UnauditedRadio->setObjectName(QStringLiteral("wsh_rb"));
    AuditedRadio->setObjectName(QStringLiteral("ysh_rb"));
    // The two buttons exclude each other, which is why the other methods check one and never
    // uncheck its partner.
    auto* group = new QButtonGroup(audit);
    for (QRadioButton* r : {UnauditedRadio, AuditedRadio}) {
        group->addButton(r);
        r->setEnabled(false); // they show the status; the manufacturer sets it
        row->addWidget(r);
    }
    addDisplay(QStringLiteral("状态"), audit);
    addField({.field = QStringLiteral("shr"),
              .label = QStringLiteral("审核人"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("shsj"),
              .label = QStringLiteral("审核时间"),
              .editor = Editor::Text,
              .readOnly = true,
              .editMask = QStringLiteral("!9999/99/99 99:99:99;0;_")});
    addField({.field = QStringLiteral("shyj"),
              .label = QStringLiteral("审核意见"),
              .editor = Editor::Text,
              .readOnly = true});

    // The amount is handled here too: leaving cgje runs the same product, so a typed amount is
    // replaced by cost times quantity.
    for (const char* f : {"cgcb", "cgsl", "cgje"})
        WhenLeft(control(QString::fromUtf8(f)), [this] { RecomputePurchase(); });
    for (const char* f : {"xssl", "xscb", "xsje"})
        WhenLeft(control(QString::fromUtf8(f)), [this] { RecomputeSales(); });
}

// ShowState has to run first: it locks the boxes and switches saving off, which would undo the
// state that NewPlan sets up for a new plan.
void Tzjjhbjf::firstShown() {
    ShowState();
    if (OpenMode == QLatin1String("new")) NewAction->run();
}

// Changes the flag and the boxes together. Setting the boxes alone would leave recompute ignoring,
// or wrongly accepting, what is typed.
void Tzjjhbjf::setWritable(bool on) {
    writable_ = on;
    for (const char* f : kFundPlanBoxes)
        SetBoxWritable(control(QString::fromUtf8(f)), on);
}

void Tzjjhbjf::ShowState() {
    setWritable(false);
    SaveAction->setEnabled(false);
    const QString zt = OrgText(master(), "zt");
    // A missing status counts as not yet audited, so a row without one can still be edited.
    if (zt.isEmpty() || zt == QLatin1String("1")) {
        NewAction->setEnabled(true);
        EditAction->setEnabled(true);
        UnauditedRadio->setChecked(true);
    } else if (zt == QLatin1String("2")) {
        NewAction->setEnabled(true);
        EditAction->setEnabled(false);
        AuditedRadio->setChecked(true);
    }
}

// The mode is switched before the row is appended, and the row starts with its dealer, status,
// drafter, month and date already in place.
void Tzjjhbjf::NewPlan() {
    NewAction->setEnabled(false);
    EditAction->setEnabled(false);
    SaveAction->setEnabled(true);
    setWritable(true);
    UnauditedRadio->setChecked(true);
    ClientDataSet* plans = master();
    plans->Append();
    PutText(plans, "jxsh", DealerCode);
    PutText(plans, "zt", QStringLiteral("1"));
    PutText(plans, "czy", OperatorName);
    // The first six digits of the compact date are year and month, so 20240315 gives 202403.
    PutText(plans, "yf", ServerDateCompact.left(6));
    PutText(plans, "rq", LoginServerTime.toString(QStringLiteral("yyyyMMdd")));
    // The plan's key takes an empty model and colour rather than none.
    PutText(plans, "xh", QString());
    PutText(plans, "ys", QString());
}

void Tzjjhbjf::EditPlan() {
    ClientDataSet* plans = master();
    // Without an open dataset and a row there is nothing to edit, and the buttons stay as they
    // are.
    if (!plans->Active() || plans->IsEmpty()) return;
    NewAction->setEnabled(false);
    EditAction->setEnabled(false);
    SaveAction->setEnabled(true);
    setWritable(true);
    UnauditedRadio->setChecked(true);
    // Taking a plan up again makes it an unaudited one and records the current operator and login
    // date in place of the earlier ones.
    PutText(plans, "zt", QStringLiteral("1"));
    PutText(plans, "czy", OperatorName);
    PutText(plans, "rq", LoginServerTime.toString(QStringLiteral("yyyyMMdd")));
}

// Works from the texts in the boxes and writes the product to the row: a cost of 1200.5 and a
// quantity of 3 store 3601.5, while an empty cost or quantity stores 0.
void Tzjjhbjf::recompute(const char* cost, const char* quantity, const char* amount) {
    // Only a plan being filled in takes a new amount; a shown plan keeps what it holds.
    if (!writable_) return;
    const QString costText = ControlText(control(QString::fromUtf8(cost))).trimmed();
    const QString quantityText = ControlText(control(QString::fromUtf8(quantity))).trimmed();
    double value = 0;
    if (!costText.isEmpty() && !quantityText.isEmpty()) {
        bool costOk = false, quantityOk = false;
        const double c = costText.toDouble(&costOk);
        const double q = quantityText.toDouble(&quantityOk);
        // A text that is no number: the box refuses it as it is left, and the amount stays.
        if (!costOk || !quantityOk) return;
        value = c * q;
    }
    ClientDataSet* plans = master();
    // A row that is merely being browsed must enter edit state before a field can be set; one
    // being inserted or edited already is.
    if (plans->State() == dsBrowse) plans->Edit();
    plans->FieldByName(QString::fromUtf8(amount)).SetAsFloat(value);
}

void Tzjjhbjf::RecomputePurchase() {
    recompute("cgcb", "cgsl", "cgje");
}

void Tzjjhbjf::RecomputeSales() {
    recompute("xscb", "xssl", "xsje");
}

// Not the platform save: year-month, series and plan kind are refused in an order other than their boxes'.
void Tzjjhbjf::SavePlan() {
    ClientDataSet* plans = master();
    const std::pair<const char*, const char*> required[] = {
        {"yf", "请填写年月。"}, {"cx", "请填写车系。"}, {"bh", "请填写计划类别。"}};
    // The first empty field stops the save with its own message, before anything is posted.
    for (const auto& [field, message] : required)
        if (OrgText(plans, field).isEmpty()) {
            MessageBox(QString::fromUtf8(message), kFundPlanCaption, MsgIcon::Information);
            return;
        }
    if (!SaveSucceeds(
            [&] {
                // Posting comes first because the row's pending input has to be among the changes
                // that ApplyChanges sends.
                PostPending(plans);
                return ApplyChanges(*plans);
            },
            {QStringLiteral("信息保存失败，请重新保存。"), kFundPlanCaption, MsgIcon::Information})) {
        // After a failed save the boxes stay writable and the save button stays on, so the
        // operator can try again.
        return;
    }
    MessageBox(QStringLiteral("信息已成功保存！"), kFundPlanCaption, MsgIcon::Information);
    // The key is read after the save and before the reopening, which loses the cursor; it
    // therefore holds the values just saved, even if the edit altered them. The plan kind goes in
    // as a number: the text "2" becomes 2.
    const QVariantList key{OrgText(plans, "yf"), OrgText(plans, "bh").toInt(), OrgText(plans, "cx"),
                           OrgText(plans, "xh"), OrgText(plans, "ys")};
    ReopenQuietly(*plans);
    // A failed reopening leaves the dataset closed, and then there is no row to look for.
    if (plans->Active()) plans->Locate(QStringLiteral("yf;bh;cx;xh;ys"), key);
    ShowState();
}

} // namespace tarvik
