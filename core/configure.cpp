/*
 * Opens and reopens the server connections the program needs beyond its normal start, and reads
 * the call-centre account. The after-sales and head-office connects share connectOnDemand, which
 * fills the broker from the ini file before it tries the connection. ReconnectServer closes and
 * reopens the main connection, while ConnectBesideMainServer borrows the host and port that
 * connection reached. The outcome is a bool: a std::exception from open() is caught and becomes
 * false, with a message to the operator except in ConnectBesideMainServer, which only logs it.
 */
#include "core/configure.h"

#include "core/datam.h"
#include "core/pubdevices.h"
#include "platform/data/logcategories.h"
#include "platform/remote/socketconnection.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/failurewords.h"
#include "platform/win/inifile.h"
#include "platform/win/protectedsetting.h"

#include <QFileInfo>

namespace tarvik {

namespace {

const QString kIpSection = QStringLiteral("ip");
const QString kFirstList = QStringLiteral("computerserver1");
const QString kSecondList = QStringLiteral("computerserver2");

bool connectOnDemand(const QString& section, ServerBroker& broker, AppServerConnection* connection,
                     const QString& emptyListText, const QString& failedText) {
    if (!QFileInfo::exists(ConfigFilePath())) {
        ShowInfo(NoConfigFileText());
        return false;
    }
    IniFile ini(ConfigFilePath());
    const QString ip1 = ini.ReadString(kIpSection, kFirstList), ip2 = ini.ReadString(kIpSection, kSecondList);
    // A section without any address inherits both lists of [ip], and they are written to the file
    // so that the fill below reads them from there. One filled list is enough to leave the section
    // as it is.
    if (ini.ReadString(section, kFirstList).isEmpty() && ini.ReadString(section, kSecondList).isEmpty()) {
        ini.WriteString(section, kFirstList, ip1);
        ini.WriteString(section, kSecondList, ip2);
    }
    // NoMode is handled like Done: the broker keeps what it has and the connection is still tried.
    switch (FillBrokerFromIni(broker, ini, section, true, QString(), dm ? dm->IdHTTP1 : nullptr)) {
    case FillResult::EmptyList:
        ShowInfo(emptyListText);
        return false;
    case FillResult::ProxyFailed:
        ShowInfo(ProxyFailedText());
        return false;
    case FillResult::Done:
    case FillResult::NoMode:
        break;
    }
    broker.setLoadBalanced(true);
    // Tested only after the fill, so an open connection stays up while its broker still gets the
    // current lists.
    if (connection->connected()) return true;
    try {
        connection->open();
        return true;
    } catch (const std::exception&) {
        ShowInfo(FailureWords(failedText));
        return false;
    }
}

} // namespace

bool ReconnectServer() {
    if (!dm) return false;
    dm->SimpleObjectBroker1.setLoadBalanced(false);
    try {
        // A failing close is only logged, since the connection may already be broken; the open
        // below is what decides the result.
        dm->SocketConnection1->close();
    } catch (...) {
        LogCaught();
    }
    dm->SimpleObjectBroker1.setLoadBalanced(true);
    try {
        dm->SocketConnection1->open();
        return true;
    } catch (const std::exception&) {
        ShowWarning(FailureWords(QStringLiteral("无法连接到服务器，请检查网络是否正常！")));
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

bool ConnectBesideMainServer(AppServerConnection* connection) {
    if (!connection) return false;
    if (connection->connected()) return true;
    auto* socket = qobject_cast<SocketConnection*>(connection);
    auto* main = dm ? qobject_cast<SocketConnection*>(dm->SocketConnection1) : nullptr;
    // The address is copied only between two socket connections and only if the main one has a
    // host. Otherwise the connection is opened with the address it already has.
    if (socket && main && !main->connectedHost().isEmpty()) {
        socket->setAddress(main->connectedHost());
        socket->setPort(main->connectedPort());
    }
    try {
        connection->open();
        return connection->connected();
    } catch (const std::exception&) {
        LogCaught();
        return false;
    }
}

void ReadCallCentreAccount() {
    IniFile ini(ConfigFilePath());
    const QString login = QStringLiteral("login");
    if (ini.ValueExists(login, QStringLiteral("CentrexId")))
        CallCentreId = ini.ReadString(login, QStringLiteral("CentrexId"));
    if (ini.ValueExists(login, QStringLiteral("PhoneNo")))
        CallCentrePhone = ini.ReadString(login, QStringLiteral("PhoneNo"));
    if (ini.ValueExists(login, QStringLiteral("Password")))
        CallCentrePassword = ReadProtected(ini, login, QStringLiteral("Password"));
}

} // namespace tarvik
