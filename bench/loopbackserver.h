#pragma once

// The socket server of an in-process application server on a free loopback port, and clients of it:
// what a benchmark of lists through the socket starts with.

#include "appserver/appserver.h"
#include "appserver/netserver.h"
#include "platform/remote/socketconnection.h"

#include <memory>

namespace tarvik {

class LoopbackServer {
  public:
    explicit LoopbackServer(AppServer& server) : LoopbackServer(server, NetServerOptions()) {}
    // The options' port is replaced by a free one.
    LoopbackServer(AppServer& server, NetServerOptions o) {
        o.port = 0;
        net_ = std::make_unique<NetServer>(server, o);
        net_->start();
    }

    // A new client of the main server object (it connects on first use).
    std::unique_ptr<SocketConnection> connect() const {
        auto c = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(net_->port());
        return c;
    }

    quint16 port() const { return net_->port(); }

  private:
    std::unique_ptr<NetServer> net_;
};

} // namespace tarvik
