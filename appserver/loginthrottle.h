#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvik {

// Wrong passwords by operator and peer address, and by peer address alone. After a few wrong
// passwords for an operator from one address, the next attempt for that operator from that address
// must wait, twice as long after every further wrong one, up to a short limit; after more wrong
// passwords from one address, for whatever operators, every attempt from that address waits the
// same way, up to a longer limit. An attempt made during the wait is refused without its password
// being looked at, and is no failure of its own. Wrong passwords from one address therefore never
// make an attempt from another address wait: the right user elsewhere is never kept out. The right
// password forgets the operator's failures from that address (not the address's own count, which
// one login of the guesser's own would otherwise clear); failures are forgotten after a quarter of
// an hour without another.
class LoginThrottle {
  public:
    struct Rule {
        int freeFailures;
        int firstWaitMs;
        int longestWaitMs;
    };
    static constexpr Rule kOperator{3, 1000, 30 * 1000}; // an operator from one address
    static constexpr Rule kAddress{10, 1000, 60 * 1000}; // one address, any operators
    static constexpr qint64 kForgetMs = 15 * 60 * 1000;
    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;

    LoginThrottle() {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        now_ = [timer] { return timer->elapsed(); };
    }
    // Another clock (tests that step the time).
    void setClock(Clock now) {
        std::lock_guard lock(mutex_);
        now_ = std::move(now);
    }

    // Milliseconds the attempt must still wait (0: it may go on). An empty address (a session in
    // the server's own process) has no count of its own.
    qint64 waitFor(const QString& op, const QString& address) {
        std::lock_guard lock(mutex_);
        const qint64 now = now_();
        return std::max(left(pairs_, pairKey(op, address), now),
                        address.isEmpty() ? qint64(0) : left(addresses_, address, now));
    }
    void failed(const QString& op, const QString& address) {
        std::lock_guard lock(mutex_);
        const qint64 now = now_();
        fail(pairs_, pairKey(op, address), kOperator, now);
        if (!address.isEmpty()) fail(addresses_, address, kAddress, now);
    }
    void succeeded(const QString& op, const QString& address) {
        std::lock_guard lock(mutex_);
        pairs_.remove(pairKey(op, address));
    }
    // Forgets every failure (tests that try one wrong password after another as first attempts).
    void clear() {
        std::lock_guard lock(mutex_);
        pairs_.clear();
        addresses_.clear();
    }

  private:
    struct Entry {
        int failures = 0;
        qint64 last = 0;
        qint64 blockedUntil = 0;
    };
    static constexpr int kMaxEntries = 16384;

    static QString pairKey(const QString& op, const QString& address) { return op + QChar(0) + address; }
    static qint64 left(const QHash<QString, Entry>& entries, const QString& key, qint64 now) {
        auto it = entries.constFind(key);
        return it == entries.constEnd() ? 0 : std::max<qint64>(0, it->blockedUntil - now);
    }
    static void fail(QHash<QString, Entry>& entries, const QString& key, const Rule& rule, qint64 now) {
        if (entries.size() >= kMaxEntries && !entries.contains(key)) makeRoom(entries, now);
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
    // Forgets the quiet entries; when all are recent, the older half, so that a flood of new names
    // forgets the oldest failures instead of every failure at once.
    static void makeRoom(QHash<QString, Entry>& entries, qint64 now) {
        for (auto it = entries.begin(); it != entries.end();)
            it = now - it->last > kForgetMs ? entries.erase(it) : std::next(it);
        if (entries.size() < kMaxEntries) return;
        std::vector<qint64> lasts;
        lasts.reserve(size_t(entries.size()));
        for (const Entry& e : entries)
            lasts.push_back(e.last);
        auto middle = lasts.begin() + qsizetype(lasts.size() / 2);
        std::nth_element(lasts.begin(), middle, lasts.end());
        const qint64 cut = *middle;
        for (auto it = entries.begin(); it != entries.end();)
            it = it->last <= cut ? entries.erase(it) : std::next(it);
    }

    std::mutex mutex_;
    QHash<QString, Entry> pairs_, addresses_;
    Clock now_;
};

} // namespace tarvik
