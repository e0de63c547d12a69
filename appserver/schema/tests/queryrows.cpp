/*
 * Flattens result sets into one string for test expectations: queryRows steps a statement on the
 * server's own database, answerText formats a packet already fetched.
 */
#include "queryrows.h"

#include "platform/data/datapacket.h"
#include "testing/testserver.h"

#include <QStringList>

namespace tarvik {

QString queryRows(TestServer& ts, const QString& sql) {
    QStringList out;
    auto st = ts.db().prepare(sql);
    while (st->step()) {
        QStringList vals;
        for (int i = 0; i < st->columnCount(); ++i) {
            QString v = st->value(i).toString();
            while (v.endsWith(QLatin1Char(' ')))
                v.chop(1);
            vals << v;
        }
        out << vals.join(QLatin1Char('|'));
    }
    // No rows gives empty text, just like one row holding a single empty value.
    return out.join(QLatin1Char(','));
}

QString answerText(const DataPacket& packet) {
    QStringList out, names;
    for (const FieldDef& f : packet.fields)
        names << f.name;
    out << names.join(u'|');
    for (const Row& r : packet.rows) {
        QStringList v;
        // Values stay untrimmed here, unlike in queryRows, so padding shows in the expectation.
        for (const QVariant& x : r)
            v << x.toString();
        out << v.join(u'|');
    }
    return out.join(u'\n');
}

} // namespace tarvik
