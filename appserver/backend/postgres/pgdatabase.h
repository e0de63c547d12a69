#pragma once

#include "appserver/backend/database.h"

#include <QHash>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_cancel;
struct pg_result;

namespace tarvik {

class PgStatement;
struct PgResult;

// The first statement of a text in PostgreSQL form: ":name", "?" and "?NNN" parameters become
// "$n" with the numbering SQLite gives them (":name" and "?" take the next number, a repeated
// ":name" keeps its number, "?NNN" is number NNN). Literals, quoted names, comments, dollar
// quotes and "::" casts are left alone.
struct PgStatementText {
    QString text;      // the statement, translated; empty when there is none (blank, comments)
    QStringList names; // by number - 1: the parameter name without ':', empty for positional
    QString rest;      // the text after the statement's ';'
};
PgStatementText translateStatement(const QString& sql);

// A connection to a PostgreSQL database through libpq. Values are bound as text of unknown type so
// that the server infers each parameter's type; every write transaction takes one database-wide
// lock first, so that writers wait for each other as they do on SQLite (document numbers and other
// read-then-write sequences stay correct). sys_date(), sys_time() and sys_stamp() read the
// session setting tarvik.clock, which follows the server's fixed clock, else the database clock;
// the session's dealer (setSessionDealer) goes with it as tarvik.dealer (backend/dealerscope.h).
// Statements run later (Statement::runLater) go out in libpq's pipeline, many to a round trip; a
// list that streams (Statement::streamRows) is read a row at a time as the server sends it, so that
// neither this process nor the database holds its whole result while its reader is slow.
// Statements stay prepared on the connection for the next use of the same text, across the sessions
// that borrow it, and the descriptions of tables (whether they exist, their columns and keys) are
// kept for every connection of the process, until this process changes a schema (schemaChanged).
// A connection goes back to its pool as it was unless its session ran something that may change a
// session's state (a setting, a temporary table, a statement prepared by SQL): only then is it reset.
class PgDatabase : public Database {
  public:
    // conninfo: a "postgresql://" URL or a libpq key=value string; password, when given, is used in
    // place of one in conninfo. Throws DatabaseError (whose text never holds the password).
    // With onlySchema the connection finds tables in that schema alone (a store of its own, such as
    // the hotline store), not in the dealer schema nor the after-sales store.
    explicit PgDatabase(const QString& conninfo, const QString& password = QString(),
                        const QString& onlySchema = QString());
    ~PgDatabase() override;

    QString dialect() const override { return QStringLiteral("postgres"); }
    std::unique_ptr<Statement> prepare(const QString& sql, QString* rest = nullptr) override;
    std::unique_ptr<Statement> prepareChecked(const QString& sql, QString* rest,
                                              StatementGuard* guard) override;
    // Sent with its values as one unnamed statement at its first step: one round trip, where a
    // prepared statement takes four (prepare, describe, run, deallocate).
    std::unique_ptr<Statement> query(const QString& sql, const QVariantList& positional = {}) override;
    void execScript(const QString& sql) override;
    void begin(bool write) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    QString lastError() const override;
    bool tableExists(const QString& table) override;
    QVector<ColumnInfo> columns(const QString& table) override;
    // The look-ups of a list's description read on this connection itself, whether or not the
    // process keeps them already: the database's caches of its catalogue fill for this connection.
    // The first connection to warm up reads the descriptions of every table ahead (readDescriptionsAhead).
    void warmUp(const QString& table) override;
    // The descriptions of every table and view on the search path read in one go and kept for the
    // process, as tableExists and columns keep each one (once per schema generation).
    void readDescriptionsAhead();
    // Unquoted names fold to lower case on this server, so quoted ones are written in lower case.
    QString quoteIdentifier(const QString& name) const override;
    bool usable() const override;
    // When the session may have changed the connection's state: discards everything it set
    // (settings, prepared statements, temporary tables) and sets the connection up again as a new
    // one, in one round trip. Otherwise nothing: the connection keeps its statements and settings.
    void resetSession() override;
    void relaxCommitSync() override;
    void runQueued() override;

    // Exchanges with the database that waited for its answer, over every connection of this process
    // (a pipeline of statements counts once); for tests and diagnostics.
    static qint64 roundTrips();
    // Bytes of results read from the database and not yet let go, over every connection of this
    // process, and the most there were at once since resetResultBytesPeak().
    static qint64 resultBytesHeld();
    static qint64 resultBytesPeak();
    static void resetResultBytesPeak();
    // This process changed a schema (a statement of its own, a script, a schema upgrade step): the
    // table descriptions and the statements every connection keeps are read and prepared anew.
    // Inside a transaction it counts again when the transaction ends, so that a description read
    // by another connection before the change was committed is not kept.
    void schemaChanged();
    // Statements kept prepared on this connection now (for tests and diagnostics).
    int keptStatements() const;
    // A statement failed: notes whether the statement time limit stopped it (not a cancel).
    void noteFailure(const pg_result* res);

    // Creates the clock functions sys_date(), sys_time(), sys_stamp() and the after-sales store's schema
    // (when the database is set up).
    void installShims();
    // The after-sales store's schema (see aftersalesstore.h), which every connection's search path
    // holds after the dealer schema.
    const QString& storeName() const { return store_; }
    bool hasStore();

    // Internals used by statements.
    pg_conn* handle() const { return conn_; }
    void syncClock();
    void clockMayHaveReverted() { clockSent_ = false; }
    // What the statements sent from now on run as (backend/clientaccess.h): the server's own work, or
    // a client's statement under the client role; one that only reads finds the client views first on
    // its search path, one that writes finds the tables themselves (whose stored passwords it may
    // write, never read). Sent with the clock (syncClock). A connection whose role has no client role
    // runs everything as its own.
    enum class RunAs { Server, ClientWriting, ClientReading };
    void runAs(RunAs as) { wantAs_ = clientRole_.isEmpty() ? RunAs::Server : as; }
    const QString& clientRole() const { return clientRole_; }
    QString relationName(unsigned oid);
    QString attributeName(unsigned oid, int attnum);
    QString nextStatementName();
    // A named statement let go: kept prepared for the next use of its text, or deallocated.
    struct Kept;
    void keepStatement(std::unique_ptr<Kept> kept) noexcept;
    // The statement's failure says its plan no longer fits the table (changed by another process).
    void planNoLongerFits();
    // After a statement ran: a schema change outside a transaction is complete.
    void statementDone();
    // Before anything else is sent: the rest of a streaming list read into memory, the pipeline's
    // outcomes heard; throws the first failure among them.
    void settle();
    // The same where nothing may be thrown (a statement let go): a failure is thrown by the next call.
    void settleQuietly() noexcept;
    // The statement whose rows stream now (null: none), and whether a transaction was open then.
    void streamStarted(PgStatement* st, bool inTransaction);
    void streamEnded(PgStatement* st);
    // A prepared statement sent into the pipeline with its values; check hears its outcome.
    void queueRun(const QByteArray& name, int count, const char* const* values,
                  const std::function<void(qint64)>& check);
    // Stops the running statement (a streaming list that is let go).
    void cancelRunning();
    static void countRoundTrip();

  protected:
    // The clock and the dealer sent since the savepoint went back with it.
    void savepointRolledBack() override { clockSent_ = false; }
    void interruptBackend() override;
    void applyStatementTimeLimit(int ms) override;

  private:
    struct TranslatedText;
    // The translation of sql, kept for the next use of a short text of one statement, else made
    // into once.
    TranslatedText& translation(const QString& sql, TranslatedText& once);
    std::unique_ptr<Statement> prepareTranslated(const TranslatedText& tr, QString* rest, bool client = false);
    static RunAs runAsOf(bool client, bool readOnly) {
        return !client ? RunAs::Server : readOnly ? RunAs::ClientReading : RunAs::ClientWriting;
    }
    void run(const QString& sql);
    // Prepares text under name and describes it, in one round trip; the two results in prep and desc.
    void prepareAndDescribe(const QByteArray& name, const QByteArray& text, PgResult& prep, PgResult& desc);
    // The connection's own settings: date style, messages, the search path with the store.
    void setUpSession();
    // The settings as setUpSession leaves them, as statements that set them again.
    QByteArray setUpText() const;
    // Notes what a statement about to run may change: the session's state, a schema.
    void noteStatement(const QString& text);
    // Forgets the kept statements and table names read before the schema last changed.
    void dropStale();
    void schemaChangeEnded();
    bool descriptionsShared() const { return !sessionChanged_ && !schemaChangePending_; }
    QString descriptionKey(const QString& table) const;
    bool readTableExists(const QString& table);
    QVector<ColumnInfo> readTableColumns(const QString& table);
    QString store_;
    QString onlySchema_;
    pg_conn* conn_ = nullptr;
    pg_cancel* cancel_ = nullptr;
    bool clockCurrent() const;
    QString lastError_;
    PgStatement* streaming_ = nullptr;
    bool streamInTransaction_ = false;
    bool pipelined_ = false;
    std::vector<std::function<void(qint64)>> queued_;
    std::exception_ptr keptFailure_;
    bool clockSent_ = false; // the clock and the session's dealer are sent together
    QString sentClock_;
    QString sentDealer_;
    QString clientRole_;   // empty: none
    QString clientPath_;   // the search path of a client's statements
    RunAs wantAs_ = RunAs::Server;
    RunAs sentAs_ = RunAs::Server;
    quint64 statementSerial_ = 0;
    // The database and search path the connection's descriptions are kept under.
    QString scopeKey_;
    QString searchPath_;
    bool sessionChanged_ = false;      // the session may have changed the connection's state
    bool schemaChangePending_ = false; // a schema change inside the open transaction
    quint64 seenGeneration_ = 0;       // the schema generation kept statements and names belong to
    quint64 keptEpoch_ = 0;            // bumped when every kept statement is dropped
    struct KeptStatements;
    std::unique_ptr<KeptStatements> kept_;
};

} // namespace tarvik
