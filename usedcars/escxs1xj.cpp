/*
 * Runs the sales contract on the current row of dm2->cds_esc_jy, the dataset shared with the buyer
 * picker and the save routines. The constructor builds fields and buttons; formShow then opens
 * them by EditMode and by zt1, where 1 is saved, 2 confirmed, 3 approved and 4 turned down. Saving
 * and confirming write into the row and send it through SaveUsedCarSale, while approving and
 * revoking run a statement through ChangeUsedCarSale and leave the row alone. A car change hands
 * ReleasedDeal to the next save. After a successful step the sale list is searched again and the
 * form closes.
 */
#include "usedcars/escxs1xj.h"

#include "core/datam2.h"
#include "core/dispatch.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escclxs.h"
#include "usedcars/escparts.h"
#include "usedcars/escprint.h"
#include "usedcars/escxskh.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

namespace {

// Fields that keep their state when the form turns editable or read-only: the customer's name and
// identity card stay editable, the numbers, the creation time and the VIN read-only.
const QStringList& fixedFields() {
    static const QStringList f{"kh_mc1", "kh_sfzh1", "zyh1", "kh_zyh1", "xjsj1", "dph"};
    return f;
}

} // namespace

// EditMode and HeadOfficeApproval are still empty here, because the caller sets them after
// construction. Whatever depends on them belongs in formShow, not in this constructor.
Tesc_xs1_xj_f::Tesc_xs1_xj_f(QWidget* parent) : DocumentForm(dm2->cds_esc_jy, parent) {
    setObjectName(QStringLiteral("esc_xs1_xj_f"));
    setWindowTitle(S("二手车销售合同"));
    // The sale goes to the server as one document of the sales' procedure (SaveUsedCarSale).
    setStoredByProcedure(QStringLiteral("sp_esc_xs_bc"));
    buildFields();
    // Gives each action the object name of its member, so that it can be found by name as well as
    // through the pointer.
    auto named = [](FormAction* a, const char* name) {
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    edit_btn = named(addAction({.caption = S("编辑")}, [this] { editClick(); }), "edit_btn");
    save_btn = named(addAction({.caption = S("保存")}, [this] { saveClick(); }), "save_btn");
    confirm_btn = named(
        addAction({.caption = S("确认"), .rightCode = QStringLiteral("B090404")}, [this] { confirmClick(); }),
        "confirm_btn");
    approve_btn = named(
        addAction({.caption = S("审核"), .rightCode = QStringLiteral("B090410")}, [this] { approveClick(); }),
        "approve_btn");
    revoke_btn = named(
        addAction({.caption = S("撤销"), .rightCode = QStringLiteral("B090411")}, [this] { revokeClick(); }),
        "revoke_btn");
    change_btn = named(
        addAction({.caption = S("换车"), .rightCode = QStringLiteral("B090405")}, [this] { changeCarClick(); }),
        "change_btn");
    print_btn = named(
        addAction({.caption = S("打印"), .rightCode = QStringLiteral("B090409")}, [this] { printClick(); }),
        "print_btn");
    close_btn = named(addAction({.caption = S("关闭")}, [this] { close(); }), "close_btn");
}

// The order of the calls is the layout: each group() makes its grid the current one and the
// addField calls after it land there, until the next group() or the closing setFieldGrid(nullptr).
// A field moved across a group() line moves to the other box.
void Tesc_xs1_xj_f::buildFields() {
    // The box comes in by reference, so the call also fills the member CustomerGroup or
    // VehicleGroup.
    auto group = [this](const QString& caption, QGroupBox*& box) {
        box = new QGroupBox(caption, this);
        auto* grid = new QGridLayout(box);
        bodyLayout()->addWidget(box);
        setFieldGrid(grid);
    };
    setFieldsPerRow(4);
    group(S("客户信息"), CustomerGroup);
    addField({.field = "kh_zyh1", .label = S("客户接待号")});
    addField({.field = "xjsj1", .label = S("建档日期")});
    addField({.field = "kh_mc1", .label = S("客户名称"), .required = true});
    addField({.field = "kh_dh1", .label = S("客户电话")});
    addField({.field = "kh_xb1", .label = S("性别"), .codes = {S("男"), S("女")}});
    addField({.field = "kh_sfzh1", .label = S("身份证号")});
    addField({.field = "kh_lxr1", .label = S("联系人"), .required = true});
    addField({.field = "kh_lxdh1", .label = S("联系手机")});
    addField({.field = "kh_address1", .label = S("客户地址")});
    addField({.field = "kh_memo1", .label = S("客户备注")});
    addField({.field = "xjczy1", .label = S("经办人")});
    addField({.field = "xsy1", .label = S("销售员"), .editor = Editor::Combo});
    addField({.field = "xslx", .label = S("销售类型"), .codes = {S("批发"), S("零售")}});
    addField({.field = "khlx", .label = S("客户类型"), .codes = {S("渠道客户"), S("终端客户")}});
    addField({.field = "qdkh", .label = S("渠道客户"), .editor = Editor::Combo});
    addField({.field = "sglx",
              .label = S("收购类型"),
              .codes = {S("寄售"), S("置换"), S("报废"), S("过户"), S("固定资产处置")}});
    addField({.field = "xsfx", .label = S("销售方向"), .codes = {S("本地"), S("外地")}});
    addField({.field = "memo1", .label = S("备注")});
    // Last in its group because it is hidden below; further up it would leave a hole between
    // visible fields.
    addField({.field = "zyh1", .label = S("销售单号")});

    group(S("车辆信息"), VehicleGroup);
    addField({.field = "dph", .label = S("底盘号"), .required = true});
    addField({.field = "cx1", .label = S("车系")});
    addField({.field = "ys", .label = S("颜色"),
              .codes = {S("红色"), S("黑色"), S("白色"), S("橙色"), S("蓝色"), S("绿色"), S("紫色")}});
    addField({.field = "nsys", .label = S("内饰颜色")});
    addField({.field = "cp",
              .label = S("厂牌"),
              .codes = {S("长安玲木"), S("长安福特"), S("长城汽车"), S("华晨金杯"), S("华晨中华"), S("长丰猎豹"),
                        S("郑州日产"), S("江铃陆风"), S("江淮汽车"), S("南京菲亚特")}});
    addField({.field = "cd", .label = S("产地"), .codes = {S("国产"), S("进口")}});
    addField({.field = "scrq", .label = S("生产日期")});
    addField({.field = "cqzl", .label = S("车漆种类")});
    addField({.field = "cllb",
              .label = S("车辆类别"),
              .codes = {S("小轿车"), S("小客车"), S("小货车"), S("越野车"), S("旅行车"), S("跑车"), S("大客车"),
                        S("大货车"), S("重型卡车"), S("商用车"), S("皮卡"), S("轻型卡车"), S("中型卡车"),
                        S("微型车")}});
    addField({.field = "bslx", .label = S("变速类型"), .codes = {S("手动"), S("自动")}});
    addField({.field = "ck", .label = S("车况评分")});
    addField({.field = "syxz", .label = S("使用性质")});
    addField({.field = "cx", .label = S("车型")});
    addField({.field = "cph", .label = S("车牌号")});
    addField({.field = "cjqk", .label = S("车检情况")});
    addField({.field = "zzs", .label = S("制造商")});
    addField({.field = "ks", .label = S("款式")});
    addField({.field = "qtzz", .label = S("其它装置")});
    addField({.field = "gcrq", .label = S("购车日期")});
    addField({.field = "ssdq", .label = S("所属地区")});
    addField({.field = "fdjlx", .label = S("发动机类型")});
    addField({.field = "yyt", .label = S("原用途"), .codes = {S("家庭使用"), S("单位使用"), S("营运"), S("其他")}});
    addField({.field = "zscs", .label = S("转手次数")});
    addField({.field = "sg", .label = S("事故")});
    addField({.field = "fdjh", .label = S("发动机号")});
    addField({.field = "xslc", .label = S("行驶里程")});
    addField({.field = "ll", .label = S("燃料"), .codes = {S("汽油"), S("柴油"), S("天然气")}});
    addField({.field = "xsz", .label = S("行驶证")});
    addField({.field = "sfdy", .label = S("是否抵押"), .editor = Editor::Check});
    addField({.field = "fqfk", .label = S("分期付款"), .editor = Editor::Check});
    addField({.field = "tcdd", .label = S("停车地点"), .codes = {S("在厂"), S("不在厂")}});
    // Read-only in its own specification, which SetDocumentEditable skips, so it needs no entry in
    // fixedFields().
    addField({.field = "kcrq", .label = S("入库日期"), .readOnly = true});
    addField({.field = "ylqx", .label = S("交强险期限")});
    addField({.field = "byqx", .label = S("商业险期限")});
    addField({.field = "ifjqx", .label = S("交强险"), .editor = Editor::Check});
    addField({.field = "ifsyx", .label = S("商业险"), .editor = Editor::Check});
    addField({.field = "sdrq", .label = S("首登日期")});
    addField({.field = "scpgrq", .label = S("首次评估日期")});
    addField({.field = "mcpgrq", .label = S("末次评估日期")});
    addField({.field = "jhgcrq", .label = S("计划购车日期")});
    addField({.field = "jhscrq", .label = S("计划售车日期")});
    addField({.field = "bj", .label = S("收购价")});
    addField({.field = "pmj", .label = S("拍卖价")});
    addField({.field = "pgj", .label = S("评估价")});
    addField({.field = "zgpmj", .label = S("中古拍卖价")});
    addField({.field = "ygj", .label = S("原购价")});
    addField({.field = "cjj", .label = S("销售价")});
    addField({.field = "scj", .label = S("现市场新车价")});
    addField({.field = "rzj", .label = S("入账价")});
    addField({.field = "dj", .label = S("客户心理价")});
    addField({.field = "fy", .label = S("费用")});
    setFieldGrid(nullptr);

    // The cast is not checked, so these four have to stay plain line edits: given a code list or a
    // combo editor, one of them would yield a null pointer here. They are also in fixedFields(),
    // otherwise the first switch to editable would open them again.
    for (const char* f : {"kh_zyh1", "xjsj1", "dph", "zyh1"})
        qobject_cast<QLineEdit*>(control(QLatin1String(f)))->setReadOnly(true);
    // The sale number stays a field of the form, only out of sight; its label is a separate widget
    // and has to be hidden as well.
    control(QStringLiteral("zyh1"))->hide();
    label(QStringLiteral("zyh1"))->hide();
    UpperCaseFields(*this, {"kh_sfzh1", "dph", "cx1", "cx", "ks", "nsys", "cqzl", "fdjlx", "cph", "syxz", "zzs",
                            "ssdq", "sg"});

    // Not one of the form's addAction buttons: it sits beside the customer number because that is
    // among the values the chosen buyer fills in.
    take_btn = new FormAction({.caption = S("提取")}, [this] { takeClick(); }, this);
    take_btn->setObjectName(QStringLiteral("take_btn"));
    PutBesideControl(control(QStringLiteral("kh_zyh1")), take_btn->makeButton(this));
    // Puts a calendar beside a text field that remains the bound control; the picker itself is not
    // bound and reaches the deal only through dateChosen. The field name is kept as a bare pointer
    // in the connection, so pass string literals only.
    auto picker = [this](const char* field) {
        auto* p = new QDateEdit(this);
        p->setObjectName(QLatin1String(field) + QStringLiteral("Picker"));
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        PutBesideControl(control(QLatin1String(field)), p);
        // The signal also fires when code sets the date, which is why formShow blocks it while it
        // presets the pickers.
        connect(p, &QDateEdit::userDateChanged, this,
                [this, field](const QDate& d) { RunGuarded([this, field, d] { dateChosen(field, d); }); });
        return p;
    };
    jhscrqPicker = picker("jhscrq");
    sdrqPicker = picker("sdrq");

    // The photo box of the car stays empty; 更多照片 beside it.
    photos_btn = new FormAction({.caption = S("更多照片")}, [this] { photosClick(); }, this);
    photos_btn->setObjectName(QStringLiteral("photos_btn"));
    Photo = AddPhotoBox(*this, QSize(160, 120), {}, {photos_btn});

    auto* kind = qobject_cast<DBComboBox*>(control(QStringLiteral("khlx")));
    connect(kind, &DBComboBox::valueChosen, this,
            [this](const QString& v) { RunGuarded([this, v] { customerKindChosen(v); }); });
    auto* channel = qobject_cast<DBComboBox*>(control(QStringLiteral("qdkh")));
    channel->setListOnly(true);
    // The list is read when the box drops down, not when the form is built, so it follows the
    // DealerCode of that moment.
    channel->setDropDownFill([] {
        return EscListOfSql(EscSaleSql("channel_customers"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    });
    SetPickList(qobject_cast<DBComboBox*>(control(QStringLiteral("xsy1"))),
                [] { return EscList("salespeople", {{QStringLiteral("jxsh"), DealerCode}}); }, true, false);
}

// Reads the value from the current row, not from the control. The checks in saveClick use
// ControlText instead, so that they judge what the user sees in the box.
QString Tesc_xs1_xj_f::text(const char* field) const {
    return EscText(master(), field);
}

// Switches all fields but the fixed ones; the colour becomes their background, Base for editable
// and Button for locked.
void Tesc_xs1_xj_f::SetControlsEditable(bool editable, const QColor& colour) {
    SetDocumentEditable(*this, editable, colour, fixedFields());
}

// The first showing is the earliest moment at which the properties set by the caller can be read.
void Tesc_xs1_xj_f::firstShown() {
    RunGuarded([this] { formShow(); });
}

// Buttons are first all shut and then opened by rule, so a state without a branch leaves them
// shut. Example: EditMode "xg", zt1 "2" and HeadOfficeApproval "0" give locked fields with 撤销 and
// 审核 showing; with HeadOfficeApproval "1" only 撤销 shows.
void Tesc_xs1_xj_f::formShow() {
    // 1. The pickers on the workstation's day.
    for (QDateEdit* p : {jhscrqPicker, sdrqPicker}) {
        // Without the blocker setDate would run dateChosen, which could write today's date into
        // the deal although nobody chose it.
        const QSignalBlocker quiet(p);
        p->setDate(QDate::currentDate());
    }
    // 2. The marks and prices of the one site that asks more.
    const SiteProfile& site = CurrentSiteProfile();
    // Sets the marks in both directions; the checks that go with them are in saveClick under the
    // same site switch, so change the two places together.
    for (const char* f : {"xjczy1", "khlx", "qdkh", "xsfx"})
        setRequired(QLatin1String(f), site.usedSaleAsksTheCustomer);
    // The two price sets exclude each other by the same switch: zgpmj shows where
    // usedCarDealPrices is false, and scj, pgj and dj show where it is true. The labels have to
    // follow their controls.
    for (const char* f : {"zgpmj"}) {
        control(QLatin1String(f))->setVisible(!site.usedCarDealPrices);
        label(QLatin1String(f))->setVisible(!site.usedCarDealPrices);
    }
    for (const char* f : {"scj", "pgj", "dj"}) {
        control(QLatin1String(f))->setVisible(site.usedCarDealPrices);
        label(QLatin1String(f))->setVisible(site.usedCarDealPrices);
    }
    // 3. - 4.
    for (FormAction* a : {edit_btn, save_btn, confirm_btn, change_btn})
        a->setEnabled(false);
    // These two are hidden as well as disabled, so the branches by state below have to set both
    // properties to bring them back.
    for (FormAction* a : {approve_btn, revoke_btn}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    // An existing sale opens locked, whatever its state; editClick or a car change unlocks it.
    if (EditMode == QLatin1String("xg")) SetControlsEditable(false, palette().color(QPalette::Button));
    // A new sale can be saved or given another car. 确认 stays shut, as it is opened only for a sale
    // whose zt1 is already 1.
    if (EditMode == QLatin1String("xj")) {
        save_btn->setEnabled(true);
        change_btn->setEnabled(true);
    }
    // 5. By the sale's state.
    const QString state = text("zt1");
    if (state == QLatin1String("1")) {
        for (FormAction* a : {edit_btn, confirm_btn, change_btn})
            a->setEnabled(true);
    } else if (state == QLatin1String("2")) {
        revoke_btn->setVisible(true);
        revoke_btn->setEnabled(true);
        // The dealer decides on its own sales unless the head office does; revoking the
        // confirmation is offered either way.
        if (HeadOfficeApproval != QLatin1String("1")) {
            approve_btn->setVisible(true);
            approve_btn->setEnabled(true);
        }
    } else if (state == QLatin1String("3") || state == QLatin1String("4")) {
        revoke_btn->setVisible(true);
        revoke_btn->setEnabled(true);
    }
    // The channel customer box follows the customer kind.
    const bool channel = text("khlx") == S("渠道客户");
    control(QStringLiteral("qdkh"))->setEnabled(channel && save_btn->isEnabled());
}

// Locks and unlocks in the screen only; the dataset enters edit state when a value is written.
// EditMode becomes "xg" so that saveClick leaves the creation time and operator of the sale as
// they are.
void Tesc_xs1_xj_f::editClick() {
    SetControlsEditable(true, palette().color(QPalette::Base));
    EditMode = QStringLiteral("xg");
    edit_btn->setEnabled(false);
    save_btn->setEnabled(true);
    // SetControlsEditable has just enabled every combo box, this one included, so the narrowing to
    // channel customers has to follow it.
    control(QStringLiteral("qdkh"))->setEnabled(text("khlx") == S("渠道客户"));
}

// Runs when the user picks a customer kind. Channel customers open the channel box with the
// editable background, end customers shut it with the locked one.
void Tesc_xs1_xj_f::customerKindChosen(const QString& kind) {
    ClientDataSet* ds = master();
    QWidget* channel = control(QStringLiteral("qdkh"));
    QPalette p = channel->palette();
    if (kind.trimmed() == S("渠道客户")) {
        channel->setEnabled(true);
        p.setColor(QPalette::Base, palette().color(QPalette::Base));
        // Edit() is called from browse state only: a row being inserted already takes values and
        // has to remain an insert.
        if (ds->State() == dsBrowse) ds->Edit();
        // The channel is emptied with each choice of this kind, so one has to be picked again,
        // even when the same kind is chosen twice.
        ds->FieldByName(QStringLiteral("qdkh")).SetAsString(QString());
    } else if (kind.trimmed() == S("终端客户")) {
        channel->setEnabled(false);
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
    } else {
        // Any other text leaves the box and its colour as they were.
        return;
    }
    channel->setPalette(p);
}

// Writes the picked day into the deal as eight digits, so 17 May 2024 becomes "20240517", and
// posts it at once.
void Tesc_xs1_xj_f::dateChosen(const char* field, const QDate& date) {
    // An enabled save button stands for "the sale may be edited"; on a locked sale the picker
    // turns but the deal keeps its date.
    if (!save_btn->isEnabled()) return;
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QLatin1String(field)).SetAsString(date.toString(QStringLiteral("yyyyMMdd")));
    ds->Post();
}

// Not the platform save: the sale is written by the server's save procedure (SaveUsedCarSale), which
// numbers a deal without a number and holds the car, not by an apply of the form.
void Tesc_xs1_xj_f::saveClick() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    // Tells what is missing and puts the cursor there. The checks return on the first refusal, so
    // the user gets one message at a time.
    auto refuse = [this](const char* field, const char* message) {
        MessageBox(S(message), S("提示"), MsgIcon::Information);
        control(QLatin1String(field))->setFocus();
    };
    // 1. - 2. The required values in their order.
    if (CurrentSiteProfile().usedSaleAsksTheCustomer) {
        // The order of the table is the order of the questions, and each field named here must
        // have a control on the form.
        const std::pair<const char*, const char*> checks[] = {{"xsy1", "请输入销售员！"},
                                                              {"xjczy1", "请输入经办人！"},
                                                              {"khlx", "请输入客户类型！"}};
        for (const auto& [field, message] : checks)
            if (ControlText(control(QLatin1String(field))).trimmed().isEmpty()) return refuse(field, message);
        // The channel is asked for only when the kind needs one; for end customers the box is shut
        // and may be empty.
        if (ControlText(control(QStringLiteral("khlx"))).trimmed() == S("渠道客户") &&
            ControlText(control(QStringLiteral("qdkh"))).trimmed().isEmpty())
            return refuse("qdkh", "请输入渠道客户！");
        if (ControlText(control(QStringLiteral("xsfx"))).trimmed().isEmpty())
            return refuse("xsfx", "请输入销售方向！");
    }
    // Asked on every site, outside the switch: the save document names the car by this number.
    if (ControlText(control(QStringLiteral("dph"))).trimmed().isEmpty()) return refuse("dph", "请输入底盘号！");
    // 3.
    if (MessageBox(S("你确定要保存吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    try {
        // 4. The sale's state and, for a new sale, its creation.
        if (ds->State() == dsBrowse) ds->Edit();
        // State 1 is the one in which formShow offers editing, confirming and changing the car, so
        // a saved sale can be taken up again.
        ds->FieldByName(QStringLiteral("zt1")).SetAsString(QStringLiteral("1"));
        ds->FieldByName(QStringLiteral("xs")).SetAsString(QStringLiteral("1"));
        // Only a new sale gets its creation stamp. Time comes from the server, so a wrong clock on
        // the workstation does not get into the contract.
        if (EditMode == QLatin1String("xj")) {
            QString date, time;
            GetServerDate(&date, &time);
            ds->FieldByName(QStringLiteral("xjsj1")).SetAsString(date + time);
            ds->FieldByName(QStringLiteral("xjczy1")).SetAsString(OperatorName);
        }
        // Posted before counting, since values still in the edit buffer have to be part of the
        // change log that ChangeCount() looks at.
        ds->Post();
        // 5. - 6. Nothing changed, or the deal (numbered when it has no number) saved on the server.
        if (ds->ChangeCount() == 0 && ReleasedDeal.isEmpty()) {
            MessageBox(S("无需要保存的记录信息！"), S("提示"), MsgIcon::Information);
            return;
        }
        // ReleasedDeal is empty unless changeCarClick set it, and then no deal is released.
        SaveUsedCarSale(QStringLiteral("save"), ReleasedDeal);
    } catch (const Error& e) {
        LogCaught();
        // Two messages may follow each other: the reason, unless RefusalTold has already dealt
        // with it, and then the general failure. The form stays open with its values, and
        // ReleasedDeal is kept, so a second try still releases the old deal.
        if (!RefusalTold(e))
            MessageBox(e.message(), S("提示"), MsgIcon::Warning); // a refusal: told as received
        MessageBox(S("保存失败！"), S("提示"), MsgIcon::Information);
        return;
    }
    // From here the server holds the sale. Clearing the name keeps a later save from releasing the
    // deal twice, and CancelUpdates drops the local changes that the procedure has already
    // written.
    ReleasedDeal.clear();
    ds->CancelUpdates();
    afterChange();
    MessageBox(S("保存成功！"), S("提示"), MsgIcon::Information);
    accept();
}

// Sends the confirmation together with whatever else is changed in the row, since SaveUsedCarSale
// posts the row and sends all its changes.
void Tesc_xs1_xj_f::confirmClick() {
    ClientDataSet* ds = master();
    // A row still being inserted may not count as content yet, so an empty dataset stops the step
    // only when no insert is under way.
    if (!ds->Active() || (ds->IsEmpty() && ds->State() != dsInsert)) return;
    if (MessageBox(S("你确定在确认此销售合同吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    try {
        QString date, time;
        GetServerDate(&date, &time);
        if (ds->State() == dsBrowse) ds->Edit();
        // Overwrites the state in the row only; SaveUsedCarSale takes the state as read from the
        // old value, so a saved sale goes out as "from 1, now 2".
        ds->FieldByName(QStringLiteral("zt1")).SetAsString(QStringLiteral("2"));
        ds->FieldByName(QStringLiteral("qrsj1")).SetAsString(date + time);
        ds->FieldByName(QStringLiteral("qrr1")).SetAsString(OperatorName);
        ds->FieldByName(QStringLiteral("xs")).SetAsString(QStringLiteral("1"));
        // No deal is released here: after a car change the confirm button is shut until the sale
        // has been saved.
        SaveUsedCarSale(QStringLiteral("confirm"), QString());
    } catch (const Error& e) {
        LogCaught();
        if (!RefusalTold(e))
            MessageBox(e.message(), S("提示"), MsgIcon::Warning); // a refusal: told as received
        MessageBox(S("保存失败！"), S("提示"), MsgIcon::Information);
        return;
    }
    ds->CancelUpdates();
    afterChange();
    MessageBox(S("保存成功！"), S("提示"), MsgIcon::Information);
    accept();
}

// Decides on a confirmed sale: yes writes 3, no writes 4, and cancel returns with the form still
// open. In any other state there is no question and the form just closes.
void Tesc_xs1_xj_f::approveClick() {
    if (text("zt1") == QLatin1String("2")) {
        const MsgButton answer = MessageBox(S("您确定要审核此二手车销售信息吗？\n同意点“是”，不同意点“否”。"),
                                            S("提示"), MsgIcon::Question, {mbYes, mbNo, mbCancel});
        if (answer == mbCancel) return;
        const Params to{{QStringLiteral("zt1"), answer == mbYes ? QStringLiteral("3") : QStringLiteral("4")}};
        // False means that no row was changed, told to the user as a state that has moved on. The
        // list is searched again in that case too, so it shows the state now on the server.
        if (!ChangeUsedCarSale("sale_approve", to))
            MessageBox(S("该销售单的状态已经改变，请重新检索。"), S("提示"), MsgIcon::Warning);
        afterChange();
    }
    accept();
}

// Takes back one step according to the state: 2 loses its confirmation, 3 and 4 lose the decision.
// Any other state leaves statement null, and the form closes without a question.
void Tesc_xs1_xj_f::revokeClick() {
    const QString state = text("zt1");
    const char* statement = nullptr;
    QString question;
    if (state == QLatin1String("2")) {
        statement = "sale_revoke_confirmation";
        question = S("您确定要撤销此二手车销售确认信息吗？");
    } else if (state == QLatin1String("3") || state == QLatin1String("4")) {
        statement = "sale_revoke_approval";
        question = S("您确定要撤销此二手车销售审核信息吗？");
    }
    if (statement) {
        // Only yes goes on; no and cancel both return and keep the form open, unlike in
        // approveClick, where no is a decision of its own.
        if (MessageBox(question + S("\n同意点“是”，不同意点“否”。"), S("提示"), MsgIcon::Question,
                       {mbYes, mbNo, mbCancel}) != mbYes)
            return;
        if (!ChangeUsedCarSale(statement))
            MessageBox(S("该销售单的状态已经改变，请重新检索。"), S("提示"), MsgIcon::Warning);
        afterChange();
    }
    accept();
}

// A buyer can be taken only while the sale has no state yet or is in state 1; from the
// confirmation on the click does nothing.
void Tesc_xs1_xj_f::takeClick() {
    const QString state = text("zt1");
    if (!state.isEmpty() && state != QLatin1String("1")) return;
    // The prospects have to be loaded before the picker is built, as its grid shows this dataset
    // and loads nothing itself.
    if (!OpenWith(*dm2->cds_esc_gkjd, EscSaleSql("buyers_approved"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}})) {
        MessageBox(S("没有相到信息！"), S("提示"), MsgIcon::Information);
        return;
    }
    Txs_kh_f picker(this);
    // The result is not looked at: the picker writes the buyer into the deal itself, and closing
    // it without a choice leaves the deal alone.
    ExecModal(picker);
}

// Lets the user choose another stock car and leaves the form ready for the save that completes the
// move. Like taking a buyer, it is open to sales without a state or in state 1.
void Tesc_xs1_xj_f::changeCarClick() {
    const QString state = text("zt1");
    if (!state.isEmpty() && state != QLatin1String("1")) {
        MessageBox(S("该状态的销售合同不能换车！"), S("提示"), MsgIcon::Information);
        return;
    }
    // Open edits have to be saved first, so that the picker starts from a posted row.
    if (master()->State() == dsEdit || master()->State() == dsInsert) {
        MessageBox(S("请先保存信息！"), S("提示"), MsgIcon::Information);
        return;
    }
    LoadCarsForSale();
    Tesc_clxs_f picker(this);
    // Has to be set before the picker is shown, to tell it that a sale already exists and is
    // changing its car.
    picker.ChangeCarMode = QStringLiteral("1");
    if (ExecModal(picker) != QDialog::Accepted) return;
    // Only 保存 is left open for the move, because saveClick is the one step that passes
    // ReleasedDeal on; confirming or starting a fresh edit has to wait.
    ReleasedDeal = picker.ReleasedDeal;
    edit_btn->setEnabled(false);
    confirm_btn->setEnabled(false);
    save_btn->setEnabled(true);
    SetControlsEditable(true, palette().color(QPalette::Base));
}

void Tesc_xs1_xj_f::photosClick() {
    QString flag = QStringLiteral("N");
    // Photos may be edited only on an existing sale that is unlocked: "xg" gives "N" before 编辑 and
    // "Y" after it, and a new sale gives "N".
    if (EditMode != QLatin1String("xj") && save_btn->isEnabled()) flag = QStringLiteral("Y");
    ShowFormModal({.className = QLatin1String(kUsedCarPhotos),
                   .properties = {{QStringLiteral("PhotoEditFlag"), flag},
                                  {QStringLiteral("PhotoDealNo"), text("zyh")},
                                  {QStringLiteral("PhotoVin"), text("dph")}}});
}

// Without a current deal there is nothing to print, and the click is ignored.
void Tesc_xs1_xj_f::printClick() {
    ClientDataSet* ds = master();
    if (!ds->Active() || ds->IsEmpty()) return;
    ShowUsedCarSalePrint(this);
}

// Only searches the list again, and does nothing when the list is not open. Closing is left to the
// callers, which follow it with accept().
void Tesc_xs1_xj_f::afterChange() {
    SearchOpenList(QLatin1String(kUsedCarSaleList));
}

} // namespace tarvik
