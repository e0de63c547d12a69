/*
 * Speaks just enough HTTP/1.1 to serve a client in the same process. Bytes from a connection
 * gather in that connection's own buffer; answerOne cuts complete requests off its front, adds
 * them to the shared list and writes the handler's answer to the same socket. It is all driven by
 * Qt signals, so the test must keep an event loop running and the handler must not block.
 */
#pragma once

// A small web site on loopback for the browser tests: each request (method, path with query,
// headers, body) is recorded and answered by the test's handler.

#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QVector>
#include <functional>

namespace tarvik::testing {

struct WebRequest {
    QByteArray method, path, body;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

struct WebAnswer {
    int status = 200; // 0: no answer at all
    QByteArray body;
    QByteArray contentType = "text/html; charset=utf-8";
    QVector<QPair<QByteArray, QByteArray>> headers; // extra ones ("Set-Cookie", "Location")
};

class LocalWebSite {
  public:
    using Handler = std::function<WebAnswer(const WebRequest&)>;
    explicit LocalWebSite(Handler handler) : handler_(std::move(handler)) {
        // No port is given, so the system picks a free one and port() and base() are meaningful
        // only after this call.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // The buffer must outlive this lambda, as a request may arrive over several reads.
                // It is freed when its socket is destroyed.
                auto* buffer = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    // One read may bring several requests or only part of one, so this goes on
                    // until no complete request is left.
                    while (answerOne(s, *buffer)) {
                    }
                });
            }
        });
    }
    QUrl url(const QString& path = QString()) const { return QUrl(base() + path); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    quint16 port() const { return server_.serverPort(); }
    QVector<WebRequest> requests;

  private:
    bool answerOne(QTcpSocket* s, QByteArray& buffer) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return false;
        WebRequest r;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // A header name that occurs twice keeps its last value, since insert replaces.
            if (colon > 0) r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = r.headers.value("content-length").toLongLong();
        // With the blank line found at 40 and a length of 10, 40 + 4 + 10 = 54 bytes are needed.
        // Until then the buffer stays untouched and the next read parses it afresh.
        if (buffer.size() < end + 4 + length) return false;
        r.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        // Recorded before the handler runs, so the handler already finds its own request at the
        // end of the list.
        requests << r;
        const WebAnswer a = handler_(r);
        if (a.status == 0) return true; // never answered
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.contentType +
                         "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        for (const auto& [name, value] : a.headers)
            out += name + ": " + value + "\r\n";
        s->write(out + "\r\n" + a.body);
        return true;
    }

    QTcpServer server_;
    Handler handler_;
};

} // namespace tarvik::testing
