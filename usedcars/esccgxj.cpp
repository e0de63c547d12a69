/*
 * Edits one used-car deal, the current row of the dataset handed to the constructor, and moves it
 * through its states. The constructor builds two field pages and the buttons; formShow then
 * enables or shows buttons by the row's zt and xs and by EditMode. A save goes through the base
 * form, which calls checkRules, beforeApply and afterSave, while confirming, approving and
 * revoking go straight to MoveDeal or ApproveDeal. The way the form closes matters: done() drops
 * pending changes unless the result is Accepted, so the state handlers end with accept().
 */
#include "usedcars/esccgxj.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/storedpicture.h"
#include "platform/ui/workforms.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escdeal.h"
#include "usedcars/escdealsql.h"
#include "usedcars/escparts.h"
#include "usedcars/escphoto.h"
#include "usedcars/escxsparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>

namespace tarvik {

namespace {

// Dates are typed with slashes, which are not stored.
const QString kDateMask = QStringLiteral("!9999/99/99;0;_");

// The same eight fields carry kDateMask in buildPages, so a new date field has to be added in both
// places. ylqx and byqx are deliberately absent from both and stay ordinary text edits.
const char* const kDateFields[] = {"scpgrq", "mcpgrq", "gcrq", "jhgcrq", "scrq", "sdrq", "kcrq", "jhscrq"};

} // namespace

namespace {

// The values a deal must have before it is saved, with the message their absence gives; the site's
// own follow them.
const QVector<RequiredValue> kEveryDealRequires{
    {"kh_mc", "客户名称不能为空！"},   {"dph", "底盘号不能为空！"},       {"kh_xb", "客户性别不能为空！"},
    {"kh_lxdh", "联系电话不能为空！"}, {"xsymc", "收购员名称不能为空！"}, {"pl", "排量不能为空！"}};

} // namespace

Tesc_cg_xj_f::Tesc_cg_xj_f(ClientDataSet* deals, QWidget* parent) : DocumentForm(deals, parent) {
    setObjectName(QStringLiteral("esc_cg_xj_f"));
    setWindowTitle(S("二手车收购新建"));
    // With no question on closing, done() alone decides what becomes of unsaved changes, and it
    // drops them without asking.
    setCloseQuestionEnabled(false);
    buildPages();
    // The site's required values are appended to the common ones, so the missing-value messages
    // for the common fields come first. formShow reads the same site list to mark those fields as
    // required on the form.
    DeclareUsedCarSave(*this, kEveryDealRequires + CurrentSiteProfile().usedPurchaseRequired);
    tq_btn = NamedAction(addAction({.caption = S("提取")}, [this] { tq_btnClick(); }), "tq_btn");
    edit_btn = NamedAction(addAction({.caption = S("编辑")}, [this] { edit_btnClick(); }), "edit_btn");
    save_btn = NamedAction(addAction({.caption = S("保存")}, [this] { save_btnClick(); }), "save_btn");
    qr_btn = NamedAction(
        addAction({.caption = S("确认"), .rightCode = QStringLiteral("B090204")}, [this] { qr_btnClick(); }),
        "qr_btn");
    sh_btn = NamedAction(
        addAction({.caption = S("审核"), .rightCode = QStringLiteral("B090209")}, [this] { sh_btnClick(); }),
        "sh_btn");
    // Both revoking buttons carry the right B090210, so granting it opens the return of a deal to
    // an earlier state as well as the cancelling of a consignment.
    cx_btn = NamedAction(
        addAction({.caption = S("撤销"), .rightCode = QStringLiteral("B090210")}, [this] { cx_btnClick(); }),
        "cx_btn");
    cxjs_btn = NamedAction(
        addAction({.caption = S("撤销寄售"), .rightCode = QStringLiteral("B090210")}, [this] { cxjs_btnClick(); }),
        "cxjs_btn");
    // Printing is offered by the acquisition list.
    print_btn = NamedAction(addAction({.caption = S("打印")}, [] {}), "print_btn");
    photos_btn = NamedAction(addAction({.caption = S("更多照片")}, [this] { photos_btnClick(); }), "photos_btn");
    close_btn = NamedAction(addAction({.caption = S("关闭")}, [this] { close(); }), "close_btn");
}

// Builds the form in order: AddFieldPage opens a tab, the addField calls after it fill that tab,
// and EndFieldPages closes the series. setFieldsPerRow applies to the fields that follow, which is
// why it changes to 1 for the two memos and to 4 for the car page. Moving a field therefore also
// changes its page and its row layout.
void Tesc_cg_xj_f::buildPages() {
    auto* row = new QHBoxLayout;
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    row->addWidget(Pages, 1);
    Photo = new EscPhotoBox(this);
    Photo->setObjectName(QStringLiteral("Photo"));
    Photo->setToolTip(S("照片"));
    Photo->setFixedWidth(260);
    // The photo stands beside the tabs rather than inside one, so it remains in view on both
    // pages.
    row->addWidget(Photo, 0, Qt::AlignTop);
    bodyLayout()->addLayout(row, 1);
    setFieldsPerRow(3);
    AddFieldPage(*this, Pages, S("收购信息"));
    addField({.field = "zyh", .label = S("编号"), .readOnly = true});
    addField({.field = "xjsj", .label = S("建档日期"), .readOnly = true});
    addField({.field = "xjrmc", .label = S("经办人")});
    addField({.field = "xsymc", .label = S("收购员"), .editor = Editor::Combo});
    addField({.field = "sglx",
              .label = S("收购类型"),
              .codes = {S("寄售"), S("置换-二手车"), S("置换-新车"), S("报废"), S("过户"), S("固定资产处置"), S("增值")}});
    addField({.field = "kh_mc", .label = S("客户名称")});
    addField({.field = "kh_xb", .label = S("性别"), .codes = {S("男"), S("女")}});
    addField({.field = "kh_sfzh", .label = S("身份证号")});
    addField({.field = "kh_dh", .label = S("客户电话")});
    addField({.field = "kh_lxr", .label = S("联系人")});
    addField({.field = "kh_lxdh", .label = S("联系手机")});
    addField({.field = "kh_address", .label = S("客户地址")});
    addField({.field = "bj", .label = S("收购价")});
    addField({.field = "pgj", .label = S("评估价")});
    addField({.field = "ygj", .label = S("原购价")});
    addField({.field = "scj", .label = S("现市场新车价")});
    addField({.field = "dj", .label = S("客户心理价")});
    addField({.field = "scpgrq", .label = S("首次评估日期"), .editMask = kDateMask});
    addField({.field = "mcpgrq", .label = S("末次评估日期"), .editMask = kDateMask});
    addField({.field = "jhgcrq", .label = S("计划购车日期"), .editMask = kDateMask});
    addField({.field = "jhscrq", .label = S("计划售车日期"), .editMask = kDateMask});
    addField({.field = "kcrq", .label = S("入库日期"), .readOnly = true, .editMask = kDateMask});
    setFieldsPerRow(1);
    addField({.field = "kh_memo", .label = S("客户备注"), .editor = Editor::Memo});
    addField({.field = "memo", .label = S("备注"), .editor = Editor::Memo});

    setFieldsPerRow(4);
    AddFieldPage(*this, Pages, S("车辆信息"));
    addField({.field = "dph", .label = S("底盘号")});
    addField({.field = "cm", .label = S("车名")});
    addField({.field = "cp", .label = S("厂牌"), .editor = Editor::Combo});
    addField({.field = "cx1", .label = S("车系")});
    addField({.field = "cx", .label = S("车型")});
    addField({.field = "ks", .label = S("款式")});
    // Three fixed classes lead the list and the shared ones from UsedCarClasses() follow, so a
    // class added there turns up here too.
    addField({.field = "cllb",
              .label = S("车辆类别"),
              .codes = QStringList{QStringLiteral("SUV"), QStringLiteral("MPV"), S("面包车")} + UsedCarClasses()});
    addField({.field = "cd", .label = S("产地"), .codes = {S("国产"), S("进口")}});
    addField({.field = "ys", .label = S("颜色"), .editor = Editor::Combo});
    addField({.field = "nsys", .label = S("内饰颜色")});
    addField({.field = "cqzl", .label = S("车漆种类")});
    addField({.field = "bslx", .label = S("变速类型"),
              .codes = {S("手动"), S("自动"), QStringLiteral("MT"), QStringLiteral("AT"), QStringLiteral("A/MT")}});
    addField({.field = "pl", .label = S("排量")});
    addField({.field = "ll", .label = S("燃料"), .codes = {S("汽油"), S("柴油"), S("天然气")}});
    addField({.field = "fdjlx", .label = S("发动机类型")});
    addField({.field = "fdjh", .label = S("发动机号")});
    addField({.field = "cph", .label = S("车牌号")});
    addField({.field = "xslc", .label = S("行驶里程"), .editor = Editor::Digits});
    addField({.field = "ck", .label = S("车况评分")});
    addField({.field = "cjqk", .label = S("车检情况")});
    addField({.field = "qtzz", .label = S("其它装置")});
    addField({.field = "yyt", .label = S("原用途"), .codes = {S("家庭使用"), S("单位使用"), S("营运"), S("其他")}});
    addField({.field = "syxz", .label = S("使用性质")});
    addField({.field = "zscs", .label = S("转手次数"), .editor = Editor::Digits});
    addField({.field = "xsz", .label = S("行驶证")});
    addField({.field = "tcdd", .label = S("停车地点"), .codes = {S("在厂"), S("不在厂")}});
    addField({.field = "zzs", .label = S("制造商")});
    addField({.field = "ssdq", .label = S("所属地区")});
    addField({.field = "sg", .label = S("事故")});
    addField({.field = "gcrq", .label = S("购车日期"), .editMask = kDateMask});
    addField({.field = "scrq", .label = S("生产日期"), .editMask = kDateMask});
    addField({.field = "sdrq", .label = S("首登日期"), .editMask = kDateMask});
    addField({.field = "ylqx", .label = S("交强险期限")});
    addField({.field = "byqx", .label = S("商业险期限")});
    addField({.field = "sfdy", .label = S("是否抵押"), .editor = Editor::Check});
    addField({.field = "fqfk", .label = S("分期付款"), .editor = Editor::Check});
    addField({.field = "ifjqx", .label = S("交强险"), .editor = Editor::Check});
    addField({.field = "ifsyx", .label = S("商业险"), .editor = Editor::Check});
    EndFieldPages(*this, Pages);

    // The always-required marks; the site's own come with the form's showing.
    for (const char* f : {"dph", "kh_xb", "kh_lxdh", "xsymc", "sglx", "pl"})
        setRequired(QLatin1String(f), true);
    // These names must match fields added above. Later comparisons of the VIN and the identity
    // number then work on capitals, whatever case the user typed.
    UpperCaseEdits(*this, {QStringLiteral("kh_sfzh"), QStringLiteral("dph"), QStringLiteral("cm"), QStringLiteral("cx1"),
                           QStringLiteral("cx"), QStringLiteral("ks"), QStringLiteral("nsys"), QStringLiteral("cqzl"),
                           QStringLiteral("pl"), QStringLiteral("fdjlx"), QStringLiteral("cph"), QStringLiteral("syxz"),
                           QStringLiteral("zzs"), QStringLiteral("ssdq"), QStringLiteral("sg")});
    // The loop gives kh_sfzh 18 characters, and dph and cm 17. The cast skips a field whose
    // control is not a line edit, so changing an editor type would silently lose its limit.
    for (const char* f : {"dph", "cm", "kh_sfzh"})
        if (auto* e = qobject_cast<QLineEdit*>(control(QLatin1String(f)))) e->setMaxLength(f == QByteArray("kh_sfzh") ? 18 : 17);
    QStringList dates;
    for (const char* f : kDateFields)
        dates << QLatin1String(f);
    // The pickers follow the state of save_btn: the predicate yields true only while saving is
    // enabled, so an opened deal does not take dates from them before edit_btnClick has run.
    DatePickers = AddDatePickers(*this, dates, [this] { return save_btn && save_btn->isEnabled(); });

    // The main photo's menu: both items only for a deal that has a state other than "0".
    ChoosePhoto_item = Photo->addMenuItem(S("选择照片"), [this] { choosePhotoClick(); });
    ClearPhoto_item = Photo->addMenuItem(S("清除图片"), [this] { clearPhotoClick(); });
    // The state is read each time the menu is about to show, because zt can differ from what it
    // was when the form was built. With an empty zt both items are grey; with any state but
    // kDealVoided both are usable.
    Photo->aboutToShow = [this] {
        const QString zt = text("zt");
        const bool on = !zt.isEmpty() && zt != QLatin1String(kDealVoided);
        ChoosePhoto_item->setEnabled(on);
        ClearPhoto_item->setEnabled(on);
    };
}

// Reads the dataset's current row, not the controls. Where the text standing in an edit counts, as
// with the VIN in checkRules, ControlText is used instead.
QString Tesc_cg_xj_f::text(const char* field) const {
    return EscText(master(), field);
}

void Tesc_cg_xj_f::SetControlsEditable(bool editable, const QColor& colour) {
    SetDocumentEditable(*this, editable, colour, {QStringLiteral("zyh"), QStringLiteral("xjsj")});
}

void Tesc_cg_xj_f::firstShown() {
    RunGuarded([this] { formShow(); });
}

// Sets the buttons from a closed starting point: three are disabled and three hidden, then the
// branches below switch on what the state allows. A new state without a branch thus offers no
// state step at all. It runs once, on first showing, so a handler that changes the state closes
// the form instead of calling it again.
void Tesc_cg_xj_f::formShow() {
    // 1. The site's marks and the prices one site does not show.
    const SiteProfile& site = CurrentSiteProfile();
    for (const RequiredValue& r : site.usedPurchaseRequired)
        setRequired(QLatin1String(r.field), true);
    // The label has to be hidden along with its control, or the caption would be left standing
    // beside a gap.
    if (!site.usedCarDealPrices) {
        for (const char* f : {"scj", "pgj", "dj"}) {
            control(QLatin1String(f))->setVisible(false);
            label(QLatin1String(f))->setVisible(false);
        }
    }
    // 2. Focus and the buttons.
    control(QStringLiteral("kh_mc"))->setFocus();
    for (FormAction* a : {edit_btn, save_btn, qr_btn})
        a->setEnabled(false);
    for (FormAction* a : {sh_btn, cx_btn, cxjs_btn})
        a->setVisible(false);
    // 3. By the deal's state; a deal a sales contract holds is read-only.
    const QString zt = text("zt");
    // A row with xs "1" skips every branch and loses the extract button as well. Otherwise
    // EditMode "xj" enables saving, independently of the state test that follows it.
    if (text("xs") != QLatin1String("1")) {
        if (EditMode == QLatin1String("xj")) save_btn->setEnabled(true);
        if (zt == QLatin1String(kDealSaved)) {
            edit_btn->setEnabled(true);
            qr_btn->setEnabled(true);
        } else if (zt == QLatin1String(kDealConfirmed)) {
            // Approval and revocation are decided separately. For a confirmed deal with
            // HeadOfficeApproval "1" just the revoke button appears; with "0" both do.
            if (HeadOfficeApproval.trimmed() != QLatin1String("1")) {
                sh_btn->setVisible(true);
                sh_btn->setEnabled(true);
            }
            cx_btn->setVisible(true);
            cx_btn->setEnabled(true);
        } else if (zt == QLatin1String(kDealApproved) || zt == QLatin1String(kDealRefused) ||
                   zt == QLatin1String(kDealConsignmentCancelled)) {
            // Approved, refused and consignment-cancelled deals share this branch because
            // cx_btnClick takes all three back to kDealConfirmed.
            cx_btn->setVisible(true);
            cx_btn->setEnabled(true);
        } else if (zt == QLatin1String(kDealInStock) && text("sglx") == S("寄售")) {
            // Being in stock is not enough: the type must be 寄售 too. A car in stock under 置换-新车,
            // for example, gets neither this button nor the revoke button.
            cxjs_btn->setVisible(true);
            cxjs_btn->setEnabled(true);
        }
    } else {
        tq_btn->setEnabled(false);
    }
    // 4. The main photo.
    showPhoto();
    // Pick lists: purchasers, colours, and the dealer's makes read again at every drop-down.
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    // The parameters are copied into the lambda because it is called after formShow has returned,
    // when the local variable no longer exists.
    SetPickList(qobject_cast<DBComboBox*>(control(QStringLiteral("xsymc"))),
                [dealer] { return EscList("salespeople", dealer); }, true);
    qobject_cast<DBComboBox*>(control(QStringLiteral("ys")))
        ->setItems({S("红色"), S("黑色"), S("白色"), S("橙色"), S("蓝色"), S("绿色"), S("紫色")});
    SetPickList(qobject_cast<DBComboBox*>(control(QStringLiteral("cp"))),
                [] {
                    PrivateQuery q;
                    QStringList makes;
                    q.open(EscDealSql("makes"),
                           {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
                    // Makes are trimmed before they enter the list, so padding from the database
                    // does not end up in the deal's cp when one is picked.
                    for (q->First(); !q->Eof(); q->Next())
                        makes << q->Fields(0).AsString().trimmed();
                    return makes;
                },
                true);
}

// A closed dataset or a missing pic field yields an empty QVariant, so the photo box is still told
// to show something new and cannot keep the picture of an earlier deal.
void Tesc_cg_xj_f::showPhoto() {
    const Field* pic = master()->Active() ? master()->FindField(QStringLiteral("pic")) : nullptr;
    Photo->showStored(pic ? pic->Value() : QVariant());
}

// EditMode "xg" is what separates this save from that of a new deal: checkRules passes false for a
// new deal, and beforeApply leaves the number, dealer and creation time alone. Enabling save_btn
// also opens the date pickers and lets photos_btnClick grant editing.
void Tesc_cg_xj_f::edit_btnClick() {
    SetControlsEditable(true, palette().color(QPalette::Base));
    EditMode = QStringLiteral("xg");
    edit_btn->setEnabled(false);
    save_btn->setEnabled(true);
}

// 1.–5. After the required values (the site's own after them, see the constructor), the VIN: not in
// another deal not handed over (a new deal), not in stock.
bool Tesc_cg_xj_f::checkRules() {
    // An empty refusal means the VIN passes. Otherwise the text is shown as it comes and false
    // stops the save, leaving the form open with the user's input.
    const QString refusal = DealVinRefusal(ControlText(control(QStringLiteral("dph"))).trimmed(),
                                           EditMode == QLatin1String("xj"));
    if (refusal.isEmpty()) return true;
    MessageBox(refusal, S("提示"), MsgIcon::Information);
    return false;
}

// The platform save: the checks, the question (6.), the state and numbers (7.), the post and apply
// with "无需要保存的记录信息！" or "保存失败！" (8.), the list again, "保存成功！" and closed (9.).
void Tesc_cg_xj_f::save_btnClick() {
    if (master()->Active()) save();
}

// 7. State "1"; a new deal's number, dealer and creation time.
void Tesc_cg_xj_f::beforeApply() {
    // Completes the row before it is applied. Number and time come from the server's date, so a
    // wrong clock on the workstation does not affect them, and the one date read serves both zyh
    // and xjsj.
    ClientDataSet* ds = master();
    try {
        // The row may already be in insert or edit state, where Edit() is not needed. It is back
        // in browse state when a photo was chosen or cleared before, since those handlers post the
        // row.
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("zt")).SetAsString(QLatin1String(kDealSaved));
        // EditMode decides what is new, not the dataset state, because a freshly appended row that
        // has been posted with a photo is in browse state like any existing one.
        if (EditMode == QLatin1String("xj")) {
            QString date, time;
            GetServerDate(&date, &time);
            ds->FieldByName(QStringLiteral("zyh")).SetAsString(NewDealNumber(date));
            ds->FieldByName(QStringLiteral("zyh1")).SetAsString(QStringLiteral("000000"));
            ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode.trimmed());
            ds->FieldByName(QStringLiteral("xjsj")).SetAsString(date + time);
        }
        // Posting stays inside the try so that a field assignment and the post fail the same way:
        // logged, told once, and ended by stopSave() before the changes are applied.
        ds->Post();
    } catch (const Error&) {
        LogCaught();
        TellUsedCarSaveFailed();
        stopSave();
    }
}

void Tesc_cg_xj_f::afterSave() {
    // The list is searched before the message appears, so it already shows the saved deal while
    // the user reads it.
    SearchOpenList(QStringLiteral("esc_cg_f"));
    MessageBox(S("保存成功！"), S("提示"), MsgIcon::Information);
}

// Asks first, then moves the deal from kDealSaved to kDealConfirmed. On failure the handler
// returns before accept(), so the form stays open with the deal unchanged on screen and the user
// can try again.
void Tesc_cg_xj_f::qr_btnClick() {
    if (!master()->Active() || master()->IsEmpty()) return;
    if (MessageBox(S("确认此次操作信息吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    try {
        MoveDeal(DealerCode, text("zyh"), kDealSaved, kDealConfirmed);
    } catch (const Error& e) {
        LogCaught();
        // When RefusalTold reports that the user has already seen the refusal, its text is left
        // out here, so the same reason does not appear twice.
        MessageBox(S("信息保存失败！错误原因:") + (RefusalTold(e) ? QString() : e.message()), S("提示"),
                   MsgIcon::Information);
        return;
    }
    MessageBox(S("信息保存成功！"), S("提示"), MsgIcon::Information);
    SearchOpenList(QStringLiteral("esc_cg_f"));
    // Accepted keeps done() from cancelling. The list has been searched just before, so the row it
    // now holds carries the new state.
    accept();
}

// The three answers are distinct: Yes approves under the operator's name, No records a refusal as
// a state of its own, and Cancel changes nothing and keeps the form open. A refused deal is not
// lost, as cx_btnClick can take it back to confirmed.
void Tesc_cg_xj_f::sh_btnClick() {
    if (!master()->Active() || text("zt") != QLatin1String(kDealConfirmed)) return;
    const MsgButton answer =
        MessageBox(S("您确定要审核此二手车收购信息吗？") + QLatin1Char('\n') + S("同意点“是”，不同意点“否”。"), S("提示"),
                   MsgIcon::Question, {mbYes, mbNo, mbCancel});
    if (answer == mbYes)
        ApproveDeal(text("jxsh"), text("zyh"), OperatorName);
    else if (answer == mbNo)
        MoveDeal(text("jxsh"), text("zyh"), kDealConfirmed, kDealRefused);
    else
        return;
    SearchOpenList(QStringLiteral("esc_cg_f"));
    accept();
}

// Goes back one step at a time. An approved deal first returns to kDealConfirmed; opened again and
// revoked once more it returns to kDealSaved, where formShow offers editing. Answering anything
// but Yes returns with the form open, while the other paths, including the in-stock notice, close
// it.
void Tesc_cg_xj_f::cx_btnClick() {
    if (!master()->Active()) return;
    const QString zt = text("zt");
    if (zt == QLatin1String(kDealInStock)) {
        MessageBox(S("车辆已入库，请先撤销入库！"), S("提示"), MsgIcon::Information);
    } else if (zt == QLatin1String(kDealConfirmed)) {
        if (MessageBox(S("您确定要撤销此二手车收购确认信息吗？"), S("提示"), MsgIcon::Question,
                       {mbYes, mbNo, mbCancel}) != mbYes)
            return;
        MoveDeal(text("jxsh"), text("zyh"), kDealConfirmed, kDealSaved);
    } else if (zt == QLatin1String(kDealApproved) || zt == QLatin1String(kDealRefused) ||
               zt == QLatin1String(kDealConsignmentCancelled)) {
        if (MessageBox(S("您确定要撤销此二手车收购审核信息吗？"), S("提示"), MsgIcon::Question,
                       {mbYes, mbNo, mbCancel}) != mbYes)
            return;
        // The current state is passed as the starting state, so one call serves all three cases.
        // The pointer comes from a temporary byte array that lives until the call ends, so it must
        // not be kept in a variable for later use.
        MoveDeal(text("jxsh"), text("zyh"), zt.toLatin1().constData(), kDealConfirmed);
    }
    accept();
}

// The state is tested again here, but the type 寄售 is tested in formShow, which shows this button.
// Another caller would have to check the type itself.
void Tesc_cg_xj_f::cxjs_btnClick() {
    if (!master()->Active()) return;
    if (text("zt") == QLatin1String(kDealInStock)) {
        if (MessageBox(S("您确定要撤销此二手车寄售信息吗？"), S("提示"), MsgIcon::Question,
                       {mbYes, mbNo, mbCancel}) != mbYes)
            return;
        MoveDeal(text("jxsh"), text("zyh"), kDealInStock, kDealConsignmentCancelled);
    }
    accept();
}

// Extraction is limited to a deal with no state yet or with kDealSaved, so the seller of a
// confirmed or later deal is not replaced.
void Tesc_cg_xj_f::tq_btnClick() {
    const QString zt = text("zt");
    if (!master()->Active() || (!zt.isEmpty() && zt != QLatin1String(kDealSaved))) return;
    ClientDataSet* sellers = dm2->cds_esc_kh_sg;
    // The sellers are opened in the shared dataset before the pick form is shown, and an empty
    // result ends here with a message instead of an empty list.
    const bool any = OpenWith(*sellers,
                              EscDealSql("approved_sellers"),
                              {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    if (!any) {
        MessageBox(S("没有相到信息！"), S("提示"), MsgIcon::Information);
        return;
    }
    ShowFormModal({.className = QStringLiteral("Tsg_kh_f")});
}

void Tesc_cg_xj_f::photos_btnClick() {
    // Two conditions must hold for editing. A new deal whose zt is still empty gets "N" even
    // though its save button is enabled; a saved deal gets "Y" once edit_btnClick has enabled
    // saving.
    const bool editable = !text("zt").isEmpty() && save_btn->isEnabled();
    ShowFormModal({.className = QLatin1String(kUsedCarPhotos),
                   .properties = {{QStringLiteral("PhotoEditFlag"), editable ? QStringLiteral("Y") : QStringLiteral("N")},
                                  {QStringLiteral("PhotoDealNo"), text("zyh")},
                                  {QStringLiteral("PhotoVin"), text("dph")},
                                  {QStringLiteral("PhotoDealer"), text("jxsh")}}});
}

// Puts the picture into the client dataset and posts the row there without applying it. Closing
// without a save therefore takes it back through CancelUpdates in done(). Backing out of the
// choice returns no value and leaves the row untouched.
void Tesc_cg_xj_f::choosePhotoClick() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    const std::optional<QByteArray> jpeg = ChooseUsedCarPhoto();
    if (!jpeg) return;
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("pic")).SetValue(*jpeg);
    ds->Post();
    showPhoto();
}

void Tesc_cg_xj_f::clearPhotoClick() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    if (ds->State() == dsBrowse) ds->Edit();
    // Clearing stores the marker kClearedPicture instead of a null, so code reading pic has to
    // recognise that value as no picture.
    ds->FieldByName(QStringLiteral("pic")).SetValue(QByteArray(kClearedPicture));
    ds->Post();
    Photo->clearPicture();
}

// Runs on every way out that ends in done(). Cancel comes first to leave an open edit or insert,
// then CancelUpdates drops changes already posted but not applied, such as a photo. The dataset
// belongs to the list, which would otherwise keep showing them.
void Tesc_cg_xj_f::done(int result) {
    if (result != QDialog::Accepted) {
        ClientDataSet* ds = master();
        if (ds && ds->Active()) {
            if (ds->State() != dsBrowse) ds->Cancel();
            ds->CancelUpdates();
        }
    }
    DocumentForm::done(result);
}

} // namespace tarvik
