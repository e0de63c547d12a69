#pragma once

// Every value of a packet read, as a reader of the list reads it (its rows made on first use): a sum
// of what they hold, so that nothing is left unread. The dataset and socket benchmarks read the
// packets they measure through it.

#include "platform/data/datapacket.h"

#include <QDateTime>

namespace tarvik::bench {

inline qint64 readEveryValue(const DataPacket& p) {
    qint64 sum = 0;
    for (qsizetype r = 0; r < p.rows.size(); ++r) {
        for (const QVariant& v : p.rows[r]) {
            switch (v.typeId()) {
            case QMetaType::QString: {
                const QString s = v.toString();
                sum += s.size() + (s.isEmpty() ? 0 : s.front().unicode());
                break;
            }
            case QMetaType::LongLong:
            case QMetaType::Int:
            case QMetaType::Bool:
                sum += v.toLongLong();
                break;
            case QMetaType::Double:
                sum += qint64(v.toDouble());
                break;
            case QMetaType::QDateTime:
                sum += v.toDateTime().toMSecsSinceEpoch() & 0xff;
                break;
            case QMetaType::QByteArray:
                sum += v.toByteArray().size();
                break;
            default:
                sum += v.isNull() ? 0 : 1;
            }
        }
    }
    return sum;
}

} // namespace tarvik::bench
