/*
 * Turns CBOR bytes into a packet or a delta in two steps: Qt parses the whole input into a
 * QCborValue tree, then the helpers walk that tree by key. Field descriptions are decoded first,
 * because each row value is checked against the type of the field in its position. Since entries
 * are looked up by key, their order in the bytes does not matter. Nested data sets go through
 * DataPacket::fromCbor, nested field lists and nested deltas through recursion. A wrong kind in a
 * required entry ends in malformed, while most optional entries fall back to a default.
 */
#include "generaldecoder.h"

#include "cborreader.h"
#include "delta.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <limits>

namespace tarvik::packetcodec {

namespace {

// An integer entry of a packet: only a CBOR integer within int's range counts, anything else (a
// double, NaN, a huge number) gives the default.
int intOr(const QCborValue& v, int defaultValue) {
    if (!v.isInteger()) return defaultValue;
    // Compared as 64 bits before it is narrowed: 4294967297 gives the default, where a bare cast
    // to int would give 1.
    const qint64 i = v.toInteger();
    return i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max() ? defaultValue : int(i);
}

// Null and undefined are accepted for each type and become an invalid QVariant, so whether a field
// is required is not checked here.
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
        // Both integer types come out as qint64, the same variant type readValue in
        // packetcodec.cpp gives.
        return QVariant(static_cast<qint64>(c.toInteger()));
    case FieldType::Float:
    case FieldType::Bcd:
        // A whole number may arrive as a CBOR integer, so 5 is accepted here and becomes 5.0.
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
        // fromCbor takes bytes, so the nested map is encoded again before it is handed on.
        return QVariant::fromValue(DataPacket::fromCbor(c.toCbor()));
    }
    }
    return QVariant();
}

QVector<FieldDef> decodeFields(const QCborValue& v) {
    // Lives until the call returns, so each level of "f" lists below holds a guard of its own.
    const NestingGuard guard;
    if (!v.isArray()) malformed("field list");
    QVector<FieldDef> out;
    for (const QCborValue& e : v.toArray()) {
        if (!e.isMap()) malformed("field");
        QCborMap m = e.toMap();
        FieldDef f;
        // A missing key yields an undefined value. That fails the check of name and type, and
        // gives the other entries their defaults.
        QCborValue n = m.value(QStringLiteral("n"));
        QCborValue t = m.value(QStringLiteral("t"));
        if (!n.isString() || !t.isString()) malformed("field name or type");
        f.name = n.toString();
        if (!fieldTypeFromName(t.toString(), &f.type)) malformed("field type");
        f.size = intOr(m.value(QStringLiteral("s")), 0);
        f.scale = intOr(m.value(QStringLiteral("d")), 0);
        f.displayLabel = m.value(QStringLiteral("l")).toString();
        f.required = m.value(QStringLiteral("r")).toBool(false);
        // True unless told otherwise: writeFields leaves "v" out for a visible field.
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
    // Values are matched to fields by position alone, so a row of three fields needs three items,
    // nulls included.
    if (a.size() != fields.size()) malformed("row width");
    Row row(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        row[i] = decodeValue(a.at(i), fields[i]);
    return row;
}

DeltaPacket decodeDelta(const QCborValue& v) {
    const NestingGuard guard;
    if (!v.isMap()) malformed("delta");
    QCborMap m = v.toMap();
    DeltaPacket d;
    // Must precede the changes, whose old and new rows are decoded against these fields.
    d.fields = decodeFields(m.value(QStringLiteral("fields")));
    d.tableName = m.value(QStringLiteral("table")).toString();
    QCborValue changes = m.value(QStringLiteral("changes"));
    if (!changes.isArray()) malformed("change list");
    for (const QCborValue& cv : changes.toArray()) {
        if (!cv.isMap()) malformed("change");
        QCborMap cm = cv.toMap();
        RowChange c;
        // The default -1 lies outside the range tested next, so a missing or non-integer kind is
        // refused like an unknown one.
        const int k = intOr(cm.value(QStringLiteral("k")), -1);
        if (k < RowChange::Insert || k > RowChange::Delete) malformed("change kind");
        c.kind = RowChange::Kind(k);
        // An absent row stays empty, which is how writeDelta knows to leave it out again.
        if (cm.contains(QStringLiteral("o")))
            c.oldValues = decodeRow(cm.value(QStringLiteral("o")), d.fields);
        if (cm.contains(QStringLiteral("n")))
            c.newValues = decodeRow(cm.value(QStringLiteral("n")), d.fields);
        // An absent "c" gives an empty array here, so the list of changed flags stays empty.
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

} // namespace

DataPacket decodePacketGeneral(const QByteArray& bytes) {
    const NestingGuard guard;
    QCborParserError err;
    QCborValue v = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError) malformed("cbor");
    if (!v.isMap()) malformed("packet");
    QCborMap m = v.toMap();
    DataPacket p;
    // The rows below need these types, wherever "fields" stands in the bytes.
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

DeltaPacket decodeDeltaGeneral(const QByteArray& bytes) {
    // No guard at this level, since decodeDelta takes its own.
    QCborParserError err;
    QCborValue v = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError) malformed("cbor");
    return decodeDelta(v);
}

} // namespace tarvik::packetcodec
