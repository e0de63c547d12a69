#pragma once

// What the units of the PostgreSQL connection share (pgdatabase.cpp: the connection, its session,
// transactions, kept statements and pipeline; pgstatement.cpp: a statement bound and run;
// pgrows.cpp: a statement's rows, streamed or whole, and their values; pgstatementtext.cpp: reading
// a statement's text; pgcatalogue.cpp: the descriptions of tables kept for the process). Callers
// outside this folder use pgdatabase.h.

#include "appserver/backend/postgres/pgdatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarvik {

namespace pg {

// Counted over every connection of this process (PgDatabase::roundTrips, resultBytesHeld,
// resultBytesPeak).
extern std::atomic<qint64> g_roundTrips;
extern std::atomic<qint64> g_resultBytes;
extern std::atomic<qint64> g_resultBytesPeak;
// Counts the schema changes this process made (PgDatabase::schemaChanged).
extern std::atomic<quint64> g_schemaGeneration;

// Bytes of results held grew by n (the peak follows).
void heldMore(qint64 n);

// Type OIDs of the built-in types we map.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kNumeric = 1700,
};

// The result's own message, without the "ERROR:" prefix and the position details; a refused row in
// the words of every backend (backend/refusals.h).
QString resultError(const PGresult* res, pg_conn* conn);
// The failure of a kept statement whose table changed its columns under it.
bool planChanged(const PGresult* res);
// The rows an insert, update, delete or merge changed; 0 for any other statement.
qint64 changesOf(const PGresult* res);

// What running a statement may change beyond the rows it reads or writes.
enum class Effect { None, Session, Schema };
Effect effectOf(QStringView sql);
// True when the statement's text writes nothing: its first keyword decides; "with" writes when its
// body does.
bool readOnlyText(const QString& sql);
// The limit a statement's text ends with, at its outermost level: "limit 100" or "limit $2", an
// "offset ..." before or after it. *param is the parameter's number (0 for a number), *rows the
// number. False for any other ending, and for a text read no further than it can be sure of (an
// escape in a string, a dollar quote).
bool endingLimit(const QString& sql, int* param, qint64* rows);

// A list that holds at most this much in libpq's result is read whole, in one result, instead of a
// row at a time: about what a part of a list holds on its way out (a part of rows read a row at a
// time waits in the server as long). libpq makes a result of its own for every row it streams.
constexpr qint64 kWholeResultBytes = 1 << 20;

// The most bytes a row of a result described by desc holds in libpq's result: each value's text with
// its terminating zero and its slot, and the row's pointer; -1 when a column's values have no bound
// (text, bytea, a varchar or numeric without its width, a type not listed).
qint64 mostRowBytes(const PGresult* desc);

} // namespace pg

// A result of libpq, counted in the bytes of results held (PgDatabase::resultBytesHeld).
struct PgResult {
    PGresult* res = nullptr;
    qint64 bytes = 0;
    explicit PgResult(PGresult* r = nullptr) : res(r) {
        if (res) {
            bytes = qint64(PQresultMemorySize(res));
            pg::heldMore(bytes);
        }
    }
    ~PgResult() {
        if (res) pg::g_resultBytes.fetch_sub(bytes, std::memory_order_relaxed);
        PQclear(res);
    }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PgResult(PgResult&& o) noexcept : res(o.res), bytes(o.bytes) { o.res = nullptr; }
    PgResult& operator=(PgResult&& o) noexcept {
        std::swap(res, o.res);
        std::swap(bytes, o.bytes);
        return *this;
    }
    bool ok() const {
        const ExecStatusType s = PQresultStatus(res);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY;
    }
    // Takes next in the place of the result held, counting only the difference of their bytes (the
    // rows of a streaming list hold about as many each, and every thread counts in one place).
    void replace(PGresult* next) {
        const qint64 nextBytes = next ? qint64(PQresultMemorySize(next)) : 0;
        if (!res) {
            if (next) pg::heldMore(nextBytes);
        } else if (!next) {
            pg::g_resultBytes.fetch_sub(bytes, std::memory_order_relaxed);
        } else if (nextBytes != bytes) {
            pg::heldMore(nextBytes - bytes);
        }
        PQclear(res);
        res = next;
        bytes = nextBytes;
    }
};

// A statement kept prepared on its connection between uses, with what its use needs again.
struct PgDatabase::Kept {
    QString key;  // the text as translated with its parameters' names: ":a" and ":b" both become "$1"
    QString text; // as translated
    QString name;
    QStringList names;
    PgResult desc;
    bool readOnly = false;
    PgDatabase::RunAs runAs = PgDatabase::RunAs::Server; // the role and search path it runs under
    std::shared_ptr<const StatementNote> note;
    // Its text's closing limit ("limit 100", "limit $2", with an offset before or after it): the
    // parameter's number, or 0 with the number in limitRows; limitRows -1 for none.
    int limitParam = 0;
    qint64 limitRows = -1;
    qint64 rowBytes = -1;   // the most a row of its result holds in libpq (mostRowBytes)
    quint64 generation = 0; // the schema generation it was prepared under
    quint64 epoch = 0;      // the connection's epoch of kept statements
    quint64 lastUse = 0;
};

// A text of one statement the connection was given, as translated, with the key its statement is
// kept under and whether running it may change more than rows (noteStatement then looks again): a
// list opened again is not translated again.
struct PgDatabase::TranslatedText {
    PgStatementText t;
    QString key;
    bool effects = false;
    // Where SQLite's reading of the statement parts from PostgreSQL's (whereReadingsPart), once a
    // client's statement was read: empty when they read it alike.
    std::optional<QString> parting;
};

struct PgDatabase::KeptStatements {
    std::unordered_map<QString, std::unique_ptr<Kept>> byText;
    quint64 uses = 0;
    using Translated = PgDatabase::TranslatedText;
    std::unordered_map<QString, Translated> translated;
};

// A statement of a PostgreSQL connection: prepared and kept on its connection (with a Kept), or
// unnamed, sent with its values at its first step (PgDatabase::query).
class PgStatement : public Statement {
  public:
    // A statement prepared now, or kept prepared since an earlier use.
    PgStatement(PgDatabase& db, std::unique_ptr<PgDatabase::Kept> kept);
    // An unnamed statement, run with its values in one round trip at its first step
    // (PgDatabase::query): its description is that of its result.
    PgStatement(PgDatabase& db, QString sql, QStringList names);
    ~PgStatement() override;

    int parameterCount() const override { return nparams_; }
    QString parameterName(int index) const override;

    std::shared_ptr<const StatementNote> note() const override { return kept_ ? kept_->note : nullptr; }
    void setNote(std::shared_ptr<const StatementNote> note) override {
        if (kept_) kept_->note = std::move(note);
    }

    void bind(int index, const QVariant& v) override;

    // A prepared select streams: its description is there before it runs. One whose limit keeps its
    // result within kWholeResultBytes is read whole instead.
    bool streamRows() override;

    void runLater(const std::function<void(qint64)>& check) override;

    // Another statement needs the connection: the rest of the rows are read into memory.
    void spill();

    bool step() override;
    void reset() override;
    bool readOnly() const override { return readOnly_; }
    qint64 changes() const override { return changes_; }

    int columnCount() const override { return PQnfields(desc()); }
    QString columnName(int i) const override { return QString::fromUtf8(PQfname(desc(), i)); }
    QString columnDeclType(int i) const override;
    QString columnTable(int i) const override;
    QString columnOrigin(int i) const override;

    ValueKind kind(int i) const override;
    qint64 intValue(int i) const override;
    double realValue(int i) const override;
    QString textValue(int i) const override;
    // char(n) values come padded with blanks to n; SQLite keeps them as stored, and the padding
    // means nothing to comparisons on this server either.
    QByteArrayView textBytes(int i) const override;
    QByteArray blobValue(int i) const override;

    // Each value read once from libpq, as kind(), intValue(), realValue() and textBytes() read it,
    // by its column's type looked up once for the statement.
    void readRow(StoredValue* out, int count) const override;

  private:
    enum class Way : quint8 { Bool, Int, Real, Text, Padded, Blob };
    static Way wayOf(Oid type);
    void settleWays(const PGresult* r) const;

    // A kept select whose limit, as bound, keeps its rows within kWholeResultBytes.
    bool smallEnoughWhole() const;

    // The statement's description: prepared ones have their own, run ones that of their result.
    const PGresult* desc() const { return kept_ ? kept_->desc.res : result_.res; }

    std::vector<const char*> valuePointers() const;

    void run();

    // The same text prepared under a new name, described as it stands now; false when it fails.
    bool prepareAgain();

    // The result of running the statement: its rows, or its error thrown.
    void took(PgResult r);

    // The next row of a streaming list, from the connection or from what was read into memory.
    bool nextStreamed();

    // A streaming list let go before its end: the database stops it, and what it sent is dropped.
    // Inside a transaction a cancel would fail the transaction: there the rest is read instead.
    void abandonStream();

    PgDatabase& db_;
    std::unique_ptr<PgDatabase::Kept> kept_; // null: an unnamed statement
    QString sql_;
    QStringList names_; // of an unnamed statement
    PgResult result_;
    int nparams_ = 0;
    std::vector<QByteArray> values_;
    std::vector<bool> isNull_;
    bool executed_ = false;
    bool readOnly_ = false;
    bool stream_ = false;    // asked to stream (streamRows)
    bool streaming_ = false; // its rows come from the connection now
    std::deque<PgResult> spilled_;
    mutable std::vector<Way> ways_; // how readRow reads each column, once it read a row
    int row_ = -1;
    int rows_ = 0;
    qint64 changes_ = 0;
};

} // namespace tarvik
