/*
 * Lends out database connections up to a maximum and cleans them before they are lent again.
 * openCount_ covers idle, lent and still opening connections, so a place is claimed under the
 * mutex before open_ runs without it, and given back if that fails.
 */
#include "appserver/databasepool.h"

#include <algorithm>
#include <chrono>

namespace tarvik {

std::unique_ptr<Database> DatabasePool::acquire(const std::atomic<bool>& cancel) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (cancel) throw DatabaseError(QStringLiteral("操作已取消"));
        if (!idle_.empty()) {
            std::unique_ptr<Database> db = std::move(idle_.back());
            idle_.pop_back();
            return db;
        }
        if (openCount_ < max_) break;
        ++waiting_;
        // Waits 50 ms at most, so that cancel is looked at again even when no connection comes
        // free.
        free_.wait_for(lock, std::chrono::milliseconds(50));
        --waiting_;
    }
    ++openCount_;
    lock.unlock();
    try {
        std::unique_ptr<Database> db = open_();
        db->setWriteGate(writeGate_);
        return db;
    } catch (...) {
        lock.lock();
        --openCount_;
        free_.notify_one();
        throw;
    }
}

void DatabasePool::release(std::unique_ptr<Database> db) {
    if (!db) return;
    try {
        db->rollback();
    } catch (...) {
    }
    db->clearInterrupt();
    bool reset = true;
    try {
        // The next borrower is held to its own dealer, or to none.
        db->setSessionDealer(QString());
        db->resetSession();
    } catch (...) {
        reset = false;
    }
    // A failed rollback is ignored above, but a connection still in a transaction is not kept.
    const bool keepIt = reset && db->usable() && !db->inTransaction();
    std::lock_guard lock(mutex_);
    if (keepIt && openCount_ <= max_)
        idle_.push_back(std::move(db));
    else
        --openCount_;
    free_.notify_one();
}

// Takes in a connection opened elsewhere and counts it without comparing with max_.
void DatabasePool::keep(std::unique_ptr<Database> db) {
    db->setWriteGate(writeGate_);
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
    ++openCount_;
}

bool DatabasePool::openIdle(int n, const std::function<void(Database&)>& ready) {
    {
        std::lock_guard lock(mutex_);
        // With n = 5 and max_ = 3 it stops at three connections, lent ones included.
        if (openCount_ >= std::min(n, max_)) return false;
        ++openCount_;
    }
    std::unique_ptr<Database> db;
    try {
        db = open_();
        db->setWriteGate(writeGate_);
        if (ready) ready(*db);
    } catch (...) {
        db.reset();
        std::lock_guard lock(mutex_);
        --openCount_;
        free_.notify_one();
        throw;
    }
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
    free_.notify_one();
    return true;
}

void DatabasePool::setMax(int n) {
    std::lock_guard lock(mutex_);
    max_ = std::max(1, n);
    // Only idle connections can be closed here; lent ones above the new maximum are closed by
    // release.
    while (openCount_ > max_ && !idle_.empty()) {
        idle_.pop_back();
        --openCount_;
    }
}

int DatabasePool::max() const {
    std::lock_guard lock(mutex_);
    return max_;
}

int DatabasePool::open() const {
    std::lock_guard lock(mutex_);
    return openCount_;
}

} // namespace tarvik
