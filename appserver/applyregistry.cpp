#include "appserver/applyregistry.h"

#include "appserver/backend/database.h"

#include <algorithm>

namespace tarvik {

ApplyResult ApplyRegistry::once(const QString& id, const std::atomic<bool>& cancel,
                                const std::function<ApplyResult()>& apply) {
    return onceBatch(id, cancel, [&] { return QVector<ApplyResult>{apply()}; }).first();
}

QVector<ApplyResult> ApplyRegistry::onceBatch(const QString& id, const std::atomic<bool>& cancel,
                                              const std::function<QVector<ApplyResult>()>& apply) {
    std::unique_lock lock(mutex_);
    if (!clock_.isValid()) clock_.start();
    for (;;) {
        auto it = entries_.constFind(id);
        if (it == entries_.constEnd()) break;
        if (!it->running) return it->results;
        // The first try still runs (its client went away meanwhile): its outcome decides.
        if (cancel) throw DatabaseError(QStringLiteral("操作已取消"));
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    entries_.insert(id, Entry());
    lock.unlock();
    QVector<ApplyResult> results;
    try {
        results = apply();
    } catch (...) {
        lock.lock();
        entries_.remove(id);
        changed_.notify_all();
        throw;
    }
    lock.lock();
    const bool committed =
        !results.isEmpty() &&
        std::all_of(results.cbegin(), results.cend(), [](const ApplyResult& r) { return r.committed; });
    if (committed) {
        if (entries_.size() > kMaxKept || clock_.elapsed() - pruned_ > 60000) prune();
        Entry& e = entries_[id];
        e.running = false;
        e.results = results;
        e.at = clock_.elapsed();
    } else {
        entries_.remove(id);
    }
    changed_.notify_all();
    return results;
}

void ApplyRegistry::prune() {
    const qint64 now = clock_.elapsed();
    pruned_ = now;
    for (auto it = entries_.begin(); it != entries_.end();)
        it = !it->running && now - it->at > kKeepMs ? entries_.erase(it) : std::next(it);
    // Still too many: the oldest half goes.
    if (entries_.size() > kMaxKept) {
        QList<qint64> ages;
        for (const Entry& e : entries_)
            if (!e.running) ages << e.at;
        std::sort(ages.begin(), ages.end());
        const qint64 cut = ages.isEmpty() ? 0 : ages.at(ages.size() / 2);
        for (auto it = entries_.begin(); it != entries_.end();)
            it = !it->running && it->at <= cut ? entries_.erase(it) : std::next(it);
    }
}

} // namespace tarvik
