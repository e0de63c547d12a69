#pragma once

// Every value of a packet read, as a reader of the list reads it (its rows made on first use), or of
// an open dataset, as a form reads it: a sum of what they hold, so that nothing is left unread. The
// dataset and socket benchmarks read the packets and datasets they measure through it.

#include "platform/data/clientdataset.h"
#include "platform/data/datapacket.h"
#include "platform/data/field.h"

#include <QDateTime>

namespace tarvik::bench {

// What one value holds, summed so that reading it cannot be left out.
inline qint64 valueSum(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        return s.size() + (s.isEmpty() ? 0 : s.front().unicode());
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::Double:
        return qint64(v.toDouble());
    case QMetaType::QDateTime:
        return v.toDateTime().toMSecsSinceEpoch() & 0xff;
    case QMetaType::QByteArray:
        return v.toByteArray().size();
    default:
        return v.isNull() ? 0 : 1;
    }
}

inline qint64 readEveryValue(const DataPacket& p) {
    qint64 sum = 0;
    for (qsizetype r = 0; r < p.rows.size(); ++r)
        for (const QVariant& v : p.rows[r])
            sum += valueSum(v);
    return sum;
}

// Every value of an open dataset read as a form reads it: row by row, each field's value.
inline qint64 readEveryValue(ClientDataSet& ds) {
    qint64 sum = 0;
    const int fields = ds.FieldCount();
    for (ds.First(); !ds.Eof(); ds.Next())
        for (int f = 0; f < fields; ++f)
            sum += valueSum(ds.Fields(f).Value());
    return sum;
}

} // namespace tarvik::bench
