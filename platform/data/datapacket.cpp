#include "datapacket.h"

#include "cborwriter.h"
#include "delta.h"
#include "errors.h"
#include "repeatedvalues.h"
#include "rowcells.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QFloat16>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <vector>

namespace tarvik {

namespace {

struct TypeName {
    FieldType type;
    const char* name;
};

// An integer entry of a packet: only a CBOR integer within int's range counts, anything else (a
// double, NaN, a huge number) gives the default.
int intOr(const QCborValue& v, int defaultValue) {
    if (!v.isInteger()) return defaultValue;
    const qint64 i = v.toInteger();
    return i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max() ? defaultValue : int(i);
}

constexpr TypeName kTypeNames[] = {
    {FieldType::String, "string"},   {FieldType::FixedChar, "fixedchar"}, {FieldType::Memo, "memo"},
    {FieldType::Integer, "integer"}, {FieldType::LargeInt, "largeint"},   {FieldType::Float, "float"},
    {FieldType::Bcd, "bcd"},         {FieldType::Boolean, "boolean"},     {FieldType::DateTime, "datetime"},
    {FieldType::Blob, "blob"},       {FieldType::DataSet, "dataset"},
};

[[noreturn]] void malformed(const char* what) {
    throw DataSetError(QStringLiteral("数据包格式错误：%1").arg(QLatin1String(what)));
}

// Packets nest through DataSet fields and fields through their nested definitions. Real documents
// go a few levels deep; a limit keeps a hostile packet from exhausting the stack.
constexpr int kMaxNesting = 32;
// Levels this thread may still go down (an initialised thread-local: the linker gives it a place in
// the file rather than an empty one at the edge of a page, which mold 1.10 can put where the
// loader then fails to protect it).
thread_local int t_levelsLeft = kMaxNesting;

class NestingGuard {
  public:
    NestingGuard() {
        if (--t_levelsLeft < 0) {
            ++t_levelsLeft;
            malformed("nesting too deep");
        }
    }
    ~NestingGuard() { ++t_levelsLeft; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

void writeFields(CborWriter& w, const QVector<FieldDef>& fields);
QVector<FieldDef> decodeFields(const QCborValue& v);

QVariant decodeValue(const QCborValue& c, const FieldDef& f) {
    if (c.isNull() || c.isUndefined()) return QVariant();
    switch (f.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        if (!c.isString()) malformed("text value");
        return c.toString();
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (!c.isInteger()) malformed("integer value");
        return QVariant(static_cast<qint64>(c.toInteger()));
    case FieldType::Float:
    case FieldType::Bcd:
        if (!c.isDouble() && !c.isInteger()) malformed("number value");
        return c.toDouble();
    case FieldType::Boolean:
        if (!c.isBool()) malformed("boolean value");
        return c.toBool();
    case FieldType::DateTime: {
        if (!c.isString()) malformed("datetime value");
        QDateTime dt = QDateTime::fromString(c.toString(), Qt::ISODateWithMs);
        if (!dt.isValid()) malformed("datetime value");
        return dt;
    }
    case FieldType::Blob:
        if (!c.isByteArray()) malformed("blob value");
        return c.toByteArray();
    case FieldType::DataSet: {
        if (!c.isMap()) malformed("nested packet");
        return QVariant::fromValue(DataPacket::fromCbor(c.toCbor()));
    }
    }
    return QVariant();
}

// The fields' descriptions as a packet's "fields" entry: one map a field, its entries in this order.
void writeFields(CborWriter& w, const QVector<FieldDef>& fields) {
    w.head(4, quint64(fields.size()));
    for (const FieldDef& f : fields) {
        const bool label = !f.displayLabel.isEmpty();
        w.head(5, 2 + quint64(f.size != 0) + quint64(f.scale != 0) + quint64(label) + quint64(f.required) +
                      quint64(!f.visible) + quint64(f.readOnly) + quint64(f.inKey) +
                      quint64(bool(f.nestedFields)));
        w.text(u"n");
        w.text(f.name);
        w.text(u"t");
        const char* type = "";
        for (const TypeName& n : kTypeNames)
            if (n.type == f.type) type = n.name;
        w.utf8(QByteArrayView(type));
        if (f.size) {
            w.text(u"s");
            w.integer(f.size);
        }
        if (f.scale) {
            w.text(u"d");
            w.integer(f.scale);
        }
        if (label) {
            w.text(u"l");
            w.text(f.displayLabel);
        }
        if (f.required) {
            w.text(u"r");
            w.boolean(true);
        }
        if (!f.visible) {
            w.text(u"v");
            w.boolean(false);
        }
        if (f.readOnly) {
            w.text(u"ro");
            w.boolean(true);
        }
        if (f.inKey) {
            w.text(u"k");
            w.boolean(true);
        }
        if (f.nestedFields) {
            w.text(u"f");
            writeFields(w, *f.nestedFields);
        }
    }
}

QVector<FieldDef> decodeFields(const QCborValue& v) {
    const NestingGuard guard;
    if (!v.isArray()) malformed("field list");
    QVector<FieldDef> out;
    for (const QCborValue& e : v.toArray()) {
        if (!e.isMap()) malformed("field");
        QCborMap m = e.toMap();
        FieldDef f;
        QCborValue n = m.value(QStringLiteral("n"));
        QCborValue t = m.value(QStringLiteral("t"));
        if (!n.isString() || !t.isString()) malformed("field name or type");
        f.name = n.toString();
        if (!fieldTypeFromName(t.toString(), &f.type)) malformed("field type");
        f.size = intOr(m.value(QStringLiteral("s")), 0);
        f.scale = intOr(m.value(QStringLiteral("d")), 0);
        f.displayLabel = m.value(QStringLiteral("l")).toString();
        f.required = m.value(QStringLiteral("r")).toBool(false);
        f.visible = m.value(QStringLiteral("v")).toBool(true);
        f.readOnly = m.value(QStringLiteral("ro")).toBool(false);
        f.inKey = m.value(QStringLiteral("k")).toBool(false);
        if (m.contains(QStringLiteral("f")))
            f.nestedFields = std::make_shared<QVector<FieldDef>>(decodeFields(m.value(QStringLiteral("f"))));
        out.append(f);
    }
    return out;
}

Row decodeRow(const QCborValue& v, const QVector<FieldDef>& fields) {
    if (!v.isArray()) malformed("row");
    QCborArray a = v.toArray();
    if (a.size() != fields.size()) malformed("row width");
    Row row(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        row[i] = decodeValue(a.at(i), fields[i]);
    return row;
}

DeltaPacket decodeDelta(const QCborValue& v);

DeltaPacket decodeDelta(const QCborValue& v) {
    const NestingGuard guard;
    if (!v.isMap()) malformed("delta");
    QCborMap m = v.toMap();
    DeltaPacket d;
    d.fields = decodeFields(m.value(QStringLiteral("fields")));
    d.tableName = m.value(QStringLiteral("table")).toString();
    QCborValue changes = m.value(QStringLiteral("changes"));
    if (!changes.isArray()) malformed("change list");
    for (const QCborValue& cv : changes.toArray()) {
        if (!cv.isMap()) malformed("change");
        QCborMap cm = cv.toMap();
        RowChange c;
        const int k = intOr(cm.value(QStringLiteral("k")), -1);
        if (k < RowChange::Insert || k > RowChange::Delete) malformed("change kind");
        c.kind = RowChange::Kind(k);
        if (cm.contains(QStringLiteral("o")))
            c.oldValues = decodeRow(cm.value(QStringLiteral("o")), d.fields);
        if (cm.contains(QStringLiteral("n")))
            c.newValues = decodeRow(cm.value(QStringLiteral("n")), d.fields);
        for (const QCborValue& b : cm.value(QStringLiteral("c")).toArray())
            c.changed.append(b.toBool());
        for (const QCborValue& dv : cm.value(QStringLiteral("det")).toArray()) {
            QCborMap dm = dv.toMap();
            NestedDelta nd;
            nd.fieldIndex = intOr(dm.value(QStringLiteral("i")), -1);
            nd.delta = std::make_shared<DeltaPacket>(decodeDelta(dm.value(QStringLiteral("d"))));
            c.details.append(nd);
        }
        d.changes.append(c);
    }
    return d;
}

DataPacket decodePacketGeneral(const QByteArray& bytes) {
    const NestingGuard guard;
    QCborParserError err;
    QCborValue v = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError) malformed("cbor");
    if (!v.isMap()) malformed("packet");
    QCborMap m = v.toMap();
    DataPacket p;
    p.fields = decodeFields(m.value(QStringLiteral("fields")));
    p.tableName = m.value(QStringLiteral("table")).toString();
    QCborValue rows = m.value(QStringLiteral("rows"));
    if (!rows.isArray()) malformed("row list");
    QCborArray ra = rows.toArray();
    p.rows.reserve(ra.size());
    for (const QCborValue& r : ra)
        p.rows.append(decodeRow(r, p.fields));
    return p;
}

// ------------------------------------------------------------------------------------------------
// Direct packet codec (see cborwriter.h): packets are written and read value by value.

void writePacket(CborWriter& w, const DataPacket& p);

void writeValue(CborWriter& w, const QVariant& v, const FieldDef& f) {
    if (v.isNull() || !v.isValid()) return w.null();
    switch (f.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        if (v.typeId() == QMetaType::QString) return w.text(*static_cast<const QString*>(v.constData()));
        return w.text(v.toString());
    case FieldType::Integer:
    case FieldType::LargeInt:
        return w.integer(v.toLongLong());
    case FieldType::Float:
    case FieldType::Bcd:
        return w.number(v.toDouble());
    case FieldType::Boolean:
        return w.boolean(v.toBool());
    case FieldType::DateTime:
        return w.dateTime(v.toDateTime());
    case FieldType::Blob:
        return w.bytes(v.toByteArray());
    case FieldType::DataSet:
        return writePacket(w, v.value<DataPacket>());
    }
    w.null();
}

void writePacket(CborWriter& w, const DataPacket& p) {
    w.head(5, p.tableName.isEmpty() ? 2 : 3);
    w.text(u"fields");
    writeFields(w, p.fields);
    if (!p.tableName.isEmpty()) {
        w.text(u"table");
        w.text(p.tableName);
    }
    w.text(u"rows");
    w.head(4, quint64(p.rows.size()));
    const int nf = int(p.fields.size());
    // Once a few rows are written, room for the rest at their size: a large list then grows its
    // buffer once instead of copying it at every doubling.
    constexpr qsizetype kSampleRows = 64;
    const qsizetype rowsStart = w.size();
    qsizetype written = 0;
    for (const Row& row : p.rows) {
        if (++written == kSampleRows + 1 && p.rows.size() > 4 * kSampleRows) {
            const qsizetype perRow = (w.size() - rowsStart) / kSampleRows;
            w.reserve(w.size() + perRow * (p.rows.size() - kSampleRows) * 9 / 8);
        }
        w.head(4, quint64(nf));
        const int have = int(row.size());
        for (int i = 0; i < nf; ++i) {
            if (i < have)
                writeValue(w, row[i], p.fields[i]);
            else
                w.null();
        }
    }
}

// Reads packets in the shape writePacket gives them. Throws Unhandled on anything else (indefinite
// lengths, tags, a value of another type than its field's, rows before fields, invalid UTF-8, ...)
// so that the general decoder decides.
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
QString readText(CborReader& r) {
    const CborReader::Head h = r.head();
    if (h.major != 3) throw CborReader::Unhandled();
    return r.decodeText(r.content(h.arg));
}

// The fields' descriptions read where they stand in a packet, as decodeFields reads them from a
// decoded value: entries of another kind than expected keep their defaults, other keys are skipped.
QVector<FieldDef> readFields(CborReader& r) {
    const NestingGuard guard;
    const CborReader::Head a = r.head();
    if (a.major != 4) malformed("field list");
    QVector<FieldDef> out;
    out.reserve(qsizetype(r.items(a.arg, 1)));
    for (quint64 i = 0; i < a.arg; ++i) {
        const CborReader::Head m = r.head();
        if (m.major != 5) malformed("field");
        FieldDef f;
        bool named = false, typed = false;
        const quint64 entries = r.items(m.arg, 2) / 2;
        for (quint64 e = 0; e < entries; ++e) {
            if (r.peekMajor() != 3) {
                r.skip();
                r.skip();
                continue;
            }
            const QByteArrayView key = r.content(r.head().arg);
            const quint8 major = r.peekMajor();
            const bool boolean = major == 7 && (*r.pos() == 0xf4 || *r.pos() == 0xf5);
            if (key == "n" && major == 3) {
                f.name = readText(r);
                named = true;
            } else if (key == "t" && major == 3) {
                if (!fieldTypeFromName(readText(r), &f.type)) malformed("field type");
                typed = true;
            } else if ((key == "s" || key == "d") && (major == 0 || major == 1)) {
                const CborReader::Head h = r.head();
                const qint64 v = h.major == 0 ? qint64(h.arg) : -1 - qint64(h.arg);
                if (h.arg <= quint64(std::numeric_limits<int>::max()))
                    (key == "s" ? f.size : f.scale) = int(v);
            } else if (key == "l" && major == 3) {
                f.displayLabel = readText(r);
            } else if (boolean && (key == "r" || key == "v" || key == "ro" || key == "k")) {
                const bool on = r.head().info == 21;
                (key == "r" ? f.required : key == "v" ? f.visible : key == "ro" ? f.readOnly : f.inKey) = on;
            } else if (key == "f") {
                f.nestedFields = std::make_shared<QVector<FieldDef>>(readFields(r));
            } else {
                r.skip();
            }
        }
        if (!named || !typed) malformed("field name or type");
        out.append(std::move(f));
    }
    return out;
}

// The entries packets and deltas share, each at most once: "fields" and "table". False for any
// other key (left unread).
bool readFieldsOrTable(CborReader& r, QByteArrayView key, QVector<FieldDef>& fields, QString& table,
                       bool& haveFields, bool& haveTable) {
    if (key == "fields") {
        if (haveFields) throw CborReader::Unhandled();
        haveFields = true;
        fields = readFields(r);
        return true;
    }
    if (key == "table") {
        if (haveTable) throw CborReader::Unhandled();
        haveTable = true;
        table = r.value().toString();
        return true;
    }
    return false;
}

DataPacket readPacket(CborReader& r);

// Texts and stamps repeat down a column: equal ones share one decoded value, as on the server.
QVariant readValue(CborReader& r, const FieldDef& f, RepeatedValues& repeated) {
    const quint8 major = r.peekMajor();
    if (major == 6) throw CborReader::Unhandled();
    if (major == 7) {
        const CborReader::Head h = r.head();
        if (h.info == 22 || h.info == 23) return QVariant(); // null, undefined
        switch (f.type) {
        case FieldType::Boolean:
            if (h.info == 20 || h.info == 21) return QVariant(h.info == 21);
            break;
        case FieldType::Float:
        case FieldType::Bcd:
            if (h.info == 27) {
                double d;
                const quint64 bits = h.arg;
                memcpy(&d, &bits, sizeof d);
                return d;
            }
            if (h.info == 26) {
                float x;
                const quint32 bits = quint32(h.arg);
                memcpy(&x, &bits, sizeof x);
                return double(x);
            }
            if (h.info == 25) {
                const quint16 bits = quint16(h.arg);
                return double(float(qFromUnaligned<qfloat16>(&bits)));
            }
            break;
        default:
            break;
        }
        throw CborReader::Unhandled();
    }
    switch (f.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        const CborReader::Head h = r.head();
        if (h.major != 3) throw CborReader::Unhandled();
        const QByteArrayView b = r.content(h.arg);
        return repeated.value(b, [&r, b] { return QVariant(r.decodeText(b)); });
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd: {
        const CborReader::Head h = r.head();
        if ((h.major != 0 && h.major != 1) || h.arg > quint64(std::numeric_limits<qint64>::max()))
            throw CborReader::Unhandled();
        const qint64 n = h.major == 0 ? qint64(h.arg) : -1 - qint64(h.arg);
        if (f.type == FieldType::Integer || f.type == FieldType::LargeInt) return QVariant(n);
        return double(n);
    }
    case FieldType::DateTime: {
        const CborReader::Head h = r.head();
        if (h.major != 3) throw CborReader::Unhandled();
        const QByteArrayView b = r.content(h.arg);
        return repeated.value(b, [&r, b] {
            const QDateTime dt = QDateTime::fromString(r.decodeText(b), Qt::ISODateWithMs);
            if (!dt.isValid()) throw CborReader::Unhandled();
            return QVariant(dt);
        });
    }
    case FieldType::Blob: {
        const CborReader::Head h = r.head();
        if (h.major != 2) throw CborReader::Unhandled();
        return r.content(h.arg).toByteArray();
    }
    case FieldType::DataSet:
        if (major != 5) throw CborReader::Unhandled();
        return QVariant::fromValue(readPacket(r));
    case FieldType::Boolean:
        break;
    }
    throw CborReader::Unhandled();
}

DataPacket readPacket(CborReader& r) {
    const NestingGuard guard;
    const CborReader::Head m = r.head();
    if (m.major != 5) throw CborReader::Unhandled();
    DataPacket p;
    bool haveFields = false, haveTable = false, haveRows = false;
    for (quint64 k = 0; k < m.arg; ++k) {
        if (r.peekMajor() != 3) { // a key that is not text: never looked up
            r.skip();
            r.skip();
            continue;
        }
        const CborReader::Head kh = r.head();
        const QByteArrayView key = r.content(kh.arg);
        if (readFieldsOrTable(r, key, p.fields, p.tableName, haveFields, haveTable)) {
        } else if (key == "rows") {
            if (haveRows || !haveFields) throw CborReader::Unhandled();
            haveRows = true;
            const CborReader::Head a = r.head();
            if (a.major != 4) throw CborReader::Unhandled();
            const int nf = int(p.fields.size());
            std::vector<RepeatedValues> repeated(static_cast<size_t>(nf));
            p.rows.reserve(qsizetype(r.items(a.arg, std::max(nf, 1))) / std::max(nf, 1));
            for (quint64 i = 0; i < a.arg; ++i) {
                const CborReader::Head rh = r.head();
                if (rh.major != 4 || rh.arg != quint64(nf)) throw CborReader::Unhandled();
                Row row(nf);
                for (int c = 0; c < nf; ++c)
                    row[c] = readValue(r, p.fields[c], repeated[size_t(c)]);
                p.rows.push_back(std::move(row));
            }
        } else {
            r.skip();
        }
    }
    if (!haveFields || !haveRows) throw CborReader::Unhandled();
    return p;
}

// A value of an untyped column, in its own kind.
QVariant readNatural(CborReader& r, RepeatedValues& repeated) {
    const CborReader::Head h = r.head();
    switch (h.major) {
    case 0:
    case 1:
        if (h.arg > quint64(std::numeric_limits<qint64>::max())) break;
        return QVariant(h.major == 0 ? qint64(h.arg) : -1 - qint64(h.arg));
    case 2:
        return r.content(h.arg).toByteArray();
    case 3: {
        const QByteArrayView b = r.content(h.arg);
        return repeated.value(b, [&r, b] { return QVariant(r.decodeText(b)); });
    }
    case 7:
        if (h.info == 22 || h.info == 23) return QVariant();
        if (h.info == 27) {
            double d;
            const quint64 bits = h.arg;
            memcpy(&d, &bits, sizeof d);
            return d;
        }
        break;
    default:
        break;
    }
    throw CborReader::Unhandled();
}

// Deltas in the shape decodeDelta reads, written value by value: a save of many rows goes
// out without a QCborValue tree of every value first.
void writeRowValues(CborWriter& w, const Row& row, const QVector<FieldDef>& fields) {
    const int nf = int(fields.size());
    w.head(4, quint64(nf));
    for (int i = 0; i < nf; ++i) {
        if (i < row.size())
            writeValue(w, row[i], fields[i]);
        else
            w.null();
    }
}

void writeDelta(CborWriter& w, const DeltaPacket& d) {
    w.head(5, 3);
    w.text(u"fields");
    writeFields(w, d.fields);
    w.text(u"table");
    w.text(d.tableName);
    w.text(u"changes");
    w.head(4, quint64(d.changes.size()));
    for (const RowChange& c : d.changes) {
        w.head(5, quint64(2 + !c.oldValues.isEmpty() + !c.newValues.isEmpty() + !c.details.isEmpty()));
        w.text(u"k");
        w.integer(int(c.kind));
        if (!c.oldValues.isEmpty()) {
            w.text(u"o");
            writeRowValues(w, c.oldValues, d.fields);
        }
        if (!c.newValues.isEmpty()) {
            w.text(u"n");
            writeRowValues(w, c.newValues, d.fields);
        }
        w.text(u"c");
        w.head(4, quint64(c.changed.size()));
        for (bool b : c.changed)
            w.boolean(b);
        if (!c.details.isEmpty()) {
            w.text(u"det");
            w.head(4, quint64(c.details.size()));
            for (const NestedDelta& nd : c.details) {
                w.head(5, 2);
                w.text(u"i");
                w.integer(nd.fieldIndex);
                w.text(u"d");
                if (nd.delta)
                    writeDelta(w, *nd.delta);
                else
                    w.raw(QByteArrayView("\xf7", 1)); // undefined, as a missing delta was always written
            }
        }
    }
}

// The text key of a map entry; Unhandled for any other key.
QByteArrayView readKey(CborReader& r) {
    const CborReader::Head h = r.head();
    if (h.major != 3) throw CborReader::Unhandled();
    return r.content(h.arg);
}

Row readRowValues(CborReader& r, const QVector<FieldDef>& fields, std::vector<RepeatedValues>& repeated) {
    const CborReader::Head h = r.head();
    const int nf = int(fields.size());
    if (h.major != 4 || h.arg != quint64(nf)) throw CborReader::Unhandled();
    Row row(nf);
    for (int c = 0; c < nf; ++c)
        row[c] = readValue(r, fields[c], repeated[size_t(c)]);
    return row;
}

// Reads deltas as writeDelta writes them; Unhandled on anything else, which the general decoder
// then decides (and names the fault of).
DeltaPacket readDelta(CborReader& r) {
    const NestingGuard guard;
    const CborReader::Head m = r.head();
    if (m.major != 5) throw CborReader::Unhandled();
    DeltaPacket d;
    bool haveFields = false, haveTable = false, haveChanges = false;
    std::vector<RepeatedValues> repeated;
    for (quint64 k = 0; k < m.arg; ++k) {
        const QByteArrayView key = readKey(r);
        if (readFieldsOrTable(r, key, d.fields, d.tableName, haveFields, haveTable)) {
            repeated.resize(size_t(d.fields.size()));
        } else if (key == "changes") {
            if (haveChanges || !haveFields) throw CborReader::Unhandled();
            haveChanges = true;
            const CborReader::Head a = r.head();
            if (a.major != 4) throw CborReader::Unhandled();
            d.changes.reserve(qsizetype(r.items(a.arg, 1)));
            for (quint64 i = 0; i < a.arg; ++i) {
                const CborReader::Head cm = r.head();
                if (cm.major != 5) throw CborReader::Unhandled();
                RowChange c;
                unsigned seen = 0;
                for (quint64 e = 0; e < cm.arg; ++e) {
                    const QByteArrayView ck = readKey(r);
                    const unsigned bit = ck == "k"     ? 1
                                         : ck == "o"   ? 2
                                         : ck == "n"   ? 4
                                         : ck == "c"   ? 8
                                         : ck == "det" ? 16
                                                       : 0;
                    if (!bit || (seen & bit)) throw CborReader::Unhandled();
                    seen |= bit;
                    if (bit == 1) {
                        const CborReader::Head kh = r.head();
                        if (kh.major != 0 || kh.arg > quint64(RowChange::Delete))
                            throw CborReader::Unhandled();
                        c.kind = RowChange::Kind(kh.arg);
                    } else if (bit == 2) {
                        c.oldValues = readRowValues(r, d.fields, repeated);
                    } else if (bit == 4) {
                        c.newValues = readRowValues(r, d.fields, repeated);
                    } else if (bit == 8) {
                        const CborReader::Head bh = r.head();
                        if (bh.major != 4) throw CborReader::Unhandled();
                        c.changed.reserve(qsizetype(r.items(bh.arg, 1)));
                        for (quint64 b = 0; b < bh.arg; ++b) {
                            const CborReader::Head v = r.head();
                            if (v.major != 7 || (v.info != 20 && v.info != 21)) throw CborReader::Unhandled();
                            c.changed.append(v.info == 21);
                        }
                    } else {
                        const CborReader::Head dh = r.head();
                        if (dh.major != 4) throw CborReader::Unhandled();
                        const quint64 count = r.items(dh.arg, 1);
                        for (quint64 n = 0; n < count; ++n) {
                            const CborReader::Head nm = r.head();
                            if (nm.major != 5 || nm.arg != 2 || readKey(r) != "i")
                                throw CborReader::Unhandled();
                            const CborReader::Head ih = r.head();
                            if (ih.major != 0 || ih.arg > quint64(std::numeric_limits<int>::max()))
                                throw CborReader::Unhandled();
                            NestedDelta nd;
                            nd.fieldIndex = int(ih.arg);
                            if (readKey(r) != "d") throw CborReader::Unhandled();
                            nd.delta = std::make_shared<DeltaPacket>(readDelta(r));
                            c.details.append(std::move(nd));
                        }
                    }
                }
                if (!(seen & 1)) throw CborReader::Unhandled();
                d.changes.push_back(std::move(c));
            }
        } else {
            r.skip();
        }
    }
    if (!haveFields || !haveChanges) throw CborReader::Unhandled();
    return d;
}

} // namespace

void writePacketValue(CborWriter& w, const QVariant& v, const FieldDef& f) {
    writeValue(w, v, f);
}

QByteArray encodeRowChunk(const QVector<Row>& rows, qsizetype from, qsizetype count,
                          const QVector<FieldDef>& fields) {
    CborWriter w;
    const int nf = int(fields.size());
    for (qsizetype k = from; k < from + count; ++k) {
        const Row& row = rows[k];
        w.head(4, quint64(nf));
        const int have = int(row.size());
        for (int i = 0; i < nf; ++i) {
            if (i < have)
                writeValue(w, row[i], fields[i]);
            else
                w.null();
        }
    }
    return w.take();
}

struct RowChunkDecoder::Impl {
    QVector<FieldDef> fields;
    std::vector<bool> untyped;
    std::vector<RepeatedValues> repeated;
    // For decode: the texts read on the spot, per column, kept as strings so that a row's cell is
    // made from the shared string straight away.
    std::vector<RepeatedOf<QString>> strings;
    // For decodeInto: where each text seen was kept, per column.
    std::vector<RepeatedTexts> texts;
    // How each column reads: the common encodings of its type are read on the spot, the rest
    // through readValue (which also refuses what does not fit the field).
    enum Way : quint8 { General, TextWay, IntWay, RealWay };
    std::vector<Way> ways;
};

RowChunkDecoder::RowChunkDecoder(const QVector<FieldDef>& fields, const QVector<int>& untyped)
    : d(std::make_unique<Impl>()) {
    d->fields = fields;
    d->untyped.assign(size_t(fields.size()), false);
    for (int c : untyped)
        if (c >= 0 && c < fields.size()) d->untyped[size_t(c)] = true;
    d->repeated.resize(size_t(fields.size()));
    d->strings.resize(size_t(fields.size()));
    d->ways.assign(size_t(fields.size()), Impl::General);
    for (int c = 0; c < fields.size(); ++c) {
        if (d->untyped[size_t(c)]) continue;
        const FieldType t = fields[c].type;
        d->ways[size_t(c)] = isTextType(t)                                           ? Impl::TextWay
                             : (t == FieldType::Integer || t == FieldType::LargeInt) ? Impl::IntWay
                             : (t == FieldType::Float || t == FieldType::Bcd)        ? Impl::RealWay
                                                                                     : Impl::General;
    }
}

RowChunkDecoder::~RowChunkDecoder() = default;

// Reads count rows of a chunk cell by cell: the common encodings of a column's type go to the
// target on the spot, the rest through readValue (which also refuses what does not fit the field).
// The target takes row(), null(c), text(c, bytes), integer(c, n), real(c, v), value(c, v), rowDone().
template <class Target>
void readRowChunk(RowChunkDecoder::Impl& d, QByteArrayView chunk, qint64 count, Target& target) {
    using Impl = RowChunkDecoder::Impl;
    const NestingGuard guard;
    CborReader r(chunk);
    r.setLenientText(true);
    const int nf = int(d.fields.size());
    const std::vector<Impl::Way>& ways = d.ways;
    try {
        // Every row takes a byte at least: a count beyond the bytes cannot be true.
        if (count < 0 || quint64(count) > quint64(chunk.size())) throw CborReader::Unhandled();
        for (qint64 i = 0; i < count; ++i) {
            const CborReader::Head rh = r.head();
            if (rh.major != 4 || rh.arg != quint64(nf)) throw CborReader::Unhandled();
            target.row();
            for (int c = 0; c < nf; ++c) {
                if (r.atEnd()) throw CborReader::Unhandled();
                const uchar first = *r.pos();
                const quint8 major = quint8(first >> 5);
                const Impl::Way way = ways[size_t(c)];
                if (first == 0xf6 || first == 0xf7) { // null, undefined
                    r.head();
                    target.null(c);
                } else if (way == Impl::TextWay && major == 3) {
                    const CborReader::Head h = r.head();
                    target.text(c, r.content(h.arg), r);
                } else if ((way == Impl::IntWay || way == Impl::RealWay) && (major == 0 || major == 1)) {
                    const CborReader::Head h = r.head();
                    if (h.arg > quint64(std::numeric_limits<qint64>::max())) throw CborReader::Unhandled();
                    const qint64 n = h.major == 0 ? qint64(h.arg) : -1 - qint64(h.arg);
                    if (way == Impl::IntWay)
                        target.integer(c, n);
                    else
                        target.real(c, double(n));
                } else if (way == Impl::RealWay && first == 0xfb) {
                    const CborReader::Head h = r.head();
                    double v;
                    const quint64 bits = h.arg;
                    memcpy(&v, &bits, sizeof v);
                    target.real(c, v);
                } else {
                    target.value(c, d.untyped[size_t(c)] ? readNatural(r, d.repeated[size_t(c)])
                                                         : readValue(r, d.fields[c], d.repeated[size_t(c)]));
                }
            }
            target.rowDone();
        }
        if (!r.atEnd()) throw CborReader::Unhandled();
    } catch (const CborReader::Unhandled&) {
        malformed("row chunk");
    }
}

void RowChunkDecoder::decodeInto(QByteArrayView chunk, qint64 count, RowCells& out) {
    const int nf = int(d->fields.size());
    if (out.width() != nf) malformed("row chunk");
    if (d->texts.size() != size_t(nf)) d->texts.resize(size_t(nf));
    // Texts kept as the UTF-8 they came in (decoded when read: lenient, as decodeText).
    struct Cells {
        Impl& d;
        RowCells& out;
        RowCells::RowRef at{};
        void row() { at = out.nextRow(); }
        void null(int c) { RowCells::setNull(at, c); }
        void text(int c, QByteArrayView b, CborReader&) {
            RowCells::setUtf8(at, c, d.texts[size_t(c)].text(b, out));
        }
        void integer(int c, qint64 n) { RowCells::setInt(at, c, n); }
        void real(int c, double v) { RowCells::setDouble(at, c, v); }
        void value(int c, QVariant&& v) { out.set(at, c, v); }
        void rowDone() { out.commitRow(); }
    } cells{*d, out};
    readRowChunk(*d, chunk, count, cells);
}

void RowChunkDecoder::decode(QByteArrayView chunk, qint64 count, const std::function<void(Row&&)>& onRow) {
    struct Rows {
        Impl& d;
        const std::function<void(Row&&)>& onRow;
        const int width;
        Row current;
        void row() {
            current = Row();
            current.reserve(width);
        }
        void null(int) { current.emplace_back(); }
        void text(int c, QByteArrayView b, CborReader& r) {
            current.emplace_back(d.strings[size_t(c)].value(b, [&r, b] { return r.decodeText(b); }));
        }
        void integer(int, qint64 n) { current.emplace_back(n); }
        void real(int, double v) { current.emplace_back(v); }
        void value(int, QVariant&& v) { current.push_back(std::move(v)); }
        void rowDone() { onRow(std::move(current)); }
    } rows{*d, onRow, int(d->fields.size()), Row()};
    readRowChunk(*d, chunk, count, rows);
}

QString fieldTypeName(FieldType t) {
    for (const TypeName& n : kTypeNames)
        if (n.type == t) return QLatin1String(n.name);
    return QString();
}

bool fieldTypeFromName(const QString& name, FieldType* out) {
    for (const TypeName& n : kTypeNames)
        if (name == QLatin1String(n.name)) {
            *out = n.type;
            return true;
        }
    return false;
}

bool isNumericType(FieldType t) {
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float ||
           t == FieldType::Bcd;
}

bool isTextType(FieldType t) {
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo;
}

bool FieldDef::operator==(const FieldDef& o) const {
    bool nestedEq = (!nestedFields && !o.nestedFields) ||
                    (nestedFields && o.nestedFields && *nestedFields == *o.nestedFields);
    return name == o.name && type == o.type && size == o.size && scale == o.scale &&
           displayLabel == o.displayLabel && required == o.required && visible == o.visible &&
           readOnly == o.readOnly && inKey == o.inKey && nestedEq;
}

int DataPacket::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool DataPacket::operator==(const DataPacket& o) const {
    return fields == o.fields && rows == o.rows && tableName == o.tableName;
}

QByteArray DataPacket::toCbor() const {
    CborWriter w;
    writePacket(w, *this);
    return w.take();
}

DataPacket DataPacket::fromCbor(const QByteArray& bytes) {
    // Packets this program wrote take the direct reader; anything it does not handle (other
    // encodings of the same values, damaged input) goes through the general decoder, which also
    // names the fault.
    try {
        CborReader r(bytes);
        return readPacket(r);
    } catch (const CborReader::Unhandled&) {
    } catch (const DataSetError&) {
    }
    return decodePacketGeneral(bytes);
}

CborCheck checkCborItem(QByteArrayView bytes, int maxDepth, qint64* itemBudget, int containerCost) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    // Items still to read in each open container, innermost last.
    std::vector<quint64> open;
    quint64 left = 1; // items at the current level
    for (;;) {
        while (left == 0) {
            if (open.empty()) {
                if (p != end) return CborCheck::Malformed;
                return CborCheck::Ok;
            }
            left = open.back();
            open.pop_back();
        }
        --left;
        if (--*itemBudget < 0) return CborCheck::TooManyItems;
        if (p == end) return CborCheck::Malformed;
        const quint8 b = *p++;
        const quint8 major = b >> 5, info = b & 0x1f;
        quint64 arg = info;
        if (info >= 24) {
            if (info > 27) return CborCheck::Malformed;
            const int n = 1 << (info - 24);
            if (end - p < n) return CborCheck::Malformed;
            arg = 0;
            for (int i = 0; i < n; ++i)
                arg = (arg << 8) | *p++;
        }
        quint64 inner = 0;
        switch (major) {
        case 2:
        case 3:
            if (arg > quint64(end - p)) return CborCheck::Malformed;
            p += arg;
            continue;
        case 4:
        case 5:
            // Every item takes a byte at least: a longer claim cannot be true.
            if (arg > quint64(end - p) / (major == 5 ? 2 : 1)) return CborCheck::Malformed;
            if ((*itemBudget -= containerCost - 1) < 0) return CborCheck::TooManyItems;
            inner = major == 5 ? 2 * arg : arg;
            break;
        case 6:
            inner = 1;
            break;
        default:
            continue;
        }
        if (inner == 0) continue;
        if (int(open.size()) >= maxDepth) return CborCheck::TooDeep;
        open.push_back(left);
        left = inner;
    }
}

QByteArray DeltaPacket::toCbor() const {
    CborWriter w;
    writeDelta(w, *this);
    return w.take();
}

DeltaPacket DeltaPacket::fromCbor(const QByteArray& bytes) {
    // As packets: deltas this program wrote take the direct reader, anything else the general one.
    try {
        CborReader r(bytes);
        DeltaPacket d = readDelta(r);
        if (r.atEnd()) return d;
    } catch (const CborReader::Unhandled&) {
    } catch (const DataSetError&) {
    }
    QCborParserError err;
    QCborValue v = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError) malformed("cbor");
    return decodeDelta(v);
}

QVariant coerceValue(const QVariant& v, FieldType t) {
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (t) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return v.toString();
    case FieldType::Integer:
    case FieldType::LargeInt: {
        bool ok = false;
        qint64 n = v.toLongLong(&ok);
        if (!ok) {
            double d = v.toDouble(&ok);
            if (ok) n = qint64(d);
        }
        if (!ok) {
            QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            throw DataSetError(QStringLiteral("“%1”不是有效的整数").arg(s));
        }
        return QVariant(n);
    }
    case FieldType::Float:
    case FieldType::Bcd: {
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok) {
            QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            throw DataSetError(QStringLiteral("“%1”不是有效的数值").arg(s));
        }
        return d;
    }
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed().toLower();
            return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t");
        }
        return v.toBool();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDateTime) return v;
        return QDateTime::fromString(v.toString(), Qt::ISODate);
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::DataSet:
        return v;
    }
    return v;
}

} // namespace tarvik
