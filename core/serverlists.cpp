/*
 * Reads the connection settings beside the program and turns the chosen connection mode into
 * server addresses in a broker. LoadStartupConfiguration first fills the globals, then calls
 * FillBrokerFromIni, which relies on them to pick an address list, a host name or a lookup over
 * HTTP. The lookup blocks its caller in a local event loop until the reply ends or the time-out
 * passes. The outcome comes back as a FillResult, and the start-up code decides from it whether to
 * show a message, go on or end the program.
 */
#include "core/serverlists.h"

#include "core/pubconnection.h"
#include "platform/remote/socketconnection.h"
#include "platform/ui/dialogs.h"
#include "platform/win/inifile.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace tarvik {

namespace {

int g_proxyTimeoutMs = 10000;

const QString kIpSection = QStringLiteral("ip");
const QString kList1 = QStringLiteral("computerserver1");
const QString kList2 = QStringLiteral("computerserver2");
const QString kTelecom = QStringLiteral("电信");

} // namespace

QString NoConfigFileText() {
    return QStringLiteral("  找不到配置文件，系统无法运行！");
}
QString ProxyFailedText() {
    return QStringLiteral("获取代理服务器IP失败，请联系系统管理员。");
}

namespace {

// Makes an asynchronous request look synchronous. On failure *address is left untouched, and a
// null address is allowed when only the success matters.
bool fetchWith(QNetworkAccessManager& nam, const QString& proxyHost, const QString& pcId, QString* address) {
    QUrl url = UrlOnHost(proxyHost, QStringLiteral("/GetIP/GetServerIP.asp"));
    if (!url.isValid() || url.host().isEmpty()) return false;
    // The computer id travels as a query value, encoded, never as part of the path.
    url.setQuery(QStringLiteral("PC_ID=") + QString::fromLatin1(QUrl::toPercentEncoding(pcId)));
    QNetworkRequest request(url);
    // Two limits work together: the transfer time-out ends a request that stops making progress,
    // while the timer below caps the whole wait, even for a reply that keeps trickling in.
    request.setTransferTimeout(g_proxyTimeoutMs);
    QNetworkReply* reply = nam.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Aborting makes the reply emit finished, so a time-out leaves the loop by the same way as a
    // normal end.
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer.start(g_proxyTimeoutMs);
    // A reply that has already finished would not signal again, and the loop would have nothing to
    // end it. User input is held back during the wait, but timers and other events still run.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means the reply carried no HTTP status and is accepted if there was no error. A
    // status such as 302 is refused even when the reply reports no error.
    const bool ok =
        reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300));
    if (ok && address) *address = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return ok;
}

} // namespace

// ConnectMode must be set before the call. In mode "1" the carrier picks the list: with
// carrierFromLine and NetworkCarrier equal to kTelecom it is computerserver1, with any other
// carrier computerserver2. An empty list or a failed lookup returns before the broker is touched,
// so its former addresses remain.
FillResult FillBrokerFromIni(ServerBroker& broker, const IniFile& ini, const QString& section,
                             bool carrierFromLine, const QString& autoCarrier, QNetworkAccessManager* http) {
    if (ConnectMode == QLatin1String("1")) {
        bool first;
        if (carrierFromLine)
            first = NetworkCarrier == kTelecom;
        else
            first = autoCarrier == QLatin1String("1");
        const QString list = ini.ReadString(section, first ? kList1 : kList2);
        if (list.isEmpty()) return FillResult::EmptyList;
        LoadServerList(broker, list);
        return FillResult::Done;
    }
    if (ConnectMode == QLatin1String("2")) {
        broker.clear();
        broker.addAddress(DdnsHost);
        return FillResult::Done;
    }
    if (ConnectMode == QLatin1String("3")) {
        QString address;
        if (!FetchProxyServerAddress(ProxyHost, ProxyPcId, &address, http)) return FillResult::ProxyFailed;
        broker.clear();
        broker.addAddress(address.trimmed());
        return FillResult::Done;
    }
    return FillResult::NoMode;
}

QString ConfigFilePath() {
    return QDir(GetExeDir()).filePath(QStringLiteral("configure.ini"));
}

void SetProxyLookupTimeout(int ms) {
    g_proxyTimeoutMs = ms;
}

int ProxyLookupTimeout() {
    return g_proxyTimeoutMs;
}

bool FetchProxyServerAddress(const QString& proxyHost, const QString& pcId, QString* address,
                             QNetworkAccessManager* http) {
    if (http) return fetchWith(*http, proxyHost, pcId, address);
    // A client on the stack is enough, because fetchWith returns only after the reply has ended or
    // was aborted.
    QNetworkAccessManager nam;
    return fetchWith(nam, proxyHost, pcId, address);
}

// Every entry carries the configured socket port ("LJFS"/"Port", 211 by default), so a server on
// another port is reached through the address lists too.
void LoadServerList(ServerBroker& broker, const QString& list) {
    // A port of zero or below counts as not configured and gives way to the default.
    broker.loadServerList(list, ServerPort > 0 ? ServerPort : kDefaultServerPort);
}

bool LoadStartupConfiguration(const StartupConnections& module) {
    if (!QFileInfo::exists(ConfigFilePath())) {
        ShowInfo(NoConfigFileText());
        return false;
    }
    IniFile ini(ConfigFilePath());
    NetworkCarrier = ini.ReadString(QStringLiteral("dlxx"), QStringLiteral("wl"));
    ConnectMode = ini.ReadString(QStringLiteral("lwlx"), QStringLiteral("lwlx"));
    DdnsHost = ini.ReadString(QStringLiteral("dns"), QStringLiteral("dns"));
    ProxyHost = ini.ReadString(QStringLiteral("dlip"), QStringLiteral("dlip"));
    ProxyPcId = ini.ReadString(QStringLiteral("dlip"), QStringLiteral("pcid"));
    // Must be set before the broker is filled, since LoadServerList gives this port to each entry.
    ServerPort = parseServerPort(
        ini.ReadString(QStringLiteral("LJFS"), QStringLiteral("Port"), QStringLiteral("211")));
    // Connections of another type are passed over; only socket connections take the port.
    for (AppServerConnection* c : module.sockets)
        if (auto* sc = qobject_cast<SocketConnection*>(c)) sc->setPort(ServerPort);

    // Any start mode other than "1", an empty one included, counts as interactive.
    const bool interactive = module.startMode != QLatin1String("1");
    switch (FillBrokerFromIni(module.broker, ini, kIpSection, interactive, module.autoCarrier, module.http)) {
    case FillResult::EmptyList:
        if (interactive) {
            ShowInfo(QStringLiteral(" 配置文件中无服务器IP地址，无法连接到服务器 ！"));
            return false;
        }
        // An automatic start goes on without an address; the login then cannot connect.
        module.broker.clear();
        break;
    case FillResult::ProxyFailed:
        ShowInfo(ProxyFailedText());
        return true; // no address, load balancing stays off
    case FillResult::Done:
    case FillResult::NoMode:
        break;
    }
    // Reached after a filled broker, an unknown mode, or an automatic start with an empty list;
    // the two early returns above leave load balancing as it was.
    module.broker.setLoadBalanced(true);
    return true;
}

} // namespace tarvik
