/*
 * Builds the payment form for one sales contract and keeps its buttons, panels and amounts in step
 * with that contract's state. The constructor lays out the widgets over the current row of
 * dm->cds_xsht; on opening, formShow calls InitSate, which reads the state field cwzt, chooses
 * what is visible and enabled, and has the advance or actual amounts preset in that row. Leaving
 * an amount box then recomputes the totals and the amount to collect in Edit1. The receipts in the
 * lower grid come from dm->cds_htsk. Both datasets are shared through dm, so changes made here are
 * seen by other forms that use the same row, and the hand-offs open their dialogs on that basis.
 */
#include "contracts/xskp.h"

#include "contracts/htsk.h"
#include "contracts/kxclnr.h"
#include "contracts/xsht.h"
#include "contracts/xshtxj.h"
#include "core/datam.h"
#include "core/functiontree.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/prospectlinks.h"
#include "prospects/visitforms.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QStringList& payYesNo() {
    static const QStringList l{S("否"), S("是")};
    return l;
}

// The text "代收" is compared literally in presetAdvance and presetActual to decide whether the
// premium counts among our amounts, so a change to the wording here has to be made there too.
const QStringList& payTypes() {
    static const QStringList l{S("自付"), S("代收")};
    return l;
}

// The payment methods before the list of b_fkfs is read.
const QStringList& designMethods() {
    // "现金" is also the initial text of ComboBox2 and the value that empties the bank box, so it
    // has to stay spelled the same in all three places.
    static const QStringList l{S("现金"), S("刷卡"), S("支票"), S("汇款"), S("银行转账"), S("银行贷款")};
    return l;
}

// Reads one column of a named statement into a list, in row order, leaving out empty values and
// repeats: rows 现金, empty, 现金, 刷卡 give 现金, 刷卡. If the query does not open, the list is empty and
// the caller has to cope with that; InitSate, for one, then leaves ComboBox2 as it was.
QStringList listOf(const char* statement, const char* field, const Params& params = {}) {
    QStringList out;
    PrivateQuery q;
    if (!q.open(HtskSql(statement), params)) return out;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString v = q.text(QString::fromLatin1(field));
        if (!v.isEmpty() && !out.contains(v)) out << v;
    }
    return out;
}

// Read-only state and background are changed together, so a grey box tells the cashier that it
// takes no typing. The widget stays enabled, and its text can still be selected and set by code.
void setWhite(QLineEdit* e, bool editable) {
    e->setReadOnly(!editable);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, editable ? Qt::white : QColor(Qt::lightGray));
    e->setPalette(p);
}

} // namespace

// ---------------------------------------------------------------- construction

Txskpf::Txskpf(QWidget* parent) : DocumentForm(dm->cds_xsht, parent) {
    setObjectName(QStringLiteral("xskpf"));
    setWindowTitle(S("收款处理"));
    // Both record set-ups come before the build steps because the widgets made there bind to
    // fields of these datasets.
    SetUpContractRecord();
    SetUpReceiptRecord();
    setFieldsPerRow(4);
    buildToolBar();
    // The build calls from here on add to the body layout one after another, so their order is the
    // order on screen from top to bottom. They also share the current field grid and the
    // fields-per-row setting, which each step changes for those that follow.
    buildFacts();
    buildPanels();
    buildItemPages();
    buildEstimatePages();
    buildReceiptEntry();
    buildReceiptList();
    // Ends the use of the last grid that buildEstimatePages selected, so that a field added later
    // does not land on its last tab.
    setFieldGrid(nullptr);
    // Closing frees nothing of the shared contract row; the receipt list goes with the form.
    connect(this, &QDialog::finished, this, [] { dm->cds_htsk->Close(); });
}

Txskpf::~Txskpf() = default;

// The slot is passed as a member pointer and called through a lambda, so one helper serves the
// whole toolbar. The action has the form as parent and is destroyed with it.
FormAction* Txskpf::toolAction(const char* name, const QString& caption, const QString& right,
                               void (Txskpf::*body)()) {
    auto* a = new FormAction(
        {.caption = caption, .rightCode = right}, [this, body] { (this->*body)(); }, this);
    a->setObjectName(QString::fromLatin1(name));
    a->addTo(toolBar);
    return a;
}

// For buttons that stand beside the fields instead of on the toolbar. The slot runs inside
// RunGuarded, as a click comes straight from Qt's event loop and an exception must not escape into
// it.
QPushButton* Txskpf::sideButton(const char* name, const QString& caption, const QString& hint,
                                void (Txskpf::*body)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    // Push buttons in a QDialog are auto-default, so without this Enter in an amount box could
    // press one of them, for instance the one that zeroes the advance amounts.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, body] { RunGuarded([this, body] { (this->*body)(); }); });
    return b;
}

// The box goes into the grid last given to setFieldGrid, so callers have to select the grid first.
// The result can be used for further settings such as a tooltip.
QWidget* Txskpf::amountField(const char* field, const QString& label, bool readOnly) {
    return addField({.field = QString::fromLatin1(field),
                     .label = label,
                     .editor = Editor::Digits,
                     .readOnly = readOnly});
}

void Txskpf::buildToolBar() {
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    // Position 0 puts the bar above the body. This relies on the dialog's top layout being a box
    // layout.
    qobject_cast<QBoxLayout*>(layout())->insertWidget(0, toolBar);
    Close_btn = toolAction("Close_btn", S("关闭"), {}, &Txskpf::closeForm);
    kp_btn = toolAction("kp_btn", S("开票"), QStringLiteral("B040102"), &Txskpf::invoice);
    print_btn = toolAction("print_btn", S("结算单"), QStringLiteral("B040103"), &Txskpf::printSettlement);
    sure_spbtn = toolAction("sure_spbtn", S("保存"), QStringLiteral("B040101"), &Txskpf::save);
    yh_btn = toolAction("yh_btn", S("按揭"), QStringLiteral("B040105"), &Txskpf::mortgageArrived);
    yh_btn->setToolTip(S("按揭到款确认"));
    ys_btn = toolAction("ys_btn", S("收清"), QStringLiteral("B040106"), &Txskpf::markAdvance);
    ys_btn->setToolTip(S("点击后将此车标记为\"已预收\""));
    js_btn = toolAction("js_btn", S("结帐"), QStringLiteral("B040107"), &Txskpf::settle);
    js_btn->setToolTip(S("点击后将实际收款信息写入款项记录，并将此车标记为\"已结帐\""));
    bsSkinSpeedButton1 = toolAction("bsSkinSpeedButton1", S("审核"), {}, &Txskpf::approve);
    // Undo carries the same right code as settling (B040107). Likewise 凭证 shares its code with
    // 结算单, and 修改 with 开票, so granting one of a pair grants the other.
    cx_spbtn = toolAction("cx_spbtn", S("撤销"), QStringLiteral("B040107"), &Txskpf::undo);
    pz_btn = toolAction("pz_btn", S("凭证"), QStringLiteral("B040103"), &Txskpf::printVouchers);
    jh_btn = toolAction("jh_btn", S("交货"), {}, &Txskpf::deliver);
    rq_btn = toolAction("rq_btn", S("修改"), QStringLiteral("B040102"), &Txskpf::correct);
    jsh_btn = toolAction("jsh_btn", S("结审"), QStringLiteral("B040109"), &Txskpf::audit);
    bxff_btn = toolAction("bxff_btn", S("保险返利"), {}, &Txskpf::insuranceRebate);
    jsf_btn = toolAction("jsf_btn", S("介绍费"), {}, &Txskpf::referralFee);
    ckd_btn = toolAction("ckd_btn", S("出库单"), {}, &Txskpf::printExitSlip);
    tk_btn = toolAction("tk_btn", S("退车退款"), QStringLiteral("B030110"), &Txskpf::returnRefund);
}

void Txskpf::buildFacts() {
    auto* facts = new QGroupBox(S("合同信息"), this);
    facts->setObjectName(QStringLiteral("Panel1"));
    auto* outer = new QVBoxLayout(facts);
    bodyLayout()->addWidget(facts);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    Edit4 = new QLineEdit(facts);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setReadOnly(true);
    top->addWidget(new QLabel(S("订单编号"), facts));
    top->addWidget(Edit4);
    top->addStretch(1);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    // Fields added from here on go into this grid until buildPanels selects the next one.
    setFieldGrid(grid);
    const std::pair<const char*, const char*> shown[] = {
        {"xsy", "销售员"},    {"yhmc", "客户名称"}, {"fkfs", "付款方式"}, {"cx", "车型"},
        {"xh", "车系"},       {"clys", "车辆颜色"}, {"fdjh", "发动机号"}, {"dph", "底盘号"},
        {"hgzh", "合格证号"}, {"qrr", "确认人"},    {"yhr", "优惠人"},    {"kpcjr", "其它优惠人"},
        {"kpcj", "其它优惠"}, {"sfzh", "身份证号"},
    };
    for (const auto& f : shown)
        addField({.field = QString::fromLatin1(f.first),
                  .label = S(f.second),
                  .editor = Editor::Text,
                  .readOnly = true});
    // The insurance payment type stands here read-only and on the insurance page for editing.
    auto* payTypeLabel = new QLabel(S("付款类型"), facts);
    // Bound to the same dataset field as the combo on the insurance page, so both show one value.
    // It has its own object name, which keeps the two apart in a lookup by name.
    auto* payType = new DBEdit(facts);
    payType->setObjectName(QStringLiteral("bxfkfs_view"));
    payType->setDataField(dm->cds_xsht, QStringLiteral("bxfkfs"));
    payType->setReadOnly(true);
    auto* bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    bottom->addWidget(payTypeLabel);
    bottom->addWidget(payType);
    // Stays disabled with "否" checked until formShow enables it for the administrator or an
    // operator with the special invoicing right. For others, invoice therefore applies its payment
    // checks in full.
    RadioGroup1 = new QGroupBox(S("特殊开票"), facts);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QHBoxLayout(RadioGroup1);
    specialYes = new QRadioButton(S("是"), RadioGroup1);
    specialNo = new QRadioButton(S("否"), RadioGroup1);
    specialNo->setChecked(true);
    radios->addWidget(specialYes);
    radios->addWidget(specialNo);
    RadioGroup1->setEnabled(false);
    bottom->addWidget(RadioGroup1);
    // The text is a starting value; InitSate replaces it according to cwzt.
    ST = new QLabel(S("未预收"), facts);
    ST->setObjectName(QStringLiteral("ST"));
    ST->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    bottom->addWidget(ST);
    ht_btn = sideButton("ht_btn", S("合同"), QString(), &Txskpf::showContract);
    bottom->addWidget(ht_btn);
    bottom->addStretch(1);
}

void Txskpf::buildPanels() {
    auto* row = new QHBoxLayout;
    bodyLayout()->addLayout(row);
    Panel4 = new QGroupBox(S("预收"), this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* advance = new QGridLayout(Panel4);
    row->addWidget(Panel4);
    setFieldGrid(advance);
    setFieldsPerRow(2);
    // The two totals are read-only because recalcAdvanceTotal computes them from the boxes below
    // and would overwrite anything typed.
    amountField("qkje", S("预估欠款"), true);
    amountField("yszje", S("预收总金额"), true);
    amountField("ysck", S("预收车款"));
    amountField("ysbxf", S("预收保险费"));
    amountField("yszsf", S("预收装潢费"));
    amountField("ysspf", S("预收上牌费"));
    amountField("ysqtf", S("预收其它费"));
    amountField("ysdksxf", S("预收贷款费"));
    cxButton5 = sideButton("cxButton5", S("零"), S("预收金额清零"), &Txskpf::clearAdvance);
    // Hidden until InitSate finds a contract without a confirmed advance; in deposit mode it is
    // hidden again.
    cxButton5->hide();
    advance->addWidget(cxButton5, advance->rowCount(), 3);

    Panel5 = new QGroupBox(S("实际"), this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* actual = new QGridLayout(Panel5);
    row->addWidget(Panel5);
    setFieldGrid(actual);
    amountField("tkje", S("结帐款"), true);
    amountField("sjzje", S("实际总金额"), true);
    addField(
        {.field = QStringLiteral("jssj"), .label = S("结帐时间"), .editor = Editor::Text, .readOnly = true});
    amountField("sjck", S("实际车款"));
    amountField("sjbxf", S("实际保险费"));
    amountField("sjzsf", S("实际装潢费"));
    amountField("sjspf", S("实际上牌费"));
    amountField("sjqtf", S("实际其它费"));
    amountField("sjdksxf", S("实际贷款费"));

    // The boxes are looked up by field name, so this wiring has to come after the amountField
    // calls above. A category added to AdvanceCategories needs a box here under its advance field
    // and one under its actual field.
    for (const AdvanceCategory& c : AdvanceCategories())
        OnWidgetEvent(control(QString::fromLatin1(c.advance)), QEvent::FocusOut,
                      [this] { recalcAdvanceTotal(); });
    OnWidgetEvent(control(QStringLiteral("qkje")), QEvent::FocusOut, [this] { recalcAdvanceTotal(); });
    // A click on the total refreshes it, which helps when an amount was changed by code and no box
    // has lost the focus.
    OnWidgetEvent(control(QStringLiteral("yszje")), QEvent::MouseButtonPress,
                  [this] { recalcAdvanceTotal(); });
    for (const AdvanceCategory& c : AdvanceCategories())
        OnWidgetEvent(control(QString::fromLatin1(c.actual)), QEvent::FocusOut,
                      [this] { recalcActualTotal(); });
    OnWidgetEvent(control(QStringLiteral("sjzje")), QEvent::MouseButtonPress,
                  [this] { recalcActualTotal(); });
}

// Puts the actual single items on four tabs, with the button that adds them up, the card fee and
// the deposit beside them. The tabs are usable while cwzt is "2"; InitSate disables them in the
// other known states.
void Txskpf::buildItemPages() {
    ItemPages = new QTabWidget(this);
    ItemPages->setObjectName(QStringLiteral("ItemPages"));
    auto* row = new QHBoxLayout;
    bodyLayout()->addLayout(row);
    row->addWidget(ItemPages, 1);
    setFieldsPerRow(3);
    // Adds a tab and makes its grid the current one, so the amounts and flag calls that follow
    // fill that tab up to the next page call.
    const auto page = [this](const QString& title) {
        auto* w = new QWidget(ItemPages);
        auto* g = new QGridLayout(w);
        ItemPages->addTab(w, title);
        setFieldGrid(g);
    };
    // Captions come from the same twin table that copyEstimatesToActuals walks, so an item's label
    // is kept in one place. A field without an entry there shows its raw field name as the
    // caption, which is a quick sign that it is also not copied from the estimates.
    const auto label = [](const char* actual) {
        for (const ItemTwin& t : ContractItemTwins())
            if (qstrcmp(t.actual, actual) == 0) return S(t.label);
        return QString::fromLatin1(actual);
    };
    const auto amounts = [&](std::initializer_list<const char*> fields) {
        for (const char* f : fields)
            amountField(f, label(f));
    };
    const auto flag = [this](const char* field, const QString& caption, const QStringList& codes) {
        return addField(
            {.field = QString::fromLatin1(field), .label = caption, .editor = Editor::Combo, .codes = codes});
    };
    page(S("保险"));
    amounts({"sjjqx", "sjsyx", "sjcsryzrx", "sjccs", "sjqtx", "sjbxbzj", "sjybsr", "sjbxyhje"});
    flag("bxyhdf", S("保险赠送垫付"), payYesNo());
    // "代收" makes the premium one of our own collected amounts. With any other value presetAdvance
    // and presetActual skip the premium category when they fill the amounts.
    flag("bxfkfs", S("保费付款方式"), payTypes())
        ->setToolTip(S("自付：保费由客户自己付给保险公司\r\n代收：保费由经销商代收"));
    page(S("贷款"));
    amounts({"sjdkf", "sjdygzf", "sjdydbf", "sjdkdcf", "sjdklgj", "sjdkgps", "sjdkzlf", "sjdkdyf", "sjdktx"});
    page(S("上牌"));
    amounts({"sjclgzs", "sjpzf", "sjspfwf", "sjzzzf", "sjycf", "sjspjjf", "sjspgbf", "sjspjyf", "sjsptyf",
             "sjspzcf", "sjspfyf", "sjsplqf", "sjfgmf", "sjsppzf"});
    flag("spfkfs", S("上牌费付款方式"), payTypes())
        ->setToolTip(S("自付：上牌费由客户自己付给车管所\r\n代收：上牌费由经销商代收"));
    page(S("其它"));
    amounts({"sjhmbt", "sjqybt"});
    flag("qybtdf", S("企业补贴垫付"), payYesNo());
    amounts({"sjyajin", "sjjiuche", "sjkqbzj", "sjzhbt"});
    flag("zhbtdf", S("置换补贴垫付"), payYesNo());
    amounts({"sjdkhbt"});
    flag("dkhbtdf", S("大客户补贴垫付"), payYesNo());
    amounts({"sjwxysk"});

    // Beside the pages: 合计, the card fee with 收, 订金.
    auto* sideBox = new QVBoxLayout;
    row->addLayout(sideBox);
    cxButton2 = sideButton("cxButton2", S("合计"), S("合计实际费用"), &Txskpf::sumActualItems);
    sideBox->addWidget(cxButton2);
    auto* side = new QGridLayout;
    sideBox->addLayout(side);
    sideBox->addStretch(1);
    setFieldGrid(side);
    setFieldsPerRow(1);
    amountField("sksxf", S("刷卡手续费"));
    cxButton4 = sideButton("cxButton4", S("收"), S("收取刷卡手续费"), &Txskpf::cardFee);
    // rowCount is read after the field was added, so the button lands on the row beneath it. The
    // deposit button below relies on the same effect.
    side->addWidget(cxButton4, side->rowCount(), 1);
    cxButton1 = sideButton("cxButton1", S("订金"), S("收取订金"), &Txskpf::deposit);
    side->addWidget(cxButton1, side->rowCount(), 1);
}

// Shows the estimates of the contract for reference. All boxes are read-only here, as the presets
// and recalculations take these figures as their fixed starting point.
void Txskpf::buildEstimatePages() {
    EstimatePages = new QTabWidget(this);
    EstimatePages->setObjectName(QStringLiteral("EstimatePages"));
    bodyLayout()->addWidget(EstimatePages);
    setFieldsPerRow(5);
    // Takes pairs of field name and caption, so a new estimate needs one more pair and no other
    // code.
    const auto page = [this](const QString& title,
                             std::initializer_list<std::pair<const char*, const char*>> fs) {
        auto* w = new QWidget(EstimatePages);
        auto* g = new QGridLayout(w);
        EstimatePages->addTab(w, title);
        setFieldGrid(g);
        for (const auto& f : fs)
            addField({.field = QString::fromLatin1(f.first), .label = S(f.second), .readOnly = true});
    };
    page(S("合计款"), {{"ck", "车款"},
                       {"dksxfhj", "贷款手续费合计"},
                       {"ygzje", "预估总金额"},
                       {"ygck", "预算价格"},
                       {"bxfhj", "预估保险费"},
                       {"zsfhj", "装潢费合计"},
                       {"spfhj", "预估上牌费"},
                       {"qtfhj", "预估其它费"},
                       {"yfk", "已交款"},
                       {"yhje", "优惠金额"}});
    page(S("明细"), {{"dj", "协议订金"},
                     {"zsf", "装饰费"},
                     {"zszsf", "赠送装饰费"},
                     {"bxyhje", "保险优惠金额"},
                     {"sfje", "首付"},
                     {"dkje", "贷款"},
                     {"dksxf", "贷款手续费"},
                     {"bxbzj", "续保保证金"},
                     {"clgzs", "车辆购置税"},
                     {"bank", "贷款银行"}});
    page(S("其它"), {{"qybt", "企业补贴"},
                     {"jiuche", "旧车"},
                     {"clybje", "车辆延保费用"},
                     {"sbyq", "送保养券"},
                     {"zhbt", "置换补贴"},
                     {"dkhbt", "大客户补贴"},
                     {"jiajia", "加价"},
                     {"dktx", "贷款贴息"}});
}

// Lays out the entry line for one receipt and a second panel for splitting it over up to three
// payment methods. The list boxes fill themselves from the database when dropped down, so a new
// method or bank shows up without reopening the form.
void Txskpf::buildReceiptEntry() {
    Panel3 = new QGroupBox(S("收款"), this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* grid = new QGridLayout(Panel3);
    bodyLayout()->addWidget(Panel3);
    int col = 0;
    // Each call uses two of eight columns, a label and its widget, so four pairs fit in a row. The
    // fifth call has col = 8 and therefore starts row 1 at column 0.
    const auto place = [&](const QString& caption, QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        grid->addWidget(new QLabel(caption, Panel3), col / 8, col % 8);
        grid->addWidget(w, col / 8, col % 8 + 1);
        col += 2;
    };
    // Starts with the fixed list so that a text such as 现金 can be set before the box has been
    // opened for the first time.
    const auto methodCombo = [](QWidget* parent) {
        auto* c = new DBComboBox(parent);
        c->setItems(designMethods());
        c->setListOnly(true);
        c->setDropDownFill([] { return listOf("methods", "mc"); });
        return c;
    };
    const auto bankCombo = [](QWidget* parent) {
        auto* c = new DBComboBox(parent);
        c->setListOnly(true);
        c->setDropDownFill([] { return listOf("banks", "yh"); });
        return c;
    };
    Edit1 = new DigitEdit(Panel3);
    Edit1->setExtraChars(QStringLiteral("."));
    Edit1->setClipboardKeys(false);
    // Locked at first. InitSate unlocks it when no advance is confirmed and ReceiptMode is "0";
    // otherwise the amount is whatever the recalculations put there.
    setWhite(Edit1, false);
    place(S("本次收款"), Edit1, "Edit1");
    ComboBox2 = methodCombo(Panel3);
    ComboBox2->setText(S("现金"));
    place(S("付款方式"), ComboBox2, "ComboBox2");
    Edit2 = new QLineEdit(Panel3);
    Edit2->setReadOnly(true);
    place(S("收款人"), Edit2, "Edit2");
    Edit3 = new QLineEdit(Panel3);
    place(S("备注"), Edit3, "Edit3");
    Edit5 = new QComboBox(Panel3);
    Edit5->setEditable(true);
    place(S("摘要"), Edit5, "Edit5");
    fkr_edt = new QLineEdit(Panel3);
    place(S("付款人"), fkr_edt, "fkr_edt");
    bank_cmb = bankCombo(Panel3);
    place(S("银行"), bank_cmb, "bank_cmb");

    Panel7 = new QGroupBox(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto* more = new QGridLayout(Panel7);
    bodyLayout()->addWidget(Panel7);
    // The amount, method and bank are passed as references to the member pointers and are filled
    // here. The names have to come in that same order. Leaving the amount recomputes what remains
    // for the first line.
    const auto extraLine = [&](int r, const QString& caption, DigitEdit*& amount, DBComboBox*& method,
                               DBComboBox*& bank, const char* names[3]) {
        amount = new DigitEdit(Panel7);
        amount->setExtraChars(QStringLiteral("."));
        amount->setClipboardKeys(false);
        amount->setObjectName(QString::fromLatin1(names[0]));
        method = methodCombo(Panel7);
        method->setObjectName(QString::fromLatin1(names[1]));
        bank = bankCombo(Panel7);
        bank->setObjectName(QString::fromLatin1(names[2]));
        more->addWidget(new QLabel(caption, Panel7), r, 0);
        more->addWidget(amount, r, 1);
        more->addWidget(method, r, 2);
        more->addWidget(bank, r, 3);
        OnWidgetEvent(amount, QEvent::FocusOut, [this] { recalcExtraAmounts(); });
    };
    const char* second[3] = {"sk2_edt", "fkfs2_cmb", "bank2_cmb"};
    const char* third[3] = {"sk3_edt", "fkfs3_cmb", "bank3_cmb"};
    extraLine(0, S("付款方式2"), sk2_edt, fkfs2_cmb, bank2_cmb, second);
    extraLine(1, S("付款方式3"), sk3_edt, fkfs3_cmb, bank3_cmb, third);
    // InitSate shows the panel when cwzt is "1" and ReceiptMode is "0".
    Panel7->hide();
    // Cash needs no bank.
    const std::pair<DBComboBox*, DBComboBox*> lines[] = {
        {ComboBox2, bank_cmb}, {fkfs2_cmb, bank2_cmb}, {fkfs3_cmb, bank3_cmb}};
    // The bank pointer is copied into the lambda because the array ends with this method, while
    // the connection lives as long as the widgets.
    for (const auto& l : lines)
        connect(l.first, &DBComboBox::valueChosen, this, [bank = l.second](const QString& method) {
            if (method == S("现金")) bank->setText(QString());
        });
}

void Txskpf::buildReceiptList() {
    receiptGrid = new DataGrid(this);
    receiptGrid->setObjectName(QStringLiteral("cxGrid1"));
    receiptGrid->setDataSet(dm->cds_htsk);
    QVector<GridColumn> columns;
    // The first column, xzbz, holds the mark that a double click sets or removes through
    // toggleReceiptMark.
    for (const char* f : {"xzbz", "fksj", "fklb", "je", "zcje", "fkfs", "yh", "skr", "zy", "fkr", "memo"})
        columns.append(GridColumn(QString::fromLatin1(f)));
    receiptGrid->setColumns(columns);
    receiptGrid->setFooterVisible(true);
    receiptGrid->addFooterSummary(SummaryItem(QStringLiteral("je")));
    receiptGrid->addFooterSummary(SummaryItem(QStringLiteral("zcje")));
    receiptGrid->setMinimumVisibleRows(6); // the receipts stay readable when the form scrolls
    bodyLayout()->addWidget(receiptGrid, 1);
    connect(receiptGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunGuarded([this] { toggleReceiptMark(); }); });
    N1 = new QAction(S("修改"), this);
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, [this] { RunGuarded([this] { editReceipt(); }); });
    // With this policy Qt builds the context menu from the actions added to the widget, so N1
    // appears on a right click without a menu of its own.
    receiptGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    receiptGrid->addAction(N1);
}

// ---------------------------------------------------------------- opening

QString Txskpf::payee() const {
    return Edit2->text();
}
void Txskpf::setPayee(const QString& name) {
    Edit2->setText(name);
}
QString Txskpf::contractNo() const {
    return Edit4->text();
}
void Txskpf::setContractNo(const QString& htbh) {
    Edit4->setText(htbh.trimmed());
}

// Used for lookups and checks instead of contractNo, which returns the text as it stands in the
// box, blanks included.
QString Txskpf::htbh() const {
    return Edit4->text().trimmed();
}

// The guard at the head of most handlers: without an open dataset and a row, field access has
// nothing to work on, so they return quietly.
bool Txskpf::contractHasRows() const {
    return dm->cds_xsht->Active() && !dm->cds_xsht->IsEmpty();
}

// Runs the opening step inside RunGuarded, so a failing query is handled there and does not escape
// from the show event.
void Txskpf::firstShown() {
    RunGuarded([this] { formShow(); });
}

void Txskpf::formShow() {
    if (!contractHasRows()) return;
    // Has to run first. InitSate resets the buttons and may hide 开票, and the lines below then
    // deliberately override it for operators with the special right; in the other order their
    // button would vanish again.
    InitSate();
    PrivateQuery right;
    // The administrator is accepted by name and the query is skipped. Others need a right found
    // for their dealer and operator code.
    if (OperatorName == S("管理员") ||
        right.open(HtskSql("special_invoice_right"),
                   {{QStringLiteral("bmdm"), DealerCode}, {QStringLiteral("czydm"), OperatorCode}})) {
        RadioGroup1->setEnabled(true);
        kp_btn->setVisible(true);
    }
    Edit5->setFocus();
    Edit5->clear();
    Edit5->addItems(listOf("summaries", "zy", {{QStringLiteral("jxsh"), DealerCode}}));
    // Qt selects the first item when an empty combo is filled, so the text is blanked afterwards;
    // otherwise the first summary would end up on receipts nobody chose it for.
    Edit5->setCurrentText(QString());
    // Without a main window the code is empty and matches neither function, so the button keeps
    // the caption from buildToolBar.
    const QString code =
        MainWindowBase::current() ? MainWindowBase::current()->CurrentFunctionCode : QString();
    if (code == QLatin1String("YSCL")) sure_spbtn->setText(S("收款"));
    if (code == QLatin1String("JZCL")) sure_spbtn->setText(S("保存"));
    LoadContractReceipts(htbh());
    if (DepositMode == QLatin1String("1")) deposit();
    AutoMarkAdvance = QStringLiteral("0");
    // Narrows what InitSate allowed: the approval waits for the operator's own position, a pending
    // step is named, and dszt is not "2". It has to stay after InitSate, which enables the button
    // more broadly.
    bsSkinSpeedButton1->setEnabled(ContractText("dszw") == OperatorPosition &&
                                   !ContractText("dshj").isEmpty() &&
                                   ContractText("dszt") != QLatin1String("2"));
}

// ---------------------------------------------------------------- state

bool Txskpf::mortgagePending() const {
    // The payment method is searched for 按揭, so longer texts containing it count too. The
    // confirmation has to be exactly "0"; an empty yhqr is not treated as pending.
    return ContractText("fkfs").contains(S("按揭")) && ContractText("yhqr") == QLatin1String("0");
}

// A row already being edited or inserted is left alone, so repeated calls from setAmount do not
// begin a new edit each time.
void Txskpf::editContract() {
    ClientDataSet* c = dm->cds_xsht;
    if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
}

// Writes the amount as text and leaves the row in edit state without posting it. A series of calls
// thus forms one pending change.
void Txskpf::setAmount(const char* field, double value) {
    editContract();
    dm->cds_xsht->FieldByName(QString::fromLatin1(field)).SetAsString(AmountText(value));
}

// Sets the form by cwzt: "1" or empty means no advance yet, "2" advance confirmed, "3" settled,
// "4" audited. It can be run again after a step, so it first restores the common starting look and
// then applies the differences. A widget changed in one branch needs its counterpart in that reset
// or in the other branches.
void Txskpf::InitSate() {
    if (!contractHasRows()) return;
    ClientDataSet* c = dm->cds_xsht;
    const QString zt = ContractText("zt"), cwzt = ContractText("cwzt"), fkfs = ContractText("fkfs"),
                  dszt = ContractText("dszt"), ywlx = ContractText("ywlx");
    // As designed first, then what the state changes.
    for (FormAction* a : {Close_btn, kp_btn, print_btn, sure_spbtn, yh_btn, ys_btn, js_btn,
                          bsSkinSpeedButton1, cx_spbtn, pz_btn, rq_btn, jsh_btn, ckd_btn})
        a->setVisible(true);
    for (FormAction* a : {jh_btn, bxff_btn, jsf_btn, tk_btn})
        a->setVisible(false);
    // Disabled by default and enabled in each of the known states, so undo stays locked for an
    // unexpected cwzt value.
    cx_spbtn->setEnabled(false);
    rq_btn->setEnabled(true);
    bsSkinSpeedButton1->setEnabled(true);
    cxButton2->show();
    setWhite(Edit1, false);
    Panel7->hide();
    const bool otherBusiness = zt != QLatin1String("4") && ywlx != S("新车销售");
    if (cwzt == QLatin1String("1") || cwzt.isEmpty()) {
        js_btn->setVisible(false);
        jsh_btn->setVisible(false);
        // Before the advance is confirmed, a mortgage customer can be invoiced once the part not
        // covered by the loan is paid: with ygzje 200000, dkje 120000 and yfk 80000, 80000 <=
        // 80000 shows the button.
        kp_btn->setVisible(fkfs.contains(S("按揭")) &&
                           AmountOf(c, "ygzje") - AmountOf(c, "dkje") <= AmountOf(c, "yfk"));
        Panel4->setEnabled(true);
        Panel4->show();
        Panel5->setEnabled(false);
        ItemPages->setEnabled(false);
        ST->setText(S("未预收"));
        cx_spbtn->setEnabled(true);
        cxButton2->hide();
        cxButton5->show();
        // In this mode the cashier types one sum and the split into categories is hidden.
        // presetAdvance below still fills the hidden fields.
        if (ReceiptMode == QLatin1String("0")) {
            setWhite(Edit1, true);
            Panel4->hide();
        }
        presetAdvance();
    } else if (cwzt == QLatin1String("2")) {
        ys_btn->setVisible(false);
        jsh_btn->setVisible(false);
        js_btn->setVisible(true);
        Panel4->setEnabled(false);
        Panel5->setEnabled(true);
        ItemPages->setEnabled(true);
        ST->setText(S("已预收"));
        cxButton1->hide();
        cx_spbtn->setEnabled(true);
        // Comes after the reset above, which hid the rebate and referral buttons that this call
        // may show again.
        loadPayouts();
        presetActual();
    } else if (cwzt == QLatin1String("3") || cwzt == QLatin1String("4")) {
        sure_spbtn->setVisible(false);
        ys_btn->setVisible(false);
        js_btn->setVisible(false);
        // Auditing is offered for a settled contract and disappears once it is audited, when 修改 is
        // disabled as well.
        jsh_btn->setVisible(cwzt == QLatin1String("3"));
        Panel4->setEnabled(false);
        Panel5->setEnabled(false);
        ItemPages->setEnabled(false);
        ST->setText(cwzt == QLatin1String("3") ? S("已结帐") : S("已结审"));
        cxButton1->hide();
        cx_spbtn->setEnabled(true);
        if (cwzt == QLatin1String("4")) rq_btn->setEnabled(false);
        jh_btn->setVisible(otherBusiness);
    }
    if (zt == QLatin1String("5")) tk_btn->setVisible(true);
    if (!fkfs.contains(S("按揭"))) yh_btn->setVisible(false);
    if (dszt == QLatin1String("2")) bsSkinSpeedButton1->setEnabled(false);
    // The first method in the table becomes the default, then a site that takes receipts by card
    // overrides it. The order of these lines decides which one wins.
    const QStringList methods = listOf("methods", "mc");
    if (!methods.isEmpty()) ComboBox2->setText(methods.first());
    if (CurrentSiteProfile().receiptsByCard) ComboBox2->setText(S("刷卡"));
    // Collecting the deposit only: the advance amounts and the amount to collect stay locked.
    if (DepositMode == QLatin1String("1")) {
        Panel4->setEnabled(false);
        cxButton5->hide();
        Edit1->setEnabled(false);
    }
    // A split receipt starts empty, so amounts and banks from a previous receipt are not carried
    // into the next one.
    if (cwzt == QLatin1String("1") && ReceiptMode == QLatin1String("0")) {
        Panel7->show();
        for (QLineEdit* e : {static_cast<QLineEdit*>(sk2_edt), static_cast<QLineEdit*>(sk3_edt)})
            e->clear();
        for (DBComboBox* b : {fkfs2_cmb, bank2_cmb, fkfs3_cmb, bank3_cmb})
            b->setText(QString());
    }
}

// Fills the advance fields and works out the amount to collect. With no advance total yet, the
// estimates are copied. With one, ReceiptMode decides: mode "1" reduces each category by what was
// already received for it, and other modes leave the categories alone and compute just the
// remainder.
void Txskpf::presetAdvance() {
    ClientDataSet* c = dm->cds_xsht;
    editContract();
    const bool collected = ContractText("bxfkfs") == S("代收");
    const double ygzje = AmountOf(c, "ygzje"), dkje = AmountOf(c, "dkje"), yfk = AmountOf(c, "yfk");
    double toCollect = 0;
    if (IsBlank(c, "yszje") || ContractText("yszje") == QLatin1String("0") || AmountOf(c, "yszje") == 0) {
        for (const AdvanceCategory& cat : AdvanceCategories()) {
            // A premium the customer pays himself is not copied from the estimate, so the field
            // keeps the value it had.
            if (qstrcmp(cat.advance, "ysbxf") == 0 && !collected) continue;
            setAmount(cat.advance, AmountOf(c, cat.estimate));
        }
        setAmount("yszje", ygzje);
        // The loan comes from the bank, so while its arrival is unconfirmed the customer owes the
        // rest: ygzje 150000 less dkje 100000 gives 50000. Otherwise the stored qkje is used.
        toCollect =
            ReceiptMode != QLatin1String("1") && mortgagePending() ? ygzje - dkje : AmountOf(c, "qkje");
    } else if (ReceiptMode != QLatin1String("1")) {
        // The same with receipts deducted: ygzje 150000, yfk 20000 and a pending loan of 100000
        // leave 30000 to collect.
        toCollect = mortgagePending() ? ygzje - yfk - dkje : ygzje - yfk;
    } else {
        // The sums run parallel to AdvanceCategories, so entry i belongs to category i, and entry
        // 6 is used as the overall total. Reordering or extending the categories means adjusting
        // both. An estimate of 100000 with 30000 received leaves an advance of 70000.
        AdvanceSums = SumAdvanceReceipts(htbh().isEmpty() ? ContractText("htbh") : htbh());
        for (size_t i = 0; i < AdvanceCategories().size(); ++i) {
            const AdvanceCategory& cat = AdvanceCategories()[i];
            if (qstrcmp(cat.advance, "ysbxf") == 0 && !collected) continue;
            setAmount(cat.advance, AmountOf(c, cat.estimate) - AdvanceSums[i]);
        }
        toCollect = ygzje - AdvanceSums[6];
        setAmount("yszje", toCollect);
    }
    // A premium the customer pays the insurer himself is no advance of ours: an empty one counts as
    // nothing, or the save that requires every advance field would refuse each such contract (and,
    // with the advance panel hidden, leave the cashier no field to type it into).
    if (!collected && IsBlank(c, "ysbxf")) setAmount("ysbxf", 0);
    Edit1->setText(QString::number(toCollect, 'f', 2));
}

// Overwrites the actual items without looking at them, so the caller has to make sure that nothing
// has been entered yet.
void Txskpf::copyEstimatesToActuals() {
    ClientDataSet* c = dm->cds_xsht;
    for (const ItemTwin& t : ContractItemTwins())
        setAmount(t.actual, AmountOf(c, t.estimate));
}

void Txskpf::presetActual() {
    ClientDataSet* c = dm->cds_xsht;
    editContract();
    // A total other than zero means the actual amounts were already filled, so they are kept.
    // Without this return, each reopening would replace the cashier's corrections with the
    // estimates.
    if (!IsBlank(c, "sjzje") && AmountOf(c, "sjzje") != 0) return;
    copyEstimatesToActuals();
    const bool collected = ContractText("bxfkfs") == S("代收");
    // The single items start from the estimates, but the category totals start from the advance,
    // because that is what was agreed for collection. The premium is taken over just when we
    // collect it.
    for (const AdvanceCategory& cat : AdvanceCategories()) {
        if (qstrcmp(cat.actual, "sjbxf") == 0 && !collected) continue;
        setAmount(cat.actual, AmountOf(c, cat.advance));
    }
    setAmount("sjzje", AmountOf(c, "yszje"));
}

// Opens the rebate and referral rows for this contract and car, and shows each button according to
// the result. The datasets stay open for the actions behind those buttons.
void Txskpf::loadPayouts() {
    const bool rebates =
        OpenWith(*dm->cds_bxdl, HtskSql("rebate_records"),
                 {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), ContractText("htbh")}});
    bxff_btn->setVisible(rebates);
    const bool referrals =
        OpenWith(*dm->cds_khda, HtskSql("referral_rows"),
                 {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), ContractText("dph")}});
    jsf_btn->setVisible(referrals);
}

// ---------------------------------------------------------------- recalculations

double Txskpf::editAmount(const QWidget* edit) const {
    const auto* e = qobject_cast<const QLineEdit*>(edit);
    if (!e || e->text().trimmed().isEmpty()) return 0;
    bool ok = false;
    const double d = e->text().trimmed().toDouble(&ok);
    if (!ok) throw DataSetError(S("'%1' is not a valid floating point value").arg(e->text().trimmed()));
    return d;
}

// Adds up the advance categories, blank ones counting as nothing, and offers the sum as the amount
// to collect. With 100000 and 500 entered, yszje and Edit1 become 100500. qkje does not depend on
// these boxes; it is the estimate less what has been paid.
void Txskpf::recalcAdvanceTotal() {
    if (!contractHasRows()) return;
    ClientDataSet* c = dm->cds_xsht;
    double total = 0;
    for (const AdvanceCategory& cat : AdvanceCategories())
        if (!IsBlank(c, cat.advance)) total += AmountOf(c, cat.advance);
    setAmount("yszje", total);
    setAmount("qkje", AmountOf(c, "ygzje") - AmountOf(c, "yfk"));
    Edit1->setText(QString::number(total, 'f', 2));
}

// Edit1 gets the difference between actual and advance, not the total: a car price of 101000
// against 100000 and a plate fee of 300 against 500 give 800. A negative figure means the advance
// was higher. A blank actual amount is left out of both sums, so its advance is not deducted.
void Txskpf::recalcActualTotal() {
    if (!contractHasRows()) return;
    ClientDataSet* c = dm->cds_xsht;
    double total = 0, difference = 0;
    for (const AdvanceCategory& cat : AdvanceCategories()) {
        if (IsBlank(c, cat.actual)) continue;
        total += AmountOf(c, cat.actual);
        difference += AmountOf(c, cat.actual) - AmountOf(c, cat.advance);
    }
    setAmount("sjzje", total);
    Edit1->setText(QString::number(difference, 'f', 2));
}

// Gives the first payment line what the second and third leave over. The base is the unpaid
// estimate once something has been paid, the estimate without the loan while a mortgage is
// pending, and otherwise qkje. With ygzje 100000, yfk 20000 and 30000 on the extra lines, 50000
// remains. Extra amounts above the base make the result negative.
void Txskpf::recalcExtraAmounts() {
    if (DepositMode == QLatin1String("1") || !contractHasRows()) return;
    ClientDataSet* c = dm->cds_xsht;
    const double extra = editAmount(sk2_edt) + editAmount(sk3_edt);
    double amount = 0;
    if (!IsBlank(c, "yfk") && ContractText("yfk") != QLatin1String("0") && AmountOf(c, "yfk") != 0)
        amount = AmountOf(c, "ygzje") - AmountOf(c, "yfk") - extra;
    else if (mortgagePending())
        amount = AmountOf(c, "ygzje") - AmountOf(c, "dkje") - extra;
    else
        amount = AmountOf(c, "qkje") - extra;
    Edit1->setText(QString::number(amount, 'f', 2));
}

// Writes zeros, not blanks. As yszje is then 0, the next presetAdvance treats the contract as
// having no advance and fills in the estimates again.
void Txskpf::clearAdvance() {
    if (!contractHasRows()) return;
    for (const AdvanceCategory& cat : AdvanceCategories())
        setAmount(cat.advance, 0);
    setAmount("yszje", 0);
    Edit1->setText(QStringLiteral("0"));
}

// The mark is posted at once, so the row does not stay in edit state when the user moves on in the
// grid.
void Txskpf::toggleReceiptMark() {
    ClientDataSet* r = dm->cds_htsk;
    if (!r->Active() || r->IsEmpty()) return;
    const bool marked = r->FieldByName(QStringLiteral("xzbz")).AsString().trimmed() == S("√");
    r->Edit();
    r->FieldByName(QStringLiteral("xzbz")).SetAsString(marked ? QString() : S("√"));
    r->Post();
}

// ---------------------------------------------------------------- hand-offs

void Txskpf::invoice() {
    if (!CheckQX(QStringLiteral("xsht"), QStringLiteral("dsr"), htbh(), true)) return;
    if (!contractHasRows()) return;
    ClientDataSet* c = dm->cds_xsht;
    const QString zt = ContractText("zt"), cwzt = ContractText("cwzt"), fkfs = ContractText("fkfs");
    const bool special = specialYes->isChecked();
    // The states are compared as text, so an empty zt sorts below "1" and is reported as not
    // confirmed, while "2" and higher count as invoiced.
    if (zt < QLatin1String("1")) return ShowInfo(S("该订单还未确认,不能开票。"));
    if (zt > QLatin1String("1")) return ShowInfo(S("该订单已经开票。"));
    if (ContractText("ywlx") == S("新车销售") && ContractText("dph").isEmpty())
        return ShowInfo(S("还未选定一辆车无法开票。"));
    const double yfk = AmountOf(c, "yfk");
    // The customer's own share is the advance total less the loan: with yszje 200000, dkje 120000
    // and yfk 70000, 80000 is more than 70000 and the invoice is refused. Checking 特殊开票 lifts this
    // and the following payment checks, but not the state and car checks above.
    if (fkfs.contains(S("按揭")) && AmountOf(c, "yszje") - AmountOf(c, "dkje") > yfk && !special)
        return ShowInfo(S("按揭客户未交足首付款,需要开票的请选中特殊开票。"));
    // Cash contracts are measured against the actual total once the advance is confirmed. Before
    // that, the estimate counts, or in receipt mode "1" the advance total.
    if (fkfs == S("现款")) {
        if (cwzt == QLatin1String("2") && AmountOf(c, "sjzje") > yfk && !special)
            return ShowInfo(S("未交足结帐款项,需要开票的请选中特殊开票。"));
        if (cwzt == QLatin1String("1") && !special) {
            const bool short_ =
                ReceiptMode != QLatin1String("1") ? AmountOf(c, "ygzje") > yfk : yfk < AmountOf(c, "yszje");
            if (short_) return ShowInfo(S("未交足预收款项,需要开票的请选中特殊开票。"));
        }
    }
    // A decoration contract is invoiced with its decoration total; others with the car price less
    // the other discount, for example 120000 - 2000 = 118000.
    const double amount =
        ContractText("ywlx") == S("装潢") ? AmountOf(c, "zsfhj") : AmountOf(c, "ygck") - AmountOf(c, "kpcj");
    // The invoicing dialog takes the invoice name, date, operator and amount in its boxes.
    const QString name = ContractText("yhmc"), amountText = AmountText(amount);
    // The boxes are filled through object names, and one that is not found is skipped. Renaming a
    // box in the dialog would therefore leave it empty without an error. Name and amount are
    // captured by value, read before the dialog opens.
    const int result =
        ShowFormModal({.className = QStringLiteral("Thtkpdf"),
                       .properties = {{QStringLiteral("SpecialInvoice"), special ? S("是") : S("否")}}},
                      [name, amountText](QWidget* dialog) {
                          if (auto* e = dialog->findChild<QLineEdit*>(QStringLiteral("kpmc_edt")))
                              e->setText(name);
                          if (auto* e = dialog->findChild<QLineEdit*>(QStringLiteral("MaskEdit1")))
                              e->setText(ServerDateCompact);
                          if (auto* c = dialog->findChild<DBComboBox*>(QStringLiteral("Edit3")))
                              c->setText(OperatorName);
                          if (auto* e = dialog->findChild<QLineEdit*>(QStringLiteral("Edit2")))
                              e->setText(amountText);
                      });
    // A result of 0 already counts as a finished step; a negative one keeps this form open.
    if (result >= 0) closeAfterStep();
}

void Txskpf::approve() {
    if (!contractHasRows()) return;
    const QString cwzt = ContractText("cwzt"), zt = ContractText("zt");
    // Names the step to be approved from cwzt, with an empty name for other values. An invoiced
    // contract (zt "2") replaces it: with kpsx "1" and cwzt "3" the step is 结帐处理, in all other
    // cases 开票处理.
    QString step = cwzt == QLatin1String("1")   ? S("未预收")
                   : cwzt == QLatin1String("2") ? S("预收处理")
                   : cwzt == QLatin1String("3") ? S("结帐处理")
                                                : QString();
    if (zt == QLatin1String("2"))
        step = ContractText("kpsx") == QLatin1String("1") && cwzt == QLatin1String("3") ? S("结帐处理")
                                                                                        : S("开票处理");
    Close_btn->setVisible(false);
    ShowFormModal({.className = QStringLiteral("Tsh_f"),
                   .properties = {{QStringLiteral("DocumentNo"), htbh()},
                                  {QStringLiteral("StepName"), step},
                                  {QStringLiteral("PendingState"), ContractText("dszt")},
                                  {QStringLiteral("PendingStep"), ContractText("dshj")},
                                  {QStringLiteral("PendingLevel"), int(AmountOf(dm->cds_xsht, "dsjb"))}}});
}

void Txskpf::correct() {
    if (!contractHasRows()) return;
    ShowFormModal({.className = QStringLiteral("Txshtnrf")});
}

void Txskpf::showContract() {
    const QString gclx = ContractText("gclx");
    // Any source other than 现车 or 在途, an empty one included, is shown as an ordered car.
    const QString source = gclx == S("现车") ? S("现车") : gclx == S("在途") ? S("在途") : S("订车");
    ShowFormModal(
        {.className = QStringLiteral("Txshtxjf"),
         .properties = {{QStringLiteral("VehicleSource"), source}, {QStringLiteral("HideToolBar"), true}}});
}

void Txskpf::editReceipt() {
    ClientDataSet* r = dm->cds_htsk;
    if (!r->Active() || r->IsEmpty()) return;
    Tkxclnrf entry(this);
    // The lock has to be set before the modal call, since ExecModal returns when the user has
    // already finished with the dialog.
    entry.LockForPaymentForm();
    ExecModal(entry);
}

void Txskpf::closeEvent(QCloseEvent* event) {
    DocumentForm::closeEvent(event);
}

} // namespace tarvik
