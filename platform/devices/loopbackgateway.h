#pragma once

// An HTTP server on the loopback interface standing in for the providers' web services in tests,
// benchmarks and demonstrations (the text-message web gateway, the call-centre service): it answers
// every request with the handler's body, or else the next scripted body (the last one again once
// the script is used up), and keeps the requests it saw.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace tarvik {

class LoopbackHttpServer : public QObject {
  public:
    struct Request {
        QByteArray method, target, body;
    };
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;
    QString host() const; // "127.0.0.1:port"
    QList<QByteArray> answers{"1,"};                      // bodies answered in turn
    std::function<QByteArray(const Request&)> handler;    // answers instead of the script when set
    QList<Request> requests;                              // what was asked
    bool keepRequests = true;                             // benchmarks keep only the count
    int served = 0;

  private:
    void serve(QTcpSocket* socket);
    QHash<QTcpSocket*, QByteArray> buffers_; // before the server: its sockets go first
    QTcpServer server_;
};

} // namespace tarvik
