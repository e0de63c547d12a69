#pragma once

// An HTTP server on the loopback interface standing in for the providers' web services in tests,
// benchmarks and demonstrations (the text-message web gateway, the call-centre service, web pages
// with their cookies and redirections): it answers
// every request with the handler's body, or else the next scripted body (the last one again once
// the script is used up), and keeps the requests it saw.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <functional>

class QTcpSocket;

namespace tarvik {

class LoopbackHttpServer : public QObject {
  public:
    struct Request {
        QByteArray method, target, body;
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };
    // A whole answer: status 0 answers nothing at all.
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers; // more of them ("Set-Cookie", "Location")
    };
    LoopbackHttpServer();
    explicit LoopbackHttpServer(std::function<Answer(const Request&)> answerer);
    ~LoopbackHttpServer() override;
    QString host() const; // "127.0.0.1:port"
    quint16 port() const;
    QString base() const;                 // "http://127.0.0.1:port"
    QUrl url(const QString& path) const; // base() + path
    QList<QByteArray> answers{"1,"};                      // bodies answered in turn
    std::function<QByteArray(const Request&)> handler;    // answers instead of the script when set
    std::function<Answer(const Request&)> answerer;       // whole answers, before the handler
    QList<Request> requests;                              // what was asked
    bool keepRequests = true;                             // benchmarks keep only the count
    int served = 0;

  private:
    void serve(QTcpSocket* socket);
    QHash<QTcpSocket*, QByteArray> buffers_; // before the server: its sockets go first
    QTcpServer server_;
};

} // namespace tarvik
