/*
 * Supplies the common frame of the contract correction forms, the form for remark, added premium
 * and payment method, and a save of the current contract that needs no form. The base constructor
 * binds a form to the shared row `cds_xsht` and leaves the saving to the subclass. Txshtxgf relies
 * on the platform's save, with beforeApply as the step that stamps the change time.
 * StoreCorrectedContract stamps and applies the same row directly.
 */
#include "contracts/xshtxg.h"

#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"

#include <QLineEdit>

namespace tarvik {

using prompts::tell;

// UpdateRQ is written before ApplyChanges so that it travels with the other edits of the row. On
// false the user has already been told, so a caller need not add its own message.
bool StoreCorrectedContract() {
    ClientDataSet& ds = *dm->cds_xsht;
    if (ds.State() != dsEdit && ds.State() != dsInsert) ds.Edit();
    ds.FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    if (ApplyChanges(ds)) return true;
    tell(S("信息保存失败。"));
    return false;
}

// The close question is off, so Close_btn ends the form without asking about pending edits.
ContractCorrectionForm::ContractCorrectionForm(const char* objectName, QWidget* parent)
    : DocumentForm(dm->cds_xsht, parent) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(S("销售合同修改"));
    setCloseQuestionEnabled(false);
    setFieldsPerRow(2);
    // The lambda runs on a press, after construction is over, and so reaches the subclass's
    // save_btnClick although it is pure virtual in this class.
    save_btn = addAction({.caption = S("保存")}, [this] { save_btnClick(); });
    save_btn->setObjectName(QStringLiteral("save_btn"));
    Close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    Close_btn->setObjectName(QStringLiteral("Close_btn"));
}

Txshtxgf::Txshtxgf(QWidget* parent) : ContractCorrectionForm("xshtxgf", parent) {
    const auto shown = [this](const char* f, const char* label) {
        addField({.field = QString::fromLatin1(f), .label = S(label), .editor = Editor::Text, .readOnly = true});
    };
    shown("dph", "底盘号");
    shown("htbh", "合同编号");
    shown("pp", "品牌");
    shown("cx", "车系");
    shown("xh", "车型");
    shown("clys", "颜色");
    shown("yhmc", "客户名称");
    shown("lxr", "联系人");
    // The customer's own added premium is open for input, while the four insurance amounts that
    // follow are there for comparison only.
    addField({.field = QStringLiteral("xsybxf"), .label = S("客户自加保费"), .editor = Editor::Digits});
    for (const auto& [f, label] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ylf", "交强险"}, {"ccs", "车船税"}, {"bxf", "商业险"}, {"qtx", "其它商业险"}})
        addField({.field = QString::fromLatin1(f), .label = S(label), .editor = Editor::Digits, .readOnly = true});
    addField({.field = QStringLiteral("fkfs"),
              .label = S("付款方式"),
              .editor = Editor::Combo,
              .codes = {S("现款"), S("银行按揭"), S("公司按揭"), S("支票"), S("电汇")}});
    addField({.field = QStringLiteral("memo"), .label = S("备注"), .editor = Editor::Text});
    // Has to follow the addField for `fkfs`, because it looks that control up. The method starts
    // locked until an opener sets PaymentEditable.
    SetPaymentEditable(false);
    setSaveWords({.failed = S("信息保存失败。"), .saved = S("信息保存成功。")});
}

// Both settings act on the combo box: list-only bars free text even when the box is enabled, and
// `on` decides whether it can be used at all.
void Txshtxgf::SetPaymentEditable(bool on) {
    paymentEditable_ = on;
    if (auto* box = qobject_cast<DBComboBox*>(control(QStringLiteral("fkfs")))) {
        box->setListOnly(true);
        box->setEnabled(on);
    }
}

// The platform's save: nothing required, UpdateRQ stamped after the checks, the outcome told in its words.
void Txshtxgf::save_btnClick() {
    if (!master()->Active()) return;
    save();
}

// The row may still be in browse state when nothing was typed, so Edit comes first; a save without
// other changes therefore still moves UpdateRQ.
void Txshtxgf::beforeApply() {
    ClientDataSet& ds = *master();
    if (ds.State() != dsEdit && ds.State() != dsInsert) ds.Edit();
    ds.FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
}

} // namespace tarvik
