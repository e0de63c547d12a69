#include "datapacket.h"

#include "delta.h"
#include "errors.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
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

[[noreturn]] void malformed(const char* what) {
    throw DataSetError(QStringLiteral("数据包格式错误：%1").arg(QLatin1String(what)));
}

QCborValue encodeFields(const QVector<FieldDef>& fields);
QVector<FieldDef> decodeFields(const QCborValue& v);

QCborValue encodeValue(const QVariant& v, const FieldDef& f) {
    if (v.isNull() || !v.isValid()) return QCborValue(QCborValue::Null);
    switch (f.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return QCborValue(v.toString());
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QCborValue(v.toLongLong());
    case FieldType::Float:
    case FieldType::Bcd:
        return QCborValue(v.toDouble());
    case FieldType::Boolean:
        return QCborValue(v.toBool());
    case FieldType::DateTime:
        return QCborValue(v.toDateTime().toString(Qt::ISODateWithMs));
    case FieldType::Blob:
        return QCborValue(v.toByteArray());
    case FieldType::DataSet:
        return QCborValue::fromCbor(v.value<DataPacket>().toCbor());
    }
    return QCborValue(QCborValue::Null);
}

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

QCborValue encodeFields(const QVector<FieldDef>& fields) {
    QCborArray arr;
    for (const FieldDef& f : fields) {
        QCborMap m;
        m.insert(QStringLiteral("n"), f.name);
        m.insert(QStringLiteral("t"), fieldTypeName(f.type));
        if (f.size) m.insert(QStringLiteral("s"), f.size);
        if (f.scale) m.insert(QStringLiteral("d"), f.scale);
        if (!f.displayLabel.isEmpty()) m.insert(QStringLiteral("l"), f.displayLabel);
        if (f.required) m.insert(QStringLiteral("r"), true);
        if (!f.visible) m.insert(QStringLiteral("v"), false);
        if (f.readOnly) m.insert(QStringLiteral("ro"), true);
        if (f.inKey) m.insert(QStringLiteral("k"), true);
        if (f.nestedFields) m.insert(QStringLiteral("f"), encodeFields(*f.nestedFields));
        arr.append(m);
    }
    return arr;
}

QVector<FieldDef> decodeFields(const QCborValue& v) {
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
        f.size = int(m.value(QStringLiteral("s")).toInteger(0));
        f.scale = int(m.value(QStringLiteral("d")).toInteger(0));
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

QCborArray encodeRow(const Row& row, const QVector<FieldDef>& fields) {
    QCborArray r;
    for (int i = 0; i < fields.size(); ++i) r.append(encodeValue(i < row.size() ? row[i] : QVariant(), fields[i]));
    return r;
}

Row decodeRow(const QCborValue& v, const QVector<FieldDef>& fields) {
    if (!v.isArray()) malformed("row");
    QCborArray a = v.toArray();
    if (a.size() != fields.size()) malformed("row width");
    Row row(fields.size());
    for (int i = 0; i < fields.size(); ++i) row[i] = decodeValue(a.at(i), fields[i]);
    return row;
}

QCborValue encodeDelta(const DeltaPacket& d);
DeltaPacket decodeDelta(const QCborValue& v);

QCborValue encodeDelta(const DeltaPacket& d) {
    QCborMap m;
    m.insert(QStringLiteral("fields"), encodeFields(d.fields));
    m.insert(QStringLiteral("table"), d.tableName);
    QCborArray changes;
    for (const RowChange& c : d.changes) {
        QCborMap cm;
        cm.insert(QStringLiteral("k"), int(c.kind));
        if (!c.oldValues.isEmpty()) cm.insert(QStringLiteral("o"), encodeRow(c.oldValues, d.fields));
        if (!c.newValues.isEmpty()) cm.insert(QStringLiteral("n"), encodeRow(c.newValues, d.fields));
        QCborArray ch;
        for (bool b : c.changed) ch.append(b);
        cm.insert(QStringLiteral("c"), ch);
        QCborArray det;
        for (const NestedDelta& nd : c.details) {
            QCborMap dm;
            dm.insert(QStringLiteral("i"), nd.fieldIndex);
            dm.insert(QStringLiteral("d"), nd.delta ? encodeDelta(*nd.delta) : QCborValue());
            det.append(dm);
        }
        if (!det.isEmpty()) cm.insert(QStringLiteral("det"), det);
        changes.append(cm);
    }
    m.insert(QStringLiteral("changes"), changes);
    return m;
}

DeltaPacket decodeDelta(const QCborValue& v) {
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
        qint64 k = cm.value(QStringLiteral("k")).toInteger(-1);
        if (k < RowChange::Insert || k > RowChange::Delete) malformed("change kind");
        c.kind = RowChange::Kind(k);
        if (cm.contains(QStringLiteral("o"))) c.oldValues = decodeRow(cm.value(QStringLiteral("o")), d.fields);
        if (cm.contains(QStringLiteral("n"))) c.newValues = decodeRow(cm.value(QStringLiteral("n")), d.fields);
        for (const QCborValue& b : cm.value(QStringLiteral("c")).toArray()) c.changed.append(b.toBool());
        for (const QCborValue& dv : cm.value(QStringLiteral("det")).toArray()) {
            QCborMap dm = dv.toMap();
            NestedDelta nd;
            nd.fieldIndex = int(dm.value(QStringLiteral("i")).toInteger(-1));
            nd.delta = std::make_shared<DeltaPacket>(decodeDelta(dm.value(QStringLiteral("d"))));
            c.details.append(nd);
        }
        d.changes.append(c);
    }
    return d;
}

} // namespace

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
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Bcd;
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
    QCborMap m;
    m.insert(QStringLiteral("fields"), encodeFields(fields));
    if (!tableName.isEmpty()) m.insert(QStringLiteral("table"), tableName);
    QCborArray rs;
    for (const Row& r : rows) rs.append(encodeRow(r, fields));
    m.insert(QStringLiteral("rows"), rs);
    return m.toCborValue().toCbor();
}

DataPacket DataPacket::fromCbor(const QByteArray& bytes) {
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
    for (const QCborValue& r : ra) p.rows.append(decodeRow(r, p.fields));
    return p;
}

QByteArray DeltaPacket::toCbor() const { return encodeDelta(*this).toCbor(); }

DeltaPacket DeltaPacket::fromCbor(const QByteArray& bytes) {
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
