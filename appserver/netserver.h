#pragma once

#include "appserver/appserver.h"
#include "platform/remote/wire.h"

#include <QHostAddress>
#include <atomic>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>

class QThread;

namespace tarvik {

struct NetServerOptions {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 211; // 0: any free port (see NetServer::port())
    // Largest message accepted, compressed and uncompressed.
    qint64 maxMessage = wire::kDefaultServerMaxMessage;
    // Time the rest of a message may take once its first byte has arrived.
    int frameTimeoutMs = 30000;
    // Connection events and refusals (never keys or data); null: silent.
    std::function<void(const QString&)> log;
};

// Serves an application server over TCP: one session per connection, each on its own thread with
// its own database connection. A connection must begin with the handshake naming its server
// object (and the access key when the server has one). A message that breaks the protocol gets an
// error answer and ends that connection only.
class NetServer {
  public:
    NetServer(AppServer& server, NetServerOptions options);
    ~NetServer();

    // Starts listening. Throws ServerError when the address cannot be bound, or when it is not a
    // loopback address and the server has no access key.
    void start();
    // Stops listening, ends every connection and waits for their threads.
    void stop();

    quint16 port() const { return port_; }
    // Connections being served now.
    int activeConnections() const;

  private:
    struct Worker;
    void acceptLoop(std::promise<QString>* started);
    void startWorker(qintptr descriptor);
    void serve(Worker& w);
    void reap(bool all);
    void log(const QString& text) const;

    AppServer& server_;
    NetServerOptions options_;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::unique_ptr<QThread> acceptThread_;
    mutable std::mutex mutex_;
    std::list<std::unique_ptr<Worker>> workers_;
};

} // namespace tarvik
