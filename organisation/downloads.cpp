/*
 * Hands the path of an attachment to a separate download program or to the web browser. The three
 * entry points first write a known server address into the settings file, because the programs
 * take the host from there and not from their arguments. The outcome of a start is dropped; a
 * refused browser address is the one failure the user is told about.
 */
#include "organisation/downloads.h"

#include "core/datam.h"
#include "core/queries.h"
#include "core/update.h"
#include "platform/ui/dialogs.h"
#include "platform/win/inifile.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QUrl>

namespace tarvik {

namespace {

QString downloadSettingsPath() {
    return GetAppPath() + QLatin1String(kDownloadSettingsFile);
}

// The server's address for the programs; an empty one leaves what the file holds.
void keepServerAddress() {
    const QString address = dm ? dm->ServerAddress : QString();
    if (!address.isEmpty())
        IniFile(downloadSettingsPath()).WriteString(QStringLiteral("HTTP"), QStringLiteral("Url"), address);
}

void startDownloadProgram(const char* program, const QStringList& args) {
    // The program's command line is its whole interface; nothing of it is logged.
    (void)StartProgram(GetAppPath() + QLatin1String(program), args);
}

} // namespace

void StartHttpDownload(const QString& attachmentPath) {
    keepServerAddress();
    startDownloadProgram(kHttpDownloadProgram, {QStringLiteral("PXR_GetFile"), QStringLiteral("download"),
                                                attachmentPath, QStringLiteral(" ")});
}

void StartFtpDownload(const QString& attachmentPath) {
    const QString user = SystemParameter(QStringLiteral("06"));
    const QString password = SystemParameter(QStringLiteral("07"));
    keepServerAddress();
    startDownloadProgram(kFtpDownloadProgram, {QStringLiteral("PXR_GetFile"), QStringLiteral("Download"),
                                               attachmentPath, user, password});
}

void OpenAttachmentInBrowser(const QString& attachmentPath) {
    keepServerAddress();
    QString host = dm ? dm->ServerAddress : QString();
    // Without a data module, or with an empty address in it, the host comes from the key that
    // keepServerAddress writes, so an address kept earlier still serves.
    if (host.isEmpty())
        host = IniFile(downloadSettingsPath()).ReadString(QStringLiteral("HTTP"), QStringLiteral("Url"));
    QString refused;
    const QUrl address = UrlOnHost(host, attachmentPath, &refused);
    // An invalid result means that the host and path were refused: the reason collected in
    // `refused` is shown and no browser is opened.
    if (!address.isValid()) {
        MessageBox(refused, QStringLiteral("提示"), MsgIcon::Warning);
        return;
    }
    (void)ShellOpenUrl(address);
}

} // namespace tarvik
