/*
 * Cuts a trimmed stamp of fourteen digits at fixed positions and joins the parts; other text comes
 * back untrimmed, just as given.
 */
#include "platform/text/stamps.h"

namespace tarvik {

QString StampText(const QString& stamp, QChar dateSeparator) {
    const QString t = stamp.trimmed();
    if (t.size() != 14) return stamp;
    for (const QChar c : t)
        if (!c.isDigit()) return stamp;
    return t.left(4) + dateSeparator + t.mid(4, 2) + dateSeparator + t.mid(6, 2) + QLatin1Char(' ') + t.mid(8, 2) +
           QLatin1Char(':') + t.mid(10, 2) + QLatin1Char(':') + t.mid(12, 2);
}

} // namespace tarvik
