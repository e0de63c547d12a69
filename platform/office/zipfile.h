#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QIODevice;
struct zip;

namespace tarvik {

// How far a package from outside may inflate before reading it stops: a small file that unpacks
// into gigabytes (a "zip bomb") is refused before it fills the memory.
struct ZipLimits {
    qint64 entryBytes = qint64(256) << 20; // inflated bytes of one entry
    qint64 totalBytes = qint64(512) << 20; // inflated bytes of all entries read
    // Inflated to compressed bytes of an entry, past the first ratioGraceBytes (ordinary xml packs
    // to a tenth or a twentieth of its size; runs of blanks to a thousandth).
    qint64 ratio = 100;
    qint64 ratioGraceBytes = qint64(16) << 20;
};

// Reads the entries of a zip package (xlsx and docx files are zip packages), within its limits:
// an entry that declares or reaches more than they allow reads as unreadable, with exceeded() set
// and the reason in errorString().
class ZipReader {
  public:
    explicit ZipReader(const QString& path, const ZipLimits& limits = ZipLimits());
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    const QString& errorString() const { return error_; }
    QStringList entryNames() const; // in package order
    bool contains(const QString& name) const;
    // The entry's bytes; an empty array and false in *ok when it is missing, unreadable or too large.
    QByteArray read(const QString& name, bool* ok = nullptr) const;
    // The entry as a device read as it inflates (for a parser that takes its input piece by piece,
    // so that only the piece in hand is in memory); nullptr when it is missing or declares too much.
    // The device ends early where a limit is reached or the entry is unreadable: failed() then
    // tells it. The reader must outlive the device.
    std::unique_ptr<QIODevice> open(const QString& name) const;
    bool exceeded() const { return exceeded_; } // a limit stopped a read
    bool failed() const { return failed_; }     // a read stopped early (a limit or a broken entry)

  private:
    friend class ZipEntryDevice;
    ::zip* zip_ = nullptr;
    ZipLimits limits_;
    mutable QString error_;
    mutable qint64 totalRead_ = 0;
    mutable bool exceeded_ = false;
    mutable bool failed_ = false;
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
