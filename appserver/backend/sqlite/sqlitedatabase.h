#pragma once

#include "appserver/backend/database.h"

#include <QDeadlineTimer>
#include <QHash>
#include <array>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace tarvik {

// A connection to an SQLite database file: WAL journal, a busy timeout of ten seconds (writers wait
// for each other), foreign keys off, recursive triggers on (so that the rows a REPLACE removes fire
// their delete triggers), the clock functions sys_date(), sys_time(), sys_stamp(), and
// the scalar functions the server adds (addFunctions).
// The after-sales store (see aftersalesstore.h) is attached to every connection.
//
// SQLite lets no view or trigger of the dealer database reach another database unless it is a TEMP
// object of one connection. Those that reach the store are therefore recorded in the table
// sys_connection_objects and made as TEMP objects on every connection: when it opens, and again
// whenever the record changed (the file's user_version, set to a new random number by every change,
// is checked when a transaction begins and before a statement outside one).
class SqliteDatabase : public Database {
  public:
    // Opens (and with create, creates) the file and attaches the store: afterSalesFile, else the one
    // the settings name for path. Without create a missing or unwritable store is refused.
    // Throws DatabaseError.
    // afterSalesFile kNoStore attaches an empty store in memory in its place.
    explicit SqliteDatabase(const QString& path, bool create = false,
                            const QString& afterSalesFile = QString());
    static constexpr const char* kNoStore = ":memory:";
    // The connection's main database file.
    QString fileName() const;
    ~SqliteDatabase() override;

    QString dialect() const override { return QStringLiteral("sqlite"); }
    std::unique_ptr<Statement> prepare(const QString& sql, QString* rest = nullptr) override;
    std::unique_ptr<Statement> prepareChecked(const QString& sql, QString* rest,
                                              StatementGuard* guard) override;
    void execScript(const QString& sql) override;
    void begin(bool write) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    QString lastError() const override;
    bool tableExists(const QString& table) override;
    QVector<ColumnInfo> columns(const QString& table) override;
    QString quoteIdentifier(const QString& name) const override;
    void resetSession() override;
    void relaxCommitSync() override;
    // Holds the connection to the dealer scope (backend/dealerscope.h) from the first dealer set on it.
    void setSessionDealer(const QString& dealer) override;

    sqlite3* handle() const { return db_; }
    // Makes the functions callable from SQL on this connection (the server adds its own to every
    // connection it opens). A function reads through this connection while its statement runs.
    void addFunctions(const QVector<SqlFunction>& functions);
    // How long a statement waits for another connection's lock before it fails (10 s by default).
    void setBusyTimeout(int ms);

    // The name the store is attached under.
    const QString& storeName() const { return store_; }
    // Records a view or trigger that reaches the store ("view" or "trigger", its name, for a trigger its
    // table, and its plain "create view"/"create trigger" text) in place of one of that name, and makes
    // it on this connection; other connections make it before their next work. Inside the caller's
    // transaction.
    void putConnectionObject(const QString& type, const QString& name, const QString& table,
                             const QString& sql);
    // Removes the recorded objects named `name` (and with parts, those named name_...). Answers whether
    // there were any.
    bool dropConnectionObjects(const QString& name, bool withParts);
    // Makes this connection's recorded objects again (after a table they belong to was made anew).
    void remakeConnectionObjects();

    class StatementCache;
    // The guard that judges what SQLite asks now: set while a checked statement is prepared or
    // stepped (SQLite prepares a statement again when the schema changed under it).
    StatementGuard* activeGuard = nullptr;

    // The dealer scope's TEMP triggers are made a table at a time, when a statement that writes the
    // table (itself or through a trigger) is first prepared on the connection once a dealer was set
    // on it: a new connection makes the few its sessions write instead of all of them. SQLite asks
    // the authorizer about every table a statement writes as it prepares the statement (again when
    // it prepares it anew after a schema change); a table not known yet is refused there and noted,
    // and the statement is prepared again once its triggers are made (or the table is found to be
    // no dealer's). True when the write may be prepared now.
    bool scopeAllowsWrite(const char* table, const char* database);
    // Before a statement is prepared or starts: what the connection knows of its triggers is read
    // again when the schema changed (a rollback undoes triggers made inside a transaction).
    void syncScope();
    // Makes the triggers of the tables the authorizer refused since forgetScopeAsked(); false when
    // there were none.
    bool learnScope();
    void forgetScopeAsked() { scopeAsked_.clear(); }
    // While a statement that replaces conflicting rows (REPLACE, INSERT OR REPLACE, UPDATE OR
    // REPLACE) is prepared under rules: notes a table it writes itself (not through a trigger).
    void noteReplaced(const char* table);
    // Steps a statement; with doubt, a write SQLite prepares anew meanwhile is refused whatever the
    // connection knows, until it read what it holds again (learnScope).
    int stepDoubtingScope(sqlite3_stmt* st, bool doubt);

  protected:
    void interruptBackend() override;
    void applyStatementTimeLimit(int ms) override;

  private:
    [[noreturn]] void fail(int rc) const;
    struct Function {
        SqliteDatabase* db;
        SqlFunction fn;
    };
    static void callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    void attachStore(const QString& file, bool create);
    // Makes this connection's TEMP objects match the record when it changed since the last time, and
    // the dealer scope's triggers when a dealer is set and the schema changed since they were made.
    void syncConnectionObjects();
    void syncRecordedObjects();
    static void sessionDealerFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    static void dealerCheckFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    void recordChanged();
    // Empties the table caches when the schema (main or temp) changed since they were filled.
    void checkSchemaVersion();

    sqlite3* db_ = nullptr;
    // When the statement prepared last has run too long (with a time limit).
    QDeadlineTimer deadline_;
    // Finished statements kept prepared for the next use of the same text: lists are opened with the
    // same statements again and again, and preparing costs as much as reading a short list.
    std::shared_ptr<StatementCache> statements_;
    // What tableExists() and columns() found, valid for schemaVersions_ (main, temp, store), which
    // statements kept prepared read.
    std::array<qint64, 3> schemaVersions_{-1, -1, -1};
    std::array<sqlite3_stmt*, 3> schemaVersionReaders_{nullptr, nullptr, nullptr};
    QHash<QString, bool> tableExists_;
    QHash<QString, QVector<ColumnInfo>> columns_;
    QString store_;
    sqlite3_stmt* generation_ = nullptr; // "pragma main.user_version", kept prepared
    // "pragma main.schema_version" and "pragma temp.schema_version", kept prepared, and what they
    // answered when scopeKnown_ was last right (a rollback that undid triggers, a table made anew
    // that took its own with it, another connection's schema change, change them).
    std::array<qint64, 2> scopeVersions();
    std::array<sqlite3_stmt*, 2> scopeVersionReaders_{nullptr, nullptr};
    std::array<qint64, 2> scopedAt_{-1, -1};
    bool scopeArmed_ = false;   // a dealer was set on the connection once
    bool scopeDoubted_ = false; // a write statement starts: what is known is not trusted
    bool scoping_ = false;
    // Tables of the main database by lower-case name: true when their triggers are made on the
    // connection, false when they are no dealer's (or no table); the tables the authorizer refused.
    QHash<QString, bool> scopeKnown_;
    QStringList scopeAsked_;
    // Tables whose triggers were made inside a transaction: made again outside one once a rollback
    // took them away.
    QStringList scopeRemake_;
    // What a cursor on the b-tree of that root page (in the database of that number) reads: its table
    // and, by their places in its records, the columns (of an index: the table's columns it holds).
    struct RootColumns {
        QString table;
        QStringList columns;
    };
    RootColumns rootColumns(int database, int root);
    QHash<QString, RootColumns> roots_; // by "database/root/schema version"

    // The columns the program of a statement prepared under rules reads from tables that SQLite
    // never asked about (those a USING or NATURAL join compares, a table copied whole by an insert
    // of select *), or asked about and had read as null: asked now as reads the authorizer did not
    // see. False when the rules refuse one.
    bool judgeUnseenReads(const QByteArray& statement, const QHash<QString, GuardVerdict>& verdicts,
                          StatementGuard& guard);
    // The tables a statement being prepared replaces rows of (noteReplaced).
    bool replacing_ = false;
    QStringList replaced_;
    // Asks the guard about the deletion of the rows a REPLACE removes from the tables noted, and an
    // update of each of their columns; false when it refuses one.
    bool judgeReplaced(StatementGuard& guard);
    // Makes the triggers of tables not known yet (under the scope's guard).
    void makeScope(const QStringList& tables);
    qint64 synced_ = -1; // the record's version this connection's objects match
    bool syncing_ = false;
    int inFunction_ = 0;   // statements of a function run inside its caller's statement
    int relaxedFrom_ = -1; // the synchronous level relaxCommitSync() left, until resetSession()
    std::vector<std::unique_ptr<Function>> functions_;
};

} // namespace tarvik
