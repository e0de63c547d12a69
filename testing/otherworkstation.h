#pragma once
// A second workstation of the demo administrator, over a socket connection of its own, that writes
// its change while the form under test (whose client may talk over the socket too, see
// loggedintransport.h) holds the same rows.
#include "core/sharedroutines.h"
#include "platform/remote/appserverconnection.h"
#include "testing/testserver.h"

#include <memory>

namespace tarvik::testing {

struct OtherWorkstation {
    std::unique_ptr<AppServerConnection> connection;
    explicit OtherWorkstation(TestServer& server) : connection(server.connectSocket()) {
        TestServer::logIn(*connection);
    }
    // "1" when the statement took effect, otherwise the server's answer.
    QString run(const QString& sql, const Params& values = {}) { return RunServerSql(connection.get(), sql, values); }
};

} // namespace tarvik::testing
