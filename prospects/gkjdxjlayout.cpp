// The prospect editor's construction: its pages, their fields and grids, and its buttons
// (part of the unit gkjdxj).

#include "prospects/gkjdxj.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/prospectcolumns.h"
#include "platform/text/utf8.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace tarvik {

// ---------------------------------------------------------------- construction

Tgkjdxjf::Tgkjdxjf(QWidget* parent) : DocumentForm(dm->cds_gkjdxj, parent) {
    // The base class has already received dm->cds_gkjdxj, so the data module must exist before an
    // editor is created.
    setObjectName(QStringLiteral("gkjdxjf"));
    setWindowTitle(S("潜在客户信息"));
    // Must precede buildPages: the fields of the first two pages are laid out four to a row, until
    // buildPages itself changes the number for the memos.
    setFieldsPerRow(4);
    setCloseQuestionEnabled(false); // "关闭" leaves unapplied changes with the dataset
    buildPages();
    buildButtons();
}

Tgkjdxjf::~Tgkjdxjf() = default;

// Builds the three pages, the follow-up grid below them and the wiring of the fields. Order
// matters throughout: a field lands on the page opened last, in the order of the addField calls,
// and filters, signals and attached buttons need the control to exist already.
void Tgkjdxjf::buildPages() {
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Stretch 1 gives the pages the spare height; the follow-up grid, added later without a
    // stretch, stays below them whichever page is open.
    bodyLayout()->addWidget(Pages, 1);
    // Opens a new tab and directs the following addField calls into its grid. The tab widget takes
    // ownership of the page, and the page owns its layout, so nothing here needs deleting.
    auto page = [this](const QString& caption) {
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        Pages->addTab(w, caption);
        setFieldGrid(grid);
    };
    const QStringList yesNo{S("是"), S("否")};

    page(S("客户信息"));
    // Shown but not typed, since the reception number is drawn on the server when a new prospect
    // is saved.
    addField({.field = "zyh", .label = S("接待编号"), .readOnly = true});
    addField({.field = "czy", .label = S("销售员"), .editor = Editor::Combo, .readOnly = true});
    addField({.field = "jqrq", .label = S("接洽日期"), .readOnly = true});
    addField({.field = "jqsj", .label = S("接洽时间")});
    addField({.field = "ldsj", .label = S("离店时间")});
    addField({.field = "khdw", .label = S("客户名称"), .required = true});
    addField({.field = "lxr", .label = S("联系人"), .required = true});
    // The digits editor gets its limits further down, where the mobile is cut to eleven
    // characters; the second and third mobile are ordinary editors without that limit.
    addField({.field = "lxdh", .label = S("联系手机"), .editor = Editor::Digits, .required = true});
    addField({.field = "lxdh2", .label = S("联系手机2")});
    addField({.field = "lxdh3", .label = S("联系手机3")});
    addField({.field = "dh", .label = S("电话")});
    addField({.field = "cz", .label = S("传真")});
    addField({.field = "qh", .label = S("区号")});
    addField({.field = "yb", .label = S("邮编")});
    addField({.field = "email", .label = S("电子信箱")});
    addField({.field = "sf", .label = S("省"), .editor = Editor::Combo});
    addField({.field = "cs", .label = S("市"), .editor = Editor::Combo});
    addField({.field = "xq", .label = S("区/县"), .editor = Editor::Combo});
    addField({.field = "szqy", .label = S("乡镇/街道"), .editor = Editor::Combo});
    addField({.field = "dz", .label = S("客户地址"), .required = true});
    addField({.field = "sfzh", .label = S("身份证号")});
    // The codes are suggestions rather than a closed list: nld, stry and gcxz are opened for other
    // text near the end of this method.
    addField({.field = "nld",
              .label = S("年龄段"),
              .required = true,
              .codes = {S("<20"), S("20-30"), S("30-40"), S("40-50"), S(">50")}});
    addField({.field = "hyqk", .label = S("婚姻状况"), .codes = {S("未婚"), S("已婚")}});
    addField({.field = "jtcy", .label = S("家庭类型"), .editor = Editor::Combo});
    addField({.field = "zy", .label = S("从事行业"), .editor = Editor::Combo, .required = true});
    addField({.field = "gzdw", .label = S("工作单位")});
    addField({.field = "zw", .label = S("职务")});
    addField({.field = "grah", .label = S("个人爱好")});
    addField({.field = "xg", .label = S("性格"), .editor = Editor::Combo});
    addField({.field = "jl", .label = S("驾龄")});
    addField({.field = "qqwx", .label = S("QQ/微信")});
    addField({.field = "stry",
              .label = S("随同人员"),
              .required = true,
              .codes = {S("无"), S("父亲"), S("母亲"), S("父母"), S("女儿"), S("儿子"), S("子女"), S("夫/妻"),
                        S("男友/女友"), S("朋友"), S("驾校教练")}});
    addField({.field = "sxrs", .label = S("随行人数"), .required = true});
    addField({.field = "jtfs", .label = S("交通方式"), .editor = Editor::Combo, .required = true});
    addField({.field = "ytjz", .label = S("言谈举止"), .editor = Editor::Combo, .required = true});
    addField({.field = "zzdb", .label = S("着装打扮"), .editor = Editor::Combo});
    addField({.field = "lfcs", .label = S("到店次数"), .required = true});
    // The gender is not bound: "男" whenever the form opens, the chosen one written on saving.
    auto* gender = new QWidget;
    auto* genderRow = new QHBoxLayout(gender);
    genderRow->setContentsMargins(0, 0, 0, 0);
    // Both buttons share the parent "gender", and Qt makes radio buttons of one parent exclude
    // each other. Another parent for one of them would let both be checked.
    xbMale = new QRadioButton(S("男"), gender);
    xbMale->setObjectName(QStringLiteral("xb_male"));
    xbFemale = new QRadioButton(S("女"), gender);
    xbFemale->setObjectName(QStringLiteral("xb_female"));
    xbMale->setChecked(true);
    genderRow->addWidget(xbMale);
    genderRow->addWidget(xbFemale);
    // The gender is no dataset field, so addField cannot place it and the grid of page 0 is
    // fetched back. The cast holds because page() gives each tab a QGridLayout.
    auto* firstGrid = qobject_cast<QGridLayout*>(Pages->widget(0)->layout());
    // rowCount is one past the last row index: with rows 0 to 9 in use it is 10, and the gender
    // goes into row 10, below the fields. It must be read after the last addField of this page.
    const int genderRowIndex = firstGrid->rowCount();
    firstGrid->addWidget(new QLabel(S("性别")), genderRowIndex, 0, Qt::AlignRight);
    firstGrid->addWidget(gender, genderRowIndex, 1);

    page(S("购车意向"));
    // Choosing a level calls levelChosen through the connection made below.
    addField({.field = "khlb", .label = S("客户级别"), .editor = Editor::Combo, .required = true});
    addField({.field = "zhjg", .label = S("最后结果"), .codes = {S("待定"), S("已战败")}});
    // One of the fields with an event filter, and with a "..." button beside it.
    addField({.field = "xcgjrq", .label = S("要求跟进日期"), .editor = Editor::Digits});
    addField({.field = "gjcs", .label = S("跟进次数"), .readOnly = true});
    addField({.field = "zhgjsj", .label = S("最后跟进时间"), .readOnly = true});
    addField({.field = "zbyy", .label = S("战败原因"), .readOnly = true});
    addField({.field = "ecjqrq", .label = S("二次到店日期"), .editor = Editor::Digits});
    addField({.field = "lffs", .label = S("客户来源"), .editor = Editor::Combo, .required = true});
    addField({.field = "xxly", .label = S("信息来源"), .editor = Editor::Combo, .required = true});
    addField({.field = "xxlymemo", .label = S("来源描述")});
    addField({.field = "jsr", .label = S("推荐人")});
    addField({.field = "jsrdh", .label = S("电话")});
    addField({.field = "xslx", .label = S("销售类型"), .editor = Editor::Combo, .required = true});
    addField({.field = "xstj", .label = S("销售途径"), .editor = Editor::Combo});
    addField({.field = "gmxg",
              .label = S("购买习惯"),
              .codes = {S("自身因素(现金、按揭)"), S("社会因素"), S("产品因素")}});
    addField({.field = "gcxz",
              .label = S("购车形态"),
              .required = true,
              .codes = {S("观看新车"), S("首次购车"), S("更换新车"), S("增购车辆"), S("本品牌换购"),
                        S("他品牌换购"), S("其它")}});
    addField({.field = "gcyt", .label = S("车辆用途"), .editor = Editor::Combo, .required = true});
    addField({.field = "gcyq", .label = S("购车预期"), .codes = {S("近期"), S("中期"), S("远期")}});
    addField({.field = "pp", .label = S("欲购品牌"), .editor = Editor::Combo});
    addField({.field = "cx", .label = S("欲购车系"), .editor = Editor::Combo, .required = true});
    addField({.field = "xh", .label = S("欲购车型"), .editor = Editor::Combo, .required = true});
    addField({.field = "ys", .label = S("车辆颜色"), .editor = Editor::Combo, .required = true});
    // The second series and model are optional, while the first ones, cx and xh, are marked as
    // required.
    addField({.field = "cx2", .label = S("欲购车系2"), .editor = Editor::Combo});
    addField({.field = "xh2", .label = S("欲购车型2"), .editor = Editor::Combo});
    addField({.field = "gzd", .label = S("关注点"), .editor = Editor::Combo, .required = true});
    addField({.field = "sj", .label = S("是否试驾"), .required = true, .codes = yesNo});
    addField({.field = "ylxh", .label = S("原来车型"), .editor = Editor::Combo});
    addField({.field = "dzcx", .label = S("参考竞品1"), .editor = Editor::Combo, .required = true});
    addField({.field = "dzxh", .label = S("车型")});
    addField({.field = "dzpl", .label = S("排量")});
    addField({.field = "dzjg", .label = S("价格")});
    addField({.field = "jpgzd1", .label = S("竞品1关注点"), .editor = Editor::Combo});
    addField({.field = "dzcx2", .label = S("参考竞品2"), .editor = Editor::Combo});
    addField({.field = "dzxh2", .label = S("车型")});
    addField({.field = "dzpl2", .label = S("排量")});
    addField({.field = "dzjg2", .label = S("价格")});
    addField({.field = "jpgzd2", .label = S("竞品2关注点"), .editor = Editor::Combo});
    addField({.field = "clsyd", .label = S("车辆使用地"), .editor = Editor::Combo});
    addField({.field = "clspd", .label = S("车辆上牌地"), .required = true});
    addField({.field = "fqfk", .label = S("是否分期付款"), .codes = {S("是"), S("否"), S("租赁")}});
    addField({.field = "zhyx", .label = S("置换意向"), .codes = {S("有"), S("无")}});
    addField({.field = "pgyx", .label = S("评估意向"), .codes = {S("是"), S("否"), S("租赁")}});
    addField({.field = "ghyy", .label = S("关怀意愿"), .codes = yesNo});
    // Closed to typing, but it gets the button "选" beside it further down.
    addField({.field = "schdmc", .label = S("市场活动"), .readOnly = true});
    // As soon as this number is filled, gj_btnClick refuses new follow-ups.
    addField({.field = "htbh", .label = S("合同编号"), .readOnly = true});
    addField({.field = "qyrq", .label = S("签约日期"), .readOnly = true});
    // From here each field has a row to itself, which gives the two memos the full width. Moving a
    // short field below this line would stretch it the same way.
    setFieldsPerRow(1);
    addField({.field = "pjyq", .label = S("洽谈内容"), .editor = Editor::Memo, .required = true});
    addField({.field = "bz", .label = S("备注及建议"), .editor = Editor::Memo});

    page(S("相关审核"));
    // The number per row still stands at one from the memos of the page before, so it has to be
    // set again for the auditor and the time to share a row.
    setFieldsPerRow(2);
    // sh_btnClick fills this field and the time next to it, and cxsh_btnClick empties both along
    // with the remark. Neither is read-only, and both are watched by the event filter.
    addField({.field = "qrr", .label = S("审核人")});
    addField({.field = "qrsj", .label = S("审核时间")});
    setFieldsPerRow(1);
    addField({.field = "shpz", .label = S("批注"), .editor = Editor::Memo});
    // Lets go of the last page's grid, so that it is no longer the target for fields.
    setFieldGrid(nullptr);
    for (int i = 0; i < Pages->count(); ++i) {
        auto* grid = qobject_cast<QGridLayout*>(Pages->widget(i)->layout());
        // The index rowCount() is the first unused row. With rows 0 to 2 in use, row 3 gets the
        // stretch, takes up the spare height and keeps the fields together at the top. This runs
        // after the gender row is in place, so that row stays among the fields.
        grid->setRowStretch(grid->rowCount(), 1);
    }

    // The follow-ups of the prospect.
    gjGrid = new DataGrid(this);
    gjGrid->setObjectName(QStringLiteral("gjGrid"));
    // The grid shows the shared dataset dm->cds_gkjdgj, the same one that gj_btnClick appends to,
    // so a new follow-up needs no copying into the grid.
    gjGrid->setDataSet(dm->cds_gkjdgj);
    gjGrid->setColumns(FollowUpGridColumns());
    bodyLayout()->addWidget(gjGrid);
    // The double click runs through RunAction, as the attached buttons do, instead of calling the
    // handler bare.
    connect(gjGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunAction({}, [this] { gjGridDblClick(); }); });

    // Keys and exits of the fields.
    auto* mobileEdit = qobject_cast<DigitEdit*>(control(QStringLiteral("lxdh")));
    // No extra characters besides digits are allowed in the mobile, and a twelfth character is not
    // taken.
    mobileEdit->setExtraChars(QString());
    mobileEdit->setMaxLength(11);
    // The cast passes over controls that are not digit editors, so the point is allowed only where
    // the field was declared with one; of these three that is xcgjrq.
    for (const char* f : {"sxrs", "lfcs", "xcgjrq"})
        if (auto* e = qobject_cast<DigitEdit*>(control(QString::fromUtf8(f))))
            e->setExtraChars(QStringLiteral("."));
    // The result of control() is used unchecked, so every name here must have been added above.
    // Removing a field from the pages means removing it from this list as well.
    for (const char* f : {"lxdh", "lxr", "khdw", "xcgjrq", "ldsj", "qrr", "qrsj"})
        control(QString::fromUtf8(f))->installEventFilter(this);
    control(QStringLiteral("xh"))->installEventFilter(this);
    // These three have fixed codes but must also accept text outside them. combo() returns null
    // for any other kind of control, so a field listed here has to stay a combo box.
    for (const char* f : {"stry", "nld", "gcxz"})
        combo(QString::fromUtf8(f))->setListOnly(false);
    // The level and the address react to a chosen value. Province, city and district each have a
    // handler of their own; szqy, the last step of the address, has nothing below it and needs
    // none.
    connect(combo(QStringLiteral("khlb")), &DBComboBox::valueChosen, this, [this] { levelChosen(); });
    connect(combo(QStringLiteral("sf")), &DBComboBox::valueChosen, this, [this] { provinceChanged(); });
    connect(combo(QStringLiteral("cs")), &DBComboBox::valueChosen, this, [this] { cityChanged(); });
    connect(combo(QStringLiteral("xq")), &DBComboBox::valueChosen, this, [this] { districtChanged(); });

    xcgjrq_btn = attachButton(QStringLiteral("xcgjrq"), QStringLiteral("..."), [this] { xcgjrq_btnClick(); });
    ecjqrq_btn = attachButton(QStringLiteral("ecjqrq"), QStringLiteral("..."), [this] { ecjqrq_btnClick(); });
    gzd_btn = attachButton(QStringLiteral("gzd"), S("多选"), [this] { gzd_btnClick(); });
    schd_btn = attachButton(QStringLiteral("schdmc"), S("选"), [this] { schd_btnClick(); });
    // attachButton names a button after its field and not after the member, so this one is found
    // as "sj_btn", schd_btn as "schdmc_btn" and q_btn as "lxdh_btn".
    sjxx_btn = attachButton(QStringLiteral("sj"), S("详细"), [this] { sjxx_btnClick(); });
    q_btn = attachButton(QStringLiteral("lxdh"), S("取"), [this] { q_btnClick(); });
    // Stays out of sight until other code shows it.
    q_btn->setVisible(false);
}

// Creates the actions in the order of the calls and then sets the starting state of the audit
// buttons.
void Tgkjdxjf::buildButtons() {
    // Gives the action its object name and passes it on, so creation and naming fit in one
    // statement. The names equal the members, because callers find buttons by object name to
    // disable them; renaming one breaks such a caller without a compiler error.
    auto named = [](FormAction* a, const char* name) {
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    // This action and btx_btn are the only two here that carry a right code; the others are added
    // without one.
    gj_btn = named(
        addAction({.caption = S("跟进"), .rightCode = QStringLiteral("B010211")}, [this] { gj_btnClick(); }),
        "gj_btn");
    gj_btn->setToolTip(S("新建一个跟进记录"));
    save_btn = named(addAction({.caption = S("保存")}, [this] { save_btnClick(); }), "save_btn");
    sm_btn = named(addAction({.caption = S("说明")}, [this] { sm_btnClick(); }), "sm_btn");
    dx_btn = named(addAction({.caption = S("短信")}, [this] { dx_btnClick(); }), "dx_btn");
    sh_btn = named(addAction({.caption = S("审核")}, [this] { sh_btnClick(); }), "sh_btn");
    cxsh_btn = named(addAction({.caption = S("撤销审核")}, [this] { cxsh_btnClick(); }), "cxsh_btn");
    dd_btn = named(addAction({.caption = S("订单")}, [this] { dd_btnClick(); }), "dd_btn");
    dd_btn->setToolTip(S("新建一个销售订单"));
    fy_btn = named(addAction({.caption = S("放音")}, [this] { fy_btnClick(); }), "fy_btn");
    fy_btn->setToolTip(S("播放电话录音"));
    fz_btn = named(addAction({.caption = S("复制")}, [this] { fz_btnClick(); }), "fz_btn");
    fz_btn->setToolTip(S("将客户信息复制到目标厂家系统"));
    tq_btn = named(addAction({.caption = S("提取")}, [this] { tq_btnClick(); }), "tq_btn");
    tq_btn->setToolTip(S("从目标厂家系统提取数据到当前的客户信息。"));
    btx_btn = named(addAction({.caption = S("必填项设置"), .rightCode = QStringLiteral("B010212")},
                              [this] { btx_btnClick(); }),
                    "btx_btn");
    close_btn = named(addAction({.caption = S("关闭")}, [this] { close(); }), "close_btn");
    // The audit buttons wait for the audit list to enable (and press) them.
    sh_btn->setEnabled(false);
    // Disabling would leave the button in view, so the widget showing the caption is looked up and
    // hidden. The comparison is exact, so "撤销审核" stays visible. The loop must run after the
    // actions are added, and the text must match the caption given to sh_btn above.
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->text() == S("审核")) b->setVisible(false);
    // Unlike the audit button, this one remains visible and is only disabled.
    cxsh_btn->setEnabled(false);
}

// Null when the field's control is of another kind. The callers in buildPages use the result
// directly, so they name only fields built as combo boxes.
DBComboBox* Tgkjdxjf::combo(const QString& field) const {
    return qobject_cast<DBComboBox*>(control(field));
}

// Puts a small button beside the control of a field that has been added already, and runs the body
// through RunAction on each click. The body is moved into the connection, which keeps it for as
// long as the button lives.
QPushButton* Tgkjdxjf::attachButton(const QString& field, const QString& caption,
                                    std::function<void()> body) {
    auto* button = new QPushButton(caption);
    // Derived from the field alone, so a second button on the same field would get the same name.
    button->setObjectName(field + QStringLiteral("_btn"));
    PutBesideControl(control(field), button);
    connect(button, &QPushButton::clicked, this, [body = std::move(body)] { RunAction({}, body); });
    return button;
}

// A trimmed value from the editor's dataset. A missing or closed dataset, an unknown field and a
// blank value all give the empty string, so callers such as gj_btnClick need only isEmpty(); they
// cannot tell these cases apart.
QString Tgkjdxjf::text(const QString& field) const {
    ClientDataSet* ds = master();
    Field* f = ds && ds->Active() ? ds->FindField(field) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}


} // namespace tarvik
