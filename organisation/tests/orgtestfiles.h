#pragma once
// Files of an exact size for the organisation forms' choosers: a small picture padded after its end,
// or plain bytes.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace tarvik::testing {

inline QString WriteSizedFile(const QTemporaryDir& dir, const QString& name, QByteArray bytes, qint64 size) {
    bytes.append(QByteArray(int(size - bytes.size()), '\0'));
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A red 8 × 8 picture in the format ("JPG", "BMP"), padded to size bytes.
inline QString WritePictureFile(const QTemporaryDir& dir, const QString& name, qint64 size,
                                const char* format, Qt::GlobalColor colour = Qt::red) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    image.save(&buffer, format);
    return WriteSizedFile(dir, name, bytes, size);
}

} // namespace tarvik::testing
