/*
 * Edits one customer archive, the current row of the shared dataset dm->cds_khda, together with
 * its family members in a second dataset. The constructor builds toolbar, vehicle panel, tabs and
 * drop-down lists in that order, and firstShown then sets which boxes can be edited. Typed text is
 * checked or completed when a box loses focus and written to the archive row. Saving runs
 * checkRules and then afterSave; auditing saves pending edits first, sets the audit on the server,
 * may copy the archive to the after-sales system and closes the dialog. An archive whose zt is "1"
 * or higher opens locked.
 */
#include "care/khdanr.h"

#include "care/caresql.h"
#include "core/configure.h"
#include "core/datam.h"
#include "core/formparts.h"
#include "core/mainwindow.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "core/sjxz.h"
#include "platform/data/applyerrors.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/prospectlinks.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Typing in one of these boxes marks it in editedDates_, and leaving it then runs leaveDate.
// birthday and khsr are not among them, because eventFilter can fill those two from the identity
// numbers.
const char* const kRecordCheckedDates[] = {"kprq", "tbrq", "jbrq", "xsrq", "lzrq"};
// These fields get the common date button. tcrq is left out because its value also carries a time,
// so buildPages gives it a button of its own.
const char* const kRecordPickedDates[] = {"birthday", "khsr", "kprq", "xsrq", "lzrq", "tbrq", "jbrq"};


// Built anew on each call, so a list query runs with the DealerCode in force when the list drops
// down, not the one from when the form was built.
Params recordDealer() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

// Must run before a field of the archive row is written from code, as a row in browse state takes
// no values. A row already being edited or inserted is left as it is, so earlier unposted input is
// kept.
void recordEditing(ClientDataSet* ds) {
    if (ds->State() == dsBrowse) ds->Edit();
}

} // namespace

// A caller may pass the family dataset it already has open; without one the form opens and owns
// its own. family_ has to be settled before buildPages, which binds the grid to it, and setUpLists
// has to come after buildPages, because it looks up combo boxes that must exist by then.
Tkhdanrf::Tkhdanrf(ClientDataSet* family, QWidget* parent) : DocumentForm(dm->cds_khda, parent), family_(family) {
    setObjectName(QStringLiteral("khdanrf"));
    setWindowTitle(S("客户档案"));
    setCloseQuestionEnabled(false);
    setSaveWords({.failed = S("    保存客户档案失败！     ")});
    if (!family_) {
        // Opened by class name: the family of the current archive in a dataset of the form's own.
        ownFamily_ = std::make_unique<ClientDataSet>(QStringLiteral("cds_khda_jtcy"));
        ownFamily_->SetRemoteServer(dm->cds_pub->RemoteServer());
        ownFamily_->SetProviderName(QStringLiteral("dsp_pub"));
        family_ = ownFamily_.get();
        OpenWith(*family_, CareSql("family"), {{QStringLiteral("dph"), value("dph")}});
    }
    watchDataSet(family_);
    buildToolBar();
    buildVehiclePanel();
    buildPages();
    addDataSet(family_);
    setUpLists();
}

// The contracts dataset is shared, so it is closed only while it still holds the query that
// decorationClick opened. If another query has been put into it since, it stays open. The check on
// dm covers a form destroyed after the data module.
Tkhdanrf::~Tkhdanrf() {
    // The decoration viewer's contracts go with the record.
    if (dm && dm->cds_xsht->Active() && dm->cds_xsht->CommandText() == CareSql("delivered_contracts"))
        dm->cds_xsht->Close();
}

void Tkhdanrf::buildToolBar() {
    QToolBar* bar = CareToolBar(this, static_cast<QVBoxLayout*>(layout()), 0);
    bar->setObjectName(QStringLiteral("bsSkinToolBar1"));
    // Each tool gets its caption, right code, action and object name in one call. Save, audit and
    // withdrawal carry a right code; the other tools pass an empty one.
    auto add = [this, bar](const char* name, const char* caption, const char* right, std::function<void()> body) {
        return CareTool(this, bar, {.caption = S(caption), .rightCode = QLatin1String(right)}, std::move(body), name);
    };
    save_btn = add("save_btn", "保存", "B010812", [this] { saveClick(); });
    audit_btn = add("sh_btn", "审核", "B010810", [this] { auditClick(); });
    unaudit_btn = add("cx_btn", "撤消", "B010811", [this] { unauditClick(); });
    card_btn = add("fk_btn", "发卡", "", [] {});
    sms_btn = add("dx_btn", "短信", "", [this] { smsClick(); });
    attach_btn = add("fj_btn", "附件", "", [this] { attachClick(); });
    decoration_btn = add("zh_btn", "装潢", "", [this] { decorationClick(); });
    print_btn = add("print_btn", "打印", "", [this] { printClick(); });
    referral_btn = add("jsf_btn", "转介绍费", "", [this] { referralClick(); });
    gift_btn = add("zp_btn", "赠品证明", "", [this] { giftClick(); });
    close_btn = add("close_btn", "关闭", "", [this] { close(); });
}

void Tkhdanrf::buildVehiclePanel() {
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("VehiclePanel"));
    auto* grid = new QGridLayout(box);
    bodyLayout()->addWidget(box);
    setFieldGrid(grid);
    setFieldsPerRow(4);
    // Vehicle data is for reading only in this form. The readOnly mark set here is what firstShown
    // later uses to close these boxes.
    addField({.field = "dph", .label = S("车架号码"), .readOnly = true});
    for (const auto& [f, label] : {std::pair{"fdjh", "发动机号"}, {"hgzh", "合格证号"}, {"scrq", "生产日期"},
                                   {"pp", "品牌"}, {"cx", "车系"}, {"xh", "车型"}, {"clys", "车辆颜色"},
                                   {"pzlx", "配置"}, {"ns", "内饰"}, {"xzj", "选装件"}, {"wlh", "物料号"}})
        addField({.field = QLatin1String(f), .label = S(label), .editor = Editor::Text, .readOnly = true});
    // Ends the vehicle grid, so that a field added later does not land in this box by accident.
    setFieldGrid(nullptr);
    // beside the chassis number: 提取 (the vehicle cannot be changed here), 帮助 and the notice
    auto* beside = new QWidget(box);
    auto* row = new QHBoxLayout(beside);
    row->setContentsMargins(0, 0, 0, 0);
    tq_btn = new QPushButton(S("提取"), beside);
    tq_btn->setObjectName(QStringLiteral("tq_btn"));
    tq_btn->setEnabled(false);
    help_btn = new QPushButton(S("帮助"), beside);
    help_btn->setObjectName(QStringLiteral("bz_btn"));
    for (QPushButton* b : {tq_btn, help_btn}) {
        // Push buttons in a dialog are auto-default in Qt, so without this Enter pressed in a text
        // box could click one of them.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    auto* notice = new QLabel(S("注意:") + S("请仔细核对车架号码及相关车辆信息是否一致"), beside);
    notice->setObjectName(QStringLiteral("Notice"));
    row->addWidget(notice);
    PutBesideControl(control(QStringLiteral("dph")), beside);
    // Reserves room for a run of wide capital letters, so the buttons and the notice on the same
    // row cannot squeeze the chassis number until it is cut off.
    control(QStringLiteral("dph"))->setMinimumWidth(control(QStringLiteral("dph"))->fontMetrics().horizontalAdvance(
                                                        QStringLiteral("WWWWWWWWWWWWWWWWWW")));
    connect(help_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { helpClick(); }); });
}

// addField puts a field into whichever grid was set last, so the order of the setFieldGrid, group
// and addField calls decides where each box appears. The event and button wiring at the end looks
// controls up by field name and must therefore stay after all the fields have been added.
void Tkhdanrf::buildPages() {
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("bsSkinPageControl1"));
    bodyLayout()->addWidget(Pages, 1);
    auto page = [this](const QString& caption) {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        Pages->addTab(w, caption);
        return v;
    };
    // Also makes the new box the current grid: the addField calls that follow fill it until the
    // next group or setFieldGrid call.
    auto group = [this](QVBoxLayout* v, const QString& caption) {
        auto* box = new QGroupBox(caption);
        auto* grid = new QGridLayout(box);
        v->addWidget(box);
        setFieldGrid(grid);
    };
    // The leading empty entry lets an answer stay open, so "not asked" remains distinct from 否.
    const QStringList yesNo{QString(), S("是"), S("否")};
    using E = Editor;

    QVBoxLayout* customer = page(S("客户信息"));
    setFieldsPerRow(4);
    group(customer, S("车主"));
    addField({.field = "yhmc", .label = S("客户名称"), .editor = E::Text});
    addField({.field = "khxb", .label = S("客户性别"), .codes = {QString(), S("男"), S("女")}});
    addField({.field = "sheng", .label = S("省"), .editor = E::Combo});
    addField({.field = "city", .label = S("市"), .editor = E::Combo});
    addField({.field = "xq", .label = S("县"), .editor = E::Combo});
    addField({.field = "dz", .label = S("地址"), .editor = E::Text});
    addField({.field = "khsfzh", .label = S("身份证号"), .editor = E::Text});
    addField({.field = "yhdw", .label = S("工作单位"), .editor = E::Text});
    addField({.field = "khsr", .label = S("客户生日"), .editor = E::Digits});
    addField({.field = "dhqh", .label = S("客户电话"), .editor = E::Digits});
    addField({.field = "dwdh", .label = S("电话"), .editor = E::Digits});
    addField({.field = "clspd", .label = S("车辆上牌地"), .editor = E::Combo});
    addField({.field = "szqy", .label = S("乡镇/街道"), .editor = E::Combo});
    addField({.field = "gcnl_cz", .label = S("购车年龄"), .editor = E::Text, .readOnly = true});
    group(customer, S("联系人"));
    addField({.field = "lxr", .label = S("联系人"), .editor = E::Text});
    addField({.field = "lxdh", .label = S("联系手机"), .editor = E::Digits});
    addField({.field = "xb", .label = S("性别"), .codes = {QString(), S("男"), S("女")}});
    addField({.field = "sfzh", .label = S("身份证"), .editor = E::Text});
    addField({.field = "birthday", .label = S("生日"), .editor = E::Text});
    addField({.field = "whcd",
              .label = S("文化程度"),
              .codes = {QString(), S("小学"), S("初中"), S("高中"), S("中专"), S("大专"), S("本科"), S("研究生")}});
    addField({.field = "zy", .label = S("行业"), .editor = E::Combo});
    addField({.field = "lxrhy", .label = S("职业"), .editor = E::Text});
    addField({.field = "qq", .label = S("QQ"), .editor = E::Digits});
    addField({.field = "wxh", .label = S("微信号"), .editor = E::Text});
    addField({.field = "sfgzwx", .label = S("是否关注微信"), .codes = yesNo});
    addField({.field = "email", .label = S("电子邮箱"), .editor = E::Text});
    addField({.field = "grah", .label = S("个人爱好"), .editor = E::Text});
    addField({.field = "sfhy", .label = S("是否入会会员"), .codes = yesNo});
    addField({.field = "hykh", .label = S("会员卡卡号"), .editor = E::Text});
    addField({.field = "lxrdw", .label = S("单位名称"), .editor = E::Text});
    addField({.field = "lxrdwdz", .label = S("单位地址"), .editor = E::Text});
    addField({.field = "lxrdz", .label = S("现居住地址"), .editor = E::Text});
    addField({.field = "czdh", .label = S("传真"), .editor = E::Text});
    addField({.field = "khtsjh",
              .label = S("特殊记号"),
              .codes = {QString(), S("★"), S("●"), S("☆"), S("◎"), S("＃"), S("▲"), S("■"), S("◆"), S("○"),
                        S("※")}});
    addField({.field = "hyqk", .label = S("婚姻情况"), .codes = {QString(), S("已婚"), S("未婚")}});
    addField({.field = "gcnl_lxr", .label = S("购车年龄"), .editor = E::Text, .readOnly = true});
    auto* rest = new QGridLayout;
    customer->addLayout(rest);
    // Takes up the spare height below the last fields, so the groups keep their natural size at
    // the top of the page.
    customer->addStretch(1);
    setFieldGrid(rest);
    addField({.field = "jsy", .label = S("驾驶员"), .editor = E::Text});
    addField({.field = "jsydh", .label = S("驾驶员电话"), .editor = E::Text});
    addField({.field = "srsp", .label = S("收入水平"), .editor = E::Combo});
    addField({.field = "yb", .label = S("邮编"), .editor = E::Digits});
    addField({.field = "xxly", .label = S("信息来源"), .editor = E::Combo});
    addField({.field = "jsr", .label = S("介绍人"), .editor = E::Text});
    addField({.field = "jsrdh", .label = S("介绍人电话"), .editor = E::Text});
    addField({.field = "jsrcph", .label = S("介绍人车牌"), .editor = E::Text});
    addField({.field = "jsrdph", .label = S("介绍人车架号"), .editor = E::Text});
    addField({.field = "jsrgcrq", .label = S("介绍人购车日期"), .editor = E::Text});
    addField({.field = "jsfy", .label = S("介绍费"), .editor = E::Digits});
    addField({.field = "jscs", .label = S("介绍次数"), .editor = E::Text, .readOnly = true});
    addField({.field = "ghyy", .label = S("关怀意愿"), .codes = {QString(), S("是"), S("否")}});
    addField({.field = "gmxg",
              .label = S("购买习惯"),
              .codes = {QString(), S("自身因素(现金、按揭)"), S("社会因素"), S("产品因素")}});
    addField({.field = "dzcx", .label = S("关注竞品"), .editor = E::Combo});
    addField({.field = "nld",
              .label = S("年龄段"),
              .codes = {QString(), S("<20"), S("20-30"), S("30-40"), S("40-50"), S(">50")}});

    QVBoxLayout* sale = page(S("销售信息"));
    auto* saleGrid = new QGridLayout;
    sale->addLayout(saleGrid);
    setFieldGrid(saleGrid);
    addField({.field = "xsy", .label = S("销售员"), .editor = E::Combo});
    addField({.field = "xsjg", .label = S("销售指导价"), .editor = E::Digits});
    addField({.field = "qtfy", .label = S("总费用"), .editor = E::Digits});
    addField({.field = "clyt", .label = S("车辆用途"), .editor = E::Combo});
    addField({.field = "kprq", .label = S("开票日期"), .editor = E::Text});
    addField({.field = "kpdj", .label = S("机动车销售统一发票号"), .editor = E::Digits});
    addField({.field = "tcrq", .label = S("交车日期"), .editor = E::Text});
    addField({.field = "jcr", .label = S("交车人"), .editor = E::Text});
    addField({.field = "xsrq", .label = S("购车日期"), .editor = E::Text});
    addField({.field = "lzrq", .label = S("领证日期"), .editor = E::Text});
    addField({.field = "cph", .label = S("车牌号"), .editor = E::Text});
    addField({.field = "kpjg", .label = S("开票价格"), .editor = E::Digits});
    addField({.field = "fgsh", .label = S("销售网点"), .editor = E::Combo});
    addField({.field = "fgsjc", .label = S("销售网点简称"), .editor = E::Text, .readOnly = true});
    addField({.field = "cbgs", .label = S("承保公司"), .editor = E::Combo});
    addField({.field = "gcxz",
              .label = S("购车形态"),
              .codes = {QString(), S("观看新车"), S("首次购车"), S("更换新车"), S("增购车辆"), S("本品牌换购"),
                        S("他品牌换购"), S("其它")}});
    addField({.field = "pf", .label = S("评分"), .editor = E::Text});
    addField({.field = "tbrq", .label = S("投保日期"), .editor = E::Text});
    addField({.field = "jbrq", .label = S("结保日期"), .editor = E::Text});
    addField({.field = "ywlx", .label = S("业务类型"), .editor = E::Text});
    addField({.field = "xslx", .label = S("销售类型"), .editor = E::Text});
    addField({.field = "jxsjc", .label = S("经销商简称"), .editor = E::Text, .readOnly = true});
    addField({.field = "issjc", .label = S("试驾车"), .editor = E::Check});
    // The two memo boxes each take a whole row. The setting stays in force until it is changed
    // again, so fields added after this point would also come one to a row.
    setFieldsPerRow(1);
    auto* memos = new QGridLayout;
    sale->addLayout(memos);
    setFieldGrid(memos);
    addField({.field = "wqzh", .label = S("客户未取物品"), .editor = E::Memo});
    addField({.field = "memo", .label = S("备注"), .editor = E::Memo});
    setFieldGrid(nullptr);
    xslx_label = label(QStringLiteral("xslx"));
    // The field is xslx at every site; only its caption depends on the site profile.
    if (CurrentSiteProfile().salesTypeIsCustomerType) xslx_label->setText(S("客户类型"));

    QVBoxLayout* familyPage = page(S("家庭状况"));
    FamilyGrid = new DataGrid;
    FamilyGrid->setObjectName(QStringLiteral("FamilyGrid"));
    FamilyGrid->setDataSet(family_);
    FamilyGrid->setColumns({{QStringLiteral("jtcyxm"), S("姓名")},
                            {QStringLiteral("jtcycw"), S("称谓")},
                            {QStringLiteral("jtcysr"), S("生日")},
                            {QStringLiteral("jtcyzy"), S("职业")}});
    // The grid starts read-only, so a member cannot be changed by a stray key. familyAdd and
    // familyEdit open it for typing, and it then stays open while the form lives.
    FamilyGrid->setEditable(false);
    FamilyGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    familyPage->addWidget(FamilyGrid);
    connect(FamilyGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(S("增加"), this, [this] { RunGuarded([this] { familyAdd(); }); });
        menu.addAction(S("修改"), this, [this] { RunGuarded([this] { familyEdit(); }); });
        menu.addAction(S("删除"), this, [this] { RunGuarded([this] { familyDelete(); }); });
        // Qt reports the menu position of a scrolling view in viewport coordinates, so it is the
        // viewport that converts it; going through the grid itself would shift the menu by the
        // header and frame.
        menu.exec(FamilyGrid->viewport()->mapToGlobal(at));
    });

    // keys, exits and date buttons
    for (const char* f : {"dhqh", "dwdh", "khsr", "lxdh", "qq", "yb"})
        if (auto* e = qobject_cast<DigitEdit*>(control(QLatin1String(f)))) e->setExtraChars(QString());
    // The invoice number box gives up its clipboard keys as well, which the loop above does not do
    // for the phone, birthday, QQ and postcode boxes.
    if (auto* e = qobject_cast<DigitEdit*>(control(QStringLiteral("kpdj")))) {
        e->setExtraChars(QString());
        e->setClipboardKeys(false);
    }
    for (const char* f : kRecordPickedDates)
        AddDateButton(control(QLatin1String(f)), master(), QLatin1String(f));
    tcrq_btn = new QPushButton(QStringLiteral("..."), this);
    tcrq_btn->setObjectName(QStringLiteral("tcrq_btn"));
    tcrq_btn->setAutoDefault(false);
    tcrq_btn->setMaximumWidth(28);
    PutBesideControl(control(QStringLiteral("tcrq")), tcrq_btn);
    connect(tcrq_btn, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (!master()->Active()) return;
            Tsjxz_f picker(this);
            QString day;
            picker.PickDate(day);
            // An empty day means that nothing was picked, and the delivery date already in the
            // record stays.
            if (day.isEmpty()) return;
            QString date, time;
            GetServerDate(&date, &time);
            recordEditing(master());
            // The stored stamp is the picked day followed directly by the server's current time.
            // GetServerDate hands back both parts, but its date is not used here.
            master()->FieldByName(QStringLiteral("tcrq")).SetAsString(day + time);
        });
    });
    for (const char* f : kRecordCheckedDates) {
        auto* e = qobject_cast<QLineEdit*>(control(QLatin1String(f)));
        // textEdited fires for the user's typing and not for text set by code, so loading a record
        // or filling the box from the field marks nothing. A stored date is therefore not checked
        // just because the cursor passes through its box.
        connect(e, &QLineEdit::textEdited, this, [this, f] { editedDates_.insert(QLatin1String(f)); });
        e->installEventFilter(this);
    }
    // These three need no edit mark: their text is looked at each time focus leaves them.
    for (const char* f : {"tcrq", "sfzh", "khsfzh"})
        control(QLatin1String(f))->installEventFilter(this);
    connect(combo("xxly"), &DBComboBox::valueChosen, this, [this] { RunGuarded([this] { sourceChosen(); }); });
    connect(combo("sfhy"), &DBComboBox::valueChosen, this, [this] { RunGuarded([this] { memberChosen(); }); });
    connect(combo("fgsh"), &DBComboBox::valueChosen, this, [this] { RunGuarded([this] { outletChosen(); }); });
}

// Gives null when the field has no control or its control is not a combo box. The callers here use
// the result unchecked, so a name passed in must belong to a field built with a list.
DBComboBox* Tkhdanrf::combo(const char* field) const {
    return qobject_cast<DBComboBox*>(control(QLatin1String(field)));
}

// Each list is a function that runs its query on demand. With typing true (xsy, dzcx and fgsh) a
// text outside the list is accepted too; with false the value must come from the list.
void Tkhdanrf::setUpLists() {
    // Filled anew from the database each time a list drops down.
    auto fill = [this](const char* field, std::function<QStringList()> items, bool typing) {
        DBComboBox* c = combo(field);
        c->setDropDownFill(items);
        c->setListOnly(!typing);
    };
    fill("xsy", [] { return CareValues("salespeople", recordDealer()); }, true);
    fill("clspd", [] { return CareValues("regions", recordDealer()); }, false);
    fill("szqy", [] { return CareValues("regions", recordDealer()); }, false);
    fill("srsp", [] { return CareValues("income_levels"); }, false);
    fill("zy", [] { return CareValues("occupations"); }, false);
    fill("xxly", [] { return CareValues("sources"); }, false);
    fill("cbgs", [] { return CareValues("insurers"); }, false);
    fill("clyt", [] { return CareValues("usages"); }, false);
    fill("sheng", [] { return CareValues("provinces"); }, false);
    // Reads the province box at the moment the list drops down. With 江苏 shown in sheng, the query
    // gets sf = 江苏; after a change to 浙江, the next drop asks for 浙江 with no further wiring. The
    // county list depends on both province and city in the same way.
    fill("city", [this] { return CareValues("cities", {{QStringLiteral("sf"), shown("sheng")}}); }, false);
    fill("xq",
         [this] {
             return CareValues("counties", {{QStringLiteral("sf"), shown("sheng")}, {QStringLiteral("cs"), shown("city")}});
         },
         false);
    fill("dzcx", [] { return CareValues("competitors", recordDealer()); }, true);
    fill("fgsh", [] { return CareValues("outlets", recordDealer()); }, true);
    // The fixed lists: picked only where the record says so.
    for (const char* f : {"khxb", "ghyy", "xb", "whcd", "khtsjh"})
        combo(f)->setListOnly(true);
    for (const char* f : {"sfgzwx", "sfhy", "hyqk", "gcxz", "nld", "gmxg"})
        combo(f)->setListOnly(false);
}

// The text now in the box, trimmed, including input that has not reached the record. Checks and
// reactions to a choice use this one, while value() reads what the record holds.
QString Tkhdanrf::shown(const char* field) const {
    return ControlText(control(QLatin1String(field))).trimmed();
}

// Answers an empty string for a closed dataset or an unknown field as well as for an empty one.
// Status tests can thus be made without a guard: a missing zt compares below "1" and counts as not
// audited.
QString Tkhdanrf::value(const char* field) const {
    ClientDataSet* ds = master();
    const Field* f = ds && ds->Active() ? ds->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// ---------------------------------------------------------------- showing

void Tkhdanrf::firstShown() {
    RunGuarded([this] {
        for (const FieldSpec& f : fields())
            if (f.readOnly)
                if (QWidget* c = control(f.field)) ShowBoxEditable(c, false);
        // The second argument is false so that opening an archive only sets editability. With
        // true, a stored referrer would be wiped, and the record changed, merely by showing it.
        setReferrerEditable(SourceTakesReferrer(value("xxly")), false);
        control(QStringLiteral("hykh"))->setEnabled(true);
        ShowBoxEditable(control(QStringLiteral("hykh")), value("sfhy") == S("是"));
        // This is a text comparison: "" and "0" sort before "1" and leave the form open, while "1"
        // or "2" locks it. It has to come last, because the line for hykh above sets editability
        // from the membership alone and would reopen that box in a locked archive.
        if (value("zt") >= QLatin1String("1")) lock();
    });
}

// Setting locked_ keeps the later choice handlers from reopening boxes and stops the focus checks
// in eventFilter. The remark field memo stays editable even in an audited archive.
void Tkhdanrf::lock() {
    locked_ = true;
    audit_btn->setEnabled(false);
    for (const FieldSpec& f : fields())
        if (f.field != QLatin1String("memo"))
            if (QWidget* c = control(f.field)) ShowBoxEditable(c, false);
    // Push buttons are found by an object name ending in "_btn", so a new one joins the lock
    // through its name alone. Help is the exception and remains usable.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->objectName().endsWith(QLatin1String("_btn")) && b != help_btn) b->setEnabled(false);
}

// Clearing happens only when the referrer is switched off with empty set. A source that takes no
// referrer, chosen by the user, gives (false, true) and wipes the fields; the same source on
// opening gives (false, false) and merely closes the boxes. The loop below also keeps them closed
// in a locked archive, whatever is asked for.
void Tkhdanrf::setReferrerEditable(bool on, bool empty) {
    if (empty && !on) {
        recordEditing(master());
        for (const char* f : kReferrerFields)
            master()->FieldByName(QLatin1String(f)).Clear();
    }
    for (const char* f : kReferrerFields)
        ShowBoxEditable(control(QLatin1String(f)), on && !locked_);
}

// Works from the text in the box, since the choice may not have reached the record when the signal
// arrives.
void Tkhdanrf::sourceChosen() {
    setReferrerEditable(SourceTakesReferrer(shown("xxly")), true);
}

void Tkhdanrf::memberChosen() {
    ShowBoxEditable(control(QStringLiteral("hykh")), shown("sfhy") == S("是") && !locked_);
}

// fgsjc has a read-only box, so this lookup by dealer and outlet is how it follows a newly chosen
// outlet. Outlet codes are looked up within the dealer, hence both parameters.
void Tkhdanrf::outletChosen() {
    QString name;
    QueryString(CareSql("outlet_name"), QStringLiteral("fgsjc"), name,
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), shown("fgsh")}});
    recordEditing(master());
    master()->FieldByName(QStringLiteral("fgsjc")).SetAsString(name);
}

// Tells the boxes apart by object name, which must equal the field name. The event is always
// passed on to the base class, so a failed check does not swallow the focus change. A locked
// archive skips the checks.
bool Tkhdanrf::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !locked_) {
        const QString field = watched->objectName();
        RunGuarded([&] {
            if (editedDates_.contains(field))
                leaveDate(field);
            else if (field == QLatin1String("tcrq"))
                leaveDelivery();
            else if ((field == QLatin1String("sfzh") || field == QLatin1String("khsfzh"))) {
                // sfzh fills birthday and khsfzh fills khsr, replacing what was there each time
                // focus leaves a filled identity box. An empty identity leaves the birthday alone.
                const QString identity = ControlText(qobject_cast<QWidget*>(watched)).trimmed();
                if (!identity.isEmpty()) {
                    recordEditing(master());
                    master()
                        ->FieldByName(field == QLatin1String("sfzh") ? QStringLiteral("birthday") : QStringLiteral("khsr"))
                        .SetAsString(BirthdayOfIdentity(identity));
                }
            }
        });
    }
    return DocumentForm::eventFilter(watched, event);
}

// Runs only for boxes the user has typed in. The value written back is the one CheckArchiveDate
// returns, not the raw text, so the record gets the checker's form of the date. Removing the mark
// means the next exit without typing is not checked again.
bool Tkhdanrf::leaveDate(const QString& field) {
    auto* box = qobject_cast<QLineEdit*>(control(field));
    const QString typed = box->text();
    if (typed.trimmed().isEmpty()) {
        editedDates_.remove(field);
        return true;
    }
    const ArchiveDate d = CheckArchiveDate(typed);
    if (d.check != ArchiveDateCheck::Ok) {
        // The box keeps its mark: leaving it again checks again.
        MessageBox(ArchiveDateWarning(d.check), S("警告信息"), MsgIcon::Warning);
        box->setFocus();
        return false;
    }
    editedDates_.remove(field);
    recordEditing(master());
    master()->FieldByName(field).SetAsString(d.value);
    return true;
}

// An empty delivery date is allowed; a filled one must pass as a full stamp, the shape that the
// button beside the box produces.
bool Tkhdanrf::leaveDelivery() {
    const QString stamp = shown("tcrq");
    if (stamp.isEmpty() || IsDeliveryStamp(stamp)) return true;
    ShowInfo(S("交车日期输入有误，请重新输入！  "));
    return false;
}

// ---------------------------------------------------------------- family

void Tkhdanrf::familyAdd() {
    if (!family_->Active()) return;
    FamilyGrid->setEditable(true);
    family_->Append();
    // The new row is tied to the archive by its chassis number and posted at once. As dph is then
    // filled, checkRules insists on a name for the row before the archive can be saved.
    family_->FieldByName(QStringLiteral("dph")).SetAsString(value("dph"));
    family_->Post();
}

void Tkhdanrf::familyEdit() {
    if (!family_->Active()) return;
    FamilyGrid->setEditable(true);
    // Finishes a row still being typed, so the next change starts from a posted row.
    if (family_->State() != dsBrowse) family_->Post();
}

void Tkhdanrf::familyDelete() {
    if (!family_->Active() || family_->IsEmpty()) return;
    family_->Delete();
}

// ---------------------------------------------------------------- saving

bool Tkhdanrf::requirementsMet(const QVector<ArchiveRequirement>& list) {
    // Stops at the first empty box, so the order of the list decides which message appears and
    // where the cursor goes. It tests the text shown, so a value typed a moment ago counts.
    for (const ArchiveRequirement& r : list)
        if (shown(r.field).isEmpty()) {
            ShowInfo(S(r.message));
            if (QWidget* c = control(QLatin1String(r.field))) c->setFocus();
            return false;
        }
    return true;
}

// checked_ becomes true only when everything has passed. auditClick uses it to tell a refused
// check, which has already shown its own message, from a failed write, which still needs one.
bool Tkhdanrf::checkRules() {
    checked_ = false;
    if (!requirementsMet(SaveRequirements())) return false;
    QString date, time;
    GetServerDate(&date, &time);
    recordEditing(master());
    // Both stamps come from the server, so a wrong clock on the workstation does not enter the
    // record. They are written before Post so that they travel with the same row change.
    master()->FieldByName(QStringLiteral("zhxgsj")).SetAsString(date + time);
    master()->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    master()->Post();
    // The family members, from the first.
    if (family_->State() != dsBrowse) family_->Post();
    // The check moves through the family rows, so the current row is remembered. With the cursor
    // on row 3 and a nameless member in row 2, the loop stops and leaves the cursor on row 2,
    // where the user has to type; if all rows pass, it returns to row 3.
    const int at = family_->RecNo();
    bool ok = true;
    for (family_->First(); ok && !family_->Eof(); family_->Next()) {
        const QString dph = family_->FieldByName(QStringLiteral("dph")).AsString().trimmed();
        // A name is demanded only of rows that carry a chassis number.
        if (!dph.isEmpty() && family_->FieldByName(QStringLiteral("jtcyxm")).AsString().trimmed().isEmpty()) {
            ShowInfo(S("   家庭成员姓名不允许为空!   "));
            ok = false;
            break;
        }
        // The day to compare with is the server's, fetched at the top of this method.
        switch (CheckFamilyBirthday(family_->FieldByName(QStringLiteral("jtcysr")).AsString(), date)) {
        case FamilyBirthday::Later:
            ShowInfo(S(" 家庭成员生日不能大于今天，请重新输入！  "));
            ok = false;
            break;
        case FamilyBirthday::Wrong:
            ShowInfo(S(" 家庭成员生日输入有误，请重新输入！  "));
            ok = false;
            break;
        case FamilyBirthday::Ok:
            break;
        }
        // The breaks in the switch leave only the switch. Without this one the loop would call
        // Next() before testing ok, and the cursor would end up one row past the faulty member.
        if (!ok) break;
    }
    // An empty family has no row number to go back to, hence the test for at > 0.
    if (ok && at > 0) family_->SetRecNo(at);
    checked_ = ok;
    return ok;
}

// The platform's save: the archive's checks, then the family members'; a failure told in its words.
bool Tkhdanrf::saveClick() {
    // Tells afterSave that this is a save by button, which is reported and followed by a reload.
    // Despite its name, the flag closes nothing in this code.
    closeAfterSave_ = true;
    return save();
}

void Tkhdanrf::afterSave() {
    // The referral counts of the dealer's archives, per referrer.
    if (!value("jsr").isEmpty()) ExecServerSql(CareSql("referral_recount"), recordDealer());
    // The save inside auditClick ends here: it needs the recount above, but neither the message
    // nor the reload.
    if (!closeAfterSave_) return;
    ShowInfo(S("    已成功保存客户档案！     "));
    // Taken before the reload, since reopening moves the cursor off this archive; Locate then
    // brings it back.
    const QString dph = value("dph");
    ReopenQuietly(*master());
    master()->Locate(QStringLiteral("dph"), dph);
}

// Posts open rows first, because input still being edited is not yet in the change count. A
// renamed family member with an untouched archive gives 0 and 1, which already means unsaved. Note
// the side effect: both datasets are back in browse state afterwards.
bool Tkhdanrf::hasUnsavedEdits() {
    if (master()->State() != dsBrowse) master()->Post();
    if (family_->Active() && family_->State() != dsBrowse) family_->Post();
    return master()->ChangeCount() > 0 || (family_->Active() && family_->ChangeCount() > 0);
}

// ---------------------------------------------------------------- audit

void Tkhdanrf::auditClick() {
    ClientDataSet* ds = master();
    if (!ds->Active() || value("zt") >= QLatin1String("1")) return;
    if (!requirementsMet(AuditRequirements())) return;
    if (!AskYesNo(S("初审后将不能修改相关信息，确认审核通过吗？"))) return;
    // What was edited and not saved goes first, so that the audit covers what the form shows.
    if (hasUnsavedEdits()) {
        // Keeps afterSave from announcing a save and reloading the archive in the middle of the
        // audit. It is set back below whether or not the save worked.
        closeAfterSave_ = false;
        checked_ = false;
        const bool saved = DocumentForm::validate() && [this] {
            // Archive and family go to the server in one call with no errors allowed, so the audit
            // does not go ahead on a save that reported an error.
            if (ApplyUpdatesTogether({master(), family_}, 0) > 0) return false;
            afterSave();
            return true;
        }();
        closeAfterSave_ = true;
        if (!saved) {
            // If checked_ is false, the check has already told the user what is wrong. If it is
            // true, the write failed, and since this path goes round save(), the failure words
            // have to be shown here.
            if (checked_) ShowInfo(S("    保存客户档案失败！     "));
            return;
        }
    }
    QString date, time;
    GetServerDate(&date, &time);
    if (!ExecServerSql(CareSql("audit"), {{QStringLiteral("stamp"), date + time},
                                          {QStringLiteral("czy"), OperatorName},
                                          {QStringLiteral("jxsh"), DealerCode},
                                          {QStringLiteral("dph"), value("dph")}})) {
        ShowInfo(S("对该客户档案初审失败，请检查重试。"));
        return;
    }
    // Kept apart from the text because a copy can fail with nothing to add: a refusal for lack of
    // rights, or an error already told, sets copyFailed but leaves copyFailure empty.
    QString copyFailure;
    bool copyFailed = false;
    if (AfterSalesSync == QLatin1String("1")) {
        // An open connection to the after-sales server is reused; a new one is tried only when
        // there is none.
        const bool connected = (dm->main_sktcnt && dm->main_sktcnt->connected()) || ConnectAfterSalesServer();
        if (connected) {
            // Both updates together: the vehicle and its customer, or neither.
            const Params values = AfterSalesValues(*ds, DealerCode);
            // Both statements draw on one set of values, and each is handed only the parameters
            // that occur in it.
            const SqlBatch copy{{CareSql("aftersales_vehicle"), ParamsUsedBy(CareSql("aftersales_vehicle"), values)},
                                {CareSql("aftersales_customer"), ParamsUsedBy(CareSql("aftersales_customer"), values)}};
            try {
                const QString answer = RunSqlBatch(dm->main_sktcnt, copy);
                // Only the answer "1" counts as success; anything else is a failure and may carry
                // the reason as its text.
                copyFailed = answer != QLatin1String("1");
                if (copyFailed && !IsRightsRefusal(answer))
                    copyFailure = answer; // a refusal: told as received
            } catch (const Error& e) {
                LogCaught();
                copyFailed = true;
                if (!RefusalTold(e)) copyFailure = e.message();
            }
        }
    }
    ShowInfo(S("该客户档案初审成功。"));
    if (copyFailed) ShowWarning(S("客户档案已初审，但未能复制到售后系统：") + copyFailure);
    // An edit still open on the shared dataset is dropped before closing, so the row is not left
    // in edit state for whoever uses it next.
    if (ds->State() != dsBrowse) ds->Cancel();
    accept();
}

// Unlike the audit, this saves nothing first: an edit still open on the archive row is cancelled
// once the server has withdrawn the audit. If the server refuses, the dialog and the edit stay as
// they are.
void Tkhdanrf::unauditClick() {
    if (!master()->Active()) return;
    if (!ExecServerSql(CareSql("unaudit"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), value("dph")}})) {
        ShowInfo(S("对该客户档案撤消失败，请检查重试。"));
        return;
    }
    ShowInfo(S("该客户档案撤消成功。"));
    if (master()->State() != dsBrowse) master()->Cancel();
    accept();
}

// ---------------------------------------------------------------- other buttons

void Tkhdanrf::smsClick() {
    // Takes number and name from the boxes, so a phone number just typed is used before it has
    // been saved.
    OpenTextMessage(shown("lxdh"), shown("yhmc"));
}

void Tkhdanrf::attachClick() {
    if (!master()->Active()) return;
    ShowFormModal({.className = QStringLiteral("Tkhdascfjf")});
}

// The contracts are opened in the shared dataset before the viewer is shown. The viewer's add,
// save and delete buttons are disabled, so it serves only for looking. The destructor recognises
// this query by its text and closes it.
void Tkhdanrf::decorationClick() {
    OpenWith(*dm->cds_xsht, CareSql("delivered_contracts"), {{QStringLiteral("jxsh"), DealerCode},
                                                            {QStringLiteral("dph"), value("dph")}});
    ShowFormModal({.className = QStringLiteral("Txszsf"), .disabled = {S("增加"), S("保存"), S("删除")}});
}

void Tkhdanrf::printClick() {
    // Without a report host nothing is shown. Otherwise the variable must be set before the host
    // is moved into the preview, after which it no longer belongs to this method.
    if (auto host = NewReportHost(QStringLiteral("\\report\\khda.rmf"))) {
        host->SetVariable(QStringLiteral("czymc"), OperatorName);
        ShowReportPreview(std::move(host));
    }
}

void Tkhdanrf::giftClick() {
    if (!master()->Active() || master()->IsEmpty()) return;
    if (auto host = NewReportHost(QStringLiteral("\\report\\zszm_mevo.rmf")))
        ShowReportPreview(std::move(host));
}

// The fee is tested before the status, so an archive without a referral fee gets that message even
// when it is not audited. A fee of 500 with zt "0" is refused as unconfirmed; with zt "1" it is
// printed, the amount also being passed in Chinese words.
void Tkhdanrf::referralClick() {
    ClientDataSet* ds = master();
    if (!ds->Active() || ds->IsEmpty()) return;
    const double fee = ds->FieldByName(QStringLiteral("jsfy")).AsFloat();
    if (fee == 0) {
        ShowInfo(S("此款项没有转介绍费。"));
        return;
    }
    if (value("zt") < QLatin1String("1")) {
        ShowInfo(S("该转介绍费还未确认,不能打印."));
        return;
    }
    if (auto host = NewReportHost(QStringLiteral("\\report\\jsf_sqd.rmf"))) {
        host->SetVariable(QStringLiteral("dxjsfy"), MoneyToChinese(fee));
        ShowReportPreview(std::move(host));
    }
}

void Tkhdanrf::helpClick() {
    QString text;
    // A query of its own, so reading the help text disturbs none of the datasets the form is bound
    // to.
    PrivateQuery q;
    q.open(CareSql("help"));
    // Joins the first column of each row with a line break after it: rows "a" and "b" become "a",
    // break, "b", break. No rows give an empty message.
    for (q->First(); !q->Eof(); q->Next())
        text += q->Fields(0).AsString() + QLatin1Char('\n');
    MessageBox(text, S("系统无法提取车辆信息帮助说明。"), MsgIcon::Information);
}

} // namespace tarvik
