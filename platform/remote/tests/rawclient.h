#pragma once

// Helpers of the socket tests: a raw client that speaks the frame format (for messages a real client
// never sends) and a wait without timing assertions.
#include "appserver/appserver.h"
#include "platform/remote/socketconnection.h"
#include "platform/remote/wire.h"
#include "platform/text/utf8.h"
#include "buildpaths.h"

#include <QCborMap>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tarvik {


// Waits (without timing assertions) until cond holds or a generous limit passes.
inline bool eventually(const std::function<bool()>& cond) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > 20000) return false;
        QThread::msleep(10);
    }
    return true;
}

// Memory of this process (a server in it included) from /proc, in bytes.
inline qint64 procStatus(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}
// Under AddressSanitizer this process's resident memory also holds the sanitizer's shadow of every
// page it touches and its quarantine of freed blocks: a bound on it would measure those rather than
// the server, so the Sanitize build leaves such bounds to the other builds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryIsTheServers = false;
#else
constexpr bool kResidentMemoryIsTheServers = true;
#endif
// Starts measuring the peak ("VmHWM:") anew.
inline void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// A raw client that speaks the frame format, for messages a real client never sends.
struct RawClient {
    QTcpSocket socket;
    // From a given local address (another of 127.0.0.0/8) when from is set.
    explicit RawClient(quint16 port, const QHostAddress& from = QHostAddress(),
                       const QHostAddress& to = QHostAddress(QHostAddress::LocalHost)) {
        if (!from.isNull()) {
            EXPECT_TRUE(socket.bind(from));
        }
        socket.connectToHost(to, port);
        EXPECT_TRUE(socket.waitForConnected(5000));
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
    }
    void sendMessage(const QByteArray& cbor) { send(wire::encodeFrame(cbor)); }
    // The next answer, or a response with id -1 when the server closed without one.
    wire::Response answer() {
        QByteArray buf;
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (buf.size() >= wire::kHeaderSize) {
                const quint32 n = wire::frameLength(buf.constData());
                if (buf.size() >= wire::kHeaderSize + qsizetype(n))
                    return wire::decodeResponse(
                        wire::decodeFrameBody(buf.mid(wire::kHeaderSize, n), 1 << 24));
            }
            if (socket.bytesAvailable() > 0) {
                buf += socket.readAll();
                continue;
            }
            if (socket.state() != QAbstractSocket::ConnectedState || t.elapsed() > 20000) break;
            socket.waitForReadyRead(100);
        }
        wire::Response none;
        none.id = -1;
        return none;
    }
    bool closedByServer() {
        return eventually([&] {
            socket.waitForReadyRead(50);
            socket.readAll();
            return socket.state() != QAbstractSocket::ConnectedState;
        });
    }
};

// An appserver program on a new database of its own (without the base schema), listening on a free
// loopback port.
struct ServerProcess {
    QTemporaryDir dir;
    QString db = dir.filePath(S("server.db"));
    QProcess process;
    quint16 port = 0;

    // Starts it with extra arguments; modifier runs in the child before it starts (limits).
    bool start(const QStringList& extra = {}, std::function<void()> modifier = {}) {
        AppServer::initDatabase(db, false);
        process.setProgram(QStringLiteral(TARVIK_APPSERVER_EXE));
        process.setArguments(QStringList{S("--db"), db, S("--port"), S("0")} + extra);
        if (modifier) process.setChildProcessModifier(modifier);
        process.start();
        if (!process.waitForStarted(10000) || !process.waitForReadyRead(20000)) return false;
        const QString line = QString::fromUtf8(process.readLine());
        port = quint16(line.section(QLatin1Char(':'), -1).section(QChar(0xff0c), 0, 0).toInt());
        return port > 0;
    }
    std::unique_ptr<SocketConnection> client() {
        auto c = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
        c->setAddress(S("127.0.0.1"));
        c->setPort(port);
        return c;
    }
};

inline QByteArray cbor(const QCborMap& m) {
    return m.toCborValue().toCbor();
}

inline QByteArray hello(const char* key = "") {
    wire::Request r;
    r.id = 1;
    r.op = wire::Op::Hello;
    r.serverObject = QString::fromLatin1(kMainServerObject);
    r.accessKey = S(key);
    return wire::encodeRequest(r);
}

} // namespace tarvik
