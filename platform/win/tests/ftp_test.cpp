#include "platform/win/ftp.h"
#include "platform/win/picturestore.h"

#include "platform/text/gbk.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace tarvik;

namespace {

// A small FTP stand-in on loopback for one session, run on its own thread with blocking sockets
// (the client under test blocks the test's thread). Records the commands and the stored bytes.
class FtpStandIn {
  public:
    explicit FtpStandIn(QByteArray password, QHash<QByteArray, QByteArray> served = {})
        : files(std::move(served)), password_(std::move(password)) {
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        thread_ = std::thread([this, &listening] { serve(listening); });
        port_ = port.get();
    }
    ~FtpStandIn() { wait(); }
    quint16 port() const { return port_; }
    void wait() {
        if (thread_.joinable()) thread_.join();
    }
    QList<QByteArray> commands;
    QByteArray stored;
    // Files the stand-in serves (SIZE, RETR), by their name as sent.
    const QHash<QByteArray, QByteArray> files;

  private:
    void serve(std::promise<quint16>& listening) {
        QTcpServer control;
        control.listen(QHostAddress::LocalHost);
        listening.set_value(control.serverPort());
        if (!control.waitForNewConnection(10000)) return;
        std::unique_ptr<QTcpSocket> s(control.nextPendingConnection());
        QTcpServer data;
        auto reply = [&s](const QByteArray& line) {
            s->write(line + "\r\n");
            s->waitForBytesWritten(5000);
        };
        reply("220 ready");
        QByteArray buffer;
        while (true) {
            while (!buffer.contains("\r\n"))
                if (!s->waitForReadyRead(10000))
                    return;
                else
                    buffer += s->readAll();
            const qsizetype end = buffer.indexOf("\r\n");
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 2);
            commands << line;
            const QByteArray verb = line.split(' ').value(0).toUpper();
            const QByteArray arg = line.mid(verb.size() + 1);
            if (verb == "USER")
                reply("331 password please");
            else if (verb == "PASS") {
                if (arg != password_) {
                    reply("530 login incorrect");
                } else
                    reply("230 logged in");
            } else if (verb == "PWD")
                reply("257 \"/\"");
            else if (verb == "CWD" || verb == "TYPE")
                reply("250 ok");
            else if (verb == "EPSV" || verb == "PASV") {
                data.listen(QHostAddress::LocalHost);
                const quint16 p = data.serverPort();
                if (verb == "EPSV")
                    reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(p) + "|)");
                else
                    reply("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(p / 256) + "," +
                          QByteArray::number(p % 256) + ")");
            } else if (verb == "APPE" || verb == "STOR") {
                if (!data.waitForNewConnection(10000)) return;
                std::unique_ptr<QTcpSocket> d(data.nextPendingConnection());
                reply("150 go ahead");
                while (d->state() == QAbstractSocket::ConnectedState && d->waitForReadyRead(10000))
                    stored += d->readAll();
                stored += d->readAll();
                reply("226 done");
            } else if (verb == "SIZE" || verb == "MDTM") {
                if (files.contains(arg) && verb == "SIZE")
                    reply("213 " + QByteArray::number(files.value(arg).size()));
                else
                    reply("550 no such file");
            } else if (verb == "RETR") {
                if (!files.contains(arg)) {
                    reply("550 no such file");
                    continue;
                }
                if (!data.waitForNewConnection(10000)) return;
                std::unique_ptr<QTcpSocket> d(data.nextPendingConnection());
                reply("150 sending");
                d->write(files.value(arg));
                d->waitForBytesWritten(5000);
                d->disconnectFromHost();
                if (d->state() != QAbstractSocket::UnconnectedState) d->waitForDisconnected(5000);
                reply("226 done");
            } else if (verb == "QUIT") {
                reply("221 bye");
                return;
            } else
                reply("502 not here");
        }
    }

    QByteArray password_;
    quint16 port_ = 0;
    std::thread thread_;
};

} // namespace

TEST(Ftp, AppendsTheFileInPassiveMode) {
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("photo.jpg"));
    const QByteArray content = QByteArray("JPEG\0data", 9) + QByteArray(50000, 'z');
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    FtpStandIn server("s3cret");
    QString error;
    const bool ok = FtpAppendFile(
        {QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("s3cret")},
        local, QStringLiteral("fj/合同.jpg"), &error);
    server.wait();
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(server.stored, content);
    EXPECT_TRUE(server.commands.contains("USER dealer"));
    EXPECT_TRUE(server.commands.contains("CWD fj"));
    EXPECT_TRUE(server.commands.contains("APPE " + GbkBytes(QStringLiteral("合同.jpg"))));
    const bool passive = std::any_of(server.commands.begin(), server.commands.end(),
                                     [](const QByteArray& c) { return c == "EPSV" || c == "PASV"; });
    EXPECT_TRUE(passive);
}

TEST(Ftp, FailuresAnswerFalseWithoutThePassword) {
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("a.txt"));
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        FtpStandIn server("right");
        QString error;
        EXPECT_FALSE(FtpAppendFile(
            {QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("u"), QStringLiteral("wrongpass")},
            local, QStringLiteral("a.txt"), &error));
        server.wait();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QStringLiteral("wrongpass")));
    }
    QString error;
    EXPECT_FALSE(FtpAppendFile({QStringLiteral("127.0.0.1"), 21, QStringLiteral("u"), QStringLiteral("p")},
                               dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("a.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Ftp, APictureIsSizedAndFetchedOrReportedMissing) {
    QTemporaryDir dir;
    const QByteArray picture = QByteArray("EXC\0", 4) + QByteArray(30000, 'p');
    {
        FtpStandIn server("pw", {{"12.exc", picture}});
        FtpPictureStore store({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("pw")});
        EXPECT_EQ(store.size(QStringLiteral("CarPicture/3/12.exc")), std::optional<qint64>(picture.size()));
    }
    {
        FtpStandIn server("pw", {{"12.exc", picture}});
        FtpPictureStore store({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("pw")});
        EXPECT_EQ(store.size(QStringLiteral("CarPicture/3/13.exc")), std::optional<qint64>(-1));
    }
    {
        FtpStandIn server("pw", {{"12.exc", picture}});
        FtpPictureStore store({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("pw")});
        const QString local = dir.filePath(QStringLiteral("12.exc"));
        ASSERT_TRUE(store.fetch(QStringLiteral("CarPicture/3/12.exc"), local)) << store.lastError().toStdString();
        server.wait();
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), picture);
        EXPECT_TRUE(server.commands.contains("CWD 3"));
    }
    {
        // A wrong password: the server cannot be used, and the reason does not carry the password.
        FtpStandIn server("right", {{"12.exc", picture}});
        FtpPictureStore store({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("wrongpw")});
        EXPECT_FALSE(store.size(QStringLiteral("12.exc")).has_value());
        EXPECT_FALSE(store.lastError().contains(QStringLiteral("wrongpw")));
    }
}

