#include "platform/office/zipfile.h"

#include "platform/win/sharedlibrary.h"

#include <QFile>
#include <zip.h>

namespace tarvik {

namespace {

// libzip, loaded with the first zip file read or written (platform/win/sharedlibrary.h).
const SharedLibrary& zipLibrary() {
    static const SharedLibrary library({"libzip.so.4", "libzip.so"},
                                       {"zip_close", "zip_discard", "zip_error_fini", "zip_error_init_with_code", "zip_error_strerror", "zip_fclose", "zip_file_add", "zip_fopen_index", "zip_fread", "zip_get_name", "zip_get_num_entries", "zip_name_locate", "zip_open", "zip_source_buffer", "zip_source_free", "zip_stat_index", "zip_stat_init", "zip_strerror"});
    return library;
}
#define ZIP(name) TARVIK_LIBRARY_FUNCTION(zipLibrary, name)

const QString kNoZipLibrary = QStringLiteral("无法加载压缩文件库 libzip");

QString zipErrorText(int code) {
    zip_error_t err;
    ZIP(zip_error_init_with_code)(&err, code);
    QString text = QString::fromUtf8(ZIP(zip_error_strerror)(&err));
    ZIP(zip_error_fini)(&err);
    return text;
}

} // namespace

ZipReader::ZipReader(const QString& path) {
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

QByteArray ZipReader::read(const QString& name, bool* ok) const {
    if (ok) *ok = false;
    if (!zip_) return {};
    const zip_int64_t index = ZIP(zip_name_locate)(zip_, name.toUtf8().constData(), 0);
    if (index < 0) return {};
    zip_stat_t st;
    ZIP(zip_stat_init)(&st);
    if (ZIP(zip_stat_index)(zip_, index, 0, &st) != 0) return {};
    zip_file_t* f = ZIP(zip_fopen_index)(zip_, index, 0);
    if (!f) return {};
    QByteArray data;
    if (st.valid & ZIP_STAT_SIZE) data.reserve(qsizetype(st.size));
    char buf[65536];
    zip_int64_t got = 0;
    while ((got = ZIP(zip_fread)(f, buf, sizeof buf)) > 0)
        data.append(buf, qsizetype(got));
    ZIP(zip_fclose)(f);
    if (got < 0) return {};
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
    keep_.append(data);
    const QByteArray& kept = keep_.last();
    zip_source_t* src = ZIP(zip_source_buffer)(zip_, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!src || ZIP(zip_file_add)(zip_, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        if (src) ZIP(zip_source_free)(src);
        error_ = QString::fromUtf8(ZIP(zip_strerror)(zip_));
        return false;
    }
    return true;
}

bool ZipWriter::close() {
    if (!zip_) return false;
    if (ZIP(zip_close)(zip_) != 0) {
        error_ = QString::fromUtf8(ZIP(zip_strerror)(zip_));
        ZIP(zip_discard)(zip_);
        zip_ = nullptr;
        QFile::remove(path_);
        return false;
    }
    zip_ = nullptr;
    keep_.clear();
    return true;
}

} // namespace tarvik

#undef ZIP // not into the files compiled after this one in its batch
