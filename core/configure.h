#pragma once

// "configure.ini" beside the program and the server connections it describes: the address lists
// of the brokers, the three connection modes (address lists, dynamic host name, address fetched
// from a proxy host), reconnecting the main server and connecting the after-sales and head-office
// servers on demand.

#include "core/serverlists.h"

#include <QString>
#include <QStringList>

namespace tarvik {

class AppServerConnection;

// Reconnects the main connection; "无法连接到服务器，请检查网络是否正常！" and false when it fails.
bool ReconnectServer();
// Make sure the after-sales / head-office connection is connected (lists read again each call).
bool ConnectAfterSalesServer();
bool ConnectHeadOfficeServer();
// Connects a connection, when it is not connected, to the host and port the main connection reached;
// quietly false when it cannot.
bool ConnectBesideMainServer(AppServerConnection* connection);
// Reads the workstation's call-centre account from configure.ini [login] ("CentrexId", "PhoneNo",
// "Password" in its protected form) into CallCentreId, CallCentrePhone, CallCentrePassword; a value
// the file does not hold leaves the cached one.
void ReadCallCentreAccount();

} // namespace tarvik
