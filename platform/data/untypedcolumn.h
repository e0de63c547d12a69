#pragma once

// A result column without a declared type (an expression such as "'' as bz" or "count(*)") takes
// its type from the values it holds: text when any value is text (or none has a value), else bytes,
// else floating point when any value is, else integers (64-bit when one needs it). The server
// settles it after its last row; a list sent in parts settles it at its end, on both sides.

#include "platform/data/datapacket.h"

#include <QByteArrayView>
#include <QStringView>
#include <algorithm>
#include <limits>

namespace tarvik {

// GBK-like display width: one byte for ASCII, two for everything else (a character outside the
// basic plane counts as its two UTF-16 halves).
inline int textWidth(QStringView s) {
    int w = 0;
    for (QChar c : s)
        w += c.unicode() < 0x80 ? 1 : 2;
    return w;
}

// The same width counted on UTF-8 bytes.
inline int utf8TextWidth(QByteArrayView b) {
    int w = 0;
    for (char ch : b) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x80)
            w += 1;
        else if (u >= 0xf0)
            w += 4;
        else if (u >= 0xc0)
            w += 2;
    }
    return w;
}

class UntypedColumn {
  public:
    explicit UntypedColumn(int index = -1) : index_(index) {}
    int index() const { return index_; }

    void seeInteger(qint64 v) {
        hasInt_ = true;
        if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min()) wide_ = true;
    }
    void seeReal() { hasReal_ = true; }
    void seeText(int width) {
        hasText_ = true;
        width_ = std::max(width_, width);
    }
    void seeBlob() { hasBlob_ = true; }
    // A value as the database reads it: null, qint64, double, QString or QByteArray.
    void see(const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::LongLong:
            seeInteger(v.toLongLong());
            break;
        case QMetaType::Double:
            seeReal();
            break;
        case QMetaType::QString:
            seeText(textWidth(*static_cast<const QString*>(v.constData())));
            break;
        case QMetaType::QByteArray:
            seeBlob();
            break;
        default:
            break;
        }
    }

    // The column's definition once every value was seen.
    void settle(FieldDef& f) const {
        if (hasText_ || (!hasInt_ && !hasReal_ && !hasBlob_)) {
            f.type = FieldType::String;
            // Room to type into columns such as "'' as bz".
            f.size = std::max(width_, 10);
        } else if (hasBlob_) {
            f.type = FieldType::Blob;
        } else if (hasReal_) {
            f.type = FieldType::Float;
        } else {
            f.type = wide_ ? FieldType::LargeInt : FieldType::Integer;
        }
    }
    // Whether values of the settled column need convert().
    bool converts() const {
        return hasText_ ? (hasInt_ || hasReal_ || hasBlob_) : (!hasBlob_ && hasReal_ && hasInt_);
    }

    // A value in its own kind as a settled column of type t holds it.
    static QVariant convert(const QVariant& v, FieldType t) {
        if (v.isNull()) return v;
        if (t == FieldType::String && v.typeId() != QMetaType::QString)
            return v.typeId() == QMetaType::QByteArray ? QVariant(QString::fromUtf8(v.toByteArray()))
                                                       : QVariant(v.toString());
        if (t == FieldType::Float && v.typeId() == QMetaType::LongLong) return QVariant(v.toDouble());
        return v;
    }

  private:
    int index_;
    bool hasInt_ = false, hasReal_ = false, hasText_ = false, hasBlob_ = false, wide_ = false;
    int width_ = 0;
};

} // namespace tarvik
