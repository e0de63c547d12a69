/*
 * Edits one policy, held as the current row of dm->cds_bxdl, on a page built from a field table,
 * with its claims from dm2->cds_sglp on a second page. Premiums add up to hj, hj less bxyhje gives
 * ss, and ss is carried on to the contract, which contract() finds either in a private query or in
 * the contract editor's row. Saving checks and stores the policy, with status 0 for a new one;
 * confirming sets 1, and revoking sets 0 again. Confirmation needs the stored row, so saving
 * reloads it first.
 */
#include "insurance/bxnr.h"

#include "contracts/htxz.h"
#include "core/configure.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/formparts.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "insurance/bxrules.h"
#include "insurance/bxsql.h"
#include "insurance/sglp.h"
#include "platform/data/applyerrors.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/windowrules.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Chooses the control for a field: Pick is a list without free typing, Number a digit edit, Memo a
// bound memo, and the rest a plain edit that only Text leaves open for typing.
enum class Kind { Text, Number, Date, Pick, Memo, Shown };
// The field name is also the control's object name and its key in controls_, so every name looked
// up there by a literal must stay in the table below.
struct PolicyField {
    const char* field;
    const char* label;
    Kind kind;
};
// The policy page in reading order, two label/control pairs a row.
const PolicyField kPolicyFields[] = {
    {"htbh", "合同编号", Kind::Shown},       {"khlx", "客户类型", Kind::Pick},
    {"bdhm", "交强险保单号", Kind::Text},    {"sybdhm", "商业险保单号", Kind::Text},
    {"xsms", "销售模式", Kind::Pick},        {"cbgs", "承保公司", Kind::Pick},
    {"tbr", "投保人", Kind::Text},           {"sbr", "受保人", Kind::Text},
    {"sfzh", "身份证号", Kind::Text},        {"lxr", "联系人", Kind::Text},
    {"lxdh", "联系电话", Kind::Text},        {"dz", "地址", Kind::Text},
    {"xsy", "销售员", Kind::Pick},           {"jbr", "经办人", Kind::Pick},
    {"jbrdm", "经办人工号", Kind::Shown},    {"fffs", "付款方式", Kind::Pick},
    {"tbrq", "投保日期", Kind::Date},        {"jbrq", "结保日期", Kind::Date},
    {"jfrq", "交费日期", Kind::Date},        {"qyrq", "签约日期", Kind::Date},
    {"jcrq", "交车日期", Kind::Date},        {"kprq", "开票日期", Kind::Date},
    {"fph", "发票号", Kind::Text},           {"dph", "底盘号", Kind::Text},
    {"fdjh", "发动机号", Kind::Text},        {"cph", "车牌号", Kind::Text},
    {"xh", "车型", Kind::Text},              {"clys", "颜色", Kind::Text},
    {"clzt", "车辆状态", Kind::Text},        {"zws", "座位数", Kind::Number},
    {"hdzz", "核定载质量", Kind::Text},      {"csx", "车损险", Kind::Number},
    {"dqx", "盗抢险", Kind::Number},         {"cshhx", "车身划痕险", Kind::Number},
    {"zrssx", "自燃损失险", Kind::Number},   {"csryzrx", "车上人员责任险", Kind::Number},
    {"blpsx", "玻璃破碎险", Kind::Number},   {"xzsbssx", "新增设备损失险", Kind::Number},
    {"cshwzrx", "车上货物责任险", Kind::Number}, {"dszzrx", "第三者责任险", Kind::Number},
    {"dszzrxed", "三责险保额", Kind::Pick},  {"wgszrx", "无过失责任险", Kind::Number},
    {"bjmpx", "不计免赔险", Kind::Number},   {"tssxx", "停驶损失险", Kind::Number},
    {"ssx", "涉水险", Kind::Number},         {"sjx", "司机险", Kind::Number},
    {"hsjx", "后视镜险", Kind::Number},      {"jqx", "交强险", Kind::Number},
    {"ccs", "车船税", Kind::Number},         {"bxf", "商业险", Kind::Number},
    {"qtx", "其它险", Kind::Number},         {"hj", "保费合计", Kind::Number},
    {"bxyhje", "保险优惠金额", Kind::Number}, {"bxyhr", "优惠人", Kind::Text},
    {"ss", "实收", Kind::Number},            {"bxcb", "保险成本", Kind::Number},
    {"jqxfl", "交强险返利(%)", Kind::Number}, {"syxfl", "商业险返利(%)", Kind::Number},
    {"qtxfl", "其它险返利(%)", Kind::Number}, {"csryxfl", "座位险返利(%)", Kind::Number},
    {"ybfl", "延保返利(%)", Kind::Number},   {"bxfh", "保险返还", Kind::Number},
    {"bxbzj", "续保保证金", Kind::Number},   {"ybsr", "延保收入", Kind::Number},
    {"ljpfje", "赔付累计金额", Kind::Shown}, {"shr", "确认人", Kind::Shown},
    {"shsj", "确认时间", Kind::Shown},       {"memo", "备注", Kind::Memo},
};

// Counts a missing data set or field as 0, so sums can be formed on rows that lack a column.
double number(const ClientDataSet* ds, const char* name) {
    const Field* f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsFloat() : 0.0;
}

// Skips a field the row does not have. The data set must already be in edit or insert state;
// callers see to that with editing().
void putNumber(ClientDataSet* ds, const char* name, double value) {
    if (Field* f = ds->FindField(QString::fromLatin1(name))) f->SetAsFloat(value);
}

// Touches browse state only, so a row being inserted stays an insert and an open edit goes on.
void editing(ClientDataSet* ds) {
    if (ds->State() == dsBrowse) ds->Edit();
}

} // namespace

// Builds both pages and binds the controls to the shared policy row. Values that are not bound,
// the sex and the contract's payment mode, are filled in later by firstShown.
Tbxnrf::Tbxnrf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("bxnrf"));
    setWindowTitle(S("保险代理"));
    ClientDataSet* ds = dm->cds_bxdl;
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    Close_btn = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    save_btn = AddToolAction(this, bar, S("保存"), [this] { saveClick(); });
    help_btn = AddToolAction(this, bar, S("说明"), [] {});
    sure_spbtn = AddToolAction(this, bar, {.caption = S("确认"), .rightCode = QStringLiteral("B030110")},
                               [this] { confirmClick(); });
    // Confirming and revoking start disabled. A save enables confirming, and the caller's request
    // can enable revoking for a confirmed policy.
    sure_spbtn->setEnabled(false);
    bsSkinSpeedButton2 = AddToolAction(this, bar, S("保险返利"), [this] { rebateClick(); });
    cx_spbtn = AddToolAction(this, bar, {.caption = S("撤销"), .rightCode = QStringLiteral("B030110")},
                             [this] { revokeClick(); });
    cx_spbtn->setEnabled(false);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("bsSkinPageControl1"));
    layout->addWidget(Pages, 1);
    auto* policyPage = new QWidget;
    auto* grid = new QGridLayout(policyPage);
    Pages->addTab(new FittingScrollArea(policyPage), S("投保信息"));
    int n = 0;
    // Lays out three label and control pairs to a grid row: item 4 goes to row 1, its label in
    // column 2 and its control in column 3.
    auto place = [&](const QString& label, QWidget* c) {
        grid->addWidget(new QLabel(label, policyPage), n / 3, (n % 3) * 2, Qt::AlignRight);
        grid->addWidget(c, n / 3, (n % 3) * 2 + 1);
        ++n;
    };
    for (const PolicyField& f : kPolicyFields) {
        const QString name = QLatin1String(f.field);
        QWidget* c = nullptr;
        switch (f.kind) {
        case Kind::Pick: {
            auto* box = new DBComboBox(policyPage);
            box->setDataField(ds, name);
            box->setListOnly(true);
            c = box;
            break;
        }
        case Kind::Number: {
            auto* e = new DigitEdit(policyPage);
            // Seats are whole numbers, so zws gets no decimal point; the amounts and percentages
            // do.
            e->setExtraChars(name == QLatin1String("zws") ? QString() : QStringLiteral("."));
            // With the clipboard keys off, text cannot be pasted in past the digit check.
            e->setClipboardKeys(false);
            e->setDataField(ds, name);
            c = e;
            break;
        }
        case Kind::Memo:
            c = CreateBoundControl(ds, {.field = name, .editor = Editor::Memo}, policyPage);
            break;
        default: {
            auto* e = new DBEdit(policyPage);
            e->setDataField(ds, name);
            // Date and Shown fields are read-only here; a date is set through the button added
            // below, a shown value by code.
            e->setReadOnly(f.kind != Kind::Text);
            c = e;
        }
        }
        c->setObjectName(name);
        controls_.insert(name, c);
        place(S(f.label), c);
        if (f.kind == Kind::Date) {
            QPushButton* b = AddDateButton(c, ds, name);
            // All date fields have four-letter names, so tbrq gives tbrq_btn.
            b->setObjectName(name.left(4) + QStringLiteral("_btn"));
        }
        // The contract number cannot be typed. It is chosen with this button or by a double click,
        // which the event filter catches.
        if (name == QLatin1String("htbh")) {
            tq_btn = new QPushButton(S("提取"), policyPage);
            tq_btn->setObjectName(QStringLiteral("tq_btn"));
            // Without this, Enter in one of the dialog's fields could press the button and open
            // the contract chooser.
            tq_btn->setAutoDefault(false);
            PutBesideControl(c, tq_btn);
            connect(tq_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { chooseContract(); }); });
            c->installEventFilter(this);
        }
    }
    // sex and the contract's payment mode
    auto* sex = new QWidget(policyPage);
    auto* sexRow = new QHBoxLayout(sex);
    sexRow->setContentsMargins(0, 0, 0, 0);
    // Not bound to the data set: firstShown sets the pair from xb and saveClick writes it back.
    rb_male = new QRadioButton(S("男"), sex);
    rb_male->setObjectName(QStringLiteral("rb_male"));
    rb_female = new QRadioButton(S("女"), sex);
    rb_female->setObjectName(QStringLiteral("rb_female"));
    sexRow->addWidget(rb_male);
    sexRow->addWidget(rb_female);
    place(S("性别"), sex);
    // A plain combo box, because the payment mode belongs to the contract and not to the policy
    // row the other controls are bound to.
    bxfkfs_cmb = new QComboBox(policyPage);
    bxfkfs_cmb->setObjectName(QStringLiteral("bxfkfs"));
    bxfkfs_cmb->addItems({QString(), S("自付"), S("代收")});
    place(S("保险付款方式"), bxfkfs_cmb);
    // activated fires for a choice by the user only, so the setCurrentText calls that show the
    // contract's mode do not count as a change.
    connect(bxfkfs_cmb, &QComboBox::activated, this,
            [this](int i) { RunGuarded([this, i] { payModeChosen(bxfkfs_cmb->itemText(i)); }); });

    // the pick lists
    auto pick = [this](const char* name) { return static_cast<DBComboBox*>(controls_.value(QLatin1String(name))); };
    // pick casts without checking, so it may be given only names that are Kind::Pick in the field
    // table.
    pick("khlx")->setItems({S("续保客户"), S("新保客户")});
    pick("xsms")->setItems({S("传统直销"), S("店销"), S("网销")});
    pick("fffs")->setItems({S("现金"), S("刷卡"), S("支票"), S("转账")});
    pick("dszzrxed")->setItems({S("20万"), S("30万"), S("50万"), S("100万"), S("150万")});
    // The insurers, salespeople and handling staff are read when their list is opened, not while
    // the window is built.
    FillOnOpen(pick("cbgs"), [] { return DistinctValues(BxSql("insurers"), {}); });
    FillOnOpen(pick("xsy"), [] { return DistinctValues(BxSql("salespeople"), {{QStringLiteral("jxsh"), DealerCode}}); });
    FillOnOpen(pick("jbr"),
               [] { return DistinctValues(BxSql("handling_staff"), {{QStringLiteral("jxsh"), DealerCode}}); });
    // The staff number jbrdm is read-only and follows the chosen name. A name without a match
    // leaves the old number in place.
    connect(pick("jbr"), &DBComboBox::valueChosen, this, [](const QString& name) {
        PrivateQuery q;
        try {
            if (q.open(BxSql("handling_staff_number"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zymc"), name}}))
                SetPolicyText(dm->cds_bxdl, "jbrdm", q.text(QStringLiteral("ZYGH")));
        } catch (const Error&) {
            LogCaught();
            // a failed look-up leaves the staff number as it was
        }
    });
    // the total and the received premium follow clicks, the gift amount its leaving
    controls_.value(QStringLiteral("hj"))->installEventFilter(this);
    controls_.value(QStringLiteral("ss"))->installEventFilter(this);
    controls_.value(QStringLiteral("bxyhje"))->installEventFilter(this);
    // Leaving a premium sums the total again.
    for (const char* premium : {"jqx", "ccs", "bxf", "qtx"})
        controls_.value(QLatin1String(premium))->installEventFilter(this);
    // What the operator changes in a policy still in "0" may be saved again.
    for (QWidget* w : std::as_const(controls_)) {
        // textEdited reports typing only, so values the data set puts into the edits, as in the
        // reload after a save, do not enable the save button.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            connect(edit, &QLineEdit::textEdited, this, [this] { offerSaveAgain(); });
        else if (auto* box = qobject_cast<DBComboBox*>(w))
            connect(box, &DBComboBox::valueChosen, this, [this] { offerSaveAgain(); });
    }

    // the claims page
    auto* claimsPage = new QWidget;
    auto* claimsLayout = new QVBoxLayout(claimsPage);
    auto* claimButtons = new QHBoxLayout;
    claimsLayout->addLayout(claimButtons);
    sgxj_btn = AddRowButton(claimButtons, this, "sgxj_btn", "增加", [this] { RunGuarded([this] { addClaim(); }); });
    bsSkinSpeedButton3 = AddRowButton(claimButtons, this, "bsSkinSpeedButton3", "删除",
                                      [this] { RunGuarded([this] { deleteClaim(); }); });
    dc_btn = AddRowButton(claimButtons, this, "dc_btn", "导出", [this] {
        RunGuarded([this] {
            if (HasRows(dm2->cds_sglp)) ExportGridToFile(dm2->cds_sglp, ClaimGrid);
        });
    });
    claimButtons->addStretch(1);
    ClaimGrid = new DataGrid(claimsPage);
    ClaimGrid->setObjectName(QStringLiteral("ClaimGrid"));
    ClaimGrid->setDataSet(dm2->cds_sglp);
    ClaimGrid->setColumns(ClaimColumns());
    claimsLayout->addWidget(ClaimGrid, 1);
    Pages->addTab(claimsPage, S("事故理赔"));
    connect(ClaimGrid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { openClaim(); }); });
    // Claims are read whenever the page is opened, so a policy that is only looked at costs no
    // claims query.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) RunGuarded([this] { showClaims(); });
    });

    // Closing with changes not saved asks before they are dropped.
    watchDataSet(ds);
}

Tbxnrf::~Tbxnrf() = default;

// Gives the contract behind the policy: the private copy once readContract has run, otherwise the
// contract editor's row. Fetch it anew after a call to readContract, which replaces the private
// query and with it the data set returned earlier.
ClientDataSet* Tbxnrf::contract() const {
    return own_ ? &own_->ds() : dm->cds_xsht;
}

QString Tbxnrf::field(const char* name) const {
    return PolicyText(dm->cds_bxdl, name);
}

// Reads by the contract number now in the policy row, so that row must be up to date first. A
// policy without a matching contract leaves the result empty, which the callers test for.
void Tbxnrf::readContract() {
    own_ = std::make_unique<PrivateQuery>();
    own_->open(BxSql("contract"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), field("htbh")}});
}

// Fills in what is not bound and applies the site's settings. The contract has to be settled
// first, since the payment mode is taken from it.
void Tbxnrf::firstShown() {
    ClientDataSet* ds = dm->cds_bxdl;
    // The list reads the contract apart; the contract editor's own row is used as it stands.
    if (CallerName == QLatin1String("bxdlf")) readContract();
    // Kept as the mode to compare with: saveClick recalculates the contract only if its mode
    // differs from this one, and payModeChosen passes it on for the memo.
    ShownPayMode = ContractPayMode(contract());
    bxfkfs_cmb->setCurrentText(ShownPayMode);
    const QString sex = field("xb");
    rb_male->setChecked(sex == S("男"));
    rb_female->setChecked(sex == S("女"));
    const SiteProfile& site = CurrentSiteProfile();
    if (site.dealersWithoutInsurancePremium.contains(DealerCode)) {
        controls_.value(QStringLiteral("bxf"))->hide();
    }
    // A site with its own customer types replaces the two standard ones set in the constructor.
    if (!site.insuranceCustomerTypes.isEmpty())
        static_cast<DBComboBox*>(controls_.value(QStringLiteral("khlx")))
            ->setItems(site.insuranceCustomerTypes);
    const QString zt = field("zt");
    if (OpenMode == QLatin1String("new") || zt.isEmpty() || zt == QLatin1String("0")) {
        // Acts only on a row still in browse state; policies coming from the list are already
        // being inserted or edited. Confirmed rows are left in browse state.
        if (ds->State() == dsBrowse && !ds->IsEmpty() && zt != QLatin1String("1") && zt != QLatin1String("2"))
            ds->Edit();
    }
}

// Recalculates on clicks and on leaving a field. Each event still goes on to the base class, so
// the control handles it as usual.
bool Tbxnrf::eventFilter(QObject* watched, QEvent* event) {
    const auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::MouseButtonPress) {
        if (w == controls_.value(QStringLiteral("hj"))) RunGuarded([this] { totalClick(); });
        if (w == controls_.value(QStringLiteral("ss"))) RunGuarded([this] { receivedClick(); });
    }
    if (w && event->type() == QEvent::MouseButtonDblClick && w == controls_.value(QStringLiteral("htbh")))
        RunGuarded([this] { chooseContract(); });
    if (w && event->type() == QEvent::FocusOut && w == controls_.value(QStringLiteral("bxyhje")))
        RunGuarded([this] { receivedClick(); });
    // Leaving a premium renews the total hj only. The received amount ss follows on a click, on
    // leaving bxyhje, or at the latest when the policy is saved.
    if (w && event->type() == QEvent::FocusOut) {
        for (const char* premium : {"jqx", "ccs", "bxf", "qtx"})
            if (w == controls_.value(QLatin1String(premium))) RunGuarded([this] { totalClick(); });
    }
    return EntryForm::eventFilter(watched, event);
}

// saveClick switches the button off after a success, and this switches it on again at the next
// change. The savedHere_ test keeps a save button the caller disabled from coming back by mere
// typing.
void Tbxnrf::offerSaveAgain() {
    const QString zt = field("zt");
    if (savedHere_ && (zt.isEmpty() || zt == QLatin1String("0"))) save_btn->setEnabled(true);
}

void Tbxnrf::totalClick() {
    ClientDataSet* ds = dm->cds_bxdl;
    // An empty data set is accepted only while a row is being inserted; otherwise there is no row
    // to hold the total.
    if (!ds->Active() || (ds->IsEmpty() && ds->State() != dsInsert)) return;
    editing(ds);
    putNumber(ds, "hj", PremiumTotal(ds));
}

// Derives the received premium: hj 5000 less bxyhje 300 gives ss 4700, which is handed to the
// contract row too. It returns false only if the policy data set is closed.
bool Tbxnrf::receivedClick() {
    ClientDataSet* ds = dm->cds_bxdl;
    if (!ds->Active()) return false;
    editing(ds);
    const double ss = number(ds, "hj") - number(ds, "bxyhje");
    putNumber(ds, "ss", ss);
    KeepContractReceived(contract(), ss);
    return true;
}

// Puts the new mode into the contract row in memory and a note about the change into the policy's
// memo. Nothing is stored yet; saveClick notices the differing mode and saves the contract's
// amounts along with the policy.
void Tbxnrf::payModeChosen(const QString& mode) {
    ClientDataSet* c = contract();
    ClientDataSet* ds = dm->cds_bxdl;
    if (!c || !c->Active() || c->IsEmpty()) return;
    editing(c);
    c->FieldByName(QStringLiteral("bxfkfs")).SetAsString(mode);
    editing(ds);
    // The present memo is passed in as well, because the returned text replaces the whole field.
    SetPolicyText(ds, "memo",
                  PayModeMemo({ServerDateCompact, OperatorName, PolicyText(c, "cwzt"), ShownPayMode, mode,
                               ds->FieldByName(QStringLiteral("memo")).AsString()}));
}

// Works out the contract's amounts for the changed payment mode. True means that amounts holds a
// posted row ready to be applied; the caller owns that query because it must live until the apply
// is done.
bool Tbxnrf::RecalcContractForPayMode(PrivateQuery& amounts) {
    ClientDataSet* c = contract();
    if (!c || !c->Active() || c->IsEmpty()) return false;
    const ContractRecalc r = RecalcForPayMode(c, number(dm->cds_bxdl, "ss"));
    // An empty statement means that this mode calls for no change to the contract.
    if (r.statement.isEmpty()) return false;
    // The contract's amounts as a row of their own, saved together with the policy.
    amounts.open(BxSql("contract_amounts"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), field("htbh")}});
    if (amounts->IsEmpty()) return false;
    // The statement tells which pair of amounts is meant: contract_expected writes ygzje and qkje,
    // any other sjzje and tkje.
    const bool expected = r.statement == QLatin1String("contract_expected");
    // The row to be saved and the contract row on hand get the same figures, so what is in memory
    // agrees with what is stored.
    for (ClientDataSet* row : {&amounts.ds(), c}) {
        editing(row);
        putNumber(row, expected ? "ygzje" : "sjzje", r.total);
        putNumber(row, expected ? "qkje" : "tkje", r.owed);
    }
    amounts->FieldByName(QStringLiteral("bxfkfs")).SetAsString(r.mode);
    amounts->Post();
    return true;
}

// True means refused, and the caller stops. The cursor goes to the empty field if the window has a
// control for it.
bool Tbxnrf::refuseEmpty(const char* fieldName, const char* message) {
    if (!field(fieldName).isEmpty()) return false;
    Say(S(message));
    if (QWidget* c = controls_.value(QLatin1String(fieldName))) c->setFocus();
    return true;
}

// Checks, completes and stores the policy. The window stays open afterwards, since confirming is a
// separate step that a successful save makes available.
void Tbxnrf::saveClick() {
    ClientDataSet* ds = dm->cds_bxdl;
    if (!ds->Active()) return;
    for (const auto& [f, message] : PolicySaveChecks())
        if (refuseEmpty(f, message)) return;
    // Must come before the test below, which looks at the ss computed here. With hj 0 and no
    // discount, ss is 0 and the save stops.
    receivedClick();
    const QString ss = field("ss");
    if (ss.isEmpty() || ss.toDouble() == 0.0) {
        Say(S("请输入保险费用。"));
        controls_.value(QStringLiteral("ss"))->setFocus();
        return;
    }
    if (refuseEmpty("jbr", "经办人不能为空。")) return;
    editing(ds);
    // Set for a new policy only, so a later save keeps the first creation date and branch.
    if (OpenMode == QLatin1String("new")) {
        SetPolicyText(ds, "jxsh", DealerCode);
        SetPolicyText(ds, "fgsh", BranchCode);
        SetPolicyText(ds, "jdrq", ServerDateCompact);
        SetPolicyText(ds, "zt", QStringLiteral("0"));
    }
    // With neither button checked, xb stays as it is.
    if (rb_male->isChecked()) SetPolicyText(ds, "xb", S("男"));
    if (rb_female->isChecked()) SetPolicyText(ds, "xb", S("女"));
    SetPolicyText(ds, "UpdateRQ", GetServerTimeText());
    // A changed payment mode recalculates the contract's amounts in the policy's own transaction.
    PrivateQuery amounts;
    bool saved = false;
    try {
        // The recalculation runs only if the mode differs from the one shown at the start;
        // otherwise the policy is applied alone.
        const bool recalc = ContractPayMode(contract()) != ShownPayMode && RecalcContractForPayMode(amounts);
        // Both rows go to the server in one call, and only a result of 0 counts as saved.
        saved = recalc ? ApplyUpdatesTogether({ds, &amounts.ds()}, 0) == 0 : ApplyChanges(*ds);
    } catch (const Error&) {
        LogCaught();
    }
    // The changes are not cancelled here, so the operator can correct them and save again.
    if (!saved) {
        Say(S("投保信息保存失败。"));
        return;
    }
    Say(S("投保信息保存成功。"));
    // Reads the stored row back, which also makes its old policy number the one the server knows;
    // confirmClick relies on that.
    reloadPolicy(field("bdhm"));
    // From here on the row exists, so another save must not fill in the creation fields again.
    OpenMode = QStringLiteral("edit");
    savedHere_ = true;
    save_btn->setEnabled(false);
    sure_spbtn->setEnabled(true);
}

void Tbxnrf::reloadPolicy(const QString& bdhm) {
    OpenWith(*dm->cds_bxdl, BxSql("policy"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("bdhm"), bdhm}});
}

// Sets status, confirmer and time, then takes one of two ways: without a contract only the policy
// is applied, with one the policy and the contract are written as a batch.
void Tbxnrf::confirmClick() {
    ClientDataSet* ds = dm->cds_bxdl;
    if (!ds->Active() || (ds->IsEmpty() && ds->State() != dsInsert)) return;
    ClientDataSet* c = contract();
    const bool withContract = c && c->Active() && !c->IsEmpty() && !PolicyText(c, "htbh").isEmpty();
    // The received premium goes into the contract, so it may not be missing when there is one.
    if (withContract && field("ss").isEmpty()) {
        Say(S("实际保险费收入不能为空,请核对。"));
        return;
    }
    // The number under which the server holds the row, even if the field has been altered since.
    // It is empty for a row never stored; the batch then uses the current number.
    const QString key = ds->FieldByName(QStringLiteral("bdhm")).OldValue().toString().trimmed();
    editing(ds);
    SetPolicyText(ds, "zt", QStringLiteral("1"));
    SetPolicyText(ds, "shr", OperatorName);
    SetPolicyText(ds, "shsj", ServerDateCompact + ServerTimeCompact);
    if (!withContract) {
        applyStatus("保险信息确认成功。", "保险信息确认失败。");
        return;
    }
    if (!receivedClick()) {
        Say(S("保险费计算失败。"));
        return;
    }
    // Posts the edit so that the batch is built from the finished row. The changes stay in the log
    // and can still be cancelled if the server refuses.
    ds->Post();
    // The policy and the contract are written in one server transaction: a failing confirmation
    // leaves both as they were.
    const SqlBatch batch = ConfirmationBatch(ds, key.isEmpty() ? field("bdhm") : key, ServerDateCompact);
    const QString answer = RunSqlBatch(dm->SocketConnection1, batch);
    if (answer != QLatin1String("1")) {
        // Takes back status, confirmer and time, so the window does not show a confirmation the
        // server never stored.
        ds->CancelUpdates();
        // A refusal of a right or a dealer was told as received.
        Say(S("保险信息确认失败。") +
            (answer.isEmpty() || IsRightsRefusal(answer) ? QString() : QStringLiteral("\n") + answer));
        return;
    }
    // The batch has already written these changes. Merging the log marks them as done, so they are
    // not left pending and sent a second time.
    ds->MergeChangeLog();
    // Runs only where the link is switched on and a connection exists or can be made. It follows
    // the finished confirmation, which stands even if the update there fails.
    if (AfterSalesSync == QLatin1String("1") &&
        ((dm->main_sktcnt && dm->main_sktcnt->connected()) || ConnectAfterSalesServer()))
        SyncVehicleInsurance();
    Say(S("保险信息确认成功。"));
    if (!own_) {
        // the contract editor's row shows what the confirmation wrote
        const QString htbh = field("htbh");
        // Reopening loses the position and the edit state, so the contract is located again and
        // put back into editing.
        ReopenQuietly(*dm->cds_xsht);
        if (dm->cds_xsht->Active() && dm->cds_xsht->Locate(QStringLiteral("htbh"), htbh)) dm->cds_xsht->Edit();
    }
    accept();
}

// Passes insurer, policy number, start and end date, received premium and handler to the
// after-sales server for the vehicle with this chassis number. Any answer but "1" is reported, and
// nothing is rolled back.
void Tbxnrf::SyncVehicleInsurance() {
    const QString answer = RunServerSql(dm->main_sktcnt, BxSql("vehicle_insurance"),
                                        {{QStringLiteral("bxgs"), field("cbgs")},
                                         {QStringLiteral("bdh"), field("bdhm")},
                                         {QStringLiteral("tbrq"), field("tbrq")},
                                         {QStringLiteral("bxdq"), field("jbrq")},
                                         {QStringLiteral("bxfy"), number(dm->cds_bxdl, "ss")},
                                         {QStringLiteral("jbr"), field("jbr")},
                                         {QStringLiteral("dph"), field("dph")}});
    if (answer != QLatin1String("1"))
        Say(S("售后系统的车辆保险信息更新失败：") + (IsRightsRefusal(answer) ? QString() : answer));
}

// Returns the policy to status 0 and clears confirmer and time together, so no trace of a
// confirmation stays on an open policy. Only the policy row is applied.
void Tbxnrf::revokeClick() {
    ClientDataSet* ds = dm->cds_bxdl;
    if (!ds->Active() || ds->IsEmpty()) return;
    editing(ds);
    SetPolicyText(ds, "zt", QStringLiteral("0"));
    SetPolicyText(ds, "shr", QString());
    SetPolicyText(ds, "shsj", QString());
    applyStatus("保险信息撤销成功。", "保险信息撤销失败。");
}

// The common end of revoking and of confirming without a contract. Success closes the window; a
// failure undoes the status change and leaves it open.
void Tbxnrf::applyStatus(const char* done, const char* failed) {
    ClientDataSet* ds = dm->cds_bxdl;
    bool saved = false;
    try {
        saved = ApplyChanges(*ds);
    } catch (const Error&) {
        LogCaught();
    }
    if (!saved) {
        ds->CancelUpdates();
        Say(S(failed));
        return;
    }
    Say(S(done));
    // Read again before closing, so the caller finds the stored row.
    ReopenQuietly(*ds);
    accept();
}

// Prints the rebate slip. It needs a rebate amount other than 0 and a confirmed policy.
void Tbxnrf::rebateClick() {
    ClientDataSet* ds = dm->cds_bxdl;
    if (!ds->Active()) return;
    if (number(ds, "bxfh") == 0.0) {
        Say(S("此款项没有保险返利。"));
        return;
    }
    // Compared as text: an empty status and "0" sort before "1" and are refused, "1" and "2" go
    // on.
    if (field("zt") < QLatin1String("1")) {
        Say(S("该保险返利还未确认,不能打印."));
        return;
    }
    auto host = std::make_unique<Treportf>();
    // If the template does not load, host is destroyed on return; otherwise the preview takes it
    // over below.
    if (!host->LoadReport(QStringLiteral("bxzcd_sqd.rmf"))) return;
    host->SetVariable(QStringLiteral("dxzcje"), MoneyToChinese(number(ds, "bxfh")));
    ShowReportPreview(std::move(host));
}

// Available only when the window was opened from the policy list; opened from elsewhere, the
// contract is already given.
void Tbxnrf::chooseContract() {
    if (CallerName != QLatin1String("bxdlf")) return;
    Txshtxzf chooser(this);
    chooser.CallerKey = QStringLiteral("bxnrf");
    chooser.search_spbtnClick();
    if (ExecModal(chooser) != QDialog::Accepted) return;
    ClientDataSet* ds = dm->cds_bxdl;
    OpenMode = ds->State() == dsInsert ? QStringLiteral("new") : QStringLiteral("edit");
    // Must follow the accepted choice, because it reads by the contract number in the policy row.
    // The payment mode shown and compared is then taken from the new contract.
    readContract();
    ShownPayMode = ContractPayMode(contract());
    bxfkfs_cmb->setCurrentText(ShownPayMode);
    // For a stored row the buttons are set anew from its status: "0" or empty allows saving, "1"
    // only revoking. Confirming stays off until the policy has been saved with the new contract.
    if (ds->State() == dsBrowse && !ds->IsEmpty()) {
        const QString zt = field("zt");
        save_btn->setEnabled(zt.isEmpty() || zt == QLatin1String("0"));
        sure_spbtn->setEnabled(false);
        cx_spbtn->setEnabled(zt == QLatin1String("1"));
        if (zt.isEmpty() || zt == QLatin1String("0")) ds->Edit();
    }
}

// --- claims

void Tbxnrf::showClaims() {
    // Loads the claims of the policy number now in the form. It also runs after each claim is
    // entered, opened or deleted, so the grid shows what the server holds.
    OpenWith(*dm2->cds_sglp, BxSql("claims"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("bdhm"), field("bdhm")}});
}

void Tbxnrf::addClaim() {
    if (!dm2->cds_sglp->Active()) return;
    // Claims are tied to the policy by its number, so one without a number could not be found
    // again.
    if (field("bdhm").isEmpty()) {
        Say(S("交强险保单号为空，不能登记事故理赔记录。"));
        return;
    }
    QString today;
    GetServerDate(&today, nullptr);
    ClientDataSet* claims = dm2->cds_sglp;
    // The new row gets its keys, operator and date before the entry window opens on it.
    claims->Append();
    SetPolicyText(claims, "jxsh", DealerCode);
    SetPolicyText(claims, "bdhm", field("bdhm"));
    SetPolicyText(claims, "czy", OperatorName);
    SetPolicyText(claims, "rq", today);
    Tsglpnrf entry(this);
    entry.OpenMode = QStringLiteral("new");
    ExecModal(entry);
    // Runs whether the entry was accepted or not: a saved claim appears and an abandoned row is
    // gone.
    showClaims();
}

// Opens the current claim for editing and reloads afterwards, so changes that were not saved
// disappear from the grid.
void Tbxnrf::openClaim() {
    if (!HasRows(dm2->cds_sglp)) return;
    Tsglpnrf entry(this);
    ExecModal(entry);
    showClaims();
}

void Tbxnrf::deleteClaim() {
    ClientDataSet* claims = dm2->cds_sglp;
    if (!HasRows(claims)) return;
    // On failure the grid is left as it is; only a successful deletion reads the claims again.
    if (!DeleteClaim(claims)) {
        Say(S("事故理赔信息删除失败。"));
        return;
    }
    Say(S("事故理赔信息删除成功。"));
    showClaims();
}

} // namespace tarvik
