#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct zip;

namespace tarvik {

// Reads the entries of a zip package (xlsx and docx files are zip packages).
class ZipReader {
  public:
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    const QString& errorString() const { return error_; }
    QStringList entryNames() const; // in package order
    bool contains(const QString& name) const;
    // The entry's bytes; an empty array and false in *ok when it is missing or unreadable.
    QByteArray read(const QString& name, bool* ok = nullptr) const;

  private:
    ::zip* zip_ = nullptr;
    QString error_;
};

// Writes a new zip package, entry by entry, and closes it. Nothing is left on disk when close()
// fails or the writer is destroyed unclosed.
class ZipWriter {
  public:
    explicit ZipWriter(const QString& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    const QString& errorString() const { return error_; }
    bool add(const QString& name, const QByteArray& data);
    bool close();

  private:
    ::zip* zip_ = nullptr;
    QString path_;
    QString error_;
    QVector<QByteArray> keep_; // libzip reads the buffers only when the package is closed
};

} // namespace tarvik
