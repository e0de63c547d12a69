/*
 * Edits one used-car buyer prospect, the row in dm2->cds_esc_gkjdxj, with its follow-ups in a grid
 * below, and saves, approves or follows it up. The constructor builds the controls; formShow()
 * then sets the states and pick lists, which depend on the row, EditMode and VisitKind.
 * eventFilter() reacts when the name or mobile box loses the focus. save_btnClick() checks the
 * controls, completes the row, applies it and accepts. done() refreshes the open prospect list and
 * closes the shared datasets, so a caller cannot read the row after the form has closed.
 */
#include "usedcars/escgkjdxj.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/listdialog.h"
#include "platform/ui/workforms.h"
#include "prospects/khdaparts.h"
#include "prospects/prospectcolumns.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escparts.h"
#include "usedcars/escsql.h"
#include "usedcars/escxsparts.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tarvik {

namespace {

// The price list of the dealer under the outlet rule of the login.
QStringList priceList(const char* statement, Params params) {
    // params is a copy, so the caller's list is not changed. The dealer code is sent with a
    // wildcard on both sides: D1 goes as %D1%.
    params.append({QStringLiteral("jxsh"), QStringLiteral("%") + DealerCode.trimmed() + QStringLiteral("%")});
    QString sql = EscSql(statement);
    // A login of kind 其它分店 gets the rows whose fgsh contains its branch code; other logins get the
    // rows with no outlet. Both additions begin with "and", so the named statement must already
    // end in a where clause.
    if (BranchKind == S("其它分店")) {
        sql += QStringLiteral(" and fgsh like :fgsh_like");
        params.append({QStringLiteral("fgsh_like"), QStringLiteral("%") + BranchCode + QStringLiteral("%")});
    } else {
        sql += QStringLiteral(" and coalesce(fgsh, '') = ''");
    }
    return EscListOfSql(sql, params);
}

} // namespace

// Draws the number of a new prospect. save_btnClick() calls it only after its checks, so a save
// refused there uses up no number.
QString Tesc_gkjdxj_f::getddh() {
    return NewUsedCarProspectNumber(QStringLiteral("esc_gkjd_xs"));
}

Tesc_gkjdxj_f::Tesc_gkjdxj_f(QWidget* parent) : DocumentForm(dm2->cds_esc_gkjdxj, parent) {
    setObjectName(QStringLiteral("esc_gkjdxj_f"));
    setWindowTitle(S("二手车潜在客户信息"));
    setCloseQuestionEnabled(false);
    buildFields();

    auto named = [](FormAction* a, const char* name) {
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    save_btn = named(addAction({.caption = S("保存")}, [this] { save_btnClick(); }), "save_btn");
    sh_btn = named(
        addAction({.caption = S("审核"), .rightCode = QStringLiteral("B090308")}, [this] { sh_btnClick(); }),
        "sh_btn");
    cx_btn = named(addAction({.caption = S("撤销")}, [] {}), "cx_btn");
    cx_btn->setEnabled(false); // no withdrawal on this form
    gj_btn = named(
        addAction({.caption = S("跟进"), .rightCode = QStringLiteral("B090305")}, [this] { gj_btnClick(); }),
        "gj_btn");
    gj_btn->setToolTip(S("新建一个跟进记录"));
    dx_btn = named(
        addAction({.caption = S("短信"), .rightCode = QStringLiteral("B090306")}, [this] { dx_btnClick(); }),
        "dx_btn");
    sm_btn = named(addAction({.caption = S("说明")}, [] {}), "sm_btn");
    close_btn = named(addAction({.caption = S("关闭")}, [this] { close(); }), "close_btn");
}

// The order of the calls is the order on the screen. Other methods find the controls again by
// field name through control() and combo(), mostly without a null check, so a field renamed or
// removed here must be followed up there. The required flags do not decide what 保存 checks:
// save_btnClick() has its own list of six fields.
void Tesc_gkjdxj_f::buildFields() {
    setFieldsPerRow(4);
    addField({.field = "zyh", .label = S("接待编号"), .readOnly = true});
    addField({.field = "czy", .label = S("销售员"), .editor = Editor::Combo});
    addField({.field = "jqrq", .label = S("接洽日期"), .readOnly = true});
    addField({.field = "jqsj", .label = S("接洽时间"), .readOnly = true});
    addField({.field = "khdw", .label = S("客户名称"), .required = true});
    addField({.field = "lxr", .label = S("联系人"), .required = true});
    addField({.field = "lxdh", .label = S("联系手机"), .editor = Editor::Digits, .required = true});
    addField({.field = "dh", .label = S("电话")});
    addField({.field = "cz", .label = S("传真")});
    addField({.field = "email", .label = S("电子信箱")});
    addField({.field = "qh", .label = S("区号")});
    addField({.field = "yb", .label = S("邮编")});
    addField({.field = "sf", .label = S("省"), .editor = Editor::Combo});
    addField({.field = "cs", .label = S("市"), .editor = Editor::Combo});
    addField({.field = "xq", .label = S("县"), .editor = Editor::Combo});
    addField({.field = "dz", .label = S("客户地址")});
    addField({.field = "sfzh", .label = S("身份证号")});
    addField({.field = "nl", .label = S("年龄")});
    addField({.field = "gzdw", .label = S("工作单位")});
    addField({.field = "zw", .label = S("职务")});
    addField({.field = "grah", .label = S("个人爱好")});
    addField({.field = "xg", .label = S("性格"), .editor = Editor::Combo});
    addField({.field = "zy", .label = S("从事行业"), .editor = Editor::Combo});
    addField({.field = "hyqk", .label = S("婚姻状况"), .codes = {S("未婚"), S("已婚")}});
    addField({.field = "jtcy", .label = S("家庭类型"), .editor = Editor::Combo});
    addField({.field = "zzdb", .label = S("着装打扮"), .editor = Editor::Combo});
    addField({.field = "stry",
              .label = S("随同人员"),
              .codes = {S("无"), S("父亲"), S("母亲"), S("女儿"), S("夫/妻"), S("男友/女友"), S("朋友"),
                        S("驾校教练")}});
    addField({.field = "jtfs", .label = S("交通方式"), .editor = Editor::Combo});
    addField({.field = "ytjz", .label = S("言谈举止"), .editor = Editor::Combo});
    addField({.field = "khlb", .label = S("客户级别"), .editor = Editor::Combo, .required = true});
    addField({.field = "xcgjrq", .label = S("跟进日期"), .editor = Editor::Digits});
    addField({.field = "lffs", .label = S("客户来源"), .required = true, .readOnly = true});
    addField({.field = "xxly", .label = S("信息来源"), .editor = Editor::Combo, .required = true});
    addField({.field = "xxlymemo", .label = S("来源描述")});
    addField({.field = "jsr", .label = S("推荐人")});
    addField({.field = "jsrdh", .label = S("电话")});
    addField({.field = "gcxz",
              .label = S("购车形态"),
              .codes = {S("观看新车"), S("首次购车"), S("更换新车"), S("增购车辆")}});
    addField({.field = "gcyq", .label = S("购车预期"), .codes = {S("近期"), S("中期"), S("远期")}});
    addField({.field = "gcyt", .label = S("车辆用途"), .editor = Editor::Combo});
    addField({.field = "cx", .label = S("欲购车系"), .editor = Editor::Combo});
    addField({.field = "xh", .label = S("欲购车型"), .editor = Editor::Combo, .required = true});
    addField({.field = "ys", .label = S("车辆颜色"), .editor = Editor::Combo});
    addField({.field = "gzd", .label = S("关注点"), .editor = Editor::Combo});
    addField({.field = "ylxh", .label = S("原来车型"), .editor = Editor::Combo});
    addField({.field = "jl", .label = S("驾龄")});
    addField({.field = "sj", .label = S("是否试驾"), .codes = {S("是"), S("否")}});
    addField({.field = "clsyd", .label = S("车辆使用地")});
    addField({.field = "clspd", .label = S("车辆上牌地")});
    addField({.field = "dzcx", .label = S("参考竞品1"), .editor = Editor::Combo});
    addField({.field = "dzxh", .label = S("车型"), .editor = Editor::Combo});
    addField({.field = "dzpl", .label = S("排量")});
    addField({.field = "dzjg", .label = S("价格")});
    addField({.field = "jpgzd1", .label = S("竞品1关注点"), .editor = Editor::Combo});
    addField({.field = "dzcx2", .label = S("品牌"), .editor = Editor::Combo});
    addField({.field = "dzxh2", .label = S("车型")});
    addField({.field = "dzpl2", .label = S("排量")});
    addField({.field = "dzjg2", .label = S("价格")});
    addField({.field = "jpgzd2", .label = S("竞品2关注点"), .editor = Editor::Combo});
    addField({.field = "gjcs", .label = S("跟进次数"), .readOnly = true});
    addField({.field = "zhgjsj", .label = S("最后跟进时间"), .readOnly = true});
    addField({.field = "zbyy", .label = S("战败原因"), .readOnly = true});
    addField({.field = "zhjg", .label = S("最后结果"), .codes = {S("待定"), S("已成交"), S("已战败")}});
    addField({.field = "htbh", .label = S("合同编号"), .readOnly = true});
    addField({.field = "qyrq", .label = S("签约日期"), .readOnly = true});
    setFieldsPerRow(1);
    addField({.field = "pjyq", .label = S("评价要求"), .editor = Editor::Memo, .required = true});
    addField({.field = "bz", .label = S("备注及建议")});

    // The sex: two choices, written into xb on saving.
    auto* sex = new QWidget;
    auto* row = new QHBoxLayout(sex);
    row->setContentsMargins(0, 0, 0, 0);
    xbMale = new QRadioButton(S("男"), sex);
    xbMale->setObjectName(QStringLiteral("xb_male"));
    xbFemale = new QRadioButton(S("女"), sex);
    xbFemale->setObjectName(QStringLiteral("xb_female"));
    // A choice is always set, so saving never finds both buttons off; formShow() replaces it with
    // the stored sex.
    xbMale->setChecked(true);
    row->addWidget(xbMale);
    row->addWidget(xbFemale);
    row->addStretch(1);
    QGridLayout* grid = fieldsLayout();
    // The first free row below the fields, read once before anything is added. Asked again after
    // the label was placed, rowCount() would be one higher and the choices would land a row below
    // their label.
    const int at = grid->rowCount();
    auto* sexLabel = new QLabel(S("性别*"));
    sexLabel->setObjectName(QStringLiteral("xb_label"));
    grid->addWidget(sexLabel, at, 0, Qt::AlignRight);
    grid->addWidget(sex, at, 1);

    gjGrid = new DataGrid(this);
    gjGrid->setObjectName(QStringLiteral("gjGrid"));
    // The grid shows the shared follow-up dataset, which formShow() loads for an existing prospect
    // and the follow-up forms also work on.
    gjGrid->setDataSet(dm2->cds_esc_gkjdgj);
    gjGrid->setColumns(FollowUpGridColumns());
    bodyLayout()->addWidget(gjGrid);
    connect(gjGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunAction({}, [this] { gjGridDblClick(); }); });

    auto* mobile = qobject_cast<DigitEdit*>(control(QStringLiteral("lxdh")));
    mobile->setExtraChars(QString());
    mobile->setClipboardKeys(false);
    // eventFilter() tells these two boxes apart by object name, so it depends on each control
    // being named after its field.
    for (const char* f : {"lxdh", "khdw"})
        control(QString::fromUtf8(f))->installEventFilter(this);
    sjxx_btn = new QPushButton(S("详细"));
    sjxx_btn->setObjectName(QStringLiteral("sjxx_btn"));
    PutBesideControl(control(QStringLiteral("sj")), sjxx_btn); // no action of its own
    // The tooltip explains the levels by the time expected until the deal, from O for a sale on
    // the spot to C for three months.
    combo(QStringLiteral("khlb"))
        ->setToolTip(
            S("O级------现场成交\nH级------7天成交\nA级------15天成交\nB级------1月成交\nC级------3月成交"));
    connect(combo(QStringLiteral("khlb")), &DBComboBox::valueChosen, this,
            [this] { RunGuarded([this] { levelChosen(); }); });
    // The field name is copied into the lambdas, because the loop variable no longer exists when
    // the user chooses a province, city or district.
    for (const char* f : {"sf", "cs", "xq"}) {
        const QString field = QString::fromUtf8(f);
        connect(combo(field), &DBComboBox::valueChosen, this, [this, field] {
            RunGuarded([this, field] { ApplyAddressChange(*master(), field, QStringLiteral("dz")); });
        });
    }
    // Keeps 详细 in step with later choices; formShow() sets its first state by the same rule.
    connect(combo(QStringLiteral("sj")), &DBComboBox::valueChosen, this,
            [this](const QString& v) { sjxx_btn->setEnabled(v.trimmed() == S("是")); });
}

// Gives null when the field has no control or its control is not a combo box. Callers use the
// result directly, so they may name combo fields only.
DBComboBox* Tesc_gkjdxj_f::combo(const QString& field) const {
    return qobject_cast<DBComboBox*>(control(field));
}

// Reads the dataset row, not the control; save_btnClick() uses ControlText() where it needs what
// is on the screen.
QString Tesc_gkjdxj_f::text(const QString& field) const {
    return EscText(master(), field.toLatin1().constData());
}

void Tesc_gkjdxj_f::firstShown() {
    RunGuarded([this] { formShow(); });
}

// Runs once, from firstShown(), when the opener has set EditMode and VisitKind and the row is in
// place. Steps 1 to 6 bring the controls into line with the row; the pick lists follow, because
// several of them take the row's values as parameters.
void Tesc_gkjdxj_f::formShow() {
    // 1. - 2. Approval only for an existing prospect not yet approved; its follow-ups.
    sh_btn->setEnabled(false);
    // For a new prospect no follow-ups are loaded here, and gj_btnClick() takes an inactive
    // follow-up dataset as the sign of that.
    if (EditMode != QLatin1String("new")) {
        // Loaded before 审核 is turned on: if this call throws, the next line is not reached and the
        // button stays off.
        LoadUsedCarFollowUps(text(QStringLiteral("zyh")), kBuyerSide);
        sh_btn->setEnabled(text(QStringLiteral("qrr")).isEmpty());
    }
    // 3. The stored sex.
    (text(QStringLiteral("xb")) == S("女") ? xbFemale : xbMale)->setChecked(true);
    // 4. The customer name first.
    control(QStringLiteral("khdw"))->setFocus();
    // 5. Marks: a reception that is not in the showroom may leave these open (the checks are the same).
    if (VisitKind != QLatin1String("ld"))
        for (const char* f : {"lxr", "pjyq", "xxly"})
            setRequired(QString::fromUtf8(f), false);
    // 6. 详细 only for a test drive.
    sjxx_btn->setEnabled(text(QStringLiteral("sj")) == S("是"));

    // Pick lists, read again at every drop-down.
    auto fill = [this](const char* field, std::function<QStringList()> items, bool readNow = true) {
        // items is moved into the pick list, which keeps it and calls it for later readings. A
        // lambda given here must therefore hold its own copies or the form pointer, not references
        // to locals.
        SetPickList(combo(QString::fromUtf8(field)), std::move(items), true, readNow);
    };
    // Copied into each lambda that uses it, since these lists are read again long after formShow()
    // has ended.
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    fill("czy", [dealer] { return EscList("salespeople", dealer); });
    fill("khlb", [dealer] { return EscList("levels", dealer); });
    fill("cx", [] { return priceList("series", {}); });
    // The series is read from the row inside the lambda, so each reading offers the models of the
    // series chosen at that moment.
    fill("xh", [this] {
        QStringList l = priceList("models", {{QStringLiteral("cx"), text(QStringLiteral("cx"))}});
        l.sort();
        return l;
    });
    // The colours depend on the model as the models depend on the series. Read at once like the
    // other lists, they would bring up the message below whenever a prospect without a model is
    // opened.
    fill(
        "ys",
        [this]() -> QStringList {
            if (text(QStringLiteral("xh")).isEmpty()) {
                MessageBox(S("请先选择车系。"), S("提示"), MsgIcon::Information);
                // An empty list, so no colours of another model are left to choose from.
                return {};
            }
            QStringList l = priceList("colours", {{QStringLiteral("xh"), text(QStringLiteral("xh"))}});
            l.sort();
            return l;
        },
        false); // the colours are read when the list drops down
    for (const char* f : {"gzd", "jpgzd1", "jpgzd2"})
        fill(f, [] { return EscList("focus_points"); });
    fill("zy", [] { return EscList("occupations"); });
    fill("xxly", [] { return EscList("info_sources"); });
    fill("gcyt", [] { return EscList("vehicle_uses"); });
    fill("zzdb", [] { return EscList("dress"); });
    fill("jtfs", [] { return EscList("transports"); });
    fill("ytjz", [] { return EscList("manners"); });
    fill("jtcy", [] { return EscList("family_types"); });
    fill("xg", [] { return EscList("characters"); });
    fill("sf", [] { return EscList("provinces"); });
    // The province is sent with a trailing wildcard: 浙江 goes as 浙江%, and an empty province as %
    // alone.
    fill("cs", [this] {
        return EscList("cities_like",
                       {{QStringLiteral("sf"), text(QStringLiteral("sf")) + QStringLiteral("%")}});
    });
    // Here province and city are sent as they stand in the row, without a wildcard.
    fill("xq", [this] {
        return EscList("districts", {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                                     {QStringLiteral("cs"), text(QStringLiteral("cs"))}});
    });
    // The former models and the competitor lists below are read from the head office through
    // EscHeadOfficeList(), unlike the lists above.
    fill("ylxh", [dealer] { return EscHeadOfficeList("used_former_models", dealer); });
    fill("dzcx", [dealer] { return EscHeadOfficeList("used_competitors", dealer); });
    fill("dzcx2", [dealer] { return EscHeadOfficeList("used_competitors2", dealer); });
    fill("dzxh", [dealer] { return EscHeadOfficeList("used_competitor_models", dealer); });
    // These six have fixed codes but are not held to them, unlike the lists of the follow-up form,
    // which are set to list-only.
    for (const char* f : {"stry", "hyqk", "gcxz", "gcyq", "sj", "zhjg"})
        combo(QString::fromUtf8(f))->setListOnly(false);
}

// Watches the two boxes registered in buildFields(). The event is passed on in either case, so the
// box still does its own work on losing the focus. Qt sends FocusOut also when another window
// takes over, so both handlers can run repeatedly for the same text.
bool Tesc_gkjdxj_f::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const QString name = watched->objectName();
        if (name == QLatin1String("lxdh")) RunAction({}, [this] { lxdhExit(); });
        if (name == QLatin1String("khdw")) RunAction({}, [this] { khdwExit(); });
    }
    return DocumentForm::eventFilter(watched, event);
}

void Tesc_gkjdxj_f::khdwExit() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    // Taken from the box itself, so the result does not depend on whether the text has already
    // reached the row.
    const QString name = qobject_cast<QLineEdit*>(control(QStringLiteral("khdw")))->text().trimmed();
    if (name.isEmpty()) return;
    // A row in browse state cannot be written to. One that is already being edited or inserted is
    // left in that state.
    if (ds->State() == dsBrowse) ds->Edit();
    // The contact column holds ten characters.
    ds->FieldByName(QStringLiteral("lxr")).SetAsString(name.left(10));
}

// Looks for the entered mobile among the dealer's buyer prospects at the head office and offers to
// show them. The list is for viewing only: nothing chosen in it is taken over into this form.
void Tesc_gkjdxj_f::lxdhExit() {
    EnteredPhone = qobject_cast<QLineEdit*>(control(QStringLiteral("lxdh")))->text().trimmed();
    if (EnteredPhone.isEmpty()) return;
    HeadOfficeQuery q;
    // Only a count is fetched first, so for a number not yet registered the method ends without a
    // question and without loading any rows.
    q.open(EscSql("buyer_mobile_count"),
           {{QStringLiteral("jxsh"), DealerCode.trimmed()}, {QStringLiteral("lxdh"), EnteredPhone}});
    if (q.text(QStringLiteral("n")).toInt() < 1) return;
    if (MessageBox(S("发现该手机号码已经做过登记，是否调出相应信息？"), S("提示！"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    // The dealer's buyer prospects with this mobile, to look at.
    HeadOfficeQuery same;
    // The conditions are added to the text by hand, so the buyers statement must end without a
    // where clause of its own.
    same.open(EscSql("buyers") +
                  QStringLiteral(" where rtrim(jxsh) = :jxsh and rtrim(lxdh) = :lxdh order by zyh"),
              {{QStringLiteral("jxsh"), DealerCode.trimmed()}, {QStringLiteral("lxdh"), EnteredPhone}});
    // The dialog works on the dataset inside same, so same has to be declared first: locals are
    // destroyed in reverse order, and the data then outlives the dialog.
    ListDialog list(&same.ds(),
                    {{QStringLiteral("zyh"), S("流水号")},
                     {QStringLiteral("khdw"), S("客户名称")},
                     {QStringLiteral("lxdh"), S("联系手机")},
                     {QStringLiteral("czy"), S("销售员")},
                     {QStringLiteral("jqrq"), S("接洽日期")},
                     {QStringLiteral("khlb"), S("客户级别")},
                     {QStringLiteral("zhjg"), S("状态")}},
                    S("二手车潜在客户"), this);
    list.setObjectName(QStringLiteral("esc_lxdh_f"));
    ExecModal(list);
}

// Sets the next follow-up date from the level just chosen, replacing the date that stood there. It
// counts from the reception date jqrq, not from today. The level is read back from the row, so the
// box must have written its field before it signals the choice.
void Tesc_gkjdxj_f::levelChosen() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("xcgjrq"))
        .SetAsString(LevelFollowUpDate(text(QStringLiteral("jqrq")), text(QStringLiteral("khlb"))));
}

// Not the platform save: its six checks run in an order the fields do not stand in (欲购车型 second).
void Tesc_gkjdxj_f::save_btnClick() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    // 1. The six checks in their order, on the controls' texts.
    const struct {
        const char* field;
        const char* message;
    } checks[] = {{"khdw", "客户名称不能为空。"}, {"xh", "欲购车型不能为空。"},
                  {"lxr", "联系人不能为空。"},    {"lxdh", "联系手机不能为空。"},
                  {"khlb", "客户级别不能为空。"}, {"pjyq", "评价要求不能为空。"}};
    // The first empty field stops the save and takes the focus: with 欲购车型 and 联系人 both empty, only
    // 欲购车型 is reported. Nothing has been written to the row yet, so a refused save leaves it as it
    // was.
    for (const auto& c : checks)
        if (ControlText(control(QString::fromUtf8(c.field))).trimmed().isEmpty()) {
            MessageBox(S(c.message), S("提示"), MsgIcon::Information);
            control(QString::fromUtf8(c.field))->setFocus();
            return;
        }
    // 2. The sex.
    if (ds->State() == dsBrowse) ds->Edit();
    // The two buttons are not bound to the dataset, so the choice has to be written before the
    // changes are applied.
    ds->FieldByName(QStringLiteral("xb")).SetAsString(xbFemale->isChecked() ? S("女") : S("男"));
    // 3. The number of a new prospect.
    const bool isNew = EditMode == QLatin1String("new");
    // Drawn as late as possible, just before applying. EditMode stays "new" after a failed apply,
    // so the next try draws another number.
    if (isNew) ds->FieldByName(QStringLiteral("zyh")).SetAsString(getddh());
    // 4. Applied; the welcome message only for a prospect that was saved.
    if (!ApplyChanges(*ds)) {
        // The form stays open, so the user can correct the entries and press 保存 again.
        MessageBox(S("客户信息保存失败。"), S("提示"), MsgIcon::Information);
        return;
    }
    if (isNew)
        QueueWelcomeMessage(text(QStringLiteral("khdw")), text(QStringLiteral("lxdh")),
                            text(QStringLiteral("czy")));
    MessageBox(S("客户信息保存成功。"), S("提示"), MsgIcon::Information);
    // Reopens the approval list's dataset, so the values just saved show there.
    ReopenQuietly(*dm2->cds_esc_gkjd);
    accept();
}

// Approves the prospect being edited and closes the form only if that succeeded. The button has no
// effect unless the approval list's dataset is open and holds rows.
void Tesc_gkjdxj_f::sh_btnClick() {
    ClientDataSet* list = dm2->cds_esc_gkjd;
    if (!list->Active() || list->IsEmpty()) return;
    if (ApproveUsedCarProspect(*master())) accept();
}

void Tesc_gkjdxj_f::gj_btnClick() {
    if (!dm2->cds_esc_gkjdgj->Active()) return; // a new prospect has no follow-ups yet
    // A contract number means the prospect has signed, which ends new follow-ups; those already
    // made can still be opened from the grid.
    if (!text(QStringLiteral("htbh")).isEmpty()) {
        MessageBox(S("该客户已经签约购车，不能再做跟进。"), S("提示"), MsgIcon::Information);
        return;
    }
    StartUsedCarFollowUp(text(QStringLiteral("zyh")), kBuyerSide);
}

void Tesc_gkjdxj_f::gjGridDblClick() {
    OpenUsedCarFollowUp(text(QStringLiteral("zyh")), kBuyerSide);
}

void Tesc_gkjdxj_f::dx_btnClick() {
    // Number and name come from the boxes, so a message can be prepared before the prospect is
    // saved.
    ShowTextMessageDialog(qobject_cast<QLineEdit*>(control(QStringLiteral("lxdh")))->text().trimmed(),
                          qobject_cast<QLineEdit*>(control(QStringLiteral("khdw")))->text().trimmed());
}

// Runs the base method first and cleans up only if the form has really closed.
void Tesc_gkjdxj_f::done(int result) {
    DocumentForm::done(result);
    // Still visible means the form was not closed. Its controls are bound to these datasets, so
    // they must stay open.
    if (isVisible()) return;
    SearchOpenList(QStringLiteral("esc_qzkh_f"));
    // These datasets are shared through the data modules and would otherwise stay open with this
    // prospect's rows. After a save there is nothing left to cancel; when the form is closed
    // without saving, the pending edits are dropped here.
    for (ClientDataSet* ds : {dm2->cds_esc_gkjdgj, dm2->cds_esc_gkjdxj, dm->cds_tmp})
        if (ds->Active()) {
            ds->CancelUpdates();
            ds->Close();
        }
}

} // namespace tarvik
