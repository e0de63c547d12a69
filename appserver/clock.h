#pragma once

#include <QDateTime>
#include <optional>

namespace tarvik {

// The server's clock. Every date and time the server hands out (methods, sys_date() and friends in
// SQL, document numbers) is read here, so that tests can fix it.
class Clock {
  public:
    static QDateTime now();
    // Fixes the clock at a moment (it stands still) until clearFixed().
    static void setFixed(const QDateTime& moment);
    static void clearFixed();
    static std::optional<QDateTime> fixed();

    static QString date() { return now().toString(QStringLiteral("yyyyMMdd")); }
    static QString time() { return now().toString(QStringLiteral("HHmmss")); }
    static QString stamp() { return now().toString(QStringLiteral("yyyyMMddHHmmss")); }
};

} // namespace tarvik
