#pragma once

#include "appserver/appserver.h"
#include "appserver/netserveroptions.h"
#include "platform/remote/wire.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <functional>
#include <memory>

class QThread;

namespace tarvik {

// Serves an application server over TCP. One thread receives and sends for every connection;
// requests run on a bounded pool of worker threads, each on a database connection borrowed from
// the server's pool (on a connection from this host, a worker writes an answer of one frame to the
// network itself). A connection must begin with the handshake naming its server object (and the
// access key when the server has one); until it is accepted only a small handshake message is read.
// A message that breaks the protocol gets an error answer and ends that connection only. A client
// that goes away stops the request it was waiting for.
class NetServer {
  public:
    NetServer(AppServer& server, NetServerOptions options);
    ~NetServer();

    // Starts listening. Throws ServerError when the address cannot be bound, or when it is not a
    // local address and the server has no access key or no certificate.
    void start();
    // Stops listening, stops the running requests, ends every connection and waits for them.
    void stop();

    quint16 port() const;
    // Connections being served now.
    int activeConnections() const;
    // Requests running now.
    int runningRequests() const;
    // Values of the requests decoded and not yet answered, over all connections.
    qint64 decodingItems() const;

    // True for the addresses a peer may reach the server from without an access key: 127.0.0.1
    // and ::1 (other addresses of 127.0.0.0/8 count as remote, so that tests can reach a keyed
    // server over them).
    static bool isLocalAddress(const QHostAddress& address);

  private:
    class Hub;
    AppServer& server_;
    NetServerOptions options_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<Hub> hub_;
};

// Text from a peer made safe for a log line: control characters escaped, cut to max characters.
QString logSafe(const QString& text, int max = 200);

} // namespace tarvik
