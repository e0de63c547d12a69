#pragma once

// Pictures kept as JPEG bytes in a binary column: an empty value is no picture and the text
// "0xffff" marks one that was cleared; a stored picture is read as JPEG first and else in any
// format Qt reads; a chosen file becomes JPEG bytes (a bitmap converted) after its size was checked.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>

namespace tarvik {

// The mark of a cleared picture.
inline constexpr const char* kClearedPicture = "0xffff";

// Whether the column's value is a picture (neither empty nor the cleared mark).
bool HasStoredPicture(const QVariant& value);
// The stored picture (null when there is none or it cannot be read).
QImage StoredPicture(const QVariant& value);

// Which size limit a chosen picture file exceeds: its extension ".jpg"/".jpeg" (any case) with more
// than maxJpeg bytes, ".bmp" with more than maxBitmap bytes.
enum class PictureFileSize { Fits, JpegTooLarge, BitmapTooLarge };
PictureFileSize CheckPictureFileSize(const QString& path, qint64 maxJpeg, qint64 maxBitmap);
// The file as JPEG bytes (a bitmap or any other picture Qt reads converted); empty when it is none.
QByteArray PictureFileAsJpeg(const QString& path);
// A picture as JPEG bytes.
QByteArray ImageAsJpeg(const QImage& image);

} // namespace tarvik
