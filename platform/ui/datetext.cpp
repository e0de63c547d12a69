/*
 * Decides from a caption whether a field holds a date or time, and turns stored digits into a
 * readable date.
 */
#include "platform/ui/datetext.h"

#include <QDate>
#include <QDateTime>

namespace tarvik {

bool CaptionNamesADate(const QString& caption) {
    const QString c = caption.trimmed();
    return c.contains(QStringLiteral("日期")) || c.contains(QStringLiteral("时间")) ||
           c.endsWith(QStringLiteral("日")) || c.endsWith(QStringLiteral("时"));
}

QString StoredDateShown(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 8 && t.size() != 14) return QString();
    // ASCII digits only; the calendar check follows, so "20261224" gives "2026/12/24" while
    // "20260230" has the right length but gives a null string.
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QString();
    if (t.size() == 8) {
        const QDate day = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        return day.isValid() ? day.toString(QStringLiteral("yyyy/MM/dd")) : QString();
    }
    const QDateTime stamp = QDateTime::fromString(t, QStringLiteral("yyyyMMddHHmmss"));
    return stamp.isValid() ? stamp.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

} // namespace tarvik
