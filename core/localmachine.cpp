/*
 * Gives the client its dealings with the local PC and with file transfer: a daily error log, an
 * FTP upload, a web download and the lookup of the PC's own address. The routines share no state.
 * The two transfers tell the operator about a failure in a message, while the log throws and the
 * address lookup answers false.
 */
#include "core/localmachine.h"

#include "platform/data/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/win/download.h"
#include "platform/win/ftp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>

namespace tarvik {

QString ErrorLogPath(const QDate& day) {
    return QDir(GetExeDir())
        .filePath(QStringLiteral("log/err") + day.toString(QStringLiteral("yyMMdd")) +
                  QStringLiteral(".log"));
}

void WriteErrorLog(const QString& text) {
    WriteErrorLog(text, QDateTime::currentDateTime());
}

void WriteErrorLog(const QString& text, const QDateTime& now) {
    const QString folder = QDir(GetExeDir()).filePath(QStringLiteral("log"));
    if (!QFileInfo::exists(folder)) QDir().mkpath(folder);
    // Covers both a folder that could not be created and a plain file that happens to be named
    // log.
    if (!QFileInfo(folder).isDir()) return;

    const QString path = ErrorLogPath(now.date());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Error(QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString()));
    const QByteArray line =
        (now.time().toString(QStringLiteral("hhmmss")) + QStringLiteral(" : ") + text + QLatin1Char('\n'))
            .toUtf8();
    // A short write, as on a full disk, counts as a failure too.
    if (file.write(line) != line.size())
        throw Error(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
}

bool FtpUpload(const QString& host, int port, const QString& user, const QString& password,
               const QString& localFile, const QString& remotePath) {
    QString error; // kept to ourselves: the operator gets the one message below
    if (FtpAppendFile({host, port, user, password}, localFile, remotePath, &error)) return true;
    ShowWarning(QStringLiteral("附件上传失败，请检查网络是否畅通！"));
    return false;
}

void DownloadFile(const QString& url, const QString& suggestedName) {
    // Example: "a/b/list.tar.gz" gives the name "list.tar.gz" and the extension "tar.gz". Without
    // a slash the search gives -1, so the whole text is kept. A name without a dot, such as
    // "readme", serves as its own extension.
    const QString filePart = suggestedName.mid(suggestedName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = filePart.indexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? filePart : filePart.mid(dot + 1);

    const QString filter = QStringLiteral("（*.") + extension + QStringLiteral("）|*.") + extension;
    QString target = SaveFileDialog(filter, filePart);
    // An empty name means the dialog was cancelled, which ends the call without a message.
    if (target.isEmpty()) return;
    // The file name typed without an extension gets the offered one (dots in folder names do not count).
    if (!QFileInfo(target).fileName().contains(QLatin1Char('.'))) target += QLatin1Char('.') + extension;

    QString error;
    if (!DownloadToFile(QUrl(url), target, &error)) {
        ShowWarning(QStringLiteral("文件【") + target + QStringLiteral("】下载失败！"));
        return;
    }
    ShowInfo(QStringLiteral("文件【") + target + QStringLiteral("】保存成功！"));
}

bool GetLocalIp(QString& address) {
    const QString name = QHostInfo::localHostName().left(64);
    if (name.isEmpty()) return false;
    const QHostInfo info = QHostInfo::fromName(name);
    for (const QHostAddress& a : info.addresses()) {
        bool ok = false;
        const quint32 v4 = a.toIPv4Address(&ok);
        // An address without an IPv4 form is passed over.
        if (!ok) continue;
        // The highest byte comes first: 0x01020304 gives the parts 1, 2, 3 and 4.
        address = QString::asprintf("%d.%d.%d.%d", int(v4 >> 24), int((v4 >> 16) & 0xFF),
                                    int((v4 >> 8) & 0xFF), int(v4 & 0xFF));
        return true;
    }
    return false;
}

} // namespace tarvik
