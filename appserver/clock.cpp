/*
 * Returns the system's local time, or the fixed moment while one is set; one mutex guards that
 * moment, so threads may set, clear and read it at once.
 */
#include "appserver/clock.h"

#include <QMutex>

namespace tarvik {

namespace {
QMutex g_clockMutex;
std::optional<QDateTime> g_fixed;
} // namespace

QDateTime Clock::now() {
    {
        QMutexLocker lock(&g_clockMutex);
        if (g_fixed) return *g_fixed;
    }
    return QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment) {
    QMutexLocker lock(&g_clockMutex);
    g_fixed = moment;
}

void Clock::clearFixed() {
    QMutexLocker lock(&g_clockMutex);
    g_fixed.reset();
}

std::optional<QDateTime> Clock::fixed() {
    QMutexLocker lock(&g_clockMutex);
    return g_fixed;
}

} // namespace tarvik
