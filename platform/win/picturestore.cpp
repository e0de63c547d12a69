/*
 * Answers picture sizes and copies pictures out, either through the FTP functions or from a local
 * folder that can play an unreachable server.
 */
#include "platform/win/picturestore.h"

#include "platform/win/safepaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvik {

std::optional<qint64> FtpPictureStore::size(const QString& path) {
    qint64 bytes = -1;
    // A file the server lacks is still a success here, with bytes at -1; only a failed call gives
    // nothing.
    if (!FtpFileSize(account_, path, &bytes, &error_)) return std::nullopt;
    return bytes;
}

bool FtpPictureStore::fetch(const QString& path, const QString& localFile) {
    return FtpDownloadFile(account_, path, localFile, &error_);
}

QString FolderPictureStore::file(const QString& path) const {
    // Only names below the root: a path that climbs out of it names nothing.
    return JoinUnderFolder(root_, path);
}

std::optional<qint64> FolderPictureStore::size(const QString& path) {
    ++sizeCalls;
    if (!reachable) return std::nullopt;
    const QString f = file(path);
    const QFileInfo info(f);
    return !f.isEmpty() && info.isFile() ? info.size() : -1;
}

bool FolderPictureStore::fetch(const QString& path, const QString& localFile) {
    ++fetchCalls;
    const QString f = file(path);
    if (!reachable || f.isEmpty() || !QFileInfo(f).isFile()) return false;
    // QFile::copy does not overwrite, so the old file has to go first, after the checks above have
    // passed.
    QFile::remove(localFile);
    return QFile::copy(f, localFile);
}

} // namespace tarvik
