#include "platform/office/zipfile.h"

#include <QFile>
#include <zip.h>

namespace tarvik {

namespace {

QString zipErrorText(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    QString text = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
}

} // namespace

ZipReader::ZipReader(const QString& path) {
    int code = 0;
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip_) error_ = zipErrorText(code);
}

ZipReader::~ZipReader() {
    if (zip_) zip_discard(zip_);
}

QStringList ZipReader::entryNames() const {
    QStringList names;
    if (!zip_) return names;
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(zip_, i, ZIP_FL_ENC_GUESS)) names << QString::fromUtf8(name);
    return names;
}

bool ZipReader::contains(const QString& name) const {
    return zip_ && zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0;
}

QByteArray ZipReader::read(const QString& name, bool* ok) const {
    if (ok) *ok = false;
    if (!zip_) return {};
    const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), 0);
    if (index < 0) return {};
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, index, 0, &st) != 0) return {};
    zip_file_t* f = zip_fopen_index(zip_, index, 0);
    if (!f) return {};
    QByteArray data;
    if (st.valid & ZIP_STAT_SIZE) data.reserve(qsizetype(st.size));
    char buf[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(f, buf, sizeof buf)) > 0)
        data.append(buf, qsizetype(got));
    zip_fclose(f);
    if (got < 0) return {};
    if (ok) *ok = true;
    return data;
}

ZipWriter::ZipWriter(const QString& path) : path_(path) {
    int code = 0;
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip_) error_ = zipErrorText(code);
}

ZipWriter::~ZipWriter() {
    if (zip_) {
        zip_discard(zip_);
        QFile::remove(path_);
    }
}

bool ZipWriter::add(const QString& name, const QByteArray& data) {
    if (!zip_) return false;
    keep_.append(data);
    const QByteArray& kept = keep_.last();
    zip_source_t* src = zip_source_buffer(zip_, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!src || zip_file_add(zip_, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        if (src) zip_source_free(src);
        error_ = QString::fromUtf8(zip_strerror(zip_));
        return false;
    }
    return true;
}

bool ZipWriter::close() {
    if (!zip_) return false;
    if (zip_close(zip_) != 0) {
        error_ = QString::fromUtf8(zip_strerror(zip_));
        zip_discard(zip_);
        zip_ = nullptr;
        QFile::remove(path_);
        return false;
    }
    zip_ = nullptr;
    keep_.clear();
    return true;
}

} // namespace tarvik
