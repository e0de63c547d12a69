#pragma once

// Reads the CBOR items of packets, deltas and row chunks where they stand, as CborWriter wrote them:
// the reading side of the direct packet codec (packetcodec.h) and of row chunks (rowchunk.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QCborValue>
#include <QString>
#include <QStringDecoder>
#include <QtGlobal>

namespace tarvik::packetcodec {

// Throws DataSetError "数据包格式错误：what".
[[noreturn]] void malformed(const char* what);

// Packets nest through DataSet fields and fields through their nested definitions. Real documents
// go a few levels deep; a limit keeps a hostile packet from exhausting the stack.
constexpr int kMaxNesting = 32;

// One level down while it lives; malformed() when this thread went kMaxNesting levels deep.
class NestingGuard {
  public:
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// Reads packets in the shape writePacket gives them, item by item where they stand. Throws Unhandled
// on anything else (indefinite lengths, tags, a value of another type than its field's, rows before
// fields, invalid UTF-8, ...) so that the general decoder decides.
class CborReader {
  public:
    struct Unhandled {};

    explicit CborReader(QByteArrayView bytes)
        : p_(reinterpret_cast<const uchar*>(bytes.data())), end_(p_ + bytes.size()),
          utf8_(QStringDecoder::Utf8,
                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom) {}

    // The next item's major type, its additional information and its argument.
    struct Head {
        quint8 major;
        quint8 info;
        quint64 arg;
    };

    Q_ALWAYS_INLINE Head head() {
        need(1);
        const quint8 b = *p_++;
        Head h{quint8(b >> 5), quint8(b & 0x1f), 0};
        if (h.info < 24) {
            h.arg = h.info;
        } else if (h.info <= 27) {
            const int n = 1 << (h.info - 24);
            need(n);
            for (int i = 0; i < n; ++i)
                h.arg = (h.arg << 8) | *p_++;
        } else {
            throw Unhandled(); // indefinite lengths and reserved values
        }
        return h;
    }
    quint8 peekMajor() {
        need(1);
        return *p_ >> 5;
    }
    const uchar* pos() const { return p_; }
    // Goes on reading at p, a place in the bytes read (one that pos() gave).
    void moveTo(const uchar* p) { p_ = p; }

    // Bytes of a string's content after its head.
    QByteArrayView content(quint64 n) {
        if (n > quint64(end_ - p_)) throw Unhandled();
        QByteArrayView b(reinterpret_cast<const char*>(p_), qsizetype(n));
        p_ += n;
        return b;
    }
    QString decodeText(QByteArrayView b) {
        // Row chunks carry database text as it is stored: what is not UTF-8 reads as replacement
        // characters, as the server would have read it.
        if (lenient_) return QString::fromUtf8(b);
        QString s = utf8_.decode(b);
        if (utf8_.hasError()) throw Unhandled();
        return s;
    }
    void setLenientText(bool on) { lenient_ = on; }
    bool lenientText() const { return lenient_; }
    bool atEnd() const { return p_ == end_; }

    // Skips one item (nesting at most kMaxNesting deep).
    void skip(int depth = 0) {
        if (depth > kMaxNesting) throw Unhandled();
        const Head h = head();
        switch (h.major) {
        case 2:
        case 3:
            content(h.arg);
            break;
        case 4:
        case 5: {
            const quint64 n = items(h.arg, h.major == 5 ? 2 : 1);
            for (quint64 i = 0; i < n; ++i)
                skip(depth + 1);
            break;
        }
        case 6:
            skip(depth + 1);
            break;
        default:
            break;
        }
    }
    // The items a container claims (count times per entry); every item takes at least a byte, so
    // a claim beyond the bytes left is a damaged or hostile packet.
    quint64 items(quint64 count, int per) {
        if (count > quint64(end_ - p_) / quint64(per)) throw Unhandled();
        return count * quint64(per);
    }

    // The next item decoded as a QCborValue (field lists and the table name: small).
    QCborValue value() {
        const uchar* start = p_;
        skip();
        QCborParserError err;
        QCborValue v = QCborValue::fromCbor(
            QByteArray::fromRawData(reinterpret_cast<const char*>(start), p_ - start), &err);
        if (err.error != QCborError::NoError) throw Unhandled();
        return v;
    }

  private:
    void need(qsizetype n) {
        if (end_ - p_ < n) throw Unhandled();
    }

    const uchar* p_;
    const uchar* end_;
    QStringDecoder utf8_;
    bool lenient_ = false;
};

// A text value, strictly UTF-8.
inline QString readText(CborReader& r) {
    const CborReader::Head h = r.head();
    if (h.major != 3) throw CborReader::Unhandled();
    return r.decodeText(r.content(h.arg));
}

} // namespace tarvik::packetcodec
