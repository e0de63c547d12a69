#pragma once

// "configure.ini" beside the program and the address lists it holds: the three connection modes
// (address lists, dynamic host name, address fetched from a proxy host) put the chosen addresses
// into a broker. This is what the data module reads while it is created; configure.h builds the
// on-demand connections on it.

#include <QList>
#include <QString>

class QNetworkAccessManager;

namespace tarvik {

class AppServerConnection;
class IniFile;
class ServerBroker;

// Path of "configure.ini" beside the program.
QString ConfigFilePath();
// "  找不到配置文件，系统无法运行！" / "获取代理服务器IP失败，请联系系统管理员。"
QString NoConfigFileText();
QString ProxyFailedText();

// Time-out of the proxy address lookup (milliseconds).
void SetProxyLookupTimeout(int ms);
int ProxyLookupTimeout();

// GET "http://" + host + "/GetIP/GetServerIP.asp?PC_ID=" + pcId; the whole body is the address.
// False when the request fails or times out. http: the module's HTTP client (nullptr: one of its own).
bool FetchProxyServerAddress(const QString& proxyHost, const QString& pcId, QString* address,
                             QNetworkAccessManager* http = nullptr);

// Puts every address of an address list "A/B/" into the broker (port 211), nothing else.
void LoadServerList(ServerBroker& broker, const QString& list);

// The connection mode of pub.h puts the chosen address(es) of an ini section into a broker.
enum class FillResult { Done, EmptyList, ProxyFailed, NoMode };
FillResult FillBrokerFromIni(ServerBroker& broker, const IniFile& ini, const QString& section,
                             bool carrierFromLine, const QString& autoCarrier, QNetworkAccessManager* http);

// What the start-up configuration fills: the main broker, the socket connections that take the
// configured port, and the start fields it reads.
struct StartupConnections {
    ServerBroker& broker;
    QList<AppServerConnection*> sockets;
    QString startMode;   // "1": automatic start
    QString autoCarrier; // the line of an automatic start
    QNetworkAccessManager* http = nullptr;
};

// Start-up configuration of the data module (after the command line): reads the connection
// settings into the globals of pub.h and fills the main broker. False when the program must end
// (missing file; empty chosen list in mode "1" on an interactive start), after the message.
bool LoadStartupConfiguration(const StartupConnections& connections);

} // namespace tarvik
