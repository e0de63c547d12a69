#include "appserver/backend/postgres/pgdatabase_impl.h"
#include "appserver/backend/refusals.h"

#include "appserver/backend/aftersalesstore.h"
#include "appserver/backend/clientaccess.h"
#include "appserver/clock.h"
#include "appserver/pgreading.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace tarvik {

namespace pg {

std::atomic<qint64> g_roundTrips{0};
std::atomic<qint64> g_resultBytes{0};
std::atomic<qint64> g_resultBytesPeak{0};
// Counts the schema changes this process made (PgDatabase::schemaChanged).
std::atomic<quint64> g_schemaGeneration{1};

void heldMore(qint64 n) {
    const qint64 now = g_resultBytes.fetch_add(n, std::memory_order_relaxed) + n;
    qint64 peak = g_resultBytesPeak.load(std::memory_order_relaxed);
    while (now > peak && !g_resultBytesPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

} // namespace pg

namespace {

constexpr qint64 kWriterLock = 0x7461727669; // one lock for every write transaction of a database

// A refused row in the words of every backend (backend/refusals.h): a duplicate key names its
// columns from the detail "Key (a, b)=(…) already exists.", a missing value its table and column.
QString refusalOf(const PGresult* res) {
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    if (!state) return QString();
    const QString table = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_TABLE_NAME));
    if (qstrcmp(state, "23505") == 0) {
        static const QRegularExpression key(QStringLiteral("^Key \\(([^()]+)\\)="));
        const QRegularExpressionMatch m =
            key.match(QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL)));
        if (m.hasMatch()) return DuplicateRefusal(table, m.captured(1).split(QLatin1Char(',')));
    }
    if (qstrcmp(state, "23502") == 0) {
        const char* column = PQresultErrorField(res, PG_DIAG_COLUMN_NAME);
        if (column && *column) return MissingValueRefusal(table, QString::fromUtf8(column));
    }
    return QString();
}

// Statements a connection keeps prepared at most; the one used longest ago goes first.
constexpr size_t kMaxKept = 200;

void discardNotice(void*, const char*) {}

// The longest text whose translation a connection keeps for its next use.
constexpr qsizetype kTranslatedTextMax = 4 << 10;

bool isBlankText(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

namespace pg {

QString resultError(const PGresult* res, pg_conn* conn) {
    if (res) {
        if (const QString refusal = refusalOf(res); !refusal.isEmpty()) return refusal;
        const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
        if (primary && *primary) return QString::fromUtf8(primary);
    }
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

bool planChanged(const PGresult* res) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char* msg = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return state && qstrcmp(state, "0A000") == 0 && msg && strstr(msg, "cached plan");
}

} // namespace pg

PgDatabase::PgDatabase(const QString& conninfo, const QString& password, const QString& onlySchema)
    : store_(aftersales::storeName()), onlySchema_(onlySchema), kept_(std::make_unique<KeptStatements>()) {
    const QByteArray info = conninfo.toUtf8(), pw = password.toUtf8();
    // The password comes after the connection string, so that it takes the place of one there.
    const char* keys[] = {"dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char* values[] = {info.constData(), pw.constData(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString msg =
            conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("内存不足");
        PQfinish(conn_);
        conn_ = nullptr;
        throw DatabaseError(QStringLiteral("无法连接数据库：%1").arg(msg));
    }
    PQsetNoticeProcessor(conn_, discardNotice, nullptr);
    PQsetClientEncoding(conn_, "UTF8");
    cancel_ = PQgetCancel(conn_);
    try {
        setUpSession();
    } catch (const DatabaseError& e) {
        PQfreeCancel(cancel_);
        PQfinish(conn_);
        cancel_ = nullptr;
        conn_ = nullptr;
        throw DatabaseError(QStringLiteral("无法连接数据库：%1").arg(e.message()));
    }
}

void PgDatabase::setUpSession() {
    // The store's tables are found after the dealer schema's, whose name stays the current schema; a
    // connection to a store of its own finds that store's tables only.
    const QByteArray name = (onlySchema_.isEmpty() ? store_ : onlySchema_).toUtf8();
    const std::optional<QDateTime> fixed = Clock::fixed();
    const QByteArray clock =
        fixed ? fixed->toString(QStringLiteral("yyyyMMddHHmmss")).toUtf8() : QByteArray();
    char* schema = PQescapeLiteral(conn_, name.constData(), size_t(name.size()));
    char* clockValue = PQescapeLiteral(conn_, clock.constData(), size_t(clock.size()));
    const QByteArray schemaLiteral(schema ? schema : ""), clockLiteral(clockValue ? clockValue : "");
    PQfreemem(schema);
    PQfreemem(clockValue);
    if (schemaLiteral.isEmpty() || clockLiteral.isEmpty())
        throw DatabaseError(pg::resultError(nullptr, conn_));
    // The settings, the search path with the database's own number (descriptions kept for the
    // process are kept per database and search path), the clock and no dealer (as syncClock sends
    // them): one round trip.
    const QByteArray path =
        onlySchema_.isEmpty() ? "current_setting('search_path') || ', ' || quote_ident(" + schemaLiteral + ")"
                              : "quote_ident(" + schemaLiteral + ")";
    const QByteArray sql =
        "set datestyle = 'ISO, YMD'; set client_min_messages = warning; set standard_conforming_strings = on; "
        "select set_config('search_path', " +
        path +
        ", false), (select oid from pg_database where datname = current_database())::text, "
        "set_config('tarvik.clock', " +
        clockLiteral + ", false), set_config('tarvik.dealer', '', false), " +
        (onlySchema_.isEmpty() ? QByteArray("(select r.rolname::text from pg_roles r where r.rolname = current_user || "
                                            "'_client' and pg_has_role(current_user, r.oid, 'MEMBER'))")
                               : QByteArray("null::text"));
    countRoundTrip();
    PgResult r(PQexec(conn_, sql.constData()));
    if (!r.ok() || PQntuples(r.res) != 1) throw DatabaseError(pg::resultError(r.res, conn_));
    searchPath_ = QString::fromUtf8(PQgetvalue(r.res, 0, 0));
    scopeKey_ = QString::fromUtf8(PQgetvalue(r.res, 0, 1)) + QLatin1Char('/') + searchPath_;
    // A client's statements find the client views first; the connection begins as its own role.
    clientRole_ = QString::fromUtf8(PQgetvalue(r.res, 0, 4));
    clientPath_ = QLatin1String(kClientViewSchema) + QStringLiteral(", ") + searchPath_;
    wantAs_ = sentAs_ = RunAs::Server;
    clockSent_ = sessionDealer_.isEmpty();
    sentClock_ = QString::fromUtf8(clock);
    sentDealer_ = QString();
    sessionChanged_ = false;
    if (timeLimitMs_ > 0) applyStatementTimeLimit(timeLimitMs_);
}

QByteArray PgDatabase::setUpText() const {
    const QByteArray path = searchPath_.toUtf8();
    char* literal = PQescapeLiteral(conn_, path.constData(), size_t(path.size()));
    if (!literal) throw DatabaseError(pg::resultError(nullptr, conn_));
    QByteArray out = "set datestyle = 'ISO, YMD'; set client_min_messages = warning; set standard_conforming_strings = on; "
                     "select set_config('search_path', " +
                     QByteArray(literal) + ", false)";
    PQfreemem(literal);
    if (timeLimitMs_ > 0) out += "; set statement_timeout = " + QByteArray::number(timeLimitMs_);
    return out;
}

void PgDatabase::relaxCommitSync() {
    sessionChanged_ = true;
    run(QStringLiteral("set synchronous_commit = off"));
}

void PgDatabase::resetSession() {
    if (!usable() || inTransaction()) return;
    if (schemaChangePending_) schemaChangeEnded();
    if (!sessionChanged_) return;
    // What "discard all" does, except that advisory locks taken for the session stay (the server
    // takes none across calls), and the connection's own settings again, in one round trip.
    run(QString::fromUtf8(
        "close all; set session authorization default; reset all; deallocate all; unlisten *; "
        "discard plans; discard temp; discard sequences; " +
        setUpText()));
    kept_->byText.clear();
    ++keptEpoch_;
    clockSent_ = false;
    sessionChanged_ = false;
}

void PgDatabase::noteStatement(const QString& text) {
    switch (pg::effectOf(text)) {
    case pg::Effect::None:
        return;
    case pg::Effect::Session:
        sessionChanged_ = true;
        return;
    case pg::Effect::Schema:
        sessionChanged_ = true;
        pg::g_schemaGeneration.fetch_add(1);
        schemaChangePending_ = true;
        return;
    }
}

void PgDatabase::schemaChanged() {
    pg::g_schemaGeneration.fetch_add(1);
    if (inTransaction()) schemaChangePending_ = true;
}

void PgDatabase::schemaChangeEnded() {
    schemaChangePending_ = false;
    pg::g_schemaGeneration.fetch_add(1);
}

void PgDatabase::statementDone() {
    if (schemaChangePending_ && !inTransaction()) schemaChangeEnded();
}

void PgDatabase::planNoLongerFits() {
    schemaChanged();
}

void PgDatabase::dropStale() {
    const quint64 now = pg::g_schemaGeneration.load();
    if (now == seenGeneration_) return;
    seenGeneration_ = now;
    if (kept_->byText.empty()) return;
    QByteArray sql;
    for (const auto& [text, k] : kept_->byText)
        sql += "deallocate \"" + k->name.toUtf8() + "\";";
    kept_->byText.clear();
    countRoundTrip();
    PQclear(PQexec(conn_, sql.constData()));
}

void PgDatabase::keepStatement(std::unique_ptr<Kept> k) noexcept {
    try {
        auto& kept = kept_->byText;
        const bool current = k->epoch == keptEpoch_ && k->generation == pg::g_schemaGeneration.load();
        if (!usable()) return;
        if (current && !kept.count(k->key)) {
            if (kept.size() >= kMaxKept) {
                auto oldest = std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
                    return a.second->lastUse < b.second->lastUse;
                });
                std::unique_ptr<Kept> out = std::move(oldest->second);
                kept.erase(oldest);
                countRoundTrip();
                PQclear(PQexec(conn_, ("deallocate \"" + out->name.toUtf8() + '"').constData()));
            }
            k->lastUse = ++kept_->uses;
            QString key = k->key;
            kept.emplace(std::move(key), std::move(k));
            return;
        }
        // Prepared before the schema changed or the session was reset (when "deallocate all" took it):
        // the database lets it go.
        if (k->epoch != keptEpoch_) return;
        countRoundTrip();
        PQclear(PQexec(conn_, ("deallocate \"" + k->name.toUtf8() + '"').constData()));
    } catch (...) {
    }
}

int PgDatabase::keptStatements() const {
    return int(kept_->byText.size());
}

bool PgDatabase::hasStore() {
    return !scalar(QStringLiteral("select 1 from pg_namespace where nspname = ?1"), {store_}).isNull();
}

PgDatabase::~PgDatabase() {
    if (cancel_) PQfreeCancel(cancel_);
    if (conn_) PQfinish(conn_);
}

void PgDatabase::noteFailure(const pg_result* res) {
    // 57014: cancelled, by a cancel request or by the statement timeout.
    if (timeLimitMs_ > 0 && !interrupted() &&
        qstrcmp(PQresultErrorField(res, PG_DIAG_SQLSTATE), "57014") == 0)
        timeLimitReached_ = true;
}

void PgDatabase::applyStatementTimeLimit(int ms) {
    run(QStringLiteral("set statement_timeout = %1").arg(ms));
}

void PgDatabase::interruptBackend() {
    if (!cancel_) return;
    char err[256];
    PQcancel(cancel_, err, int(sizeof err));
}

bool PgDatabase::usable() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void PgDatabase::run(const QString& sql) {
    settle();
    countRoundTrip();
    PgResult r(PQexec(conn_, sql.toUtf8().constData()));
    if (!r.ok()) {
        lastError_ = pg::resultError(r.res, conn_);
        throw DatabaseError(lastError_);
    }
}

QString PgDatabase::nextStatementName() {
    return QStringLiteral("tv%1").arg(++statementSerial_);
}

void PgDatabase::prepareAndDescribe(const QByteArray& name, const QByteArray& text, PgResult& prep,
                                    PgResult& desc) {
    // Both in libpq's pipeline: one round trip. A prepare that fails leaves the description aborted.
    countRoundTrip();
    if (!PQenterPipelineMode(conn_)) throw DatabaseError(pg::resultError(nullptr, conn_));
    const bool sent = PQsendPrepare(conn_, name.constData(), text.constData(), 0, nullptr) &&
                      PQsendDescribePrepared(conn_, name.constData()) && PQpipelineSync(conn_);
    if (sent) {
        prep = PgResult(PQgetResult(conn_));
        while (PGresult* rest = PQgetResult(conn_))
            PQclear(rest);
        desc = PgResult(PQgetResult(conn_));
        while (PGresult* rest = PQgetResult(conn_))
            PQclear(rest);
    }
    // Then the sync's own result.
    for (int nothing = 0; nothing < 2 && PQstatus(conn_) == CONNECTION_OK;) {
        PgResult r(PQgetResult(conn_));
        if (PQresultStatus(r.res) == PGRES_PIPELINE_SYNC) break;
        nothing = r.res ? 0 : nothing + 1;
    }
    PQexitPipelineMode(conn_);
    if (!sent) throw DatabaseError(pg::resultError(nullptr, conn_));
}

PgDatabase::TranslatedText& PgDatabase::translation(const QString& sql, TranslatedText& once) {
    auto& cache = kept_->translated;
    auto found = cache.find(sql);
    if (found != cache.end()) return found->second;
    once.t = translateStatement(sql);
    once.key = once.t.text + QChar(0) + once.t.names.join(QChar(1));
    once.effects = !once.t.text.isEmpty() && pg::effectOf(once.t.text) != pg::Effect::None;
    // Only a short text of one statement is kept: a script is read a statement at a time, each
    // time with the rest of it.
    if (sql.size() <= kTranslatedTextMax && isBlankText(once.t.rest)) {
        if (cache.size() >= kMaxKept) cache.clear();
        return cache.emplace(sql, std::move(once)).first->second;
    }
    return once;
}

std::unique_ptr<Statement> PgDatabase::prepare(const QString& sql, QString* rest) {
    checkInterrupted();
    refuseNul(sql);
    TranslatedText once;
    return prepareTranslated(translation(sql, once), rest);
}

std::unique_ptr<Statement> PgDatabase::prepareTranslated(const TranslatedText& tr, QString* rest, bool client) {
    const PgStatementText& t = tr.t;
    if (rest) *rest = t.rest;
    if (t.text.isEmpty()) return nullptr;
    if (tr.effects) noteStatement(t.text);
    settle();
    dropStale();
    // A client's statement is kept apart from the same text of the server's own: it names other
    // relations (the client views) and runs as another role.
    const bool readOnly = pg::readOnlyText(t.text);
    runAs(runAsOf(client, readOnly));
    const RunAs as = wantAs_;
    const QString key = as == RunAs::Server         ? tr.key
                        : as == RunAs::ClientReading ? tr.key + QChar(2)
                                                     : tr.key + QChar(3);
    if (auto it = kept_->byText.find(key); it != kept_->byText.end()) {
        std::unique_ptr<Kept> k = std::move(it->second);
        kept_->byText.erase(it);
        return std::make_unique<PgStatement>(*this, std::move(k));
    }
    const QString name = nextStatementName();
    const QByteArray n = name.toUtf8();
    // Names are found on the search path of the role it will run as.
    syncClock();
    PgResult prep, desc;
    prepareAndDescribe(n, t.text.toUtf8(), prep, desc);
    if (!prep.ok()) {
        lastError_ = pg::resultError(prep.res, conn_);
        throw DatabaseError(lastError_);
    }
    if (!desc.ok()) {
        lastError_ = pg::resultError(desc.res, conn_);
        countRoundTrip();
        PQclear(PQexec(conn_, ("deallocate \"" + n + '"').constData()));
        throw DatabaseError(lastError_);
    }
    auto k = std::make_unique<Kept>();
    k->key = key;
    k->text = t.text;
    k->name = name;
    k->names = t.names;
    k->desc = std::move(desc);
    k->readOnly = readOnly;
    k->runAs = as;
    if (k->readOnly && pg::endingLimit(t.text, &k->limitParam, &k->limitRows))
        k->rowBytes = pg::mostRowBytes(k->desc.res);
    k->generation = seenGeneration_;
    k->epoch = keptEpoch_;
    return std::make_unique<PgStatement>(*this, std::move(k));
}

std::unique_ptr<Statement> PgDatabase::query(const QString& sql, const QVariantList& positional) {
    checkInterrupted();
    refuseNul(sql);
    PgStatementText t = translateStatement(sql);
    if (t.text.isEmpty()) return nullptr;
    noteStatement(t.text);
    auto st = std::make_unique<PgStatement>(*this, t.text, t.names);
    for (int i = 0; i < positional.size(); ++i)
        st->bind(i + 1, positional[i]);
    return st;
}

std::unique_ptr<Statement> PgDatabase::prepareChecked(const QString& sql, QString* rest,
                                                      StatementGuard* guard) {
    if (!guard) return prepare(sql, rest);
    checkInterrupted();
    refuseNul(sql);
    TranslatedText once;
    TranslatedText& tr = translation(sql, once);
    if (tr.t.text.isEmpty()) return prepareTranslated(tr, rest);
    // The rules judge the very text PostgreSQL is sent, and only a text that SQLite, on which they
    // judge it, reads token for token as PostgreSQL does.
    if (!tr.parting) tr.parting = whereReadingsPart(tr.t.text);
    if (!tr.parting->isEmpty()) throw DatabaseError(readingsPartRefusal(*tr.parting));
    const QVector<int> hidden = guard->judgeText(tr.t.text);
    return hideColumns(prepareTranslated(tr, rest, true), hidden);
}

void PgDatabase::execScript(const QString& sql) {
    // A script may change anything: the schema (a schema upgrade step, an installation) or the session.
    sessionChanged_ = true;
    pg::g_schemaGeneration.fetch_add(1);
    schemaChangePending_ = true;
    runAs(RunAs::Server);
    syncClock();
    try {
        run(sql);
    } catch (...) {
        clockSent_ = false;
        statementDone();
        throw;
    }
    clockSent_ = false; // the script may have ended a transaction that set the clock
    statementDone();
}

bool PgDatabase::clockCurrent() const {
    const std::optional<QDateTime> fixed = Clock::fixed();
    return clockSent_ &&
           (fixed ? fixed->toString(QStringLiteral("yyyyMMddHHmmss")) : QString()) == sentClock_ &&
           sessionDealer_ == sentDealer_ && wantAs_ == sentAs_;
}

void PgDatabase::syncClock() {
    const std::optional<QDateTime> fixed = Clock::fixed();
    const QString want = fixed ? fixed->toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
    const RunAs as = wantAs_;
    const bool client = as != RunAs::Server;
    if (clockSent_ && want == sentClock_ && sessionDealer_ == sentDealer_ && as == sentAs_) return;
    settle();
    countRoundTrip();
    // The role and search path a client's statement runs under, or the connection's own ("none": the
    // role it logged in as).
    const QByteArray v = want.toUtf8(), d = sessionDealer_.toUtf8(),
                     role = client ? clientRole_.toUtf8() : QByteArray("none"),
                     path = (as == RunAs::ClientReading ? clientPath_ : searchPath_).toUtf8();
    const char* values[] = {v.constData(), d.constData(), role.constData(), path.constData()};
    PgResult r(PQexecParams(conn_,
                            "select set_config('tarvik.clock', $1, false), set_config('tarvik.dealer', $2, false), "
                            "set_config('role', $3, false), set_config('search_path', $4, false)",
                            4, nullptr, values, nullptr, nullptr, 0));
    if (!r.ok()) {
        // An aborted transaction: the statement itself reports the error. Anything else (the client
        // role gone) fails the statement here: it must not run as another role than it should.
        const char* state = PQresultErrorField(r.res, PG_DIAG_SQLSTATE);
        if (state && qstrcmp(state, "25P02") == 0) return;
        lastError_ = pg::resultError(r.res, conn_);
        throw DatabaseError(lastError_);
    }
    clockSent_ = true;
    sentClock_ = want;
    sentDealer_ = sessionDealer_;
    sentAs_ = as;
}

void PgDatabase::installShims() {
    run(QStringLiteral("create schema if not exists ") + quoteIdentifier(store_));
    run(QStringLiteral("create or replace function sys_stamp() returns varchar language sql stable as "
                       "$$ select coalesce(nullif(current_setting('tarvik.clock', true), ''), "
                       "to_char(localtimestamp, 'YYYYMMDDHH24MISS'))::varchar $$;"
                       "create or replace function sys_date() returns varchar language sql stable as "
                       "$$ select substr(sys_stamp(), 1, 8)::varchar $$;"
                       "create or replace function sys_time() returns varchar language sql stable as "
                       "$$ select substr(sys_stamp(), 9, 6)::varchar $$;"
                       // the position of a text inside another, 0 when absent, as SQLite's instr
                       "create or replace function instr(text, text) returns integer language sql "
                       "immutable as $$ select strpos($1, $2) $$;"));
}

void PgDatabase::begin(bool write) {
    if (!write) return run(QStringLiteral("begin"));
    enterWriteGate();
    try {
        run(QStringLiteral("begin; select pg_advisory_xact_lock(%1)").arg(kWriterLock));
    } catch (...) {
        if (inTransaction()) PQclear(PQexec(conn_, "rollback"));
        leaveWriteGate();
        throw;
    }
}

void PgDatabase::commit() {
    try {
        run(QStringLiteral("commit"));
    } catch (...) {
        statementDone();
        throw;
    }
    statementDone();
    if (!inTransaction()) leaveWriteGate();
}

void PgDatabase::rollback() {
    const GateRelease release(*this);
    // What the pipeline did is undone with the rest.
    settleQuietly();
    keptFailure_ = nullptr;
    if (inTransaction()) {
        clockSent_ = false;
        try {
            run(QStringLiteral("rollback"));
        } catch (...) {
            statementDone();
            throw;
        }
    }
    statementDone();
}

bool PgDatabase::inTransaction() const {
    // A pipeline runs inside a transaction only (PgStatement::runLater).
    if (pipelined_) return true;
    if (streaming_) return streamInTransaction_;
    return PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

qint64 PgDatabase::roundTrips() {
    return pg::g_roundTrips.load();
}

qint64 PgDatabase::resultBytesHeld() {
    return pg::g_resultBytes.load();
}

qint64 PgDatabase::resultBytesPeak() {
    return pg::g_resultBytesPeak.load();
}

void PgDatabase::resetResultBytesPeak() {
    pg::g_resultBytesPeak.store(pg::g_resultBytes.load());
}

void PgDatabase::countRoundTrip() {
    pg::g_roundTrips.fetch_add(1, std::memory_order_relaxed);
}

void PgDatabase::streamStarted(PgStatement* st, bool inTransaction) {
    streamInTransaction_ = inTransaction;
    streaming_ = st;
}

void PgDatabase::streamEnded(PgStatement* st) {
    if (streaming_ == st) streaming_ = nullptr;
}

void PgDatabase::cancelRunning() {
    interruptBackend();
}

void PgDatabase::settle() {
    if (PgStatement* st = std::exchange(streaming_, nullptr)) st->spill();
    runQueued();
}

void PgDatabase::settleQuietly() noexcept {
    try {
        settle();
    } catch (...) {
        keptFailure_ = std::current_exception();
    }
}

// Statements of a pipeline at most before their outcomes are heard: what their answers and the
// statements themselves hold in the buffers stays small.
constexpr size_t kPipelineDepth = 2000;

void PgDatabase::queueRun(const QByteArray& name, int count, const char* const* values,
                          const std::function<void(qint64)>& check) {
    checkInterrupted();
    if (pipelined_ && !clockCurrent()) runQueued();
    if (!pipelined_) {
        settle();
        syncClock();
        if (!PQenterPipelineMode(conn_)) throw DatabaseError(pg::resultError(nullptr, conn_));
        pipelined_ = true;
    }
    if (!PQsendQueryPrepared(conn_, name.constData(), count, values, nullptr, nullptr, 0))
        throw DatabaseError(pg::resultError(nullptr, conn_));
    queued_.push_back(check);
    if (queued_.size() >= kPipelineDepth) runQueued();
}

void PgDatabase::runQueued() {
    if (!pipelined_) {
        if (keptFailure_) std::rethrow_exception(std::exchange(keptFailure_, nullptr));
        return;
    }
    std::vector<std::function<void(qint64)>> checks = std::move(queued_);
    queued_.clear();
    std::exception_ptr failure = std::exchange(keptFailure_, nullptr);
    countRoundTrip();
    if (!PQpipelineSync(conn_) && !failure)
        failure = std::make_exception_ptr(DatabaseError(pg::resultError(nullptr, conn_)));
    for (const auto& check : checks) {
        PgResult r(PQgetResult(conn_));
        if (r.res) // each statement's results end with a null
            while (PGresult* rest = PQgetResult(conn_))
                PQclear(rest);
        if (failure) continue;
        if (!r.ok()) {
            // The statements after a failed one are skipped (PGRES_PIPELINE_ABORTED).
            noteFailure(r.res);
            lastError_ = pg::resultError(r.res, conn_);
            failure = std::make_exception_ptr(DatabaseError(lastError_));
            continue;
        }
        try {
            check(pg::changesOf(r.res));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Then the sync's own result.
    for (int nothing = 0; nothing < 2 && PQstatus(conn_) == CONNECTION_OK;) {
        PgResult r(PQgetResult(conn_));
        if (PQresultStatus(r.res) == PGRES_PIPELINE_SYNC) break;
        nothing = r.res ? 0 : nothing + 1;
    }
    pipelined_ = false;
    if (!PQexitPipelineMode(conn_) && !failure)
        failure = std::make_exception_ptr(DatabaseError(pg::resultError(nullptr, conn_)));
    if (failure) std::rethrow_exception(failure);
}

QString PgDatabase::lastError() const {
    return lastError_;
}

} // namespace tarvik
