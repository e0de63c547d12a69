#pragma once

// Where the car pictures come from: a store that tells a picture's size (-1 when it has none) and
// copies a picture into a local file. The FTP store reaches the system's server with the account it
// was given (the password only for the login); the folder store serves a folder of the machine and
// counts what it was asked, for demonstrations and tests.

#include "platform/win/ftp.h"

#include <QString>
#include <optional>

namespace tarvik {

class PictureStore {
  public:
    virtual ~PictureStore() = default;
    // The picture's size in bytes, -1 when the store has no such picture; nothing when the store
    // cannot be reached.
    virtual std::optional<qint64> size(const QString& path) = 0;
    // Copies the picture into localFile (replaced only when the whole picture came).
    virtual bool fetch(const QString& path, const QString& localFile) = 0;
};

class FtpPictureStore : public PictureStore {
  public:
    explicit FtpPictureStore(FtpAccount account) : account_(std::move(account)) {}
    std::optional<qint64> size(const QString& path) override;
    bool fetch(const QString& path, const QString& localFile) override;
    QString lastError() const { return error_; }

  private:
    FtpAccount account_;
    QString error_;
};

class FolderPictureStore : public PictureStore {
  public:
    explicit FolderPictureStore(QString root) : root_(std::move(root)) {}
    std::optional<qint64> size(const QString& path) override;
    bool fetch(const QString& path, const QString& localFile) override;
    int sizeCalls = 0, fetchCalls = 0;
    bool reachable = true; // false: the store answers as a server that cannot be reached

  private:
    QString file(const QString& path) const;
    QString root_;
};

} // namespace tarvik
