#pragma once

#include "platform/data/delta.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tarvik {

// The applies of the last minutes by the id their client gave them, so that a client that lost
// the answer to an apply (its connection dropped) can ask again and hear the first result instead
// of having the rows written twice. Only committed applies are remembered: one that wrote nothing
// may simply run again.
class ApplyRegistry {
  public:
    // Runs apply unless an apply of that id committed already (then answers its result); waits
    // while one of that id is running. cancel set while waiting makes it throw DatabaseError.
    ApplyResult once(const QString& id, const std::atomic<bool>& cancel,
                     const std::function<ApplyResult()>& apply);
    // The same for a save of several datasets (committed when all its results are).
    QVector<ApplyResult> onceBatch(const QString& id, const std::atomic<bool>& cancel,
                                   const std::function<QVector<ApplyResult>()>& apply);

    // How long and how many results are kept.
    static constexpr qint64 kKeepMs = 15 * 60 * 1000;
    static constexpr int kMaxKept = 100000;

  private:
    struct Entry {
        bool running = true;
        QVector<ApplyResult> results;
        qint64 at = 0;
    };
    void prune();
    std::mutex mutex_;
    std::condition_variable changed_;
    QHash<QString, Entry> entries_;
    QElapsedTimer clock_;
    qint64 pruned_ = 0;
};

} // namespace tarvik
