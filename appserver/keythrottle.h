#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <algorithm>
#include <mutex>

namespace tarvik {

// Failed access keys by peer address: after a few, each further try must wait longer (up to a
// minute), whatever the number of connections it comes on.
class KeyThrottle {
  public:
    KeyThrottle(int freeFailures, int firstWaitMs) : free_(freeFailures), firstWait_(firstWaitMs) {
        clock_.start();
    }

    bool allowed(const QString& address) {
        std::lock_guard lock(mutex_);
        auto it = entries_.constFind(address);
        return it == entries_.constEnd() || clock_.elapsed() >= it->blockedUntil;
    }
    void failed(const QString& address) {
        std::lock_guard lock(mutex_);
        if (entries_.size() > kMaxEntries) prune();
        Entry& e = entries_[address];
        e.last = clock_.elapsed();
        ++e.failures;
        if (e.failures >= free_) {
            const int step = std::min(e.failures - free_, 8);
            e.blockedUntil = e.last + std::min<qint64>(qint64(firstWait_) << step, 60000);
        }
    }
    void succeeded(const QString& address) {
        std::lock_guard lock(mutex_);
        entries_.remove(address);
    }

  private:
    struct Entry {
        int failures = 0;
        qint64 last = 0;
        qint64 blockedUntil = 0;
    };
    static constexpr int kMaxEntries = 16384;
    // Forgets addresses that have been quiet for a quarter of an hour.
    void prune() {
        const qint64 now = clock_.elapsed();
        for (auto it = entries_.begin(); it != entries_.end();)
            it = now - it->last > 15 * 60 * 1000 ? entries_.erase(it) : std::next(it);
        if (entries_.size() > kMaxEntries) entries_.clear();
    }
    std::mutex mutex_;
    QHash<QString, Entry> entries_;
    QElapsedTimer clock_;
    int free_;
    int firstWait_;
};

} // namespace tarvik
