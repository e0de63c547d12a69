#include "appserver/clock.h"

#include <QMutex>

namespace tarvik {

namespace {
QMutex g_mutex;
std::optional<QDateTime> g_fixed;
} // namespace

QDateTime Clock::now() {
    {
        QMutexLocker lock(&g_mutex);
        if (g_fixed) return *g_fixed;
    }
    return QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment) {
    QMutexLocker lock(&g_mutex);
    g_fixed = moment;
}

void Clock::clearFixed() {
    QMutexLocker lock(&g_mutex);
    g_fixed.reset();
}

std::optional<QDateTime> Clock::fixed() {
    QMutexLocker lock(&g_mutex);
    return g_fixed;
}

} // namespace tarvik
