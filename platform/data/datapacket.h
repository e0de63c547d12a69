#pragma once

#include "platform/data/datapacketrows.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace tarvik {

// Field types of data packets and datasets. Dates, times and stamps of the business tables are
// text ("yyyymmdd", "hhmmss", fourteen digits); DateTime is for real timestamp columns.
enum class FieldType {
    String,    // varchar(n): size = n bytes
    FixedChar, // char(n)
    Memo,      // text without a width
    Integer,   // 32-bit
    LargeInt,  // 64-bit
    Float,     // double
    Bcd,       // numeric(p,s), held as double
    Boolean,
    DateTime, // QDateTime
    Blob,     // QByteArray
    DataSet,  // nested detail rows: the value is a DataPacket
};

QString fieldTypeName(FieldType t);
bool fieldTypeFromName(const QString& name, FieldType* out);
bool isNumericType(FieldType t);
bool isTextType(FieldType t);

struct DataPacket;

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;         // width for text types (GBK bytes), precision for Bcd
    int scale = 0;        // decimals for Bcd
    QString displayLabel; // empty: the name is shown
    bool required = false;
    bool visible = true;
    bool readOnly = false;
    bool inKey = false; // part of the table's primary key, as the server reports it
    // For DataSet fields: the field definitions of the nested rows.
    std::shared_ptr<QVector<FieldDef>> nestedFields;

    bool operator==(const FieldDef& o) const;
};

// Field definitions and rows, as the server sends them. A null value is a null QVariant
// (QVariant()). A nested DataSet value is a QVariant holding a DataPacket. A list received in parts
// keeps its rows as read until they are asked for (see datapacketrows.h).
struct DataPacket {
    QVector<FieldDef> fields;
    PacketRows rows;
    // Name of the table the rows come from when the server knows it (single-table selects);
    // the dataset sends it back with its delta.
    QString tableName;

    int fieldIndex(const QString& name) const; // case-insensitive, -1 when absent
    bool operator==(const DataPacket& o) const;

    QByteArray toCbor() const;
    static DataPacket fromCbor(const QByteArray& bytes); // throws DataSetError on malformed input
};

class CborWriter;

// Writes one value of a row in the encoding a packet gives it (its field's type decides).
void writePacketValue(CborWriter& w, const QVariant& v, const FieldDef& f);

// Coerces a value to the representation a field of the given type holds (string for text
// types, qint64 for integers, double for floats and numerics, ...). Null stays null.
QVariant coerceValue(const QVariant& v, FieldType t);

} // namespace tarvik

Q_DECLARE_METATYPE(tarvik::DataPacket)
