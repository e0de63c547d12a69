/*
 * Exercises the routines that touch the PC itself or the network: the error log, file download,
 * FTP upload and the local address. A scope object points the program folder at a temporary one,
 * and a small HTTP server in the same process supplies downloads. ScriptedDialogs answers the
 * dialogs, so each test queues its expected dialogs before the call that opens them.
 */
#include "core/localmachine.h"

#include "platform/testing/ui/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::testing::ScriptedDialogs;

namespace {

// A file that can't be opened reads as empty, so a match with non-empty content also proves that
// the file exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Declare it after the QTemporaryDir: locals are destroyed in reverse order, so the program folder
// is reset before the temporary one is removed.
struct ExeDirScope {
    explicit ExeDirScope(const QString& dir) { SetExeDir(dir); }
    ~ExeDirScope() { SetExeDir(QString()); }
};

// Serves one body to every GET on loopback.
class FileServer {
  public:
    explicit FileServer(QByteArray body) : body_(std::move(body)) {
        // No port is given, so the system picks a free one; url() can name it only after this
        // call.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // drained until it returns null.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // The request may arrive in pieces. They are collected until the blank line
                    // that ends the headers, which for a GET is the end of the request.
                    request_ += s->readAll();
                    if (!request_.contains("\r\n\r\n")) return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body_.size()) +
                             "\r\nConnection: close\r\n\r\n" + body_);
                    // Closes only after the bytes already written have been sent, so the body is
                    // not cut off.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    QByteArray request_;

  private:
    QTcpServer server_;
    QByteArray body_;
};

} // namespace

TEST(ErrorLog, DailyFileBesideTheProgramWithTimedLines) {
    QTemporaryDir dir;
    ExeDirScope exe(dir.path());
    // Two seconds before midnight: one second later is 23:59:59, still in err240309.log, while
    // three seconds later is 00:00:01 on the 10th and starts err240310.log.
    const QDateTime evening(QDate(2024, 3, 9), QTime(23, 59, 58));
    WriteErrorLog(QStringLiteral("角色删除失败"), evening);
    WriteErrorLog(QStringLiteral("second"), evening.addSecs(1));
    WriteErrorLog(QStringLiteral("after midnight"), evening.addSecs(3));

    const QString first = QDir(dir.path()).filePath(QStringLiteral("log/err240309.log"));
    EXPECT_EQ(ErrorLogPath(QDate(2024, 3, 9)), first);
    EXPECT_EQ(QString::fromUtf8(readAll(first)), QStringLiteral("235958 : 角色删除失败\n235959 : second\n"));
    EXPECT_EQ(readAll(QDir(dir.path()).filePath(QStringLiteral("log/err240310.log"))),
              QByteArray("000001 : after midnight\n"));

    // The clock of the PC names today's file.
    WriteErrorLog(QStringLiteral("now"));
    EXPECT_TRUE(QFile::exists(ErrorLogPath(QDate::currentDate())));
}

TEST(ErrorLog, FolderThatCannotBeMadeIsANoOp) {
    QTemporaryDir dir;
    // A plain file where the log folder should be.
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("log")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExeDirScope exe(dir.path());
    EXPECT_NO_THROW(WriteErrorLog(QStringLiteral("x")));
    // The blocker is still a plain file, and no log was written beside it instead.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("log")});
}

TEST(DownloadFile, OffersTheLastPartAndItsExtensionThenSaves) {
    QTemporaryDir dir;
    FileServer server("file body");
    ScriptedDialogs dialogs;
    const QString chosen = dir.filePath(QStringLiteral("合同"));
    // The chosen name has no extension, so it gets the offered one. That is everything after the
    // first dot: a.b.pdf gives .b.pdf, not .pdf.
    dialogs.expectSaveFile(chosen).expectInfo(QStringLiteral("文件【") + chosen +
                                              QStringLiteral(".b.pdf】保存成功！"));
    DownloadFile(server.url(QStringLiteral("/fj/a.b.pdf")), QStringLiteral("fj/2024/a.b.pdf"));

    ASSERT_EQ(dialogs.fileDialogs().size(), 1);
    EXPECT_EQ(dialogs.fileDialogs()[0].request.fileName, QStringLiteral("a.b.pdf"));
    EXPECT_EQ(dialogs.fileDialogs()[0].request.filter, QStringLiteral("（*.b.pdf）|*.b.pdf"));
    EXPECT_EQ(readAll(chosen + QStringLiteral(".b.pdf")), QByteArray("file body"));
}

TEST(DownloadFile, ChosenNameWithItsOwnExtensionIsKeptAndCancelDoesNothing) {
    QTemporaryDir dir;
    FileServer server("x");
    {
        ScriptedDialogs dialogs;
        const QString chosen = dir.filePath(QStringLiteral("saved.txt"));
        dialogs.expectSaveFile(chosen).expectInfo(QStringLiteral("文件【") + chosen +
                                                  QStringLiteral("】保存成功！"));
        DownloadFile(server.url(QStringLiteral("/readme")), QStringLiteral("readme"));
        // A name without a dot serves whole as the extension in the filter, yet saved.txt gets
        // nothing appended because it has its own.
        EXPECT_EQ(dialogs.fileDialogs()[0].request.filter, QStringLiteral("（*.readme）|*.readme"));
        EXPECT_EQ(readAll(chosen), QByteArray("x"));
    }
    {
        ScriptedDialogs dialogs;
        // An empty path is what a cancelled save dialog returns. No message is queued, and none
        // may appear.
        dialogs.expectSaveFile(QString());
        DownloadFile(server.url(QStringLiteral("/a.doc")), QStringLiteral("a.doc"));
        EXPECT_EQ(dialogs.texts(), QStringList());
    }
}

TEST(DownloadFile, FailureIsReportedNotCalledSaved) {
    QTemporaryDir dir;
    quint16 port;
    {
        // Borrows a free port and releases it at the end of the block, so that the download finds
        // nobody listening there.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    ScriptedDialogs dialogs;
    const QString chosen = dir.filePath(QStringLiteral("a.pdf"));
    dialogs.expectSaveFile(chosen).expectWarning(QStringLiteral("文件【") + chosen +
                                                 QStringLiteral("】下载失败！"));
    DownloadFile(QStringLiteral("http://127.0.0.1:%1/a.pdf").arg(port), QStringLiteral("a.pdf"));
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST(FtpUpload, FailureShowsTheWarningAndNeverThePassword) {
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("a.txt"));
    {
        // The block closes the file, so its content is on disk before the upload. With the local
        // file present, the failure comes from the connection.
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    quint16 port;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    ScriptedDialogs dialogs;
    dialogs.expectWarning(QStringLiteral("附件上传失败，请检查网络是否畅通！"));
    EXPECT_FALSE(FtpUpload(QStringLiteral("127.0.0.1"), port, QStringLiteral("u"), QStringLiteral("pw-9"),
                           local, QStringLiteral("fj/a.txt")));
    for (const QString& text : dialogs.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("pw-9")));
}

TEST(LocalMachine, LocalIpIsADottedQuadOrLeftUnchanged) {
    QString address = QStringLiteral("unchanged");
    // The PC running the test may have no usable address, so both results pass; a false return
    // must leave the argument as it was.
    if (GetLocalIp(address))
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$")).match(address).hasMatch())
            << address.toStdString();
    else
        EXPECT_EQ(address, QStringLiteral("unchanged"));
}
