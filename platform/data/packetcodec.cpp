/*
 * Writes packets and deltas as CBOR value by value and reads them straight from the bytes. On the
 * way out writePacket and writeDelta describe the fields, then pass each value with its field to
 * writeValue; on the way in readPacket and readDelta do the reverse through readValue. The field
 * list must come before rows or changes, because it decides how each value is read. An encoding
 * the readers do not take raises CborReader::Unhandled, while a faulty field list goes to
 * malformed. Equal texts in a column share one decoded value, and each thread keeps its last plain
 * field list.
 */
#include "packetcodec.h"

#include "delta.h"

#include <QDateTime>
#include <QFloat16>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace tarvik::packetcodec {

// Helpers of this file only.
static bool readFieldsOrTable(CborReader& r, QByteArrayView key, QVector<FieldDef>& fields, QString& table,
                              bool& haveFields, bool& haveTable);
static QByteArrayView readKey(CborReader& r);
static Row readRowValues(CborReader& r, const QVector<FieldDef>& fields,
                         std::vector<RepeatedValues>& repeated);
static void writeRowValues(CborWriter& w, const Row& row, const QVector<FieldDef>& fields);

// The fields' descriptions as a packet's "fields" entry: one map a field, its entries in this order.
void writeFields(CborWriter& w, const QVector<FieldDef>& fields) {
    // The first argument of head is the CBOR major type: 4 opens an array, 5 a map. The count
    // stands before the content, so it has to match exactly what is written after it.
    w.head(4, quint64(fields.size()));
    for (const FieldDef& f : fields) {
        const bool label = !f.displayLabel.isEmpty();
        // Counts the entries written below, "n" and "t" always and the others under the same
        // conditions as their ifs. A required field of size 30 with nothing else set has 2 + 1 + 1
        // = 4 entries: n, t, s and r. An entry added below must be counted here too, or a reader
        // takes the following bytes for the wrong items.
        w.head(5, 2 + quint64(f.size != 0) + quint64(f.scale != 0) + quint64(label) + quint64(f.required) +
                      quint64(!f.visible) + quint64(f.readOnly) + quint64(f.inKey) +
                      quint64(bool(f.nestedFields)));
        w.text(u"n");
        w.text(f.name);
        w.text(u"t");
        w.utf8(QByteArrayView(fieldTypeCode(f.type)));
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
        // Written only when false, the reverse of the other flags, because decodeFields takes an
        // absent "v" as visible.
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
        // Tests the pointer and not the length, so a nested list without fields is still written,
        // as an empty array.
        if (f.nestedFields) {
            w.text(u"f");
            writeFields(w, *f.nestedFields);
        }
    }
}

// Writes exactly one CBOR item whatever the value holds, since the row's head has already promised
// one item per field. The field's type picks the encoding, and the variant is converted to it.
void writeValue(CborWriter& w, const QVariant& v, const FieldDef& f) {
    if (v.isNull() || !v.isValid()) return w.null();
    switch (f.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        // Writes the string the variant already holds, without making a second QString for each
        // text of a large list.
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
        // Recurses into a whole packet, which carries its own field list.
        return writePacket(w, v.value<DataPacket>());
    }
    // A type without a case above still fills its place in the row.
    w.null();
}

void writePacket(CborWriter& w, const DataPacket& p) {
    w.head(5, p.tableName.isEmpty() ? 2 : 3);
    // The fields go out before the rows because readPacket refuses rows whose fields it has not
    // yet read.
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
        // Tested before row 65 is written, when exactly 64 rows are in the buffer, and only for
        // more than 256 rows. With 1000 rows and 6400 bytes so far, perRow is 100 and the room
        // added is 100 * 936 * 9 / 8 = 105300 bytes; the extra eighth allows for longer rows later
        // on.
        if (++written == kSampleRows + 1 && p.rows.size() > 4 * kSampleRows) {
            const qsizetype perRow = (w.size() - rowsStart) / kSampleRows;
            w.reserve(w.size() + perRow * (p.rows.size() - kSampleRows) * 9 / 8);
        }
        // Each row is declared as wide as the field list. A shorter row is filled up with nulls
        // and the surplus of a longer one is not written, since both decoders refuse a row of
        // another width.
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

// The fields' descriptions read where they stand in a packet, as decodeFields reads them from a
// decoded value: entries of another kind than expected keep their defaults, other keys are skipped.
QVector<FieldDef> readFields(CborReader& r) {
    // One guard for each level of nested lists, as the "f" entry calls this method again.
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
            // A map entry is two items, key and value, so both have to be skipped to reach the
            // next entry.
            if (r.peekMajor() != 3) {
                r.skip();
                r.skip();
                continue;
            }
            const QByteArrayView key = r.content(r.head().arg);
            // Only peeked, so that a value no branch wants is still whole when the last branch
            // skips it.
            const quint8 major = r.peekMajor();
            // 0xf4 and 0xf5 are CBOR's false and true: major type 7 in the top three bits, then 20
            // or 21. The byte must be looked at before head moves past it.
            const bool boolean = major == 7 && (*r.pos() == 0xf4 || *r.pos() == 0xf5);
            if (key == "n" && major == 3) {
                f.name = readText(r);
                named = true;
            } else if (key == "t" && major == 3) {
                if (!fieldTypeFromName(readText(r), &f.type)) malformed("field type");
                typed = true;
            } else if ((key == "s" || key == "d") && (major == 0 || major == 1)) {
                const CborReader::Head h = r.head();
                // CBOR stores a negative number n as -1 - n, so major type 1 with argument 4 means
                // -5.
                const qint64 v = h.major == 0 ? qint64(h.arg) : -1 - qint64(h.arg);
                // One test on the argument covers both signs: up to 2147483647 the value lies
                // between -2147483648 and 2147483647. A larger one leaves the default in place, as
                // intOr does.
                if (h.arg <= quint64(std::numeric_limits<int>::max()))
                    (key == "s" ? f.size : f.scale) = int(v);
            } else if (key == "l" && major == 3) {
                f.displayLabel = readText(r);
            } else if (boolean && (key == "r" || key == "v" || key == "ro" || key == "k")) {
                const bool on = r.head().info == 21;
                (key == "r" ? f.required : key == "v" ? f.visible : key == "ro" ? f.readOnly : f.inKey) = on;
            } else if (key == "f") {
                // Taken whatever its kind, so that an "f" that is not an array is refused by the
                // nested call, as decodeFields refuses it.
                f.nestedFields = std::make_shared<QVector<FieldDef>>(readFields(r));
            } else {
                r.skip();
            }
        }
        // A name or type of the wrong kind was skipped above and did not set its flag, so it is
        // refused like a missing one.
        if (!named || !typed) malformed("field name or type");
        out.append(std::move(f));
    }
    return out;
}

// A field list as readFields reads it, the last one read on this thread kept by its bytes: a
// workstation opens the same lists again and again (a form's list, a grid refreshed), is sent the
// same fields each time, and reading them made every name and label again. Lists with nested
// fields are read afresh each time (their nested lists are shared by pointer).
static QVector<FieldDef> readFieldsAgain(CborReader& r) {
    constexpr qsizetype kMostKeptBytes = 64 * 1024;
    const uchar* const start = r.pos();
    try {
        // Finds the end of the list without decoding it, which gives the bytes to compare with the
        // kept ones.
        r.skip();
    } catch (...) {
        // Not logged: malformed, readFields below reads the list again and throws its fault.
        r.moveTo(start);
        return readFields(r);
    }
    const QByteArrayView bytes(start, r.pos() - start);
    struct LastRead {
        QByteArray bytes;
        bool lenient = false; // texts read as the reader reads them (see CborReader::setLenientText)
        QVector<FieldDef> fields;
    };
    // One for each thread, so it is read and replaced without a lock.
    thread_local LastRead last;
    // The text mode belongs to the comparison because the same bytes can decode to other texts in
    // the other mode. On a match the reader already stands behind the list, where skip left it, so
    // the caller can go on at once.
    if (!last.bytes.isEmpty() && last.lenient == r.lenientText() && QByteArrayView(last.bytes) == bytes)
        return last.fields;
    r.moveTo(start);
    QVector<FieldDef> fields = readFields(r);
    const bool nested = std::any_of(fields.cbegin(), fields.cend(), [](const FieldDef& f) { return bool(f.nestedFields); });
    // A list above 65536 bytes is returned but not kept, and the one kept before stays.
    if (!nested && bytes.size() <= kMostKeptBytes) {
        // A copy of its own, since the view points into the input, which need not outlive this
        // call.
        last.bytes = bytes.toByteArray();
        last.lenient = r.lenientText();
        last.fields = fields;
    }
    return fields;
}

// The entries packets and deltas share, each at most once: "fields" and "table". False for any
// other key (left unread).
bool readFieldsOrTable(CborReader& r, QByteArrayView key, QVector<FieldDef>& fields, QString& table,
                       bool& haveFields, bool& haveTable) {
    if (key == "fields") {
        // A repeated key is left to the general decoder, so that it alone settles which of the two
        // counts.
        if (haveFields) throw CborReader::Unhandled();
        haveFields = true;
        fields = readFieldsAgain(r);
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

// Texts and stamps repeat down a column: equal ones share one decoded value, as on the server.
QVariant readValue(CborReader& r, const FieldDef& f, RepeatedValues& repeated) {
    const quint8 major = r.peekMajor();
    // Tagged values are not interpreted here.
    if (major == 6) throw CborReader::Unhandled();
    if (major == 7) {
        const CborReader::Head h = r.head();
        // Null is accepted before the type is looked at, so it is valid in a column of any type,
        // as in decodeValue.
        if (h.info == 22 || h.info == 23) return QVariant(); // null, undefined
        switch (f.type) {
        case FieldType::Boolean:
            if (h.info == 20 || h.info == 21) return QVariant(h.info == 21);
            break;
        case FieldType::Float:
        case FieldType::Bcd:
            // The info part tells the width: 27 is a double, 26 a float, 25 a half. The argument
            // holds the raw bits, which are copied and not converted as a number: 0x3fc00000 under
            // 26 and 0x3e00 under 25 both give 1.5.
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
        // Looked up by the undecoded bytes, so a repeat is recognized before any text is made of
        // it.
        return repeated.value(b, [&r, b] { return QVariant(r.decodeText(b)); });
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd: {
        const CborReader::Head h = r.head();
        // The limit keeps both signs within qint64: the largest argument let through,
        // 9223372036854775807, gives -9223372036854775808 under major type 1. Anything beyond goes
        // to the general decoder.
        if ((h.major != 0 && h.major != 1) || h.arg > quint64(std::numeric_limits<qint64>::max()))
            throw CborReader::Unhandled();
        const qint64 n = h.major == 0 ? qint64(h.arg) : -1 - qint64(h.arg);
        if (f.type == FieldType::Integer || f.type == FieldType::LargeInt) return QVariant(n);
        // A whole number in a Float or Bcd column may come as an integer, and the column still
        // gets a double.
        return double(n);
    }
    case FieldType::DateTime: {
        const CborReader::Head h = r.head();
        if (h.major != 3) throw CborReader::Unhandled();
        const QByteArrayView b = r.content(h.arg);
        return repeated.value(b, [&r, b] {
            const QDateTime dt = QDateTime::fromString(r.decodeText(b), Qt::ISODateWithMs);
            // Thrown and not reported as malformed, so that the general decoder examines the value
            // and names the fault.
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
        // Checked on the peeked kind, because readPacket reads the map's head itself and needs it
        // still unread.
        if (major != 5) throw CborReader::Unhandled();
        return QVariant::fromValue(readPacket(r));
    // True and false were returned in the branch for major type 7, so whatever gets here is no
    // boolean.
    case FieldType::Boolean:
        break;
    }
    throw CborReader::Unhandled();
}

// Reads one map from the reader's position and leaves the reader behind it, which lets readValue
// call it for a nested data set. A partly filled packet is lost when Unhandled is thrown.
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
        // The branch is empty because the call has already read the entry's value.
        if (readFieldsOrTable(r, key, p.fields, p.tableName, haveFields, haveTable)) {
        } else if (key == "rows") {
            // Rows that stand before their fields cannot be typed in one pass. The general decoder
            // can read them, since it looks entries up by key.
            if (haveRows || !haveFields) throw CborReader::Unhandled();
            haveRows = true;
            const CborReader::Head a = r.head();
            if (a.major != 4) throw CborReader::Unhandled();
            const int nf = int(p.fields.size());
            // One store for each column, so that a text in one column is not matched with a stamp
            // of the same bytes in another.
            std::vector<RepeatedValues> repeated(static_cast<size_t>(nf));
            // With an empty field list nf is 0, and max keeps the division valid.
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

// Reads a value by its CBOR kind alone, for callers without a field description: integers as
// qint64, byte strings, texts, null and doubles. Booleans, shorter floats, arrays, maps and tags
// are Unhandled.
QVariant readNatural(CborReader& r, RepeatedValues& repeated) {
    const CborReader::Head h = r.head();
    switch (h.major) {
    case 0:
    case 1:
        // Leaves the switch for the throw at the end, as the argument does not fit a qint64.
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
    // The width comes from the fields and not from the row, so a short row is padded with nulls;
    // readRowValues accepts no other width.
    w.head(4, quint64(nf));
    for (int i = 0; i < nf; ++i) {
        if (i < row.size())
            writeValue(w, row[i], fields[i]);
        else
            w.null();
    }
}

void writeDelta(CborWriter& w, const DeltaPacket& d) {
    // The table entry is written even when its name is empty, unlike in writePacket, so the count
    // is fixed.
    w.head(5, 3);
    w.text(u"fields");
    writeFields(w, d.fields);
    w.text(u"table");
    w.text(d.tableName);
    w.text(u"changes");
    w.head(4, quint64(d.changes.size()));
    for (const RowChange& c : d.changes) {
        // "k" and "c" are always there, and each list that is not empty adds one. An insert with
        // new values only has 2 + 0 + 1 + 0 = 3 entries: k, n and c.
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
                // "i" goes before "d", the one order readDelta accepts.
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

// The caller's repeated must hold one store for each field. It serves old and new rows of all
// changes in the delta, so a text left unchanged by an edit is shared between both rows.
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
        // Stricter than readPacket, which skips an entry whose key is not text; here such a key
        // ends the direct reading.
        const QByteArrayView key = readKey(r);
        if (readFieldsOrTable(r, key, d.fields, d.tableName, haveFields, haveTable)) {
            // Runs after "table" as well, which does no harm: before the fields are read the size
            // is 0, and after them it stays the same.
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
                // One bit for each key read in this change. After "k" and "n" it is 1 + 4 = 5, so
                // a second "n" meets its own bit 4 and is refused, as is an unknown key, whose bit
                // is 0.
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
                        // Major type 0 holds no negative numbers, so only the upper end needs a
                        // test before the cast to Kind.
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
                            // Only true and false are taken here, where the general decoder reads
                            // any other kind as false.
                            if (v.major != 7 || (v.info != 20 && v.info != 21)) throw CborReader::Unhandled();
                            c.changed.append(v.info == 21);
                        }
                    } else {
                        const CborReader::Head dh = r.head();
                        if (dh.major != 4) throw CborReader::Unhandled();
                        const quint64 count = r.items(dh.arg, 1);
                        for (quint64 n = 0; n < count; ++n) {
                            const CborReader::Head nm = r.head();
                            // The tests run from left to right, so the key is read only once the
                            // head has proved to be a map of two entries.
                            if (nm.major != 5 || nm.arg != 2 || readKey(r) != "i")
                                throw CborReader::Unhandled();
                            const CborReader::Head ih = r.head();
                            // A negative index has major type 1 and is left to the general
                            // decoder, which does take it.
                            if (ih.major != 0 || ih.arg > quint64(std::numeric_limits<int>::max()))
                                throw CborReader::Unhandled();
                            NestedDelta nd;
                            nd.fieldIndex = int(ih.arg);
                            if (readKey(r) != "d") throw CborReader::Unhandled();
                            // The nested delta brings its own fields and its own stores of
                            // repeated values.
                            nd.delta = std::make_shared<DeltaPacket>(readDelta(r));
                            c.details.append(std::move(nd));
                        }
                    }
                }
                // Bit 1 is "k", the only entry a change must have; the others stay empty when
                // absent.
                if (!(seen & 1)) throw CborReader::Unhandled();
                d.changes.push_back(std::move(c));
            }
        } else {
            r.skip();
        }
    }
    // A missing table name is accepted, but without fields or changes the general decoder has to
    // decide.
    if (!haveFields || !haveChanges) throw CborReader::Unhandled();
    return d;
}

} // namespace tarvik::packetcodec
