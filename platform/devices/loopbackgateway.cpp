#include "platform/devices/loopbackgateway.h"

#include <QTcpSocket>

namespace tarvik {

LoopbackSmsWebGateway::LoopbackSmsWebGateway() {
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

QString LoopbackSmsWebGateway::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort());
}

void LoopbackSmsWebGateway::serve(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (int end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        if (keepTargets) targets << requestLine.value(1);
        const QByteArray body = answers.isEmpty() ? QByteArray() : answers.value(qMin(requests, int(answers.size()) - 1));
        ++requests;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
}

} // namespace tarvik
