/*
 * Lets a save with a given id take effect once and answers repeats with its first results. In
 * memory, once() claims the id, runs the save without the lock and then either keeps the results
 * or frees the id. In the database, ensureTable has to come before recorded and record, which use
 * its table. mutex_ guards the kept entries, the time of the last pruning and the set of prepared
 * stores.
 */
#include "appserver/applyregistry.h"

#include "appserver/backend/database.h"
#include "platform/remote/wire.h"

#include <QCborValue>
#include <QDateTime>
#include <algorithm>

namespace tarvik {

namespace {

[[noreturn]] void refuseReused(const QString& id) {
    throw ServerError(QStringLiteral("保存标识 %1 已用于另一次内容不同的保存").arg(id));
}

} // namespace

QVector<ApplyResult> ApplyRegistry::once(const QString& id, const QByteArray& digest,
                                         const std::atomic<bool>& cancel,
                                         const std::function<QVector<ApplyResult>()>& apply) {
    std::unique_lock lock(mutex_);
    if (!clock_.isValid()) clock_.start();
    // The id is looked up afresh after every wait, since the map may have changed. If the first
    // try failed, its entry is gone and this caller runs the save itself.
    for (;;) {
        auto it = entries_.constFind(id);
        if (it == entries_.constEnd()) break;
        if (it->digest != digest) refuseReused(id);
        if (!it->running) return it->results;
        // The first try still runs (its client went away meanwhile): its outcome decides.
        if (cancel) throw DatabaseError(QStringLiteral("操作已取消"));
        // The wait is short because setting cancel does not wake it.
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    // Entered as running before the lock is released, so a second request with this id waits while
    // saves with other ids proceed.
    entries_.insert(id, Entry{true, digest, {}, 0});
    lock.unlock();
    QVector<ApplyResult> results;
    try {
        results = apply();
    } catch (...) {
        // The id is freed and the waiters woken, so one of them can try again.
        lock.lock();
        entries_.remove(id);
        changed_.notify_all();
        throw;
    }
    lock.lock();
    // No results, or one row not committed, means the id is not kept.
    const bool committed =
        !results.isEmpty() &&
        std::all_of(results.cbegin(), results.cend(), [](const ApplyResult& r) { return r.committed; });
    if (committed) {
        // Pruning skips running entries, so this save's own entry, not yet marked finished,
        // survives it.
        if (entries_.size() > kMaxKept || clock_.elapsed() - pruned_ > 60000) prune();
        Entry& e = entries_[id];
        e.running = false;
        e.digest = digest;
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
        // Entries at the cut go too: finishing times 10, 20, 30 and 40 give a cut of 30, and only
        // 40 stays.
        const qint64 cut = ages.isEmpty() ? 0 : ages.at(ages.size() / 2);
        for (auto it = entries_.begin(); it != entries_.end();)
            it = !it->running && it->at <= cut ? entries_.erase(it) : std::next(it);
    }
}

void ApplyRegistry::ensureTable(Database& db, const void* store) {
    {
        std::lock_guard lock(mutex_);
        if (tablesReady_.contains(store)) return;
    }
    // The lock is not held here, so two first saves may both arrive; creating the table if missing
    // makes the second harmless.
    Transaction txn(db, true);
    db.exec(QStringLiteral("create table if not exists sys_applied (applyid varchar(64) primary key, "
                           "digest varchar(64) not null, results text not null, saved varchar(19) not null)"));
    // Records older than a few days are no longer asked for.
    db.exec(QStringLiteral("delete from sys_applied where saved < ?1"),
            {QDateTime::currentDateTimeUtc().addDays(-kRecordDays).toString(QLatin1String(kDateTimeFormat))});
    txn.commit();
    std::lock_guard lock(mutex_);
    // Marked only after the commit, so a failure above leaves the store to be prepared next time.
    tablesReady_.insert(store);
}

std::optional<QVector<ApplyResult>> ApplyRegistry::recorded(Database& db, const QString& id,
                                                            const QByteArray& digest) {
    auto st = db.prepare(QStringLiteral("select digest, results from sys_applied where applyid = ?1"));
    st->bind(1, id);
    if (!st->step()) return std::nullopt;
    if (st->textValue(0).toLatin1() != digest) refuseReused(id);
    // An unreadable record is an error rather than "not recorded", which would let the rows be
    // written twice.
    try {
        return wire::toApplyResults(QCborValue::fromCbor(QByteArray::fromBase64(st->textValue(1).toLatin1())));
    } catch (const Error&) {
        throw ServerError(QStringLiteral("保存标识 %1 的记录已损坏").arg(id));
    }
}

void ApplyRegistry::record(Database& db, const QString& id, const QByteArray& digest,
                           const QVector<ApplyResult>& results) {
    // The results are marked before the transaction has committed. That holds because the record
    // is rolled back with the rows, and the primary key refuses a second record of one id.
    QVector<ApplyResult> committed = results;
    for (ApplyResult& r : committed)
        r.committed = true;
    db.exec(QStringLiteral("insert into sys_applied (applyid, digest, results, saved) values (?1, ?2, ?3, ?4)"),
            {id, QString::fromLatin1(digest),
             QString::fromLatin1(wire::fromApplyResults(committed).toCbor().toBase64()),
             QDateTime::currentDateTimeUtc().toString(QLatin1String(kDateTimeFormat))});
}

} // namespace tarvik
