#pragma once

// Every value of a packet read, as a reader of the list reads it (its rows made on first use), or of
// an open dataset, as a form reads it: a sum of what they hold, so that nothing is left unread; and
// the first page of an open dataset as a list form's grid paints it. The dataset and socket
// benchmarks read the packets and datasets they measure through it.

#include "platform/data/clientdataset.h"
#include "platform/data/datapacket.h"
#include "platform/data/datasetmodel.h"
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
    case QMetaType::QDateTime: {
        // Its fields as held: the instant (toMSecsSinceEpoch) of a local time asks the C library,
        // which looks at the system's zone file again on every call.
        const QDateTime dt = v.toDateTime();
        return dt.date().day() + dt.time().second();
    }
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

// The rows a list form's grid shows on its first page.
constexpr int kPaintedRows = 25;

// The first page of a dataset as its grid paints it: each shown cell's display text and alignment,
// asked of the grid's model as the grid's delegate asks them; a sum of what they hold.
inline qint64 paintFirstPage(const DataSetModel& model) {
    qint64 sum = 0;
    const int rows = std::min(kPaintedRows, model.rowCount()), columns = model.columnCount();
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            const QModelIndex at = model.index(row, col);
            sum += valueSum(model.data(at, Qt::DisplayRole));
            sum += model.data(at, Qt::TextAlignmentRole).toInt();
        }
    return sum;
}

} // namespace tarvik::bench
