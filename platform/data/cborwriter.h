#pragma once

// Writes CBOR items into one growing buffer, value by value: packets and row chunks are written in
// the same encoding (definite-length maps and arrays, UTF-8 text, 64-bit doubles, shortest integers)
// without building a QCborValue tree, which for 100k rows and 30 columns costs seconds and several
// times the packet's size in memory.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QStringEncoder>
#include <QStringView>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tarvik {

// Also used by the application server to write rows straight from a statement.
class CborWriter {
  public:
    CborWriter() { grow(4096); }
    CborWriter(CborWriter&& o) noexcept { *this = std::move(o); }
    CborWriter& operator=(CborWriter&& o) noexcept {
        std::swap(buf_, o.buf_);
        std::swap(data_, o.data_);
        std::swap(cap_, o.cap_);
        std::swap(len_, o.len_);
        return *this;
    }
    // The buffer is written through a pointer of its own: a copy would share it.
    CborWriter(const CborWriter&) = delete;
    CborWriter& operator=(const CborWriter&) = delete;

    qsizetype size() const { return len_; }
    void reserve(qsizetype bytes) {
        if (bytes > cap_) grow(bytes);
    }
    // What was written from offset from on.
    QByteArrayView written(qsizetype from) const { return QByteArrayView(data_ + from, len_ - from); }

    // The items written; the writer starts empty again.
    QByteArray take() {
        buf_.truncate(len_);
        data_ = nullptr;
        cap_ = len_ = 0;
        return std::move(buf_);
    }
    // The items written from offset from on, the bytes before them kept as room in front of the
    // array (a prepend writes there without moving the items); the writer starts empty again.
    QByteArray take(qsizetype from) {
        QByteArray out = take();
        out.remove(0, from); // moves the array's start, not its bytes
        return out;
    }

    Q_ALWAYS_INLINE void head(quint8 major, quint64 v) { len_ += putHead(room(9), major, v); }
    void integer(qint64 v) {
        if (v >= 0)
            head(0, quint64(v));
        else
            head(1, quint64(-1 - v));
    }
    void number(double d) {
        char* p = room(9);
        p[0] = char(0xfb);
        quint64 bits;
        memcpy(&bits, &d, sizeof bits);
        qToBigEndian(bits, p + 1);
        len_ += 9;
    }
    void boolean(bool b) { byte(b ? 0xf5 : 0xf4); }
    void null() { byte(0xf6); }
    void bytes(QByteArrayView b) {
        head(2, quint64(b.size()));
        raw(b);
    }
    // Text that is UTF-8 already (as the database hands it out).
    Q_ALWAYS_INLINE void utf8(QByteArrayView b) {
        char* p = room(9 + b.size());
        len_ = putUtf8(p, b) - data_;
    }

    // Writing many items in place through a cursor: cursor(n) gives room for n bytes, the put
    // functions write an item at a cursor and give the cursor behind it, and commit takes the
    // items up to a cursor as written. A row's values go out so without the writer's own fields
    // read again after every item (a store through a char pointer may change anything).
    Q_ALWAYS_INLINE char* cursor(qsizetype n) { return room(n); }
    Q_ALWAYS_INLINE void commit(const char* end) { len_ = end - data_; }
    // An item's most bytes: a head of nine, and a text's bytes behind it.
    static constexpr qsizetype kMostHead = 9;
    Q_ALWAYS_INLINE static char* putArray(char* p, quint64 n) { return p + putHead(p, 4, n); }
    Q_ALWAYS_INLINE static char* putUtf8(char* p, QByteArrayView b) {
        const size_t n = size_t(b.size());
        p += putHead(p, 3, quint64(n));
        copyBytes(p, b.data(), n);
        return p + n;
    }
    Q_ALWAYS_INLINE static char* putInteger(char* p, qint64 v) {
        return p + (v >= 0 ? putHead(p, 0, quint64(v)) : putHead(p, 1, quint64(-1 - v)));
    }
    Q_ALWAYS_INLINE static char* putNumber(char* p, double d) {
        p[0] = char(0xfb);
        quint64 bits;
        memcpy(&bits, &d, sizeof bits);
        qToBigEndian(bits, p + 1);
        return p + 9;
    }
    Q_ALWAYS_INLINE static char* putNull(char* p) {
        *p = char(0xf6);
        return p + 1;
    }
    // Copies n bytes; up to 64 of them in a few overlapping moves instead of a call (most values
    // of a list are short texts).
    Q_ALWAYS_INLINE static void copyBytes(char* to, const char* from, size_t n) {
        if (n <= 16) {
            if (n >= 8) {
                move<8>(to, from);
                move<8>(to + n - 8, from + n - 8);
            } else if (n >= 4) {
                move<4>(to, from);
                move<4>(to + n - 4, from + n - 4);
            } else if (n) {
                to[0] = from[0];
                to[n / 2] = from[n / 2];
                to[n - 1] = from[n - 1];
            }
        } else if (n <= 32) {
            move<16>(to, from);
            move<16>(to + n - 16, from + n - 16);
        } else if (n <= 64) {
            move<16>(to, from);
            move<16>(to + 16, from + 16);
            move<16>(to + n - 32, from + n - 32);
            move<16>(to + n - 16, from + n - 16);
        } else {
            memcpy(to, from, n);
        }
    }
    void text(QStringView s) {
        // UTF-8 straight into the buffer behind room for the longest head it could need; the
        // text moves back over the unused head bytes once its length is known.
        const qsizetype most = 3 * s.size();
        const int gap = headSize(quint64(most));
        char* p = room(gap + most);
        char* const start = p + gap;
        const qsizetype n = utf8_.appendToBuffer(start, s) - start;
        const int h = headSize(quint64(n));
        if (h != gap) memmove(p + h, start, size_t(n));
        putHead(p, 3, quint64(n));
        len_ += h + n;
    }
    // A date and time in Qt's ISO form with milliseconds ("yyyy-MM-ddTHH:mm:ss.zzz", then "Z" or
    // "+hh:mm" unless it is local time), written by hand: Qt's formatter costs more than a row.
    void dateTime(const QDateTime& dt) {
        const QDate d = dt.date();
        const QTime t = dt.time();
        if (!d.isValid() || d.year() < 0 || d.year() > 9999) return text(dt.toString(Qt::ISODateWithMs));
        int zone = kLocalTime;
        switch (dt.timeSpec()) {
        case Qt::LocalTime:
            break;
        case Qt::UTC:
            zone = kUtc;
            break;
        case Qt::OffsetFromUTC:
        case Qt::TimeZone:
            zone = dt.offsetFromUtc();
            break;
        }
        dateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(), zone);
    }
    // Zones of dateTime(parts): local time (no suffix), UTC ("Z"); otherwise seconds east of UTC.
    static constexpr int kLocalTime = -0x7fffffff - 1;
    static constexpr int kUtc = kLocalTime + 1;
    // The same from its parts (a valid date of years 0-9999 and a valid time), so that a stamp
    // read as text need not become a QDateTime to be written.
    void dateTime(int year, int month, int day, int hour, int minute, int second, int msec, int zone) {
        char s[29];
        auto put = [&s](int at, int value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10)
                s[at + i] = char('0' + value % 10);
        };
        const struct {
            int value, digits;
            char after;
        } parts[] = {{year, 4, '-'},   {month, 2, '-'},  {day, 2, 'T'}, {hour, 2, ':'},
                     {minute, 2, ':'}, {second, 2, '.'}, {msec, 3, 0}};
        int at = 0;
        for (const auto& part : parts) {
            put(at, part.value, part.digits);
            at += part.digits;
            if (part.after) s[at++] = part.after;
        }
        qsizetype n = 23;
        if (zone == kUtc) {
            s[n++] = 'Z';
        } else if (zone != kLocalTime) {
            const int minutes = std::abs(zone) / 60;
            s[n] = zone < 0 ? '-' : '+';
            put(int(n) + 1, minutes / 60, 2);
            s[n + 3] = ':';
            put(int(n) + 4, minutes % 60, 2);
            n += 6;
        }
        head(3, quint64(n));
        raw(QByteArrayView(s, n));
    }
    // n bytes left as they are, for a head written in front of what follows (see take(from)).
    void skip(qsizetype n) {
        room(n);
        len_ += n;
    }
    void raw(QByteArrayView b) {
        if (b.isEmpty()) return; // an empty view may have no data at all, which memcpy must not get
        memcpy(room(b.size()), b.data(), size_t(b.size()));
        len_ += b.size();
    }

  private:
    // n bytes through a value of their own: read whole before anything is written, so that
    // overlapping moves of one copy do not see each other.
    template <size_t n>
    Q_ALWAYS_INLINE static void move(char* to, const char* from) {
        char v[n];
        memcpy(v, from, n);
        memcpy(to, v, n);
    }
    static int headSize(quint64 v) {
        return v < 24 ? 1 : v <= 0xff ? 2 : v <= 0xffff ? 3 : v <= 0xffffffffu ? 5 : 9;
    }
    // Writes a head at p (room for nine bytes), giving its length.
    Q_ALWAYS_INLINE static int putHead(char* p, quint8 major, quint64 v) {
        const quint8 m = quint8(major << 5);
        if (v < 24) {
            p[0] = char(m | v);
            return 1;
        }
        if (v <= 0xff) {
            p[0] = char(m | 24);
            p[1] = char(v);
            return 2;
        }
        if (v <= 0xffff) {
            p[0] = char(m | 25);
            qToBigEndian(quint16(v), p + 1);
            return 3;
        }
        if (v <= 0xffffffffu) {
            p[0] = char(m | 26);
            qToBigEndian(quint32(v), p + 1);
            return 5;
        }
        p[0] = char(m | 27);
        qToBigEndian(quint64(v), p + 1);
        return 9;
    }
    void byte(quint8 b) {
        *room(1) = char(b);
        len_ += 1;
    }
    Q_ALWAYS_INLINE char* room(qsizetype n) {
        if (len_ + n > cap_) grow(std::max(cap_ * 2, len_ + n));
        return data_ + len_;
    }
    void grow(qsizetype bytes) {
        buf_.resize(bytes);
        data_ = buf_.data();
        cap_ = buf_.size();
    }

    QByteArray buf_;
    char* data_ = nullptr; // buf_'s bytes
    qsizetype cap_ = 0;    // and their number
    qsizetype len_ = 0;
    QStringEncoder utf8_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

} // namespace tarvik
