#pragma once

// Connections to one database shared by the sessions of a server: a call borrows one and gives it
// back at its end, so idle clients hold none. The dealer database has one pool, a store of its own
// (the hotline store) another.

#include "appserver/backend/database.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvik {

class DatabasePool {
  public:
    using Opener = std::function<std::unique_ptr<Database>()>;
    // open makes a new connection (throws DatabaseError when it cannot).
    explicit DatabasePool(Opener open) : open_(std::move(open)) {}

    // At most max() connections are open at once; a call waits for one (cancel, when set while it
    // waits, makes it throw). Every connection shares the pool's write gate, so that saves wait
    // their turn.
    std::unique_ptr<Database> acquire(const std::atomic<bool>& cancel);
    // Rolls back what the borrower left open and keeps the connection for the next one, unless it is
    // broken or the pool is smaller now.
    void release(std::unique_ptr<Database> db);
    // A connection opened already (the first one, which checked the database at the start).
    void keep(std::unique_ptr<Database> db);
    // Opens one more connection, readies it with ready (when given) and keeps it for the next
    // borrower, while fewer than n (and fewer than max()) are open; false when that many are open
    // already. Throws what open and ready throw.
    bool openIdle(int n, const std::function<void(Database&)>& ready = {});
    void setMax(int n);
    int max() const;
    // Connections open now (idle in the pool or in use).
    int open() const;
    // Calls waiting for a connection now.
    int waiting() const { return waiting_; }
    const std::shared_ptr<WriteGate>& writeGate() const { return writeGate_; }

  private:
    Opener open_;
    std::shared_ptr<WriteGate> writeGate_ = std::make_shared<WriteGate>();
    mutable std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<Database>> idle_;
    int openCount_ = 0;
    std::atomic<int> waiting_{0};
    int max_ = 24;
};

} // namespace tarvik
