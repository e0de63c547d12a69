#include "platform/devices/loopbackgateway.h"

#include <QTcpSocket>

namespace tarvik {

LoopbackHttpServer::LoopbackHttpServer() {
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

LoopbackHttpServer::~LoopbackHttpServer() {
    // Sockets still open say nothing more to this server while it goes.
    for (QTcpSocket* socket : buffers_.keys())
        socket->disconnect(this);
}

QString LoopbackHttpServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort());
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (int end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length) return; // the body is still coming
        Request request;
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        const QByteArray body = handler ? handler(request)
                                : answers.isEmpty() ? QByteArray()
                                                    : answers.value(qMin(served, int(answers.size()) - 1));
        ++served;
        if (keepRequests) requests << request;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
}

} // namespace tarvik
