#pragma once

#include "platform/data/delta.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace tarvik {

class Database;

// Saves by the id their client gave them, so that a client that lost the answer to a save (its
// connection dropped) can ask again and hear the first result instead of having the rows written
// twice, also after the server was restarted. A committed save is recorded in the database in its
// own transaction (sys_applied: the id, a digest of the request and the results); the last minutes'
// are also kept here. A save that wrote nothing is not recorded: it may simply run again. An id
// that comes again with other content is refused.
class ApplyRegistry {
  public:
    // Runs apply unless a save of that id is known already (then answers its results); waits while
    // one of that id is running. Throws ServerError when the id is known with another digest, and
    // DatabaseError when cancel is set while waiting.
    QVector<ApplyResult> once(const QString& id, const QByteArray& digest, const std::atomic<bool>& cancel,
                              const std::function<QVector<ApplyResult>()>& apply);

    // The record of the database db belongs to, created when missing: once per store of the server
    // (null: the dealer database), whichever store's save comes first.
    void ensureTable(Database& db, const void* store);
    // The results recorded for id; none when it is not recorded. Throws ServerError when it is
    // recorded with another digest.
    static std::optional<QVector<ApplyResult>> recorded(Database& db, const QString& id, const QByteArray& digest);
    // Records a save inside its open transaction (its results as committed).
    static void record(Database& db, const QString& id, const QByteArray& digest,
                       const QVector<ApplyResult>& results);

    // How long and how many results are kept in memory, and how long in the database.
    static constexpr qint64 kKeepMs = 15 * 60 * 1000;
    static constexpr int kMaxKept = 100000;
    static constexpr int kRecordDays = 7;

  private:
    struct Entry {
        bool running = true;
        QByteArray digest;
        QVector<ApplyResult> results;
        qint64 at = 0;
    };
    void prune();
    std::mutex mutex_;
    std::condition_variable changed_;
    QHash<QString, Entry> entries_;
    QElapsedTimer clock_;
    qint64 pruned_ = 0;
    QSet<const void*> tablesReady_; // under mutex_
};

} // namespace tarvik
