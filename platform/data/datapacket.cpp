/*
 * Converts packets and deltas to CBOR and back, maps field types to their text names, and coerces
 * loose values to what a field holds. Each write uses its own CborWriter, whose bytes take() hands
 * over. Each read tries the direct reader first and, when that gives up, decodes the same bytes
 * again from the start with the general decoder. Type names are looked up in both directions in
 * one table, so a new field type needs its entry there.
 */
#include "datapacket.h"

#include "delta.h"
#include "errors.h"
#include "generaldecoder.h"
#include "packetcodec.h"

#include <QDateTime>

namespace tarvik {

namespace {

struct TypeName {
    FieldType type;
    const char* name;
};

constexpr TypeName kTypeNames[] = {
    {FieldType::String, "string"},   {FieldType::FixedChar, "fixedchar"}, {FieldType::Memo, "memo"},
    {FieldType::Integer, "integer"}, {FieldType::LargeInt, "largeint"},   {FieldType::Float, "float"},
    {FieldType::Bcd, "bcd"},         {FieldType::Boolean, "boolean"},     {FieldType::DateTime, "datetime"},
    {FieldType::Blob, "blob"},       {FieldType::DataSet, "dataset"},
};

} // namespace

namespace packetcodec {
// The result points to a string literal, so it need not be freed; a type missing from the table
// gives "", not a null pointer.
const char* fieldTypeCode(FieldType t) {
    for (const TypeName& n : kTypeNames)
        if (n.type == t) return n.name;
    return "";
}
} // namespace packetcodec

QString fieldTypeName(FieldType t) {
    for (const TypeName& n : kTypeNames)
        if (n.type == t) return QLatin1String(n.name);
    return QString();
}

// The match is case-sensitive: "integer" is found, "Integer" is not. On failure *out keeps its old
// value.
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
    // Nested definitions are compared by content, recursively. Two absent lists are equal, but an
    // absent list and an empty one are not.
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
    // Comparing rows makes them from their cells on both sides if still kept so; testing the
    // fields first avoids that work when they differ.
    return fields == o.fields && rows == o.rows && tableName == o.tableName;
}

void writePacketValue(CborWriter& w, const QVariant& v, const FieldDef& f) {
    packetcodec::writeValue(w, v, f);
}

QByteArray DataPacket::toCbor() const {
    CborWriter w;
    packetcodec::writePacket(w, *this);
    return w.take();
}

DataPacket DataPacket::fromCbor(const QByteArray& bytes) {
    // Packets this program wrote take the direct reader; anything it does not handle (other
    // encodings of the same values, damaged input) goes through the general decoder, which also
    // names the fault.
    try {
        packetcodec::CborReader r(bytes);
        return packetcodec::readPacket(r);
    } catch (const packetcodec::CborReader::Unhandled&) { // Not logged: the general decoder below
    } catch (const DataSetError&) {                       // Not logged: reads it and names any fault
    }
    return packetcodec::decodePacketGeneral(bytes);
}

QByteArray DeltaPacket::toCbor() const {
    CborWriter w;
    packetcodec::writeDelta(w, *this);
    return w.take();
}

DeltaPacket DeltaPacket::fromCbor(const QByteArray& bytes) {
    // As packets: deltas this program wrote take the direct reader, anything else the general one.
    try {
        packetcodec::CborReader r(bytes);
        DeltaPacket d = packetcodec::readDelta(r);
        // Bytes left over after the delta discard d and send the input to the general decoder.
        if (r.atEnd()) return d;
    } catch (const packetcodec::CborReader::Unhandled&) { // Not logged: the general decoder below
    } catch (const DataSetError&) {                       // Not logged: reads it and names any fault
    }
    return packetcodec::decodeDeltaGeneral(bytes);
}

QVariant coerceValue(const QVariant& v, FieldType t) {
    // Handled before the switch, so that a null never becomes 0, false or an empty string.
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
            // Text such as "12.7" fails as an integer but reads as a double, and the cast cuts it
            // to 12.
            double d = v.toDouble(&ok);
            if (ok) n = qint64(d);
        }
        if (!ok) {
            QString s = v.toString().trimmed();
            // Blank text such as "  " counts as null; only other unreadable text throws.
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
        // Text is tested here because QVariant::toBool takes any string except empty, "0" and
        // "false" as true; here " T " is true, while "f" and "yes" are false.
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
