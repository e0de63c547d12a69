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

} // namespace tarvik
