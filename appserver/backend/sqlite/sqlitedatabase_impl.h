#pragma once

// What the units of the SQLite connection share (sqlitedatabase.cpp: the connection, its functions,
// scripts, transactions and the descriptions of tables; sqlitestatement.cpp: a statement bound,
// stepped and read; sqliteguard.cpp: statements prepared, and judged under a client's rules;
// sqlitescope.cpp: the dealer scope's triggers and the objects every connection makes). Callers
// outside this folder use sqlitedatabase.h.

#include "appserver/backend/sqlite/sqlitedatabase.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace tarvik {

namespace sqlite {

// The database's text; a refused row in the words of every backend (backend/refusals.h).
QString errorText(sqlite3* db, int rc);

// Hands SQLite's questions to the connection's active guard.
int authorize(void* self, int action, const char* a, const char* b, const char* database,
              const char* trigger);

// A value handed to a function called from SQL, as its storage class: null, qint64, double, QString
// or QByteArray.
QVariant argumentValue(sqlite3_value* v);

// How often a statement is prepared again for tables whose dealer-scope triggers it made: once per
// table it writes that the connection did not know yet.
constexpr int kMaxScopeTries = 256;

// Sets the connection's active guard for a scope.
class ActiveGuard {
  public:
    ActiveGuard(StatementGuard*& slot, StatementGuard* guard) : slot_(slot), was_(slot) { slot_ = guard; }
    ~ActiveGuard() { slot_ = was_; }
    ActiveGuard(const ActiveGuard&) = delete;
    ActiveGuard& operator=(const ActiveGuard&) = delete;

  private:
    StatementGuard*& slot_;
    StatementGuard* was_;
};

} // namespace sqlite

class SqliteDatabase::StatementCache {
  public:
    struct Entry {
        QString sql;
        sqlite3_stmt* st = nullptr;
        QString rest;
        std::shared_ptr<const StatementNote> note;
        int notePrepared = 0; // how often SQLite had prepared the statement anew when the note was written
    };

    ~StatementCache() {
        for (const Entry& e : idle_)
            sqlite3_finalize(e.st);
    }
    // An idle statement prepared from sql, taken out of the cache; false when there is none.
    bool take(const QString& sql, Entry* out) {
        for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
            if (it->sql == sql) {
                *out = std::move(*it);
                idle_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }
    // A finished statement back for later use (reset, its bindings cleared); the least recently
    // used is finalized when there are too many.
    void give(Entry e) {
        sqlite3_reset(e.st);
        sqlite3_clear_bindings(e.st);
        idle_.push_back(std::move(e));
        if (idle_.size() > kMaxIdle) {
            sqlite3_finalize(idle_.front().st);
            idle_.erase(idle_.begin());
        }
    }

  private:
    static constexpr size_t kMaxIdle = 32;
    std::vector<Entry> idle_;
};

namespace sqlite {

// A statement of owner's (on its handle db) from a cache entry, given back to cache when it goes;
// slot is the connection's active guard, set to guard while it steps.
std::unique_ptr<Statement> newStatement(SqliteDatabase* owner, sqlite3* db,
                                        SqliteDatabase::StatementCache::Entry entry,
                                        std::weak_ptr<SqliteDatabase::StatementCache> cache,
                                        StatementGuard*& slot, StatementGuard* guard);

} // namespace sqlite

} // namespace tarvik
