/*
 * Edits one prospect who wants to sell a used car: personal data, the car on offer and a list of
 * follow-ups, on three tabs over one data set handed in by the caller. The constructor builds
 * fields and buttons, and formShow, run at the first showing, sets what is enabled from EditMode
 * and the approval fields and hooks up the pick lists. Saving runs through the base form, which
 * calls beforeApply to number and post the row and afterSave to refresh the open list and report.
 * Closing passes through done, which drops unsaved changes unless the form was accepted and then
 * closes the shared helper data sets.
 */
#include "usedcars/escgkjdxjsg.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "prospects/prospectcolumns.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escparts.h"
#include "usedcars/escsql.h"
#include "usedcars/escxsparts.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>

namespace tarvik {

// The data set given here is what master() returns afterwards, and every field is read and written
// through it. buildPages runs before the buttons exist, so code in it may touch a button only
// inside a handler that runs later.
Tesc_gkjdxj_sg_f::Tesc_gkjdxj_sg_f(ClientDataSet* sellers, QWidget* parent)
    : DocumentForm(sellers, parent) {
    setObjectName(QStringLiteral("esc_gkjdxj_sg_f"));
    setWindowTitle(S("二手车售车客户信息"));
    // With the close question off, closing the form goes straight to done, which discards unsaved
    // changes.
    setCloseQuestionEnabled(false);
    buildPages();
    // 1. The ten checks in their order.
    DeclareUsedCarSave(*this, {{"khmc", "客户名称不能为空。"},
                               {"sf", "省份不能为空。"},
                               {"cs", "城市不能为空。"},
                               {"xq", "县区不能为空。"},
                               {"address", "客户地址不能为空。"},
                               {"lxr", "联系人不能为空。"},
                               {"lxdh", "联系电话不能为空。"},
                               {"jtfs", "交通方式不能为空。"},
                               {"tzjz", "言谈举止不能为空。"},
                               {"lffs", "客户来源不能为空。"}});
    edit_btn = NamedAction(addAction({.caption = S("编辑")}, [this] { edit_btnClick(); }), "edit_btn");
    save_btn = NamedAction(addAction({.caption = S("保存")}, [this] { save_btnClick(); }), "save_btn");
    sh_btn = NamedAction(
        addAction({.caption = S("审核"), .rightCode = QStringLiteral("B090107")}, [this] { sh_btnClick(); }),
        "sh_btn");
    // Approving and revoking hang on the same right code, so whoever may approve a prospect may
    // also revoke an approval.
    cx_btn = NamedAction(
        addAction({.caption = S("撤销"), .rightCode = QStringLiteral("B090107")}, [this] { cx_btnClick(); }),
        "cx_btn");
    dx_btn = NamedAction(
        addAction({.caption = S("短信"), .rightCode = QStringLiteral("B090106")}, [this] { dx_btnClick(); }),
        "dx_btn");
    gj_btn = NamedAction(
        addAction({.caption = S("跟进"), .rightCode = QStringLiteral("B090105")}, [this] { gj_btnClick(); }),
        "gj_btn");
    gj_btn->setToolTip(S("新建一个跟进记录"));
    sm_btn = NamedAction(addAction({.caption = S("说明")}, [] {}), "sm_btn");
    close_btn = NamedAction(addAction({.caption = S("关闭")}, [this] { close(); }), "close_btn");
}

// Lays out two field pages and the follow-up tab, then wires the handlers. Fields follow the order
// of the addField calls, so moving a call moves the field on screen. The wiring comes last because
// it looks the controls up by field name, and they must have been added by then.
void Tesc_gkjdxj_sg_f::buildPages() {
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    bodyLayout()->addWidget(Pages, 1);
    setFieldsPerRow(4);
    AddFieldPage(*this, Pages, S("客户基本信息"));
    addField({.field = "zyh", .label = S("接待编号"), .readOnly = true});
    addField({.field = "rq", .label = S("接洽日期"), .readOnly = true});
    addField({.field = "sj", .label = S("接洽时间"), .readOnly = true});
    addField({.field = "sgy", .label = S("收购员"), .editor = Editor::Combo});
    addField({.field = "khmc", .label = S("客户名称"), .required = true});
    addField({.field = "xb", .label = S("性别"), .codes = {S("男"), S("女")}});
    addField({.field = "nl", .label = S("年龄")});
    addField({.field = "lffs", .label = S("客户来源"), .editor = Editor::Combo, .required = true});
    addField({.field = "sf", .label = S("省"), .editor = Editor::Combo, .required = true});
    addField({.field = "cs", .label = S("市"), .editor = Editor::Combo, .required = true});
    addField({.field = "xq", .label = S("县"), .editor = Editor::Combo, .required = true});
    addField({.field = "address", .label = S("客户地址"), .required = true});
    addField({.field = "qh", .label = S("区号")});
    addField({.field = "yb", .label = S("邮编")});
    addField({.field = "dh", .label = S("电话")});
    addField({.field = "cz", .label = S("传真")});
    addField({.field = "email", .label = S("电子信箱")});
    addField({.field = "khlb", .label = S("客户级别"), .editor = Editor::Combo});
    addField({.field = "xcgjrq", .label = S("跟进日期"), .editor = Editor::Digits});
    addField({.field = "lxr", .label = S("联系人"), .required = true});
    addField({.field = "lxdh", .label = S("联系手机"), .editor = Editor::Digits, .required = true});
    addField({.field = "sfzh", .label = S("身份证号")});
    addField({.field = "gzdw", .label = S("工作单位")});
    addField({.field = "zw", .label = S("职务")});
    addField({.field = "xg", .label = S("性格"), .editor = Editor::Combo});
    addField({.field = "csgz", .label = S("从事行业"), .editor = Editor::Combo});
    addField({.field = "zzdb", .label = S("着装打扮"), .editor = Editor::Combo});
    addField({.field = "grah", .label = S("个人爱好")});
    addField({.field = "jtfs", .label = S("交通方式"), .editor = Editor::Combo, .required = true});
    addField({.field = "tzjz", .label = S("言谈举止"), .editor = Editor::Combo, .required = true});
    addField({.field = "hyzk", .label = S("婚姻状况"), .codes = {S("未婚"), S("已婚")}});
    addField({.field = "jtlx", .label = S("家庭类型"), .editor = Editor::Combo});
    addField({.field = "zhjg", .label = S("状态"), .codes = {S("待定"), S("已成交"), S("已战败")}});
    addField({.field = "qrr", .label = S("审核人"), .readOnly = true});
    addField({.field = "qrsj", .label = S("审核时间"), .readOnly = true});
    // The memo gets a row to itself; the count goes back to 4 before the second page starts,
    // otherwise the car fields would also stand one to a row.
    setFieldsPerRow(1);
    addField({.field = "memo", .label = S("备注及建议"), .editor = Editor::Memo});

    setFieldsPerRow(4);
    AddFieldPage(*this, Pages, S("车辆信息"));
    addField({.field = "dph", .label = S("底盘号")});
    addField({.field = "cp", .label = S("厂牌"), .editor = Editor::Combo});
    addField({.field = "cx1", .label = S("车系"), .editor = Editor::Combo});
    addField({.field = "cx", .label = S("车型")});
    addField({.field = "ks", .label = S("款式")});
    addField({.field = "cllb",
              .label = S("车辆类别"),
              .codes = UsedCarClasses()});
    addField({.field = "ys",
              .label = S("颜色"),
              .codes = {S("红色"), S("黑色"), S("白色"), S("橙色"), S("蓝色"), S("绿色"), S("紫色")}});
    addField({.field = "nsys", .label = S("内饰颜色")});
    addField({.field = "cd", .label = S("产地"), .codes = {S("国产"), S("进口")}});
    addField({.field = "bslx", .label = S("变速类型"), .codes = {S("手动"), S("自动")}});
    addField({.field = "ll", .label = S("燃料"), .codes = {S("汽油"), S("柴油"), S("天然气")}});
    addField({.field = "fdjlx", .label = S("发动机类型")});
    addField({.field = "fdjh", .label = S("发动机号")});
    addField({.field = "pl", .label = S("排量")});
    addField({.field = "plbz", .label = S("排量标准")});
    addField({.field = "cph", .label = S("车牌号")});
    addField({.field = "qtzz", .label = S("其它装置")});
    addField({.field = "yyt", .label = S("原用途"), .editor = Editor::Combo});
    addField({.field = "syxz", .label = S("使用性质")});
    addField({.field = "xslc", .label = S("行使里程")});
    addField({.field = "gcrq", .label = S("购车日期")});
    addField({.field = "sdrq", .label = S("首登日期")});
    addField({.field = "scrq", .label = S("生产日期")});
    addField({.field = "zzs", .label = S("制造商")});
    addField({.field = "ssdq", .label = S("所属地区")});
    addField({.field = "cqzl", .label = S("车漆种类")});
    addField({.field = "sg", .label = S("事故")});
    addField({.field = "ck", .label = S("车况评分")});
    addField({.field = "cjqk", .label = S("车检情况")});
    addField({.field = "zscs", .label = S("转手次数")});
    addField({.field = "xsz", .label = S("行驶证")});
    addField({.field = "ylqx", .label = S("交强险期限")});
    addField({.field = "byqx", .label = S("商业险期限")});
    addField({.field = "ifjqx", .label = S("交强险"), .editor = Editor::Check});
    addField({.field = "ifsyx", .label = S("商业险"), .editor = Editor::Check});
    addField({.field = "sfdy", .label = S("是否抵押"), .editor = Editor::Check});
    addField({.field = "fqfk", .label = S("分期付款"), .editor = Editor::Check});
    addField({.field = "bj", .label = S("客户心理价")});
    addField({.field = "ygj", .label = S("原购价")});
    addField({.field = "scj", .label = S("现市场新车价")});
    EndFieldPages(*this, Pages);

    // The three date pickers beside their fields: a pick writes the date while 保存 is enabled.
    const QVector<DBDateEdit*> pickers = AddDatePickers(*this, {QStringLiteral("gcrq"), QStringLiteral("sdrq"), QStringLiteral("scrq")},
                                                        [this] { return save_btn && save_btn->isEnabled(); });
    gcrqPicker = pickers[0];
    sdrqPicker = pickers[1];
    scrqPicker = pickers[2];

    // Follow-ups.
    auto* followUps = new QWidget;
    auto* fl = new QGridLayout(followUps);
    gjGrid = new DataGrid(followUps);
    gjGrid->setObjectName(QStringLiteral("gjGrid"));
    gjGrid->setDataSet(dm2->cds_esc_gkjdgj);
    gjGrid->setColumns(FollowUpGridColumns());
    fl->addWidget(gjGrid, 0, 0);
    Pages->addTab(followUps, S("跟进记录"));
    connect(gjGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunAction({}, [this] { gjGridDblClick(); }); });

    // Keys, exits and upper case.
    auto* mobile = qobject_cast<DigitEdit*>(control(QStringLiteral("lxdh")));
    mobile->setExtraChars(QString());
    mobile->setClipboardKeys(false);
    // eventFilter tells these two controls apart by object name, so it depends on each control
    // being named after its field. A further field needs both an entry here and a branch there.
    for (const char* f : {"khmc", "lxdh"})
        control(QString::fromUtf8(f))->installEventFilter(this);
    UpperCaseEdits(*this, {QStringLiteral("dph"), QStringLiteral("cx"), QStringLiteral("ks"), QStringLiteral("nsys"),
                           QStringLiteral("fdjlx"), QStringLiteral("cph"), QStringLiteral("syxz"), QStringLiteral("zzs"),
                           QStringLiteral("ssdq"), QStringLiteral("cqzl"), QStringLiteral("sg")});
    qobject_cast<QLineEdit*>(control(QStringLiteral("dph")))->setMaxLength(17);
    // Choosing a level works out the next follow-up date from the contact date and that level,
    // replacing a date typed before. The handler reads khlb from the data set, so the choice must
    // already be stored when valueChosen arrives.
    connect(combo(QStringLiteral("khlb")), &DBComboBox::valueChosen, this, [this] {
        RunGuarded([this] {
            ClientDataSet* ds = master();
            if (!ds->Active()) return;
            // Fields can be written only while the row is being edited or inserted. A row already
            // in one of those states is left as it is, so a new row stays an insert.
            if (ds->State() == dsBrowse) ds->Edit();
            ds->FieldByName(QStringLiteral("xcgjrq"))
                .SetAsString(LevelFollowUpDate(text(QStringLiteral("rq")), text(QStringLiteral("khlb"))));
        });
    });
    for (const char* f : {"sf", "cs", "xq"}) {
        // The field name is captured by value because the handler runs long after this loop has
        // ended; it tells ApplyAddressChange which of the three levels was changed.
        const QString field = QString::fromUtf8(f);
        connect(combo(field), &DBComboBox::valueChosen, this, [this, field] {
            RunGuarded([this, field] { ApplyAddressChange(*master(), field, QStringLiteral("address")); });
        });
    }
}

// Gives null when the control of the field is not a DBComboBox. The callers use the result at
// once, so a field passed here must keep an editor of that kind in buildPages.
DBComboBox* Tesc_gkjdxj_sg_f::combo(const QString& field) const {
    return qobject_cast<DBComboBox*>(control(field));
}

// Reads the value from the data set, not from the control, so text still being typed may not be in
// it yet. Field names have to be plain Latin-1, as the conversion would lose other characters.
QString Tesc_gkjdxj_sg_f::text(const QString& field) const {
    return EscText(master(), field.toLatin1().constData());
}

// The listed fields are left out of the switch, so pressing edit does not open the prospect number
// or the contact date and time for typing.
void Tesc_gkjdxj_sg_f::SetControlsEditable(bool editable, const QColor& colour) {
    // The check boxes keep what they are.
    SetDocumentEditable(*this, editable, colour,
                        {QStringLiteral("zyh"), QStringLiteral("rq"), QStringLiteral("sj"), QStringLiteral("ifjqx"),
                         QStringLiteral("ifsyx"), QStringLiteral("sfdy"), QStringLiteral("fqfk")});
}

void Tesc_gkjdxj_sg_f::firstShown() {
    RunGuarded([this] { formShow(); });
}

// EditMode is read here, so the caller must have set it before the form is shown. With "xj" the
// fields are open and saving is possible at once; with another value the form starts locked and
// edit_btnClick opens it.
void Tesc_gkjdxj_sg_f::formShow() {
    const bool isNew = EditMode == QLatin1String("xj");
    edit_btn->setEnabled(!isNew);
    save_btn->setEnabled(isNew);
    if (!isNew) SetControlsEditable(false, palette().color(QPalette::Button));
    // 1. The buttons, the pickers on today, the follow-ups.
    sh_btn->setEnabled(false);
    cx_btn->setEnabled(false);
    dx_btn->setEnabled(true);
    gj_btn->setEnabled(true);
    for (DBDateEdit* p : {gcrqPicker, sdrqPicker, scrqPicker}) {
        // Without the blocker, setting the date would count as a pick and could write today's date
        // into the three date fields of a new prospect, where saving is already enabled.
        const QSignalBlocker quiet(p);
        p->setDate(QDate::currentDate());
    }
    LoadUsedCarFollowUps(text(QStringLiteral("zyh")), kSellerSide);
    // The outcome and the approver decide the buttons. No outcome: neither approve nor revoke. An
    // outcome such as 待定 without an approver: approve is offered. With an approver: edit, save,
    // approve and text message go off and revoke comes on, while follow-ups stay possible.
    if (!text(QStringLiteral("zhjg")).isEmpty()) {
        if (!text(QStringLiteral("qrr")).isEmpty()) {
            for (FormAction* a : {edit_btn, save_btn, sh_btn, dx_btn})
                a->setEnabled(false);
            cx_btn->setEnabled(true);
        } else {
            sh_btn->setEnabled(true);
        }
    }

    // 2. Pick lists, read again at every drop-down.
    auto fill = [this](const char* field, std::function<QStringList()> items, bool typing) {
        // The function is kept and called at each drop-down, long after formShow has returned, so
        // what it captures must be held by value or reached through the form. The last argument is
        // false for sf, cs, xq and jtlx and true for the other lists filled this way.
        SetPickList(combo(QString::fromUtf8(field)), std::move(items), typing);
    };
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    fill(
        "sgy", [dealer] { return EscList("salespeople", dealer); }, true);
    fill(
        "sf", [] { return EscList("provinces"); }, false);
    // The cities depend on the province in the row at the moment the list drops down. Without a
    // province the operator is told to choose one first and the list stays empty.
    fill(
        "cs",
        [this]() -> QStringList {
            if (text(QStringLiteral("sf")).isEmpty()) {
                MessageBox(S("请先选择省份！"), S("提示"), MsgIcon::Information);
                return {};
            }
            return EscList("cities", {{QStringLiteral("sf"), text(QStringLiteral("sf"))}});
        },
        false);
    fill(
        "xq",
        [this]() -> QStringList {
            if (text(QStringLiteral("cs")).isEmpty()) {
                MessageBox(S("请先选择市！"), S("提示"), MsgIcon::Information);
                return {};
            }
            // The district query takes the province as well as the city, so a city name is looked
            // up within its own province.
            return EscList("districts", {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                                         {QStringLiteral("cs"), text(QStringLiteral("cs"))}});
        },
        false);
    fill(
        "lffs", [] { return EscList("customer_sources"); }, true);
    fill(
        "khlb", [dealer] { return EscList("levels", dealer); }, true);
    fill(
        "csgz", [] { return EscList("occupations"); }, true);
    fill(
        "zzdb", [] { return EscList("dress"); }, true);
    fill(
        "jtfs", [] { return EscList("transports"); }, true);
    fill(
        "tzjz", [] { return EscList("manners"); }, true);
    fill(
        "jtlx", [] { return EscList("family_types"); }, false);
    fill(
        "xg", [] { return EscList("characters"); }, true);
    fill(
        "cp", [] { return EscList("brands"); }, true);
    fill(
        "cx1",
        [this] {
            // The brand is read at each drop-down, so a change of brand shows in the next list of
            // series. With no brand chosen all series are offered instead of a message, unlike the
            // city and district lists.
            const QString brand = text(QStringLiteral("cp"));
            return brand.isEmpty() ? EscList("all_series")
                                   : EscList("brand_series", {{QStringLiteral("pp"), brand}});
        },
        true);
    fill(
        "yyt", [] { return EscList("vehicle_uses"); }, true);
    combo(QStringLiteral("zhjg"))->setListOnly(true);
}

// Changing EditMode away from "xj" matters for saving: beforeApply draws a number and sets the
// starting values only in that mode, so an existing prospect keeps its own number and outcome. The
// row itself is not put into edit state here.
void Tesc_gkjdxj_sg_f::edit_btnClick() {
    SetControlsEditable(true, palette().color(QPalette::Base));
    EditMode = QStringLiteral("xg");
    edit_btn->setEnabled(false);
    save_btn->setEnabled(true);
}

// Reacts when the name or mobile field loses the focus. The event is always passed on to the base
// form, so the control still finishes its own focus handling.
bool Tesc_gkjdxj_sg_f::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const QString name = watched->objectName();
        if (name == QLatin1String("khmc")) RunAction({}, [this] { khmcExit(); });
        if (name == QLatin1String("lxdh")) RunAction({}, [this] { lxdhExit(); });
    }
    return DocumentForm::eventFilter(watched, event);
}

// Copies the customer name into the contact field when the name is left. A read-only name field
// ends the method early, so moving through a locked form does not start an edit.
void Tesc_gkjdxj_sg_f::khmcExit() {
    ClientDataSet* ds = master();
    auto* name = qobject_cast<QLineEdit*>(control(QStringLiteral("khmc")));
    if (!ds->Active() || name->isReadOnly() || name->text().trimmed().isEmpty()) return;
    // A contact of more than ten characters is the operator's own.
    if (text(QStringLiteral("lxr")).size() > 10) return;
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("lxr")).SetAsString(name->text().trimmed());
}

// Looks the mobile up at the head office whenever the field is left with something in it. The
// message only informs: nothing is written and the operator can go on to save.
void Tesc_gkjdxj_sg_f::lxdhExit() {
    const QString mobile = qobject_cast<QLineEdit*>(control(QStringLiteral("lxdh")))->text().trimmed();
    if (mobile.isEmpty()) return;
    HeadOfficeQuery q;
    if (q.open(EscSql("seller_mobile_any"), {{QStringLiteral("lxdh"), mobile}}))
        MessageBox(S("发现该手机号码已经做过登记。"), S("提示"), MsgIcon::Information);
}

// The platform save: the checks, the question (2.), a new prospect's number (3.), the post and apply
// with "无需要保存的记录信息！" or "保存失败！" (4.), the list again, "保存成功！" and closed.
void Tesc_gkjdxj_sg_f::save_btnClick() {
    if (master()->Active()) save();
}

// 3. A new prospect's number, dealer, outcome and flag; posted.
void Tesc_gkjdxj_sg_f::beforeApply() {
    ClientDataSet* ds = master();
    try {
        if (EditMode == QLatin1String("xj")) {
            if (ds->State() == dsBrowse) ds->Edit();
            ds->FieldByName(QStringLiteral("zyh"))
                .SetAsString(NewUsedCarProspectNumber(QStringLiteral("esc_gkjd_cg")));
            ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode.trimmed());
            // A new prospect is stored as 待定 whatever was picked on the form; another outcome can
            // be given once it is saved and opened for editing.
            ds->FieldByName(QStringLiteral("zhjg")).SetAsString(S("待定"));
            ds->FieldByName(QStringLiteral("bz")).SetAsString(QStringLiteral("0"));
        }
        // Posting moves the edited row into the change log, which is what an apply sends; values
        // still in an open edit would not be part of it.
        if (ds->State() != dsBrowse) ds->Post();
    } catch (const Error&) {
        LogCaught();
        TellUsedCarSaveFailed();
        // The exception ends here, so the base form would not learn of the failure by itself; this
        // call keeps it from going on to apply a row that has no number or was not posted.
        stopSave();
    }
}

void Tesc_gkjdxj_sg_f::afterSave() {
    SearchOpenList(QStringLiteral("esc_qzkh_sg_f"));
    MessageBox(S("保存成功！"), S("提示"), MsgIcon::Information);
}

// Sends the changes and shows one of the two messages. On failure the form stays open and false is
// returned. On success it closes through accept, so done does not take the cancelling path.
bool Tesc_gkjdxj_sg_f::applyAndReport(const QString& failed, const QString& succeeded) {
    if (!ApplyChanges(*master())) {
        MessageBox(failed, S("提示"), MsgIcon::Information);
        return false;
    }
    MessageBox(succeeded, S("提示"), MsgIcon::Information);
    accept();
    return true;
}

// The form closes only when the approval went through; otherwise it stays open on the same
// prospect.
void Tesc_gkjdxj_sg_f::sh_btnClick() {
    ClientDataSet* ds = master();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (ApproveUsedCarProspect(*ds)) accept();
}

// Revokes an approval by emptying approver and time together. formShow treats an empty approver as
// not approved, so at the next opening the prospect can be edited and approved again.
void Tesc_gkjdxj_sg_f::cx_btnClick() {
    ClientDataSet* ds = master();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (text(QStringLiteral("qrr")).isEmpty()) {
        MessageBox(S("该潜在客户信息未审核."), S("提示"), MsgIcon::Information);
        return;
    }
    if (MessageBox(S("要撤销该潜在客户的审核信息吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes)
        return;
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("qrr")).SetAsString(QString());
    ds->FieldByName(QStringLiteral("qrsj")).SetAsString(QString());
    applyAndReport(S("潜在客户审核信息撤销失败。"), S("潜在客户审核信息撤销成功。"));
}

void Tesc_gkjdxj_sg_f::gj_btnClick() {
    if (!master()->Active()) return;
    // Follow-ups are tied to the prospect by its number, and a new prospect has none until
    // beforeApply has run, so it must be saved first.
    if (text(QStringLiteral("zyh")).isEmpty()) {
        MessageBox(S("请先保存记录信息！"), S("提示"), MsgIcon::Information);
        return;
    }
    StartUsedCarFollowUp(text(QStringLiteral("zyh")), kSellerSide);
}

void Tesc_gkjdxj_sg_f::gjGridDblClick() {
    OpenUsedCarFollowUp(text(QStringLiteral("zyh")), kSellerSide);
}

void Tesc_gkjdxj_sg_f::dx_btnClick() {
    ClientDataSet* list = master();
    if (!list->Active() || list->IsEmpty()) return;
    ShowListTextMessage(list, "zyh", "lxdh", "khmc");
}

// Every way of closing ends here. With a result other than Accepted the open edit is cancelled
// first and then the posted but unsent changes are dropped, so the caller's data set is not left
// with half-finished work.
void Tesc_gkjdxj_sg_f::done(int result) {
    if (result != QDialog::Accepted) {
        ClientDataSet* ds = master();
        if (ds && ds->Active()) {
            if (ds->State() != dsBrowse) ds->Cancel();
            ds->CancelUpdates();
        }
    }
    DocumentForm::done(result);
    // If the base form has kept the window open, the follow-up grid still needs its data, so the
    // clean-up below must wait until the form is really hidden.
    if (isVisible()) return;
    SearchOpenList(QStringLiteral("esc_qzkh_sg_f"));
    // These data sets belong to the shared data modules and outlive the form, so destroying the
    // form would not close them.
    for (ClientDataSet* ds : {dm2->cds_esc_gkjdgj, dm2->esc_tmp, dm->cds_tmp})
        if (ds->Active()) ds->Close();
}

} // namespace tarvik
