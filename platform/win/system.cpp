/*
 * Finds the program and desktop folders, makes text fit for file names and opens files and
 * addresses. ShellOpen and ShellOpenFile both build a URL and end in ShellOpenUrl, the one place
 * where a replaced opener takes over from the desktop's. The folder override and the opener are
 * shared state, kept in function-local statics that are built at first use.
 */
#include "system.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvik {

namespace {
QString& exeDirOverride() {
    static QString dir;
    return dir;
}
ShellOpener& shellOpener() {
    static ShellOpener opener;
    return opener;
}
} // namespace

QString GetExeDir() {
    // The folder set by SetExeDir comes before the environment variable, and that before the real
    // folder.
    if (!exeDirOverride().isEmpty()) return exeDirOverride();
    QString env = qEnvironmentVariable("TARVIK_EXE_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    return QCoreApplication::applicationDirPath();
}

void SetExeDir(const QString& dir) { exeDirOverride() = dir.isEmpty() ? QString() : QDir::cleanPath(dir); }

QString GetDesktopDir() {
    // A home without a desktop folder (common on Linux) gets one, as the documents saved "on the
    // desktop" are written there; the home itself when the folder cannot be made.
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return d.isEmpty() || !QDir().mkpath(d) ? QDir::homePath() : d;
}

QString SafeFileName(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QChar(u'_') : c;
    // Trimmed before the dots go, so that " .x" loses its dot too: " ..a/b" ends as "a_b".
    out = out.trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

bool ShellOpen(const QString& fileOrUrl) {
    // Something that exists on disk is taken as a file first; only other text is read as an
    // address.
    QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(QFileInfo(fileOrUrl).absoluteFilePath())
                                            : QUrl::fromUserInput(fileOrUrl);
    return ShellOpenUrl(url);
}

bool ShellOpenUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    if (shellOpener()) return shellOpener()(url);
    return QDesktopServices::openUrl(url);
}

bool ShellOpenFile(const QString& path) {
    if (path.isEmpty()) return false;
    return ShellOpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void SetShellOpener(ShellOpener opener) { shellOpener() = std::move(opener); }

} // namespace tarvik
