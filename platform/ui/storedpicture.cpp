/*
 * Converts between column values, picture files and images. HasStoredPicture decides what counts
 * as a picture and StoredPicture decodes only what passes it; PictureFileAsJpeg prepares a file's
 * bytes for storing.
 */
#include "platform/ui/storedpicture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace tarvik {

bool HasStoredPicture(const QVariant& value) {
    if (value.isNull()) return false;
    const QByteArray bytes = value.toByteArray();
    return !bytes.isEmpty() && bytes != QByteArray(kClearedPicture);
}

QImage StoredPicture(const QVariant& value) {
    QImage image;
    if (!HasStoredPicture(value)) return image;
    const QByteArray bytes = value.toByteArray();
    // The fallback lets Qt detect the format from the data; if that fails too, the image stays
    // null.
    if (!image.loadFromData(bytes, "JPEG")) image.loadFromData(bytes);
    return image;
}

PictureFileSize CheckPictureFileSize(const QString& path, qint64 maxJpeg, qint64 maxBitmap) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // The limit itself still fits: with maxJpeg 204800, a file of 204800 bytes passes and one of
    // 204801 does not.
    if ((suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) && info.size() > maxJpeg)
        return PictureFileSize::JpegTooLarge;
    if (suffix == QLatin1String("bmp") && info.size() > maxBitmap) return PictureFileSize::BitmapTooLarge;
    return PictureFileSize::Fits;
}

QByteArray ImageAsJpeg(const QImage& image) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
}

QByteArray PictureFileAsJpeg(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QImage image;
    // A JPEG file is returned byte for byte, which avoids the loss of a second compression.
    if (image.loadFromData(bytes, "JPEG")) return bytes;
    if (!image.loadFromData(bytes)) return {};
    return ImageAsJpeg(image);
}

} // namespace tarvik
