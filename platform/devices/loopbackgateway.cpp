/*
 * Answers HTTP requests on the loopback interface from the event loop of the thread that owns the
 * server. Each socket's bytes collect in buffers_ until serve() finds a complete request, which is
 * then answered by a callback or from a list of prepared bodies. Connections stay open after an
 * answer, so one socket can carry several requests.
 */
#include "platform/devices/loopbackgateway.h"

#include "platform/win/safepaths.h"

#include <QTcpSocket>

namespace tarvik {

LoopbackHttpServer::LoopbackHttpServer() {
    // No port is given, so the system picks a free one; host() and port() report it.
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

// The server is already listening when answerer is set, but requests are only served from the
// event loop, so none can be handled before that.
LoopbackHttpServer::LoopbackHttpServer(std::function<Answer(const Request&)> answers) : LoopbackHttpServer() {
    answerer = std::move(answers);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Sockets still open say nothing more to this server while it goes.
    for (QTcpSocket* socket : buffers_.keys())
        socket->disconnect(this);
}

QString LoopbackHttpServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort());
}

quint16 LoopbackHttpServer::port() const {
    return server_.serverPort();
}

QString LoopbackHttpServer::base() const {
    return UrlOnHost(host(), QString()).toString();
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return UrlOnHost(host(), path);
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // Loops because one read may hold several requests; an unfinished one stays in the buffer.
    for (int end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
        const QByteArray head = buffer.left(end);
        Request request;
        const QList<QByteArray> lines = head.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (const qsizetype colon = lines[i].indexOf(':'); colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // Nothing has been removed yet, so the next readyRead parses the head again. With the
        // blank line at 100 and a length of 20, 124 bytes are needed; without the header the
        // length is 0.
        if (buffer.size() < end + 4 + length) return; // the body is still coming
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        Answer answer;
        // A set answerer wins over handler, and handler over the list. The last list entry
        // repeats: with three answers and served at 5, index 2 is used.
        if (answerer)
            answer = answerer(request);
        else
            answer.body = handler ? handler(request)
                          : answers.isEmpty() ? QByteArray()
                                              : answers.value(qMin(served, int(answers.size()) - 1));
        ++served;
        if (keepRequests) requests << request;
        // The request has still been counted and, if wanted, kept; the socket stays open, so the
        // client sees silence and not a disconnect.
        if (answer.status == 0) continue; // never answered
        // The connection is not closed after the body, so the client needs Content-Length to know
        // where it ends.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " OK\r\nContent-Type: " + answer.contentType +
                         "\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        for (const auto& [name, value] : answer.headers)
            out += name + ": " + value + "\r\n";
        socket->write(out + "\r\n" + answer.body);
    }
}

} // namespace tarvik
