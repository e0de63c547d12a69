/*
 * Reads and writes zip packages through libzip, which is loaded at run time. ZipReader::open()
 * checks what an entry declares against the limits and returns a ZipEntryDevice, which counts the
 * bytes again as they inflate; read() drains such a device into one array. The devices report
 * counts and failures back into their reader, so the total limit holds across its entries.
 * ZipWriter collects entries with add() and writes the package in close().
 */
#include "platform/office/zipfile.h"

#include "platform/win/sharedlibrary.h"

#include <QFile>
#include <QIODevice>
#include <zip.h>

namespace tarvik {

namespace {

// libzip, loaded with the first zip file read or written (platform/win/sharedlibrary.h).
const SharedLibrary& zipLibrary() {
    // Each function called below through ZIP is named in this list.
    static const SharedLibrary library(
        {"libzip.so.4", "libzip.so"},
        {"zip_close", "zip_discard", "zip_error_fini", "zip_error_init_with_code", "zip_error_strerror",
         "zip_fclose", "zip_file_add", "zip_fopen_index", "zip_fread", "zip_get_name", "zip_get_num_entries",
         "zip_name_locate", "zip_open", "zip_source_buffer", "zip_source_free", "zip_stat_index",
         "zip_stat_init", "zip_strerror"});
    return library;
}
#define ZIP(name) TARVIK_LIBRARY_FUNCTION(zipLibrary, name)

const QString kNoZipLibrary = QStringLiteral("无法加载压缩文件库 libzip");

// zip_open() reports a bare code, and its text needs an error object. The text is copied before
// zip_error_fini() releases it.
QString zipErrorText(int code) {
    zip_error_t err;
    ZIP(zip_error_init_with_code)(&err, code);
    QString text = QString::fromUtf8(ZIP(zip_error_strerror)(&err));
    ZIP(zip_error_fini)(&err);
    return text;
}

} // namespace

// One entry read as it inflates, counted against the reader's limits.
class ZipEntryDevice : public QIODevice {
  public:
    // Takes over the open file. The compressed size is raised to at least 1 because readData()
    // divides by it.
    ZipEntryDevice(const ZipReader& reader, zip_file_t* file, qint64 compressed, qint64 declared)
        : reader_(reader), file_(file), compressed_(qMax<qint64>(compressed, 1)), declared_(declared) {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override {
        if (file_) ZIP(zip_fclose)(file_);
    }
    bool isSequential() const override { return true; }
    // The end is known only once finish() has closed the file; bytes still in QIODevice's buffer
    // have to be read before it counts.
    bool atEnd() const override { return !file_ && QIODevice::atEnd(); }

  protected:
    // A normal end, a broken entry and a reached limit each return 0, so only the reader's flags
    // tell them apart. The piece that crosses a limit is counted but not handed out.
    qint64 readData(char* data, qint64 maxSize) override {
        if (!file_ || maxSize <= 0) return 0;
        const zip_int64_t got = ZIP(zip_fread)(file_, data, zip_uint64_t(maxSize));
        if (got <= 0) {
            if (got < 0) reader_.failed_ = true;
            finish();
            return 0;
        }
        read_ += got;
        reader_.totalRead_ += got;
        if (declared_ >= 0 && read_ > declared_) { // a broken entry, or one lying to pass the limits
            reader_.failed_ = true;
            finish();
            return 0;
        }
        // The ratio is a whole-number division: with 200000 compressed bytes and the default
        // limits, 20199999 inflated bytes give 100 and pass, 20200000 give 101 and stop. Below the
        // grace bytes it is not looked at.
        const ZipLimits& l = reader_.limits_;
        QString why;
        if (read_ > l.entryBytes)
            why = QStringLiteral("解压后的内容超过%1MB").arg(l.entryBytes >> 20);
        else if (reader_.totalRead_ > l.totalBytes)
            why = QStringLiteral("解压后的内容共超过%1MB").arg(l.totalBytes >> 20);
        else if (read_ > l.ratioGraceBytes && read_ / compressed_ > l.ratio)
            why = QStringLiteral("压缩比异常，解压后超过原来的%1倍").arg(l.ratio);
        if (!why.isEmpty()) {
            reader_.exceeded_ = reader_.failed_ = true;
            reader_.error_ = why;
            finish();
            return 0; // the parser sees the end; the reader tells why
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    // Clearing file_ keeps the destructor from closing it twice and makes later reads return 0.
    void finish() {
        if (file_) ZIP(zip_fclose)(file_);
        file_ = nullptr;
    }
    const ZipReader& reader_;
    zip_file_t* file_;
    qint64 compressed_;
    qint64 declared_; // -1: not declared
    qint64 read_ = 0;
};

ZipReader::ZipReader(const QString& path, const ZipLimits& limits) : limits_(limits) {
    if (!zipLibrary().loaded()) {
        error_ = kNoZipLibrary;
        return;
    }
    int code = 0;
    zip_ = ZIP(zip_open)(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip_) error_ = zipErrorText(code);
}

ZipReader::~ZipReader() {
    if (zip_) ZIP(zip_discard)(zip_);
}

// Entries whose name cannot be had are skipped, so a position in this list need not be the entry's
// index in the package.
QStringList ZipReader::entryNames() const {
    QStringList names;
    if (!zip_) return names;
    const zip_int64_t n = ZIP(zip_get_num_entries)(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = ZIP(zip_get_name)(zip_, i, ZIP_FL_ENC_GUESS)) names << QString::fromUtf8(name);
    return names;
}

bool ZipReader::contains(const QString& name) const {
    return zip_ && ZIP(zip_name_locate)(zip_, name.toUtf8().constData(), 0) >= 0;
}

// A missing entry gives nullptr without touching failed_; a refused one, or one that libzip cannot
// open, sets it.
std::unique_ptr<QIODevice> ZipReader::open(const QString& name) const {
    if (!zip_) return nullptr;
    const zip_int64_t index = ZIP(zip_name_locate)(zip_, name.toUtf8().constData(), 0);
    if (index < 0) return nullptr;
    zip_stat_t st;
    ZIP(zip_stat_init)(&st);
    if (ZIP(zip_stat_index)(zip_, index, 0, &st) != 0) return nullptr;
    // An unknown compressed size counts as 1 byte in the ratio, so with the default limits such an
    // entry is refused once it declares more than the grace bytes.
    const qint64 compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
    // What the entry declares is refused before anything inflates; inflating past what it declared
    // breaks it off; where it declares nothing, what it inflates to is counted as it comes.
    if (st.valid & ZIP_STAT_SIZE) {
        // Compared unsigned, because a huge declared size would turn negative as qint64 and pass.
        // The entry limit comes first, which also keeps the sum with totalRead_ from overflowing.
        // With 300 MB read, an entry of 250 MB passes the first check but exceeds the default
        // total of 512 MB.
        const quint64 size = st.size;
        QString why;
        if (size > quint64(limits_.entryBytes))
            why = QStringLiteral("解压后的内容超过%1MB").arg(limits_.entryBytes >> 20);
        else if (size + quint64(totalRead_) > quint64(limits_.totalBytes))
            why = QStringLiteral("解压后的内容共超过%1MB").arg(limits_.totalBytes >> 20);
        else if (size > quint64(limits_.ratioGraceBytes) &&
                 size / quint64(qMax<qint64>(compressed, 1)) > quint64(limits_.ratio))
            why = QStringLiteral("压缩比异常，解压后超过原来的%1倍").arg(limits_.ratio);
        if (!why.isEmpty()) {
            exceeded_ = failed_ = true;
            error_ = why;
            return nullptr;
        }
    }
    zip_file_t* f = ZIP(zip_fopen_index)(zip_, index, 0);
    if (!f) {
        failed_ = true;
        return nullptr;
    }
    return std::make_unique<ZipEntryDevice>(
        *this, f, compressed, (st.valid & ZIP_STAT_SIZE) ? qint64(qMin<quint64>(st.size, INT64_MAX)) : -1);
}

QByteArray ZipReader::read(const QString& name, bool* ok) const {
    if (ok) *ok = false;
    // failed_ stays set over the reader's life. It is cleared here to learn about this read alone,
    // then joined with the earlier state.
    const bool failedBefore = failed_;
    failed_ = false;
    const std::unique_ptr<QIODevice> device = open(name);
    if (!device) {
        failed_ = failed_ || failedBefore;
        return {};
    }
    QByteArray data;
    char buf[65536];
    qint64 got = 0;
    while ((got = device->read(buf, sizeof buf)) > 0)
        data.append(buf, qsizetype(got));
    const bool broken = failed_;
    failed_ = failed_ || failedBefore;
    // Bytes read before a failure are dropped, so a cut-off entry is not taken for a whole one. An
    // empty entry also gives an empty array, but with true in *ok.
    if (broken) return {};
    if (ok) *ok = true;
    return data;
}

ZipWriter::ZipWriter(const QString& path) : path_(path) {
    if (!zipLibrary().loaded()) {
        error_ = kNoZipLibrary;
        return;
    }
    int code = 0;
    zip_ = ZIP(zip_open)(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip_) error_ = zipErrorText(code);
}

ZipWriter::~ZipWriter() {
    if (zip_) {
        ZIP(zip_discard)(zip_);
        QFile::remove(path_);
    }
}

bool ZipWriter::add(const QString& name, const QByteArray& data) {
    if (!zip_) return false;
    // The kept copy shares its bytes with the caller's array; they stay in place when keep_ grows
    // or the caller changes its own array.
    keep_.append(data);
    const QByteArray& kept = keep_.last();
    zip_source_t* src = ZIP(zip_source_buffer)(zip_, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!src ||
        ZIP(zip_file_add)(zip_, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        // libzip takes over the source only when zip_file_add() succeeds; until then it must be
        // freed here.
        if (src) ZIP(zip_source_free)(src);
        error_ = QString::fromUtf8(ZIP(zip_strerror)(zip_));
        return false;
    }
    return true;
}

bool ZipWriter::close() {
    if (!zip_) return false;
    // A failed zip_close() leaves the archive open, so it is discarded here, after its error text
    // has been read.
    if (ZIP(zip_close)(zip_) != 0) {
        error_ = QString::fromUtf8(ZIP(zip_strerror)(zip_));
        ZIP(zip_discard)(zip_);
        zip_ = nullptr;
        QFile::remove(path_);
        return false;
    }
    zip_ = nullptr;
    // The buffers can go only now that libzip has read them.
    keep_.clear();
    return true;
}

} // namespace tarvik

#undef ZIP // not into the files compiled after this one in its batch
