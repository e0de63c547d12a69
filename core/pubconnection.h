#pragma once

// The connection settings of "configure.ini", read once while the data module is created.

#include <QString>

namespace tarvik {

extern QString NetworkCarrier; // "dlxx"/"wl"
extern QString ConnectMode;    // "lwlx"/"lwlx": "1" address lists, "2" dynamic host name, "3" proxy
extern QString DdnsHost;       // "dns"/"dns"
extern QString ProxyHost;      // "dlip"/"dlip"
extern QString ProxyPcId;      // "dlip"/"pcid"
extern int ServerPort;         // "LJFS"/"Port", 211 by default

} // namespace tarvik
