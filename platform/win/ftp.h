#pragma once

#include <QString>

namespace tarvik {

// An FTP server and its account. The password is used for the login only: it is never put into
// a URL, a log or an error text.
struct FtpAccount {
    QString host;
    int port = 21;
    QString user;
    QString password;
};

// Sends localFile to remotePath on the server in passive mode with the append command (APPE),
// creating the file when it does not exist. remotePath is relative to the login folder; its
// names travel as GBK bytes, as the server stores them. Answers false with a reason (never the
// password) in *error when connecting, logging in or transferring fails.
bool FtpAppendFile(const FtpAccount& account, const QString& localFile, const QString& remotePath,
                   QString* error = nullptr, int connectTimeoutMs = 20000);

// The size of remotePath on the server in bytes (SIZE), -1 when the server has no such file. Answers
// false with a reason (never the password) when the server cannot be reached or logged in to.
bool FtpFileSize(const FtpAccount& account, const QString& remotePath, qint64* size, QString* error = nullptr,
                 int connectTimeoutMs = 20000);

// Fetches remotePath (RETR, passive mode) into localFile, which is replaced only once the whole file
// came. False with a reason (never the password) otherwise.
bool FtpDownloadFile(const FtpAccount& account, const QString& remotePath, const QString& localFile,
                     QString* error = nullptr, int connectTimeoutMs = 20000);

// How the data connection of a transfer is made: the server listens (passive: EPSV/PASV) or the client
// does (active: EPRT/PORT).
enum class FtpMode { Passive, Active };

// Which stage of an upload failed: reaching or logging in to the server, or the transfer itself.
enum class FtpFailure { None, Connect, Transfer };

// Sends localFile to remotePath, replacing a file of that name (STOR), in the given mode; timeoutMs
// bounds the connection and, in active mode, the wait for the server's data connection. False with
// the failed stage in *failure and a reason (never the password) in *error.
bool FtpStoreFile(const FtpAccount& account, const QString& localFile, const QString& remotePath, FtpMode mode,
                  int timeoutMs, FtpFailure* failure = nullptr, QString* error = nullptr);

// Removes remotePath from the server (DELE); a file that is not there counts as removed. False with a
// reason (never the password) when the server cannot be reached, logged in to, or refuses.
bool FtpDeleteFile(const FtpAccount& account, const QString& remotePath, int timeoutMs,
                   QString* error = nullptr);

// The extension of a path from its last "." to the end, the dot included; empty without a "." (the
// path trimmed first).
QString FileExtensionOf(const QString& path);
// A name for a new attachment that no file on the server has yet, so that two saves in the same
// second (here or at another workstation) do not replace each other's file: stem + extension, else
// stem + "_1" … "_99" + extension. Empty on failure, with the stage in *failure and the name last
// tried in *tried: the server could not be asked, or the name would be longer than maxWidth (0: no
// limit), or every number is taken.
enum class FreeNameFailure { None, Unreachable, TooLong, NoneFree };
QString FreeAttachmentName(const FtpAccount& account, const QString& stem, const QString& extension, int maxWidth,
                           int timeoutMs, FreeNameFailure* failure = nullptr, QString* tried = nullptr);

// The stored name of an attachment: the base folder, the form's tag, the server's date and time as
// fourteen digits and the local file's extension.
QString AttachmentRemoteName(const QString& baseFolder, const QString& tag, const QString& stamp14,
                             const QString& localPath);

} // namespace tarvik
