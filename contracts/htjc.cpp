/*
 * Runs the handover of one vehicle: the dialog takes the names of both sides and a rating, and
 * confirming has the server store it through hand_over. Only after that succeeds come the steps
 * around it: the after-sales copy, the delivery message and the exit pass. The contract is the
 * current row of the shared dataset cds_ckpdi, which must stay on this vehicle until the dialog
 * closes. The rating runs beside this, through a timer that reads the customer's answer ten
 * seconds after the request.
 */
#include "contracts/htjc.h"

#include "contracts/gyp.h"
#include "contracts/htfollowsql.h"
#include "contracts/htsql.h"
#include "contracts/prompts.h"
#include "core/configure.h"
#include "core/datam.h"
#include "core/formparts.h"
#include "core/localmachine.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/remote/appserverconnection.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "prospects/prospectlinks.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

using prompts::ask;
using prompts::tell;

namespace {

// A closed or empty dataset gives empty text, so callers need no test of their own.
QString outboundText(const char* field) {
    ClientDataSet* ds = dm->cds_ckpdi;
    return ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QString::fromLatin1(field)).AsString().trimmed() : QString();
}

// Where the site names dealers whose handover stops after the server's part: those dealers keep
// the after-sales copy, the delivery message and the exit pass out.
bool handsOverOnServerOnly() {
    return CurrentSiteProfile().dealersHandingOverOnServerOnly.contains(DealerCode);
}

QLineEdit* field(QWidget* parent, QFormLayout* form, const char* name, const char* caption, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    form->addRow(S(caption), e);
    return e;
}

} // namespace

// Handlers run through RunGuarded because an exception must not escape into Qt's event loop. Edit1
// and MaskEdit1 are read-only but are sent with the handover, so they must be filled before the
// operator confirms.
Thtjcf::Thtjcf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("htjcf"));
    setWindowTitle(S("出库交车"));
    auto* column = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    column->addWidget(bar);
    Close_btn = bar->addAction(S("关闭"), this, [this] { reject(); });
    sure_spbtn = bar->addAction(S("确认"), this, [this] { RunGuarded([this] { sure_spbtnClick(); }); });
    khdf_btn = bar->addAction(S("客户打分"), this, [this] { RunGuarded([this] { khdf_btnClick(); }); });
    khdf_btn->setToolTip(S("客户对销售服务打分"));
    auto* form = new QFormLayout;
    column->addLayout(form);
    Edit1 = field(this, form, "Edit1", "底盘号", true);
    Edit2 = field(this, form, "Edit2", "客户", true);
    Edit3 = field(this, form, "Edit3", "交车人", false);
    Edit4 = field(this, form, "Edit4", "提车人", false);
    Edit5 = field(this, form, "Edit5", "提车人身份证", false);
    // textEdited fires for typing only, so the setText below does not call this again. setText
    // moves the cursor to the end, hence the saved position: a letter corrected in the middle
    // leaves the cursor there.
    connect(Edit5, &QLineEdit::textEdited, Edit5, [this](const QString& t) {
        if (t == t.toUpper()) return;
        const int at = Edit5->cursorPosition();
        Edit5->setText(t.toUpper());
        Edit5->setCursorPosition(at);
    });
    // A chassis number and an identity card number are seen whole.
    for (QLineEdit* e : {Edit1, Edit5})
        WideEnoughFor(e, QStringLiteral("330108199406060066X"));
    MaskEdit1 = field(this, form, "MaskEdit1", "交车日期", true);
    MaskEdit1->setInputMask(QStringLiteral("9999/99/99;_"));
    Edit6 = field(this, form, "Edit6", "评分", true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({S("质量"), S("服务"), S("价格")});
    form->addRow(S("不满意原因"), ComboBox1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One shot per request; pressing the button again starts the ten seconds anew.
    Timer1->setSingleShot(true);
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer1Timer(); }); });
}

void Thtjcf::khdf_btnClick() {
    StartRating();
    Timer1->start();
}

void Thtjcf::Timer1Timer() {
    Timer1->stop();
    // Any other answer leaves Edit6 as it was. If it is still empty, confirming asks whether to go
    // on without a rating.
    switch (ReadRating()) {
    case 1:
        Edit6->setText(S("满意"));
        break;
    case 2:
        Edit6->setText(S("基本满意"));
        break;
    case 3:
        Edit6->setText(S("不满意"));
        tellSalesManager();
        break;
    default:
        break;
    }
}

void Thtjcf::tellSalesManager() {
    PrivateQuery q;
    q.open(HtFollowSql("sales_manager"), {{QStringLiteral("zw"), S("销售经理")}, {QStringLiteral("fwzh"), DealerCode}});
    const QString phone = q->IsEmpty() ? QString() : q.text(QStringLiteral("lxdh"));
    const QString name = q->IsEmpty() ? QString() : q.text(QStringLiteral("zymc"));
    // Only a number of eleven characters beginning with 1 joins the phone list. The message form
    // opens in either case, with empty fields when no manager was found.
    if (phone.size() == 11 && phone.startsWith(QLatin1Char('1'))) {
        ClientDataSet* phones = dm->cds_phone;
        if (!phones->Active()) phones->CreateDataSet();
        phones->Append();
        phones->FieldByName(QStringLiteral("phone")).SetAsString(phone);
        phones->FieldByName(QStringLiteral("yhmc")).SetAsString(name);
        phones->Post();
    }
    ShowFormModal({.className = QStringLiteral("Tfdx"),
                   .properties = {{QStringLiteral("SmsAccountKey"), DealerCode},
                                  {QStringLiteral("SmsSenderCode"), OperatorCode},
                                  {QStringLiteral("RecipientMobile"), phone},
                                  {QStringLiteral("RecipientName"), name}}});
}

// The checks and questions come before anything is written, and each early return leaves the
// dialog open with its entries.
void Thtjcf::sure_spbtnClick() {
    QString closed;
    QueryString(HtFollowSql("archive_closed"), QStringLiteral("mc"), closed);
    // Only the value "0" closes the day; empty or other text lets the handover go on.
    if (closed.trimmed() == QLatin1String("0")) return tell(S("当日档案上传时间已截止。"));
    if (Edit3->text().trimmed().isEmpty()) {
        Edit3->setFocus();
        return tell(S("交车人不能为空。"));
    }
    if (Edit4->text().trimmed().isEmpty()) {
        Edit4->setFocus();
        return tell(S("提车人不能为空。"));
    }
    // A customer who collects in person needs no identity number, anyone else does. Without an
    // outbound row the name is empty, so the number is always asked for.
    if (Edit4->text().trimmed() != outboundText("yhmc") && Edit5->text().trimmed().isEmpty()) {
        Edit5->setFocus();
        return tell(S("提车人证件号不能为空。"));
    }
    if (Edit6->text().trimmed().isEmpty() && !ask(S("客户还未评分，要继续保存吗？"))) return;
    if (!ask(S("确认对该车进行交车操作吗？"))) return;
    // Read once, so that the handover and the steps after it work from the same moment.
    QString date, time;
    GetServerDate(&date, &time);
    QString day;
    // Drops the separators of the mask: "2024/03/05" becomes "20240305".
    for (const QChar c : MaskEdit1->text())
        if (c.isDigit()) day += c;
    try {
        ExecuteWith(*dm->cds_tmp, HtFollowSql("hand_over"),
                    {{QStringLiteral("dph"), Edit1->text().trimmed()},
                     {QStringLiteral("htbh"), outboundText("htbh")},
                     {QStringLiteral("khjcr"), Edit4->text().trimmed()},
                     {QStringLiteral("jcr"), Edit3->text().trimmed()},
                     {QStringLiteral("jcrq"), day.left(8)},
                     {QStringLiteral("jcsj"), time},
                     {QStringLiteral("zjhm"), Edit5->text().trimmed()},
                     {QStringLiteral("pf"), Edit6->text().trimmed()}});
    } catch (const Error& e) {
        LogCaught();
        // The reason is left out when RefusalTold reports that the operator has already been told.
        // Returning here also skips every later step.
        return tell(S("交车操作失败，错误原因：") + (RefusalTold(e) ? QString() : e.message()));
    }
    const bool serverOnly = handsOverOnServerOnly();
    if (AfterSalesSync == QLatin1String("1") && !serverOnly) copyToAfterSales(date);
    tell(S("所选车辆交车成功,相关的客户信息已经成功写入客户档案.      "));
    if (!serverOnly) {
        queueDeliveryMessage(date, time);
        if (CurrentSiteProfile().handoverOffersExitPass && ask(S("是否需要打印出门证？")))
            printExitPass(outboundText("htbh"));
    }
    // Must follow the exit pass, which takes its contract number from the current row; after
    // reopening, another row or none may be current.
    ReopenQuietly(*dm->cds_ckpdi);
    accept();
}

// The exit pass of the vehicle just handed over: its host reads that contract (the shared contract
// dataset may stand on any other) and the dealer's name as the print centre's exit pass does.
void Thtjcf::printExitPass(const QString& htbh) {
    const QString exitPass = QStringLiteral("\\report\\clcmz_dovra.rmf");
    // A site without the report file gets no exit pass and no message.
    if (!QFile::exists(Treportf::ReportFile(exitPass))) return;
    // The dataset is created with the host as its parent and has to live as long as the preview,
    // so the host passes to the preview at the end. An early return frees it.
    auto host = std::make_unique<Treportf>();
    auto* contract = new ClientDataSet(QStringLiteral("cds_exitpass"), host.get());
    contract->SetRemoteServer(dm->cds_tmp->RemoteServer());
    contract->SetProviderName(dm->cds_tmp->ProviderName());
    OpenWith(*contract, HtSql("contract"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh}});
    host->cds_skpz->DataSet = contract;
    host->tzs_xsht->DataSet = contract;
    if (!host->LoadGridReport(exitPass)) return;
    host->RMGridReport1->SetVariable(QStringLiteral("dwmc"), DealerShortName);
    ShowGridReportPreview(std::move(host));
}

void Thtjcf::copyToAfterSales(const QString& date) {
    // A failed copy leaves the handover done; it is written to the error log.
    try {
        // The connection is made only when needed and tested again, because the attempt may leave
        // it unconnected.
        if (!dm->main_sktcnt || !dm->main_sktcnt->connected()) ConnectAfterSalesServer();
        if (!dm->main_sktcnt || !dm->main_sktcnt->connected()) throw DataSetError(S("售后服务器未连接"));
        // The date sent is 90 days after the handover: 20240101 gives 20240331.
        const QString next = QDate::fromString(date, QStringLiteral("yyyyMMdd")).addDays(90).toString(QStringLiteral("yyyyMMdd"));
        const QString answer = RunServerSql(dm->main_sktcnt, HtFollowSql("after_sales_copy"),
                                            {{QStringLiteral("fwzh"), ServiceStationNo},
                                             {QStringLiteral("fc"), ServiceBranchCode},
                                             {QStringLiteral("dph"), Edit1->text().trimmed()},
                                             {QStringLiteral("jxsh"), DealerCode},
                                             {QStringLiteral("gcdw"), DealerShortName},
                                             {QStringLiteral("xcbyrq"), next}});
        // "1" means success; any other answer is taken as the reason and ends up in the log.
        if (answer != QLatin1String("1")) throw DataSetError(answer);
    } catch (const Error& e) {
        LogCaught();
        WriteErrorLog(S("交车车辆转入售后失败：") + Edit1->text().trimmed() + QLatin1Char(' ') + e.message());
    }
}

void Thtjcf::queueDeliveryMessage(const QString& date, const QString& time) {
    // An error here ends the message alone, because the handover is already stored.
    try {
        const Params branch{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}};
        // The presence of a row switches the message on; its value is not looked at.
        if (!QueryHasRows(HtFollowSql("delivery_message_on"), branch)) return;
        QString delay;
        QueryString(HtFollowSql("delivery_message_delay"), QStringLiteral("mc"), delay, branch);
        // The pieces are cut by position, so both texts must be plain digits: "20240305" and
        // "143000" give "2024-03-05 14:30".
        const QString when = date.left(4) + u'-' + date.mid(4, 2) + u'-' + date.mid(6, 2) + u' ' + time.left(2) +
                             u':' + time.mid(2, 2);
        ExecuteWith(*dm->cds_pub, HtFollowSql("delivery_message"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("fgsh"), BranchCode},
                     {QStringLiteral("name"), Edit4->text().trimmed()},
                     {QStringLiteral("phone"), CustomerPhone},
                     {QStringLiteral("time"), when},
                     {QStringLiteral("delay"), delay.trimmed()}});
    } catch (const Error&) {
    }
}

} // namespace tarvik
