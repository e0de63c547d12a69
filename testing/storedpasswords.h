#pragma once

// The operators' stored passwords of a test server's database, and whether a list an answer brought
// shows one of them anywhere.

#include "platform/data/datapacket.h"

#include <QStringList>

namespace tarvik {

class TestServer;

namespace testing {

// The non-empty stored passwords (czy_jxs.czymm), read on the server.
QStringList storedPasswords(TestServer& ts);
// Whether any cell of the packet holds one of them.
bool showsAPassword(TestServer& ts, const DataPacket& p);

} // namespace testing
} // namespace tarvik
