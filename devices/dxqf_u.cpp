/*
 * Sends one text to the customers in the shared dataset dm->cds_khda, one HTTP request after
 * another on the user interface thread. Button1Click() reads the account, then for each suitable
 * mobile builds the address with RequestTarget(), fetches it and has ResultCode() reduce the
 * answer to a number. A positive code counts as accepted and is recorded through sms_record; any
 * other goes to the error table with the words of ResultText(). A failure for one number does not
 * end the run, and the totals are shown after the last customer.
 */
#include "devices/dxqf_u.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "devices/devicesql.h"
#include "platform/data/logcategories.h"
#include "platform/devices/devices.h"
#include "platform/text/gbk.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/download.h"
#include "platform/win/inifile.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// A request that hears nothing from the gateway for this long counts as a network failure.
constexpr int kGatewayTimeoutMs = 30000;

// The text becomes GBK bytes first and is escaped afterwards: "中" gives "%D6%D0", where UTF-8
// would give "%E4%B8%AD". The escaping also turns "&" and "=" inside a message into "%26" and
// "%3D", so they can't split the request into further parameters.
QByteArray encoded(const QString& value) {
    return GbkBytes(value).toPercentEncoding();
}

} // namespace

Tdxqf_f::Tdxqf_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dxqf_f"));
    setWindowTitle(QStringLiteral("短信群发"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("发送内容"), this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(Memo1);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("发送"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press 发送.
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// A simulated gateway takes precedence; configure.ini beside the program is read only when none is
// set.
QString Tdxqf_f::WebGatewayHost() {
    if (const QString simulated = SimulatedWebGateway(); !simulated.isEmpty()) return simulated;
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")))
        .ReadString(QStringLiteral("sms"), QStringLiteral("webgateway"))
        .trimmed();
}

// Each value passes through encoded(), so the result is pure ASCII and the caller can turn it into
// a string with fromLatin1() without loss.
QByteArray Tdxqf_f::RequestTarget(const QString& corpId, const QString& login, const QString& password,
                                  const QString& mobile, const QString& text) {
    return "/SDK/Sms_Send.asp?CorpID=" + encoded(corpId) + "&LoginName=" + encoded(login) +
           "&passwd=" + encoded(password) + "&send_no=" + encoded(mobile) + "&msg=" + encoded(text);
}

// "1,200" gives 1 and "-3,x" gives -3. An answer without a comma, or with something other than a
// whole number before it, gives 0, which the sender treats like a failed connection.
int Tdxqf_f::ResultCode(const QByteArray& body) {
    const int comma = body.indexOf(',');
    if (comma < 0) return 0;
    bool ok = false;
    const int code = body.left(comma).trimmed().toInt(&ok);
    return ok ? code : 0;
}

// The position in the table is the code without its minus sign: -3 picks the fourth entry,
// "目标号码有误". The range test comes before the access, so a code above 0 or below -9 gives an empty
// string. A further text needs the lower limit moved along with it.
QString Tdxqf_f::ResultText(int code) {
    static const char* const texts[] = {"网络故障",
                                        "输入参数不完整",
                                        "非法来源IP地址或帐号密码有误",
                                        "目标号码有误",
                                        "企业帐号余额不足，后跟已发送的数量及SmsID",
                                        "用户帐号余额不足，后跟已发送的数量及SmsID",
                                        "输入参数不完整",
                                        "连接数据库失败",
                                        "企业帐号已被禁用",
                                        "短信内容含有过滤关键字"};
    return code <= 0 && code >= -9 ? QString::fromUtf8(texts[-code]) : QString();
}

void Tdxqf_f::Button1Click() {
    if (MessageBox(QStringLiteral("您确定要发送短信吗？"), QStringLiteral("提示！"), MsgIcon::Question, {mbYes, mbNo},
                   mbNo) != mbYes)
        return;
    // The loop below lets events through while it runs; the disabled button keeps a second click
    // from starting another run inside the first.
    Button1->setEnabled(false);
    QString corpId, login, password;
    {
        // The block ends the account query before the sending starts, so it isn't held open
        // through the requests.
        PrivateQuery account;
        account.open(DeviceSql("sms_account"), {{QStringLiteral("fwzh"), DealerCode}});
        if (!account->IsEmpty()) {
            corpId = account.text(QStringLiteral("zh"));
            login = account.text(QStringLiteral("mc"));
            password = account.text(QStringLiteral("mm"));
        }
    }
    const QString text = Memo1->toPlainText().trimmed();
    // Taken once, so all failures of a run carry the same minute, for instance "202603150930", by
    // which they can be found together.
    const QString stamp = WorkstationNow().toString(QStringLiteral("yyyyMMddhhmm"));
    const QString host = WebGatewayHost();
    HttpGetter http;
    // Each entry uses a query of its own. The lambda holds stamp by reference and is called only
    // within this method.
    auto logFailure = [&](const QString& branch, const QString& part, const QString& error, const QString& where) {
        PrivateQuery q;
        ExecuteWith(q.ds(), DeviceSql("sms_failure"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("fgsh"), branch},
                     {QStringLiteral("sj"), stamp},
                     {QStringLiteral("cx"), part},
                     {QStringLiteral("ccxx"), error},
                     {QStringLiteral("dn"), where},
                     {QStringLiteral("czy"), QStringLiteral("后台")}});
    };
    // This is the shared dataset itself, not a copy, so the loop moves its current row. When it
    // isn't open the loop is skipped and both totals are 0.
    ClientDataSet* customers = dm->cds_khda;
    int rows = 0, accepted = 0;
    if (customers->Active())
        for (customers->First(); !customers->Eof(); customers->Next()) {
            const QString mobile = customers->FieldByName(QStringLiteral("lxdh")).AsString().trimmed();
            // Only the length and the first character are tested. A number written with "+86" in
            // front has 14 characters and is passed over without a request or a log entry.
            if (mobile.size() == 11 && mobile.startsWith(QLatin1Char('1'))) {
                QByteArray body;
                const QUrl url = UrlOnHost(
                    host, QString::fromLatin1(RequestTarget(corpId, login, password, mobile, text)));
                // A failed or timed-out request gives 0, the same code as an unreadable answer,
                // and both are logged as "网络故障".
                const int code = http.get(url, &body, nullptr, kGatewayTimeoutMs) ? ResultCode(body) : 0;
                if (code > 0) {
                    ++accepted;
                    // The gateway has already taken the message, so it stays counted as accepted
                    // when the record can't be written. The error is caught here so that the
                    // remaining customers are still served.
                    try {
                        PrivateQuery q;
                        ExecuteWith(q.ds(), DeviceSql("sms_record"),
                                    {{QStringLiteral("zh"), corpId},
                                     {QStringLiteral("czy"), OperatorCode},
                                     {QStringLiteral("lxdh"), mobile},
                                     {QStringLiteral("fsxx"), text},
                                     {QStringLiteral("yhmc"),
                                      customers->FieldByName(QStringLiteral("yhmc")).AsString().trimmed()},
                                     {QStringLiteral("jxsh"), DealerCode},
                                     {QStringLiteral("fgsh"), BranchCode}});
                    } catch (const std::exception&) {
                        LogCaught();
                        // The differing part name tells this entry, a message sent but not
                        // recorded, from the refusals below, which name the mobile as the place.
                        logFailure(QString(), QStringLiteral("客户档案群发记录"), QStringLiteral("短信记录失败"),
                                   QStringLiteral("服务器"));
                    }
                } else {
                    logFailure(BranchCode, QStringLiteral("客户档案群发"), ResultText(code), mobile);
                }
            }
            // Counts the customers visited, including those passed over for their number; accepted
            // counts only positive answers.
            ++rows;
            Label1->setText(QStringLiteral("正在发送第【%1】条。").arg(rows));
            // The loop occupies the user interface thread, so without this the progress label
            // would not be repainted until the end.
            QCoreApplication::processEvents();
        }
    MessageBox(QStringLiteral("共发送【%1】条。成功【%2】条").arg(rows).arg(accepted), QStringLiteral("提示"),
               MsgIcon::Information);
    Button1->setEnabled(true);
}

} // namespace tarvik
