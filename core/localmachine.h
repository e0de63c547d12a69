#pragma once

#include <QDateTime>
#include <QString>

// IsProcessRunning and GetExeDir live in the platform layer; included here so that callers of the
// shared routines find them in one place.
#include "platform/win/processes.h"
#include "platform/win/system.h"

namespace tarvik {

// The daily error log: "log/err" + yyMMdd + ".log" in the program's folder, one line
// "hhmmss : text" per entry, appended (PC clock). A log folder that cannot be created makes the
// call a no-op; a file that cannot be opened or written throws tarvik::Error.
void WriteErrorLog(const QString& text);
void WriteErrorLog(const QString& text, const QDateTime& now);
QString ErrorLogPath(const QDate& day); // the file of that day

// Uploads an attachment (append command, passive mode). On any failure shows the warning
// "附件上传失败，请检查网络是否畅通！" and answers false. The password is used for the login only.
bool FtpUpload(const QString& host, int port, const QString& user, const QString& password,
               const QString& localFile, const QString& remotePath);

// Offers the last part of suggestedName in a save dialog (filter from its extension: the text
// after its first "."), downloads url into the chosen file and reports the outcome.
void DownloadFile(const QString& url, const QString& suggestedName);

// This PC's address: its host name resolved, first IPv4 address as "a.b.c.d". Answers false and
// leaves address unchanged when the name does not resolve.
bool GetLocalIp(QString& address);

} // namespace tarvik
