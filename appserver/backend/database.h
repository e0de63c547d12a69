#pragma once

#include "platform/data/datapacket.h"
#include "platform/data/errors.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvik {

// A statement or connection of the database failed; the message is the database's own text.
class DatabaseError : public ServerError {
  public:
    using ServerError::ServerError;
};

// A statement kept prepared whose table another process changed under it, found as it began to run:
// nothing ran, and the connection no longer keeps it; prepared again, the same text runs.
class StatementOutdated : public DatabaseError {
  public:
    using DatabaseError::DatabaseError;
};

// Storage class of a value as the database returned it.
enum class ValueKind { Null, Integer, Real, Text, Blob };

// A value of the current row as the database holds it: its kind; a number's value (integer for
// Integer, real for Real and Integer); a text's UTF-8 bytes (valid as textBytes'). Blobs are read
// with blobValue.
struct StoredValue {
    ValueKind kind = ValueKind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text;
};

// What a caller derived from a statement's result columns, kept with the statement (see
// Statement::note).
class StatementNote {
  public:
    virtual ~StatementNote() = default;
};

// One prepared statement. Parameters are written ":name" (bound by name, without the colon) or
// "?" / "?NNN" (bound by position, from 1). Values are read from the current row after step().
class Statement {
  public:
    virtual ~Statement() = default;

    // A note kept with the statement while the connection keeps it prepared for its next use of the
    // same text: null when there is none, or when the statement was prepared anew since it was
    // written (the schema changed). Read after the first step(), which prepares anew when needed.
    virtual std::shared_ptr<const StatementNote> note() const { return nullptr; }
    virtual void setNote(std::shared_ptr<const StatementNote>) {}

    virtual int parameterCount() const = 0;
    // Name of parameter i (1-based) without its prefix character; empty for positional ones.
    virtual QString parameterName(int index) const = 0;
    virtual void bind(int index, const QVariant& value) = 0;
    // Binds every parameter of that name; false when the statement has none.
    bool bind(const QString& name, const QVariant& value);

    // Runs to the next row: true when a row is ready, false when done. Throws DatabaseError.
    virtual bool step() = 0;
    // Asks, before the first step, that the rows be handed on as the database sends them instead of
    // the whole result being held first. True when they will be: the columns are then described
    // before the first step, and until the last row has been read the connection runs nothing else
    // (whatever it is asked to run meanwhile reads the rest of the rows into memory first).
    virtual bool streamRows() { return false; }
    // Runs the statement, which answers no rows, with the values bound now; check hears the rows it
    // changed and throws to fail it. Inside a transaction the database may send it with the next
    // ones and hear their outcomes together (Database::runQueued), in order and before anything else
    // the connection runs: its failure may then come from a later call. It may be bound again after
    // reset() at once.
    virtual void runLater(const std::function<void(qint64 changes)>& check) {
        while (step()) {
        }
        check(changes());
    }
    virtual void reset() = 0;
    // True when the statement writes nothing.
    virtual bool readOnly() const = 0;
    // Rows changed by the last completed insert/update/delete.
    virtual qint64 changes() const = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    // The declared type of a column read straight from a table ("varchar(20)"); empty for expressions.
    virtual QString columnDeclType(int i) const = 0;
    // Table and column a result column is read from; empty for expressions.
    virtual QString columnTable(int i) const = 0;
    virtual QString columnOrigin(int i) const = 0;

    virtual ValueKind kind(int i) const = 0;
    // The kind of a value and, for a text, its UTF-8 bytes (valid as textBytes'): one look-up of the
    // value where the database allows.
    virtual ValueKind kindAndText(int i, QByteArrayView* text) const {
        const ValueKind k = kind(i);
        if (k == ValueKind::Text) *text = textBytes(i);
        return k;
    }
    // The first count values of the current row, as kind(), intValue(), realValue() and textBytes()
    // read them, in one call (a list reads every value of every row).
    virtual void readRow(StoredValue* out, int count) const;
    virtual qint64 intValue(int i) const = 0;
    virtual double realValue(int i) const = 0;
    virtual QString textValue(int i) const = 0;
    // The UTF-8 bytes of a text value, valid until the next step() or reset().
    virtual QByteArrayView textBytes(int i) const = 0;
    virtual QByteArray blobValue(int i) const = 0;
    // The value as its storage class: null, qint64, double, QString or QByteArray.
    QVariant value(int i) const;
};

// What a client's statement asks of the database, as it is prepared: one question per table,
// column and action it touches.
struct GuardQuestion {
    enum Kind { Read, Insert, Update, Delete, Schema, Other };
    Kind kind = Other;
    QString table;  // the table read or written, for Other "function" the function called (lower case)
    QString column; // the column read or updated (lower case), empty for others
    QString detail; // for Schema: what it does ("pragma foreign_keys", "create table", ...); for
                    // Other: "recursive" for a recursive common table expression, "function" for a
                    // function called; for Read: "unseen"
                    // for a read found in the statement's program that SQLite could not read as null
    bool inTrigger = false;
};
enum class GuardVerdict { Allow, Deny, Hide }; // Hide: the column reads as null

// The rules a client's statements are prepared under (see Database::prepareChecked).
class StatementGuard {
  public:
    virtual ~StatementGuard() = default;
    virtual GuardVerdict judge(const GuardQuestion& q) = 0;
    // Statements prepared under rules of different tags are kept apart by statement caches.
    virtual QString tag() const = 0;
    // Why the statement judged last was refused.
    virtual QString refusal() const = 0;
    // For a database that cannot ask while it prepares: judges the first statement of sql as the
    // SQLite form of the schema would be asked, and answers the result columns to read as null.
    // Throws ServerError when the statement is refused.
    virtual QVector<int> judgeText(const QString& sql) = 0;
};

// Lets the write transactions of one server run one at a time: a writer waits its turn here instead
// of failing on the database's busy time-out when many save at once.
class WriteGate {
  public:
    // Waits until the gate is free and takes it; false when cancel was set while waiting.
    bool enter(const std::atomic<bool>& cancel);
    void leave();

  private:
    std::mutex mutex_;
    std::condition_variable free_;
    bool held_ = false;
};

struct ColumnInfo {
    QString name;
    QString declType;
    bool notNull = false;
    int keyOrder = 0; // 1-based position in the primary key, 0 when not part of it
};

// One connection to the database. A connection belongs to one session and is used by one thread
// at a time.
class Database {
  public:
    virtual ~Database() = default;

    // "sqlite" or "postgres": chooses dialect-specific schema files.
    virtual QString dialect() const = 0;

    // Prepares the first statement of sql; with rest, receives the text after it. Answers null when
    // sql holds no statement (blank or only comments). Throws DatabaseError.
    virtual std::unique_ptr<Statement> prepare(const QString& sql, QString* rest = nullptr) = 0;
    // prepare() for a statement a client sent: the guard judges what it reads and writes (null: no
    // rules). Throws DatabaseError with the guard's refusal when it is refused.
    virtual std::unique_ptr<Statement> prepareChecked(const QString& sql, QString* rest,
                                                      StatementGuard* guard) = 0;
    // Runs a script of one or more statements without parameters (schema files).
    virtual void execScript(const QString& sql) = 0;
    // The first statement of sql with its parameters bound by position from 1, to be stepped once
    // (its description read after the first step); null when sql holds no statement. For statements
    // the server runs once; a statement run again and again is prepared. Throws DatabaseError.
    virtual std::unique_ptr<Statement> query(const QString& sql, const QVariantList& positional = {});
    // Prepares and runs one statement to completion; answers the rows changed.
    // Parameters are bound by position from 1.
    qint64 exec(const QString& sql, const QVariantList& positional = {});
    // First column of the first row, null when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& positional = {});

    // Transactions. A writer begins with the write lock taken at once (so that two writers wait
    // for each other instead of failing later); readers begin deferred.
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Waits for the statements that Statement::runLater sent and throws the first failure among
    // them (the statement's error or what its check threw). Whatever else the connection runs first
    // waits for them the same way; a rollback, whole or to a savepoint, drops their failure with the
    // work it undoes.
    virtual void runQueued() {}
    void savepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);

    virtual QString lastError() const = 0;

    // Write transactions of connections that share a gate run one at a time.
    void setWriteGate(std::shared_ptr<WriteGate> gate) { gate_ = std::move(gate); }
    // Stops what the connection runs now, from any thread: the running statement fails, and so does
    // every later one and a wait for the write gate until clearInterrupt().
    void interrupt();
    void clearInterrupt() {
        interrupted_ = false;
        timeLimitReached_ = false;
    }
    // A statement that runs longer than ms is stopped and fails (0: no limit), from the next one on.
    void setStatementTimeLimit(int ms);
    int statementTimeLimit() const { return timeLimitMs_; }
    // True when a statement was stopped by that limit (until clearInterrupt()).
    bool timeLimitReached() const { return timeLimitReached_; }
    bool interrupted() const { return interrupted_; }
    // False when the connection is broken and should not be used again.
    virtual bool usable() const { return true; }
    // Undoes whatever a session may have changed in the connection's settings before the next
    // session gets it (outside a transaction).
    virtual void resetSession() {}
    // The dealer whose rows the connection's writes are held to from now on (backend/dealerscope.h),
    // empty for work of no dealer's (the server's own, a session without a login). The pool clears
    // it when the connection comes back.
    virtual void setSessionDealer(const QString& dealer) { sessionDealer_ = dealer.trimmed(); }
    const QString& sessionDealer() const { return sessionDealer_; }
    // From the next transaction until resetSession(), commits do not wait for the disk: a crash of
    // the machine may lose the last of them, never part of one. Outside a transaction.
    virtual void relaxCommitSync() {}

    virtual bool tableExists(const QString& table) = 0;
    // A connection opened ahead of the calls that will use it reads once what describing a list
    // reads (of table), so that the first list on it does not wait for its first look-ups.
    virtual void warmUp(const QString& table) {
        tableExists(table);
        columns(table);
    }
    // Columns in table order; empty when the table does not exist.
    virtual QVector<ColumnInfo> columns(const QString& table) = 0;
    // Primary key columns in key order; empty when the table has none.
    QStringList primaryKey(const QString& table);

    // A validated identifier (letters, digits, '_'), quoted for this dialect. Throws ServerError for
    // anything else, so that nothing from a client can change a generated statement.
    virtual QString quoteIdentifier(const QString& name) const = 0;

  protected:
    QString sessionDealer_;
    // After a rollback to a savepoint: settings made since it are undone with the rest.
    virtual void savepointRolledBack() {}
    // Asks the database to stop the running statement (thread-safe).
    virtual void interruptBackend() = 0;
    // Makes the database stop statements that run longer than ms (0: none).
    virtual void applyStatementTimeLimit(int ms) = 0;
    int timeLimitMs_ = 0;
    std::atomic<bool> timeLimitReached_{false};
    // Throws DatabaseError once interrupted.
    void checkInterrupted() const;
    // Throws DatabaseError for SQL text holding a NUL character, which the databases take for the
    // end of the text (what follows would be dropped, or never be reached).
    static void refuseNul(const QString& sql);
    // Takes the write gate (when there is one) for a write transaction; throws DatabaseError when
    // interrupted while waiting.
    void enterWriteGate();
    // Lets the gate go when this connection holds it.
    void leaveWriteGate();
    // Lets the gate go at the end of a scope (a rollback that throws still ends the transaction).
    class GateRelease {
      public:
        explicit GateRelease(Database& db) : db_(db) {}
        ~GateRelease() { db_.leaveWriteGate(); }
        GateRelease(const GateRelease&) = delete;
        GateRelease& operator=(const GateRelease&) = delete;

      private:
        Database& db_;
    };
    // Runs a catalogue query whose one parameter is the table and whose columns are name,
    // declared type, not-null flag and key position, as columns() answers them.
    QVector<ColumnInfo> readColumns(const QString& catalogueQuery, const QString& table);

  private:
    std::shared_ptr<WriteGate> gate_;
    bool holdsGate_ = false;
    std::atomic<bool> interrupted_{false};
};

// A scalar function that any SQL text the server runs may call ("select f_klhz_xl(:jxsh, ...)"). It
// reads what it needs through the connection that runs the calling statement and answers one value;
// an Error it throws fails that statement with its message. SQLite connections register these
// (SqliteDatabase::addFunctions); PostgreSQL gets SQL functions of the same names and values from
// the schema steps.
struct SqlFunction {
    QString name;
    int arguments = 0;
    std::function<QVariant(Database& db, const QVariantList& args)> call;
};

// Runs a block in a transaction; rolls back unless commit() was called.
class Transaction {
  public:
    Transaction(Database& db, bool write) : db_(db) { db_.begin(write); }
    ~Transaction() {
        if (!done_) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        db_.commit();
        done_ = true;
    }
    void rollback() {
        db_.rollback();
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    Database& db_;
    bool done_ = false;
};

// The statement with the given result columns read as null (null stays null).
std::unique_ptr<Statement> hideColumns(std::unique_ptr<Statement> st, const QVector<int>& columns);

// True for a plain identifier: letters (any script), digits and '_', not starting with a digit.
bool isPlainIdentifier(const QString& name);

// Field type, size and scale of a declared column type ("varchar(20)", "numeric(18,2)", "text", ...).
// False for an empty declaration (expression columns take their type from their values).
bool fieldTypeFromDeclared(const QString& declType, FieldType* type, int* size, int* scale);

// Text form of timestamps in the database.
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

} // namespace tarvik
