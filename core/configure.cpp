#include "core/configure.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/remote/socketconnection.h"
#include "platform/win/inifile.h"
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

const QString kIp = QStringLiteral("ip");
const QString kList1 = QStringLiteral("computerserver1");
const QString kList2 = QStringLiteral("computerserver2");
const QString kTelecom = QStringLiteral("电信");

QString noConfigText() {
    return QStringLiteral("  找不到配置文件，系统无法运行！");
}
QString proxyFailedText() {
    return QStringLiteral("获取代理服务器IP失败，请联系系统管理员。");
}

bool fetchWith(QNetworkAccessManager& nam, const QString& proxyHost, const QString& pcId, QString* address) {
    QUrl url(QStringLiteral("http://") + proxyHost + QStringLiteral("/GetIP/GetServerIP.asp"));
    if (!url.isValid() || url.host().isEmpty()) return false;
    // The computer id travels as a query value, encoded, never as part of the path.
    url.setQuery(QStringLiteral("PC_ID=") + QString::fromLatin1(QUrl::toPercentEncoding(pcId)));
    QNetworkRequest request(url);
    request.setTransferTimeout(g_proxyTimeoutMs);
    QNetworkReply* reply = nam.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer.start(g_proxyTimeoutMs);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok =
        reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300));
    if (ok && address) *address = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return ok;
}

// The connection modes put the chosen address(es) into a broker. False after the message when
// the routine must stop; listMessage is the text for an empty chosen list in mode "1".
enum class FillResult { Done, EmptyList, ProxyFailed, NoMode };

FillResult fillBroker(ServerBroker& broker, const IniFile& ini, const QString& section, bool carrierFromLine,
                      const QString& autoCarrier) {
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
        if (!FetchProxyServerAddress(ProxyHost, ProxyPcId, &address)) return FillResult::ProxyFailed;
        broker.clear();
        broker.addAddress(address.trimmed());
        return FillResult::Done;
    }
    return FillResult::NoMode;
}

bool connectOnDemand(const QString& section, ServerBroker& broker, AppServerConnection* connection,
                     const QString& emptyListText, const QString& failedText) {
    if (!QFileInfo::exists(ConfigFilePath())) {
        ShowInfo(noConfigText());
        return false;
    }
    IniFile ini(ConfigFilePath());
    const QString ip1 = ini.ReadString(kIp, kList1), ip2 = ini.ReadString(kIp, kList2);
    if (ini.ReadString(section, kList1).isEmpty() && ini.ReadString(section, kList2).isEmpty()) {
        ini.WriteString(section, kList1, ip1);
        ini.WriteString(section, kList2, ip2);
    }
    switch (fillBroker(broker, ini, section, true, QString())) {
    case FillResult::EmptyList:
        ShowInfo(emptyListText);
        return false;
    case FillResult::ProxyFailed:
        ShowInfo(proxyFailedText());
        return false;
    case FillResult::Done:
    case FillResult::NoMode:
        break;
    }
    broker.setLoadBalanced(true);
    if (connection->connected()) return true;
    try {
        connection->open();
        return true;
    } catch (const std::exception&) {
        ShowInfo(failedText);
        return false;
    }
}

} // namespace

QString ConfigFilePath() {
    return QDir(GetExeDir()).filePath(QStringLiteral("configure.ini"));
}

void SetProxyLookupTimeout(int ms) {
    g_proxyTimeoutMs = ms;
}

int ProxyLookupTimeout() {
    return g_proxyTimeoutMs;
}

bool FetchProxyServerAddress(const QString& proxyHost, const QString& pcId, QString* address) {
    if (dm && dm->IdHTTP1) return fetchWith(*dm->IdHTTP1, proxyHost, pcId, address);
    QNetworkAccessManager nam;
    return fetchWith(nam, proxyHost, pcId, address);
}

// Every entry carries the configured socket port ("LJFS"/"Port", 211 by default), so a server on
// another port is reached through the address lists too.
void LoadServerList(ServerBroker& broker, const QString& list) {
    broker.loadServerList(list, ServerPort > 0 ? ServerPort : kDefaultServerPort);
}

bool LoadStartupConfiguration(Tdm& module) {
    if (!QFileInfo::exists(ConfigFilePath())) {
        ShowInfo(noConfigText());
        return false;
    }
    IniFile ini(ConfigFilePath());
    NetworkCarrier = ini.ReadString(QStringLiteral("dlxx"), QStringLiteral("wl"));
    ConnectMode = ini.ReadString(QStringLiteral("lwlx"), QStringLiteral("lwlx"));
    DdnsHost = ini.ReadString(QStringLiteral("dns"), QStringLiteral("dns"));
    ProxyHost = ini.ReadString(QStringLiteral("dlip"), QStringLiteral("dlip"));
    ProxyPcId = ini.ReadString(QStringLiteral("dlip"), QStringLiteral("pcid"));
    ServerPort = parseServerPort(
        ini.ReadString(QStringLiteral("LJFS"), QStringLiteral("Port"), QStringLiteral("211")));
    for (AppServerConnection* c : {module.SocketConnection1, module.main_sktcnt})
        if (auto* sc = qobject_cast<SocketConnection*>(c)) sc->setPort(ServerPort);

    const bool interactive = module.StartMode != QLatin1String("1");
    switch (fillBroker(module.SimpleObjectBroker1, ini, kIp, interactive, module.AutoLoginCarrier)) {
    case FillResult::EmptyList:
        if (interactive) {
            ShowInfo(QStringLiteral(" 配置文件中无服务器IP地址，无法连接到服务器 ！"));
            return false;
        }
        // An automatic start goes on without an address; the login then cannot connect.
        module.SimpleObjectBroker1.clear();
        break;
    case FillResult::ProxyFailed:
        ShowInfo(proxyFailedText());
        return true; // no address, load balancing stays off
    case FillResult::Done:
    case FillResult::NoMode:
        break;
    }
    module.SimpleObjectBroker1.setLoadBalanced(true);
    return true;
}

bool ReconnectServer() {
    if (!dm) return false;
    dm->SimpleObjectBroker1.setLoadBalanced(false);
    try {
        dm->SocketConnection1->close();
    } catch (...) {
    }
    dm->SimpleObjectBroker1.setLoadBalanced(true);
    try {
        dm->SocketConnection1->open();
        return true;
    } catch (const std::exception&) {
        ShowWarning(QStringLiteral("无法连接到服务器，请检查网络是否正常！"));
        return false;
    }
}

bool ConnectAfterSalesServer() {
    if (!dm) return false;
    return connectOnDemand(QStringLiteral("wxip"), dm->main_sob, dm->main_sktcnt,
                           QStringLiteral(" 配置文件中无售后服务器IP地址，无法连接到服务器 ！"),
                           QStringLiteral("连接售后服务器失败，请联系系统管理员。"));
}

bool ConnectHeadOfficeServer() {
    if (!dm) return false;
    return connectOnDemand(QStringLiteral("zbip"), dm->zb_sob, dm->zb_sktcnt,
                           QStringLiteral(" 配置文件中无服务器IP地址，无法连接到服务器 ！"),
                           QStringLiteral("连接总部服务器失败，请联系系统管理员。"));
}

} // namespace tarvik
