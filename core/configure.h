#pragma once

// "configure.ini" beside the program and the server connections it describes: the address lists
// of the brokers, the three connection modes (address lists, dynamic host name, address fetched
// from a proxy host), reconnecting the main server and connecting the after-sales and head-office
// servers on demand.

#include <QString>
#include <QStringList>

namespace tarvik {

class Tdm;
class ServerBroker;

// Path of "configure.ini" beside the program.
QString ConfigFilePath();

// Time-out of the proxy address lookup (milliseconds).
void SetProxyLookupTimeout(int ms);
int ProxyLookupTimeout();

// GET "http://" + host + "/GetIP/GetServerIP.asp?PC_ID=" + pcId; the whole body is the address.
// False when the request fails or times out.
bool FetchProxyServerAddress(const QString& proxyHost, const QString& pcId, QString* address);

// Puts every address of an address list "A/B/" into the broker (port 211), nothing else.
void LoadServerList(ServerBroker& broker, const QString& list);

// Start-up configuration of the data module (after the command line): reads the connection
// settings into the globals of pub.h and fills the main broker. False when the program must end
// (missing file; empty chosen list in mode "1" on an interactive start), after the message.
bool LoadStartupConfiguration(Tdm& dm);

// Reconnects the main connection; "无法连接到服务器，请检查网络是否正常！" and false when it fails.
bool ReconnectServer();
// Make sure the after-sales / head-office connection is connected (lists read again each call).
bool ConnectAfterSalesServer();
bool ConnectHeadOfficeServer();

} // namespace tarvik
