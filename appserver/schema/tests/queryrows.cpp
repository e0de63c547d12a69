#include "queryrows.h"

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
    return out.join(QLatin1Char(','));
}

} // namespace tarvik
