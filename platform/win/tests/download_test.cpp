/*
 * Checks that DownloadToFile saves a body byte for byte and that a failed download leaves an
 * existing target as it was. The tests talk to PageServer, a small HTTP server on loopback. It
 * answers through signals in the test's own thread, so it can reply only while that thread
 * processes events during the download.
 */
#include "platform/win/download.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// A one-page web server on loopback: answers every request with the given status and body, or
// not at all when silent.
class PageServer {
  public:
    PageServer(int status, QByteArray body, bool silent = false)
        : status_(status), body_(std::move(body)), silent_(silent) {
        // No port is given, so the system picks a free one; url() reads it back.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    request_ += s->readAll();
                    // A request may arrive in pieces, so the reply waits for the blank line that
                    // ends the headers. request_ is not cleared between connections, which is why
                    // each download here gets a server of its own.
                    if (!request_.contains("\r\n\r\n") || silent_) return;
                    s->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Length: " +
                             QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    const QByteArray& request() const { return request_; }

  private:
    QTcpServer server_;
    int status_;
    QByteArray body_;
    bool silent_;
    QByteArray request_;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Download, SavesTheBodyIntoTheTarget) {
    // QByteArrayLiteral takes the length from the literal; a plain C string would end at the NUL.
    QByteArray body = QByteArrayLiteral("PDF\0\xff\xfe binary "); // the NUL inside kept
    body += QByteArray(100000, 'x');
    PageServer server(200, body);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("合同.pdf"));
    QString error;
    ASSERT_TRUE(DownloadToFile(server.url("/files/a.b.pdf"), target, &error)) << error.toStdString();
    EXPECT_EQ(readAll(target), body);
    EXPECT_TRUE(server.request().startsWith("GET /files/a.b.pdf HTTP/1.1"));
}

TEST(Download, FailuresLeaveTheTargetAlone) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("keep.txt"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    struct Case {
        const char* what;
        int status;
        bool silent;
    };
    for (const Case& c :
         {Case{"not found", 404, false}, Case{"server error", 500, false}, Case{"no answer", 200, true}}) {
        // The silent server takes the request and keeps the connection open without a reply, so in
        // that case the client has to give up by itself. Its status of 200 is not sent.
        PageServer server(c.status, "error page", c.silent);
        QString error;
        EXPECT_FALSE(DownloadToFile(server.url("/x"), target, &error, 300)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(readAll(target), QByteArray("old")) << c.what;
    }

    // Nobody listening.
    quint16 port;
    {
        // Borrows a free port and releases it at the end of the block, which leaves a number where
        // nothing listens.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    QString error;
    EXPECT_FALSE(
        DownloadToFile(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), target, &error, 300));
    EXPECT_EQ(readAll(target), QByteArray("old"));
}
