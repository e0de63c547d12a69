/*
 * Runs the FTP functions and the picture store against a loopback server, and checks attachment
 * names and the late loading of libcurl. A typical test starts a server with a password and
 * perhaps some files, makes client calls, and compares the server's record of commands and files
 * with what was asked for. The failure cases look at the result and, where it matters, at the
 * failed stage and at the error text, which must not show the password. Whether libcurl was
 * present at the start is recorded before main(), so no test can disturb that answer.
 */
#include "platform/win/ftp.h"
#include "platform/win/picturestore.h"
#include "platform/devices/loopbackftp.h"

#include "platform/text/gbk.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <link.h>
#include <thread>

using namespace tarvik;

namespace {

using FtpStandIn = LoopbackFtpServer;

bool curlLoaded() {
    // dl_iterate_phdr calls the function for each loaded object, stops at the first result other
    // than 0 and returns it, so a result other than 0 means that some object's path contains
    // "libcurl".
    return dl_iterate_phdr(
               [](dl_phdr_info* info, size_t, void*) {
                   return info->dlpi_name && std::strstr(info->dlpi_name, "libcurl") ? 1 : 0;
               },
               nullptr) != 0;
}

// Whether libcurl came with the program itself, before any test ran.
const bool curlLoadedAtStart = curlLoaded();

} // namespace

// libcurl with what it pulls in costs every start of the program; it is loaded with the first
// transfer only.
TEST(Ftp, CurlIsLoadedWithTheFirstTransferOnly) {
    // Looks at the recorded value: calling curlLoaded() here would depend on whether an earlier
    // test had already made a transfer.
    EXPECT_FALSE(curlLoadedAtStart);
    // Opened and closed only to learn a port where nobody listens. The transfer is meant to fail,
    // since even a failed one has to load the library first.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    qint64 size = 0;
    QString error;
    EXPECT_FALSE(FtpFileSize({QStringLiteral("127.0.0.1"), port, QStringLiteral("dealer"), QStringLiteral("pw")},
                             QStringLiteral("a.txt"), &size, &error, 2000));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(curlLoaded());
}

TEST(Ftp, AppendsTheFileInPassiveMode) {
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("photo.jpg"));
    // The explicit 9 counts the NUL: 4 + 1 + 4 bytes. Without it the array would stop after "JPEG"
    // and the test would not notice a transfer that cuts at a NUL.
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
    EXPECT_EQ(server.stored(), content);
    EXPECT_TRUE(server.commands().contains("USER dealer"));
    // The folder of the remote path is expected as a step of its own, so that APPE carries the
    // bare file name, and that in GBK bytes and not in UTF-8.
    EXPECT_TRUE(server.commands().contains("CWD fj"));
    EXPECT_TRUE(server.commands().contains("APPE " + GbkBytes(QStringLiteral("合同.jpg"))));
    const QList<QByteArray> commands = server.commands();
    // Either command asks for passive mode, EPSV being the extended form, so the client is free to
    // use the one or the other.
    const bool passive = std::any_of(commands.begin(), commands.end(),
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
    // Cannot succeed: the local file was never made, and the test starts no server on port 21. An
    // error text is still required.
    EXPECT_FALSE(FtpAppendFile({QStringLiteral("127.0.0.1"), 21, QStringLiteral("u"), QStringLiteral("p")},
                               dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("a.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Ftp, APictureIsSizedAndFetchedOrReportedMissing) {
    QTemporaryDir dir;
    // The 4 keeps the NUL after "EXC", so the picture has 30004 bytes, and both the size and the
    // fetched content have to count it.
    const QByteArray picture = QByteArray("EXC\0", 4) + QByteArray(30000, 'p');
    {
        FtpStandIn server("pw", {{"CarPicture/3/12.exc", picture}});
        FtpPictureStore store({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("pw")});
        EXPECT_EQ(store.size(QStringLiteral("CarPicture/3/12.exc")), std::optional<qint64>(picture.size()));
    }
    {
        FtpStandIn server("pw", {{"CarPicture/3/12.exc", picture}});
        FtpPictureStore store({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("pw")});
        // -1 is the answer for a picture the server does not have. It is a value and differs from
        // the empty optional below, which stands for a server that could not be used.
        EXPECT_EQ(store.size(QStringLiteral("CarPicture/3/13.exc")), std::optional<qint64>(-1));
    }
    {
        FtpStandIn server("pw", {{"CarPicture/3/12.exc", picture}});
        FtpPictureStore store({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("pw")});
        const QString local = dir.filePath(QStringLiteral("12.exc"));
        ASSERT_TRUE(store.fetch(QStringLiteral("CarPicture/3/12.exc"), local)) << store.lastError().toStdString();
        server.wait();
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), picture);
        // The folders of the path are entered one at a time, so "3" shows up as a command of its
        // own.
        EXPECT_TRUE(server.commands().contains("CWD 3"));
    }
    {
        // A wrong password: the server cannot be used, and the reason does not carry the password.
        FtpStandIn server("right", {{"CarPicture/3/12.exc", picture}});
        FtpPictureStore store({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("wrongpw")});
        EXPECT_FALSE(store.size(QStringLiteral("12.exc")).has_value());
        EXPECT_FALSE(store.lastError().contains(QStringLiteral("wrongpw")));
    }
}


// The replacing upload in both modes: the stand-in sees the mode the client chose, the remote name with
// its folder, and the replaced file; a refused login is a connection failure, a refused transfer a
// transfer failure, and no server at all a connection failure within the time-out.
TEST(Ftp, StoresReplacingInPassiveAndActiveModeAndTellsTheFailedStage) {
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("方案.rar"));
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'r'));
    }
    // One of the two names stored below already exists here, so the first upload has to replace a
    // file and the second has to make a new one.
    LoopbackFtpServer server("pw", {{"picgx/zxcx20261218093000.rar", "old"}});
    const FtpAccount account{QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"), QStringLiteral("pw")};
    // Starts with a value that success must change; otherwise the check for None could pass
    // without the call having set anything.
    FtpFailure failure = FtpFailure::Transfer;
    QString error;
    ASSERT_TRUE(FtpStoreFile(account, local, QStringLiteral("picgx/zxcx20261218093000.rar"), FtpMode::Active, 5000,
                             &failure, &error))
        << error.toStdString();
    EXPECT_EQ(failure, FtpFailure::None);
    ASSERT_TRUE(FtpStoreFile(account, local, QStringLiteral("EWCX20261218093001.rar"), FtpMode::Passive, 5000,
                             &failure, &error))
        << error.toStdString();
    server.wait();
    const QList<LoopbackFtpServer::Upload> uploads = server.uploads();
    // An ASSERT, because the lines below index both entries and must not run with fewer.
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].mode, QStringLiteral("active"));
    EXPECT_EQ(uploads[0].name, QByteArray("picgx/zxcx20261218093000.rar"));
    EXPECT_TRUE(uploads[0].replaced);
    EXPECT_EQ(uploads[0].bytes.size(), 3000);
    EXPECT_EQ(uploads[1].mode, QStringLiteral("passive"));
    EXPECT_FALSE(uploads[1].replaced);
    EXPECT_EQ(server.files().value("picgx/zxcx20261218093000.rar").size(), 3000);
    const QList<QByteArray> commands = server.commands();
    // EPRT and PORT are the two commands by which a client asks for active mode; either will do.
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(),
                            [](const QByteArray& c) { return c.startsWith("EPRT") || c.startsWith("PORT"); }));
    // The command names only the file, while the server's upload record above carries the folder
    // too.
    EXPECT_TRUE(commands.contains("STOR zxcx20261218093000.rar"));

    server.setFailTransfers(true);
    EXPECT_FALSE(FtpStoreFile(account, local, QStringLiteral("x.rar"), FtpMode::Passive, 5000, &failure, &error));
    EXPECT_EQ(failure, FtpFailure::Transfer);
    // Switched off again, so that the next failure can come only from the wrong password and has
    // to be told as Connect, not Transfer.
    server.setFailTransfers(false);
    EXPECT_FALSE(FtpStoreFile({account.host, account.port, account.user, QStringLiteral("wrong")}, local,
                              QStringLiteral("x.rar"), FtpMode::Active, 5000, &failure, &error));
    EXPECT_EQ(failure, FtpFailure::Connect);
    EXPECT_FALSE(error.contains(QStringLiteral("wrong")));
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 nobody = closed.serverPort();
    closed.close();
    // Uses the right account on a port just given up, so that only the missing server can make the
    // call fail.
    EXPECT_FALSE(FtpStoreFile({account.host, nobody, account.user, account.password}, local, QStringLiteral("x.rar"),
                              FtpMode::Passive, 5000, &failure, &error));
    EXPECT_EQ(failure, FtpFailure::Connect);
    // The server's own log has to mention the failed upload as well, here by its Chinese wording.
    EXPECT_TRUE(server.log().join(QLatin1Char('\n')).contains(QStringLiteral("上传失败")));
}

TEST(Ftp, AnAttachmentsStoredNameEndsWithTheExtensionOfItsLastDot) {
    // The expected name is folder, prefix, time stamp and extension in a row: "fj/" + "EWCX" +
    // "20261218093000" + ".rar". The extension runs from the last dot of the whole path, with its
    // case kept and outer blanks dropped. Slashes do not end the search, so "/home/a.b/readme"
    // gives ".b/readme"; a path without a dot gives an empty extension.
    const struct {
        const char *path, *extension, *name;
    } cases[] = {
        {"C:/资料/方案.rar", ".rar", "fj/EWCX20261218093000.rar"},
        {" /home/a/plan.v2.Doc ", ".Doc", "fj/EWCX20261218093000.Doc"},
        {"/home/a/readme", "", "fj/EWCX20261218093000"},
        {"/home/a.b/readme", ".b/readme", "fj/EWCX20261218093000.b/readme"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExtensionOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension)) << c.path;
        EXPECT_EQ(AttachmentRemoteName(QStringLiteral("fj/"), QStringLiteral("EWCX"), QStringLiteral("20261218093000"),
                                       QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.name))
            << c.path;
    }
}

TEST(Ftp, DeletesAStoredFileAndCountsAMissingOneAsGone) {
    // The second file is there to show that a deletion touches the named file only.
    LoopbackFtpServer server("pw", {{"fj/WGJB20261217100000.doc", "report"}, {"fj/keep.doc", "other"}});
    const FtpAccount account{QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("dealer"),
                             QStringLiteral("pw")};
    QString error;
    ASSERT_TRUE(FtpDeleteFile(account, QStringLiteral("fj/WGJB20261217100000.doc"), 5000, &error))
        << error.toStdString();
    // The same call again, now for a file that is gone: success means that the file is not there
    // afterwards, so repeating a deletion does no harm.
    EXPECT_TRUE(FtpDeleteFile(account, QStringLiteral("fj/WGJB20261217100000.doc"), 5000, &error))
        << "already gone";
    EXPECT_FALSE(server.files().contains("fj/WGJB20261217100000.doc"));
    EXPECT_TRUE(server.files().contains("fj/keep.doc"));
    // The file still exists here, so a false result comes from the refused login; the check at the
    // end makes sure the file outlived the attempt.
    EXPECT_FALSE(FtpDeleteFile({account.host, account.port, account.user, QStringLiteral("wrong")},
                               QStringLiteral("fj/keep.doc"), 5000, &error));
    EXPECT_FALSE(error.contains(QStringLiteral("wrong")));
    EXPECT_TRUE(server.files().contains("fj/keep.doc"));
}
