#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <algorithm>
#include <mutex>

namespace tarvik {

// Wrong passwords by operator and by peer address: after a few, the next attempt of that operator,
// or from that address, must wait, twice as long after every further wrong one, up to a short
// limit. An attempt made during the wait is refused without its password being looked at, and is no
// failure of its own: the right user waits at most that limit. The right password forgets the
// operator's failures.
class LoginThrottle {
  public:
    struct Rule {
        int freeFailures;
        int firstWaitMs;
        int longestWaitMs;
    };
    static constexpr Rule kOperator{3, 1000, 30 * 1000};
    static constexpr Rule kAddress{10, 1000, 60 * 1000};

    LoginThrottle() { clock_.start(); }

    // Milliseconds the attempt must still wait (0: it may go on).
    qint64 waitFor(const QString& op, const QString& address) {
        std::lock_guard lock(mutex_);
        const qint64 now = clock_.elapsed();
        return std::max(left(operators_, op, now), left(addresses_, address, now));
    }
    void failed(const QString& op, const QString& address) {
        std::lock_guard lock(mutex_);
        const qint64 now = clock_.elapsed();
        fail(operators_, op, kOperator, now);
        fail(addresses_, address, kAddress, now);
    }
    void succeeded(const QString& op) {
        std::lock_guard lock(mutex_);
        operators_.remove(op);
    }
    // Forgets every failure (tests that try one wrong password after another as first attempts).
    void clear() {
        std::lock_guard lock(mutex_);
        operators_.clear();
        addresses_.clear();
    }

  private:
    struct Entry {
        int failures = 0;
        qint64 last = 0;
        qint64 blockedUntil = 0;
    };
    static constexpr int kMaxEntries = 16384;
    static constexpr qint64 kForgetMs = 15 * 60 * 1000;

    static qint64 left(const QHash<QString, Entry>& entries, const QString& key, qint64 now) {
        if (key.isEmpty()) return 0;
        auto it = entries.constFind(key);
        return it == entries.constEnd() ? 0 : std::max<qint64>(0, it->blockedUntil - now);
    }
    static void fail(QHash<QString, Entry>& entries, const QString& key, const Rule& rule, qint64 now) {
        if (key.isEmpty()) return;
        if (entries.size() > kMaxEntries) {
            for (auto it = entries.begin(); it != entries.end();)
                it = now - it->last > kForgetMs ? entries.erase(it) : std::next(it);
            if (entries.size() > kMaxEntries) entries.clear();
        }
        Entry& e = entries[key];
        // Failures long ago are forgotten.
        if (e.failures > 0 && now - e.last > kForgetMs) e = Entry();
        e.last = now;
        ++e.failures;
        if (e.failures >= rule.freeFailures) {
            const int step = std::min(e.failures - rule.freeFailures, 16);
            e.blockedUntil = now + std::min<qint64>(qint64(rule.firstWaitMs) << step, rule.longestWaitMs);
        }
    }

    std::mutex mutex_;
    QHash<QString, Entry> operators_, addresses_;
    QElapsedTimer clock_;
};

} // namespace tarvik
