/*
 * Records the money lines of one used-car deal, for its purchase or its sale side, and moves the
 * deal between open, settled and invoiced. It works on the current row of dm2->cds_esc_jy and
 * loads that side's lines into dm2->cds_escsfk. The buttons are derived from side and finance
 * state once, when the form is first shown. Paying and deleting keep the form open and copy the
 * server's new total into the deal row; a state change has the finance list search again and
 * closes the form. purchase() chooses between paired columns throughout, for example yfk and yjk
 * for the money total.
 */
#include "usedcars/esccwmx.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/stamps.h"
#include "platform/text/utf8.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "usedcars/escparts.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Read-only controls of the deal's columns in a grid of caption/control pairs, four pairs a row.
void dealFields(QWidget* parent, QGridLayout* grid, std::initializer_list<std::pair<const char*, const char*>> fields) {
    int at = 0;
    for (const auto& [field, caption] : fields) {
        QWidget* c = CreateBoundControl(dm2->cds_esc_jy, {.field = QLatin1String(field), .editor = Editor::Text}, parent);
        // The control is bound to the live deal row, so it has to be locked against typing. The
        // binding also lets a new total appear after a payment without further code.
        if (auto* e = qobject_cast<QLineEdit*>(c)) e->setReadOnly(true);
        // A caption and its control take two grid columns. The sixth field, at = 5, lands in row 1
        // with its caption in column 2 and its control in column 3.
        grid->addWidget(new QLabel(S(caption), parent), at / 4, (at % 4) * 2, Qt::AlignRight);
        grid->addWidget(c, at / 4, (at % 4) * 2 + 1);
        ++at;
    }
}

// A drop-down of the values the dealer's lines hold, read again at every drop-down; typing allowed.
DBComboBox* pickBox(const char* name, const char* statement) {
    auto* box = new DBComboBox;
    box->setObjectName(QLatin1String(name));
    // The lambda keeps only the pointer to the statement name and runs at later drop-downs, so
    // callers must pass a string literal or other text that outlives the box.
    SetPickList(box, [statement] {
        return EscHeadOfficeListOfSql(EscSaleSql(statement), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
    }, true, false);
    return box;
}

} // namespace

TForm_esc_cwmx::TForm_esc_cwmx(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("esc_cwmx"));
    setWindowTitle(S("二手车财务"));
    // Payments, deletions and state changes are written to the server when their button is
    // pressed, so closing leaves no pending record to ask about.
    setCloseQuestionEnabled(false);
    auto* layout = new QVBoxLayout(this);

    auto* car = new QGroupBox(S("车辆信息"), this);
    auto* carGrid = new QGridLayout(car);
    dealFields(car, carGrid,
               {{"dph", "底盘号"}, {"cph", "车牌号"}, {"xsz", "行驶证"},  {"cp", "厂牌"},     {"cx", "车型"},     {"ks", "款式"},
                {"bslx", "变速类型"}, {"cllb", "车辆类别"}, {"ys", "颜色"}, {"xslc", "行驶里程"}, {"yyt", "原用途"}, {"gcrq", "购车日期"}});
    layout->addWidget(car);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // The order of the page() calls fixes the tab indexes: 0 is the purchase, 1 the sale.
    // firstShown shows and hides the tabs by these numbers.
    auto page = [this](const char* caption, std::initializer_list<std::pair<const char*, const char*>> fields) {
        auto* w = new QWidget;
        auto* g = new QGridLayout(w);
        dealFields(w, g, fields);
        Pages->addTab(w, S(caption));
    };
    // The stamps of the deal's records shown with their separators.
    for (const char* stamp : {"xjsj", "xjsj1"})
        dm2->cds_esc_jy->DeclareField(QLatin1String(stamp)).SetDisplayDecoder([](const QVariant& v) {
            return StampText(v.toString());
        });
    page("收购信息", {{"zyh", "编号"}, {"xjsj", "建档日期"}, {"sglx", "收购类型"}, {"xsymc", "收购员"},
                      {"kh_mc", "客户名称"}, {"kh_dh", "客户电话"}, {"kh_sfzh", "身份证号"}, {"memo", "备注"},
                      {"bj", "收购价"}, {"yfk", "已付款"}});
    page("销售信息", {{"kh_zyh1", "客户接待号"}, {"xjsj1", "建档日期"}, {"xslx", "销售类型"}, {"xsy1", "销售员"},
                      {"kh_mc1", "客户名称"}, {"kh_dh1", "客户电话"}, {"kh_sfzh1", "身份证号"}, {"fkfs", "付款方式"},
                      {"fkfs", "付款类型"}, {"memo1", "备注"}, {"cjj", "车款"}, {"yjk", "已交款"}});
    layout->addWidget(Pages);

    auto* entry = new QGroupBox(this);
    auto* eg = new QGridLayout(entry);
    StateLabel = new QLabel(entry);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    MethodBox = new QComboBox;
    MethodBox->setObjectName(QStringLiteral("MethodBox"));
    MethodBox->setEditable(true);
    MethodBox->addItems({S("现金"), S("刷卡"), S("支票"), S("汇款"), S("银行转账"), S("银行贷款")});
    BankBox = pickBox("BankBox", "payment_banks");
    AmountEdit = new QLineEdit;
    AmountEdit->setObjectName(QStringLiteral("AmountEdit"));
    ReceiverEdit = new QLineEdit;
    ReceiverEdit->setObjectName(QStringLiteral("ReceiverEdit"));
    PayerEdit = new QLineEdit;
    PayerEdit->setObjectName(QStringLiteral("PayerEdit"));
    SummaryBox = pickBox("SummaryBox", "payment_summaries");
    KindBox = pickBox("KindBox", "payment_kinds");
    MemoEdit = new QLineEdit;
    MemoEdit->setObjectName(QStringLiteral("MemoEdit"));
    // Created without text; firstShown sets the caption by side.
    AmountLabel = new QLabel(entry);
    const std::pair<QLabel*, QWidget*> pairs[] = {
        {new QLabel(S("付款方式"), entry), MethodBox}, {new QLabel(S("银行"), entry), BankBox},
        {AmountLabel, AmountEdit},                    {new QLabel(S("收款人"), entry), ReceiverEdit},
        {new QLabel(S("付款人"), entry), PayerEdit},   {new QLabel(S("摘要"), entry), SummaryBox},
        {new QLabel(S("款项类别"), entry), KindBox},   {new QLabel(S("备注"), entry), MemoEdit}};
    int at = 0;
    for (const auto& [caption, control] : pairs) {
        eg->addWidget(caption, at / 4, (at % 4) * 2, Qt::AlignRight);
        eg->addWidget(control, at / 4, (at % 4) * 2 + 1);
        ++at;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StateLabel);
    buttons->addStretch(1);
    PayAction = new FormAction({.caption = S("付款")}, [this] { payClick(); }, this);
    SettleAction = new FormAction({.caption = S("结帐")}, [this] { settleClick(); }, this);
    InvoiceAction = new FormAction({.caption = S("开票")}, [this] { invoiceClick(); }, this);
    RevokeAction = new FormAction({.caption = S("撤销")}, [this] { revokeClick(); }, this);
    CloseAction = new FormAction({.caption = S("关闭")}, [this] { reject(); }, this);
    for (FormAction* a : {PayAction, SettleAction, InvoiceAction, RevokeAction, CloseAction}) {
        QAbstractButton* b = a->makeButton(this);
        // The name is taken from the caption at construction. The first button keeps the object
        // name 付款 even when firstShown changes its caption to 收款.
        b->setObjectName(a->text());
        buttons->addWidget(b);
    }
    // The eight pairs above fill rows 0 and 1, so the buttons get row 2 across all eight columns.
    // A ninth pair would be placed in row 2 as well, and the buttons would then have to move down.
    eg->addLayout(buttons, 2, 0, 1, 8);
    layout->addWidget(entry);

    Lines = new DataGrid(this);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setDataSet(dm2->cds_escsfk);
    Lines->setColumns({{QStringLiteral("zyh"), S("流水号")},
                       {QStringLiteral("fksj"), S("付款时间")},
                       {QStringLiteral("fklb"), S("款项类别")},
                       {QStringLiteral("zy"), S("摘要")},
                       {QStringLiteral("fkfs"), S("付款方式")},
                       {QStringLiteral("yh"), S("银行")},
                       {QStringLiteral("je"), S("收入")},
                       {QStringLiteral("zcje"), S("支出")},
                       {QStringLiteral("skr"), S("收款人")},
                       {QStringLiteral("fkr"), S("付款人")},
                       {QStringLiteral("czy"), S("操作员")},
                       {QStringLiteral("memo"), S("备注")}});
    Lines->setFooterVisible(true);
    // A line carries its amount in je or in zcje and zero in the other, so the two sums give
    // income and expense separately.
    Lines->addFooterSummary({QStringLiteral("je")});
    Lines->addFooterSummary({QStringLiteral("zcje")});
    // Deletion is offered only through the grid's context menu.
    DeleteAction = new FormAction({.caption = S("  删    除")}, [this] { deleteClick(); }, this);
    Lines->setContextMenuPolicy(Qt::ActionsContextMenu);
    Lines->addAction(DeleteAction);
    layout->addWidget(Lines, 1);
    resize(980, 680);
}

// This mark is stored with each line as xzbz and is part of the key when lines are read or
// deleted. It keeps the purchase and sale lines of one deal apart, as both carry the same deal
// number.
QString TForm_esc_cwmx::side() const {
    return purchase() ? QStringLiteral("0") : QStringLiteral("1");
}

// The lines refer to the deal through htbh, which holds the deal's zyh; the zyh of a line is its
// own serial number.
void TForm_esc_cwmx::RefreshPaymentLines() {
    OpenWith(*dm2->cds_escsfk, EscSaleSql("payment_lines"),
             {{QStringLiteral("htbh"), EscText(dm2->cds_esc_jy, "zyh")},
              {QStringLiteral("jxsh"), DealerCode.trimmed()},
              {QStringLiteral("xzbz"), side()}});
}

// Sets the form up for one side and one finance state. It does not run again while the form is
// open, so an operation that changes the state has to close the form.
void TForm_esc_cwmx::firstShown() {
    RunGuarded([this] {
        ClientDataSet* deal = dm2->cds_esc_jy;
        // 1. The side's page and buttons.
        Pages->setTabVisible(0, purchase());
        Pages->setTabVisible(1, !purchase());
        Pages->setCurrentIndex(purchase() ? 0 : 1);
        PayAction->setText(purchase() ? S("付款") : S("收款"));
        InvoiceAction->setVisible(!purchase());
        // 2. The state and the buttons by side and finance state.
        const QString cwzt = EscText(deal, "cwzt");
        struct Buttons {
            const char* state;
            bool pay, settle, invoice, revoke;
        };
        // Both sides read the same cwzt. With "4", for instance, the purchase side shows 已结账 and
        // offers only the revocation, while the sale side offers invoicing as well. On the
        // purchase side any value that is not empty counts as settled. On the sale side a value
        // other than 1, 4 or 5, an empty one included, gives 未预收.
        Buttons b{};
        if (purchase())
            b = cwzt.isEmpty() ? Buttons{"待付款", true, true, false, false} : Buttons{"已结账", false, false, false, true};
        else if (cwzt == QLatin1String("1"))
            b = {"待收款", true, true, false, false};
        else if (cwzt == QLatin1String("4"))
            b = {"已结账", false, false, true, true};
        else if (cwzt == QLatin1String("5"))
            b = {"已开票", false, false, false, true};
        else
            b = {"未预收", true, true, true, false};
        // Another dealer's deal is only looked at.
        if (EscText(deal, "jxsh") != DealerCode.trimmed()) b = {b.state, false, false, false, false};
        StateLabel->setText(S(b.state));
        PayAction->setEnabled(b.pay);
        SettleAction->setEnabled(b.settle);
        InvoiceAction->setEnabled(b.invoice);
        RevokeAction->setEnabled(b.revoke);
        // Deleting a line alters the total just as a payment does, so both are open in the same
        // states and the lines of a settled side stay as they are.
        DeleteAction->setEnabled(b.pay);
        // 3. - 4.
        RefreshPaymentLines();
        // In a purchase the money goes from the operator to the customer, in a sale the other way
        // round. These are only defaults; the user may overwrite them.
        PayerEdit->setText(purchase() ? OperatorName : EscText(deal, "kh_mc1"));
        ReceiverEdit->setText(purchase() ? EscText(deal, "kh_mc") : OperatorName);
        AmountLabel->setText(purchase() ? S("本次付款") : S("本次收款"));
        MethodBox->setCurrentText(S("现金"));
    });
}

// Checks the amount, builds one money line from the entry fields and lets the server store it; the
// deal row and the grid are then brought up to date from the server's answer.
void TForm_esc_cwmx::payClick() {
    ClientDataSet* deal = dm2->cds_esc_jy;
    // 1. The amount.
    const QString typed = AmountEdit->text().trimmed();
    if (typed.isEmpty() || typed == QLatin1String("0.00")) {
        MessageBox(S("本次收付款为零,不能收付款！"), S("提示"), MsgIcon::Information);
        AmountEdit->setFocus();
        return;
    }
    bool ok = false;
    const double amount = typed.toDouble(&ok);
    if (!ok) {
        MessageBox(S("款项格式错误,不能进行收付款操作！"), S("提示"), MsgIcon::Information);
        AmountEdit->setFocus();
        return;
    }
    // Catches zeros written in another way, such as 0 or 0.0, which pass the text test above. No
    // line is written for them.
    if (amount == 0) return;
    // 2. - 3. The time, the money and the parties by side and sign.
    QString date, time;
    // The time comes from the server, so lines entered at different workstations follow one clock.
    GetServerDate(&date, &time);
    const QString customer = EscText(deal, purchase() ? "kh_mc" : "kh_mc1");
    const QString payer = PayerEdit->text().trimmed().isEmpty() ? customer : PayerEdit->text().trimmed();
    const QString receiver = ReceiverEdit->text().trimmed();
    const bool positive = amount > 0;
    const double value = std::abs(amount);
    // Purchase: a positive amount is paid out; sale: a positive amount comes in.
    const bool paidOut = purchase() == positive;
    // The sign selects column and parties, and the amount is stored without it. A purchase payment
    // of 500 gives paidOut true, so zcje is 500 and je 0. Entering -500 there is a refund: paidOut
    // is false, je becomes 500 and payer and receiver change places. For a sale, 500 goes to je
    // and -500 to zcje.
    QJsonObject line{{QStringLiteral("jxsh"), DealerCode.trimmed()},
                     {QStringLiteral("htbh"), EscText(deal, "zyh")},
                     {QStringLiteral("zy"), SummaryBox->currentText().trimmed()},
                     {QStringLiteral("fksj"), date + time},
                     {QStringLiteral("fklb"), KindBox->currentText().trimmed()},
                     {QStringLiteral("fkfs"), MethodBox->currentText().trimmed()},
                     {QStringLiteral("skr"), positive ? receiver : payer},
                     {QStringLiteral("fkr"), positive ? payer : receiver},
                     {QStringLiteral("czy"), OperatorName},
                     {QStringLiteral("memo"), MemoEdit->text().trimmed()},
                     {QStringLiteral("fgsh"), BranchCode.trimmed()},
                     {QStringLiteral("yh"), BankBox->currentText().trimmed()},
                     {QStringLiteral("je"), paidOut ? 0.0 : value},
                     {QStringLiteral("zcje"), paidOut ? value : 0.0},
                     {QStringLiteral("xzbz"), side()}};
    // 4. - 6. Numbered, written and totalled on the server in one transaction.
    HeadOfficeQuery q;
    // The whole line travels as one JSON parameter, so its keys are the contract with the server
    // statement and cannot be renamed on this side alone.
    q.open(EscSaleSql("payment_save"),
           {{QStringLiteral("doc"), QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact))}});
    // The total is the one the server returns. It replaces the local value instead of adding the
    // amount to it, so an outdated local total corrects itself.
    const double total = q->FieldByName(QStringLiteral("total")).AsFloat();
    if (deal->State() == dsBrowse) deal->Edit();
    deal->FieldByName(purchase() ? QStringLiteral("yfk") : QStringLiteral("yjk")).SetAsFloat(total);
    deal->Post();
    // The server already holds this total. Merging the log makes it part of the row's original
    // state, so a later apply of the dataset does not send it as a pending change.
    deal->MergeChangeLog();
    // 7.
    RefreshPaymentLines();
}

// Removes the current line on the server, then fetches the deal again for its new total, because
// the deletion itself returns none here.
void TForm_esc_cwmx::deleteClick() {
    ClientDataSet* lines = dm2->cds_escsfk;
    if (!lines->Active() || lines->IsEmpty()) return;
    if (MessageBox(S("确认要删除该收付记录吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    HeadOfficeQuery q;
    // The line's serial number is sent together with dealer, deal and side, so the statement is
    // given the full key and not the serial number alone.
    ExecuteWith(q.ds(), EscSaleSql("payment_delete"),
                {{QStringLiteral("jxsh"), DealerCode.trimmed()},
                 {QStringLiteral("zyh"), EscText(lines, "zyh")},
                 {QStringLiteral("htbh"), EscText(dm2->cds_esc_jy, "zyh")},
                 {QStringLiteral("xzbz"), side()}});
    ClientDataSet* deal = dm2->cds_esc_jy;
    HeadOfficeQuery total;
    // If the deal is not found, the local total stays as it was.
    if (total.open(EscSaleSql("deal_one"), {{QStringLiteral("jxsh"), DealerCode.trimmed()},
                                            {QStringLiteral("zyh"), EscText(deal, "zyh")}})) {
        const char* column = purchase() ? "yfk" : "yjk";
        if (deal->State() == dsBrowse) deal->Edit();
        // The value is taken over as it is, without a conversion to a number as in payClick, and
        // merged for the same reason as there.
        deal->FieldByName(QLatin1String(column)).SetValue(total->FieldByName(QLatin1String(column)).Value());
        deal->Post();
        deal->MergeChangeLog();
    }
    MessageBox(S("收付记录删除成功！"), S("提示"), MsgIcon::Information);
    RefreshPaymentLines();
}

void TForm_esc_cwmx::settleClick() {
    ClientDataSet* deal = dm2->cds_esc_jy;
    bool priceOk = false, paidOk = false;
    // Price and paid total are the pair bj and yfk for a purchase, cjj and yjk for a sale. An
    // empty value does not convert, so settlement is refused with a message instead of counting it
    // as zero.
    const double price = EscText(deal, purchase() ? "bj" : "cjj").toDouble(&priceOk);
    const double paid = EscText(deal, purchase() ? "yfk" : "yjk").toDouble(&paidOk);
    if (!priceOk || !paidOk) {
        MessageBox(purchase() ? S("已付款或者收购价格式存在问题，请确认！") : S("已交款或者车款格式存在问题，请确认！"),
                   S("提示"), MsgIcon::Information);
        return;
    }
    // A shortfall changes only the question and does not prevent settling. With a price of 50000
    // and 48000 paid the user is asked about the difference; with 50000 or more paid the plain
    // question appears.
    const QString question = price > paid ? (purchase() ? S("已付款小于收购价，是否确认结账？") : S("已交款小于车款，是否确认结账？"))
                                          : S("是否确认结账？");
    if (MessageBox(question, S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // A false result is told as a state changed elsewhere. The form closes in that case too, as
    // its buttons rest on the state it was opened with.
    if (!ChangeUsedCarSale(purchase() ? "settle_purchase" : "settle_sale"))
        MessageBox(S("该车辆款项状态已经改变，请重新检索。"), S("提示"), MsgIcon::Warning);
    afterStateChange();
}

// Reached only from the sale side, since firstShown hides the button for a purchase.
void TForm_esc_cwmx::invoiceClick() {
    if (MessageBox(S("是否确认开票？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    if (!ChangeUsedCarSale("invoice_sale"))
        MessageBox(S("该车辆款项状态已经改变，请重新检索。"), S("提示"), MsgIcon::Warning);
    afterStateChange();
}

void TForm_esc_cwmx::revokeClick() {
    if (MessageBox(S("是否确认撤销结账？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // The purchase side reopens from any settled state, the sale's settlement and invoice included.
    if (!ChangeUsedCarSale(purchase() ? "reopen_purchase" : "reopen_sale"))
        MessageBox(S("该车辆款项状态已经改变，请重新检索。"), S("提示"), MsgIcon::Warning);
    afterStateChange();
}

// The list is searched again before the form closes, so the user returns to rows with the new
// state. Opening the deal again builds a new form, whose buttons are then derived from that state.
void TForm_esc_cwmx::afterStateChange() {
    SearchOpenList(QStringLiteral("esc_cw"));
    accept();
}

} // namespace tarvik
