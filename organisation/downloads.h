#pragma once

// The document download programs of the manufacturer's documents (notices, training notices,
// published files): the HTTP program "getpack" and the FTP program "getpackftp" beside the client,
// started by path without a shell and never waited for, or the web browser. Both programs read the
// server's host from "spsystem.ini" beside the client ([HTTP] Url), which is written first. A
// program that does not start, or a browser that does not open, is not reported.

#include <QString>

namespace tarvik {

inline constexpr const char* kHttpDownloadProgram = "getpack";
inline constexpr const char* kFtpDownloadProgram = "getpackftp";
inline constexpr const char* kDownloadSettingsFile = "spsystem.ini";

// "getpack" "PXR_GetFile" "download" path " ".
void StartHttpDownload(const QString& attachmentPath);
// "getpackftp" "PXR_GetFile" "Download" path user password (system parameters "06" and "07").
void StartFtpDownload(const QString& attachmentPath);
// "http://" + the host + path in the default browser; the host is ServerAddress, or the one kept
// in "spsystem.ini" when the address is empty.
void OpenAttachmentInBrowser(const QString& attachmentPath);

} // namespace tarvik
