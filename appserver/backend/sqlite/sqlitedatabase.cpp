#include "appserver/backend/sqlite/sqlitedatabase_impl.h"

#include "appserver/backend/aftersalesstore.h"
#include "appserver/clock.h"

#include "appserver/backend/refusals.h"
#include <QFileInfo>

namespace tarvik {

namespace {

// Without memory statistics SQLite takes no process-wide lock on each allocation, which otherwise
// serialises the sessions of a busy server. It can be set only before SQLite starts, so it is set as
// the program loads: whatever reaches SQLite first (a new database's files, a connection) finds it.
[[maybe_unused]] const bool kNoMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

void clockFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto which = reinterpret_cast<quintptr>(sqlite3_user_data(ctx));
    const QString text = which == 0 ? Clock::date() : which == 1 ? Clock::time() : Clock::stamp();
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

QString sqlite::errorText(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return SqliteRefusal(QString::fromUtf8(msg ? msg : sqlite3_errstr(rc)));
}

SqliteDatabase::SqliteDatabase(const QString& path, bool create, const QString& afterSalesFile)
    : statements_(std::make_shared<StatementCache>()) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = sqlite::errorText(db_, rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(QStringLiteral("无法打开数据库 %1：%2").arg(path, msg));
    }
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_set_authorizer(db_, sqlite::authorize, this);
    exec(QStringLiteral("pragma journal_mode=wal"));
    exec(QStringLiteral("pragma foreign_keys=off"));
    // A REPLACE fires the delete triggers of the rows it removes (the dealer scope's among them).
    exec(QStringLiteral("pragma recursive_triggers=on"));
    static const char* names[] = {"sys_date", "sys_time", "sys_stamp"};
    for (quintptr i = 0; i < 3; ++i) {
        sqlite3_create_function_v2(db_, names[i], 0, SQLITE_UTF8, reinterpret_cast<void*>(i), clockFunction,
                                   nullptr, nullptr, nullptr);
    }
    sqlite3_create_function_v2(db_, "sys_session_dealer", 0, SQLITE_UTF8, this, sessionDealerFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "sys_dealer_check", -1, SQLITE_UTF8, this, dealerCheckFunction, nullptr,
                               nullptr, nullptr);
    try {
        attachStore(afterSalesFile.isEmpty() ? aftersales::sqliteFileFor(path) : afterSalesFile, create);
        if (sqlite3_prepare_v2(db_, "pragma main.user_version", -1, &generation_, nullptr) != SQLITE_OK)
            fail(sqlite3_errcode(db_));
        syncConnectionObjects();
    } catch (...) {
        statements_.reset();
        sqlite3_finalize(generation_);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

QString SqliteDatabase::fileName() const {
    const char* name = sqlite3_db_filename(db_, "main");
    return name ? QString::fromUtf8(name) : QString();
}

SqliteDatabase::~SqliteDatabase() {
    statements_.reset(); // statements still out finalize themselves
    sqlite3_finalize(generation_);
    for (sqlite3_stmt* st : schemaVersionReaders_)
        sqlite3_finalize(st);
    for (sqlite3_stmt* st : scopeVersionReaders_)
        sqlite3_finalize(st);
    if (db_) sqlite3_close_v2(db_);
}

void SqliteDatabase::attachStore(const QString& file, bool create) {
    store_ = aftersales::storeName();
    const QFileInfo info(file);
    // ":memory:" attaches an empty store of the connection's own (a store database of its own, such
    // as the hotline store, reaches no after-sales table).
    if (file != QLatin1String(kNoStore) && (!create || info.exists())) {
        if (!info.exists()) throw DatabaseError(QStringLiteral("售后数据库文件不存在：%1").arg(file));
        if (!info.isFile() || !info.isReadable() || !info.isWritable())
            throw DatabaseError(QStringLiteral("售后数据库文件无法读写：%1").arg(file));
    }
    try {
        exec(QStringLiteral("attach database ?1 as ") + quoteIdentifier(store_), {file});
        // A file that is no database is found out when it is first read.
        scalar(QStringLiteral("select count(*) from %1.sqlite_master").arg(quoteIdentifier(store_)));
        exec(QStringLiteral("pragma %1.journal_mode=wal").arg(quoteIdentifier(store_)));
    } catch (const DatabaseError& e) {
        throw DatabaseError(QStringLiteral("无法打开售后数据库 %1：%2").arg(file, e.message()));
    }
}

QVariant sqlite::argumentValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return QVariant();
    }
}

namespace {

void setResult(sqlite3_context* ctx, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_result_null(ctx);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_result_int64(ctx, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_result_double(ctx, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_result_blob64(ctx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_result_text64(ctx, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
    }
    }
}

} // namespace

void SqliteDatabase::addFunctions(const QVector<SqlFunction>& functions) {
    for (const SqlFunction& f : functions) {
        functions_.push_back(std::make_unique<Function>(Function{this, f}));
        const int rc =
            sqlite3_create_function_v2(db_, f.name.toUtf8().constData(), f.arguments, SQLITE_UTF8,
                                       functions_.back().get(), callFunction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    }
}

void SqliteDatabase::callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* f = static_cast<Function*>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args << sqlite::argumentValue(argv[i]);
    // The function's own statements run inside the caller's: the connection's TEMP objects must
    // not be made anew under it.
    ++f->db->inFunction_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{f->db->inFunction_};
    try {
        setResult(ctx, f->fn.call(*f->db, args));
    } catch (const Error& e) {
        const QByteArray msg = e.message().toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "function failed", -1);
    }
}

void SqliteDatabase::fail(int rc) const {
    throw DatabaseError(sqlite::errorText(db_, rc));
}

void SqliteDatabase::execScript(const QString& sql) {
    if (!scopeArmed_ || scoping_) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
            sqlite3_free(err);
            throw DatabaseError(msg);
        }
        return;
    }
    // Held to the dealer scope: statement by statement, each prepared (and started) again when it
    // writes a table whose triggers the connection makes first.
    const QByteArray utf8 = sql.toUtf8();
    const char* at = utf8.constData();
    const char* const end = at + utf8.size();
    while (at < end) {
        syncScope();
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        int rc = SQLITE_OK;
        for (int tries = 0;; ++tries) {
            scopeAsked_.clear();
            rc = sqlite3_prepare_v2(db_, at, int(end - at), &st, &tail);
            if (rc == SQLITE_OK || tries >= sqlite::kMaxScopeTries || !learnScope()) break;
        }
        if (rc != SQLITE_OK) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)));
        at = tail ? tail : end;
        if (!st) continue; // blanks or a comment
        for (int tries = 0;; ++tries) {
            if (!sqlite3_stmt_readonly(st)) syncScope();
            scopeAsked_.clear();
            bool rows = false;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                rows = true;
            if (rc == SQLITE_DONE || rows || tries >= sqlite::kMaxScopeTries || !learnScope()) break;
            sqlite3_reset(st);
        }
        if (rc != SQLITE_DONE) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_finalize(st);
            throw DatabaseError(msg);
        }
        sqlite3_finalize(st);
    }
}

// In the log mode the database keeps, a commit at the level "normal" is written to the log without
// waiting for the disk; the log stays whole, and the next commit at the full level (or a checkpoint)
// makes the earlier ones durable. A database that could not take that mode (its rollback journal
// could be left torn at that level) keeps its level.
void SqliteDatabase::relaxCommitSync() {
    if (relaxedFrom_ >= 0) return;
    if (scalar(QStringLiteral("pragma main.journal_mode"))
            .toString()
            .compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    relaxedFrom_ = scalar(QStringLiteral("pragma main.synchronous")).toInt();
    exec(QStringLiteral("pragma main.synchronous = normal"));
}

void SqliteDatabase::resetSession() {
    if (relaxedFrom_ < 0 || inTransaction()) return;
    exec(QStringLiteral("pragma main.synchronous = %1").arg(relaxedFrom_));
    relaxedFrom_ = -1;
}

void SqliteDatabase::begin(bool write) {
    if (!write) {
        exec(QStringLiteral("begin"));
    } else {
        enterWriteGate();
        try {
            exec(QStringLiteral("begin immediate"));
        } catch (...) {
            leaveWriteGate();
            throw;
        }
    }
    // Another connection may have changed the record since the statement that began.
    try {
        syncConnectionObjects();
    } catch (...) {
        rollback();
        throw;
    }
}

void SqliteDatabase::commit() {
    exec(QStringLiteral("commit"));
    if (!inTransaction()) leaveWriteGate();
}

void SqliteDatabase::rollback() {
    const GateRelease release(*this);
    // Rolling back must work after an interrupt too, so it bypasses prepare().
    if (inTransaction()) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, "rollback", nullptr, nullptr, &err);
        sqlite3_free(err);
        if (rc != SQLITE_OK && inTransaction()) fail(rc);
    }
}

void SqliteDatabase::setBusyTimeout(int ms) {
    sqlite3_busy_timeout(db_, ms);
}

void SqliteDatabase::applyStatementTimeLimit(int ms) {
    // SQLite asks every few thousand steps of its machine whether to go on.
    const auto goOn = [](void* self) -> int {
        auto* d = static_cast<SqliteDatabase*>(self);
        if (!d->deadline_.hasExpired()) return 0;
        d->timeLimitReached_ = true;
        return 1;
    };
    sqlite3_progress_handler(db_, ms > 0 ? 4000 : 0, ms > 0 ? +goOn : nullptr, this);
    deadline_ = QDeadlineTimer(ms > 0 ? ms : -1);
}

void SqliteDatabase::interruptBackend() {
    sqlite3_interrupt(db_);
}

bool SqliteDatabase::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

QString SqliteDatabase::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

void SqliteDatabase::checkSchemaVersion() {
    // Asked before every list is described: the versions are read through statements kept prepared.
    if (!schemaVersionReaders_[2]) {
        const QByteArray texts[3] = {"pragma main.schema_version", "pragma temp.schema_version",
                                     "pragma " + quoteIdentifier(store_).toUtf8() + ".schema_version"};
        for (int i = 0; i < 3; ++i)
            if (!schemaVersionReaders_[size_t(i)] &&
                sqlite3_prepare_v2(db_, texts[i].constData(), -1, &schemaVersionReaders_[size_t(i)],
                                   nullptr) != SQLITE_OK)
                fail(sqlite3_errcode(db_));
    }
    std::array<qint64, 3> versions{-1, -1, -1};
    for (size_t i = 0; i < 3; ++i) {
        sqlite3_stmt* st = schemaVersionReaders_[i];
        if (sqlite3_step(st) == SQLITE_ROW) versions[i] = sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
    }
    // A version that could not be read counts as changed.
    if (versions == schemaVersions_ && versions[0] >= 0 && versions[1] >= 0 && versions[2] >= 0) return;
    schemaVersions_ = versions;
    tableExists_.clear();
    columns_.clear();
}

bool SqliteDatabase::tableExists(const QString& table) {
    checkSchemaVersion();
    const QString key = table.toLower();
    auto it = tableExists_.constFind(key);
    if (it != tableExists_.constEnd()) return *it;
    // Tables and views of the dealer database, this connection's views and the store's tables.
    const bool exists =
        !scalar(
             QStringLiteral("select 1 from sqlite_master where type in ('table','view') and name = ?1 "
                            "collate nocase union all select 1 from sqlite_temp_master where type = 'view' "
                            "and name = ?1 collate nocase union all select 1 from %1.sqlite_master where "
                            "type in ('table','view') and name = ?1 collate nocase")
                 .arg(quoteIdentifier(store_)),
             {table})
             .isNull();
    tableExists_.insert(key, exists);
    return exists;
}

QVector<ColumnInfo> SqliteDatabase::columns(const QString& table) {
    checkSchemaVersion();
    const QString key = table.toLower();
    auto it = columns_.constFind(key);
    if (it != columns_.constEnd()) return *it;
    const QVector<ColumnInfo> out =
        readColumns(QStringLiteral("select name, type, \"notnull\", pk from pragma_table_info(?1)"), table);
    columns_.insert(key, out);
    return out;
}

QString SqliteDatabase::quoteIdentifier(const QString& name) const {
    if (!isPlainIdentifier(name)) throw ServerError(QStringLiteral("无效的名称：%1").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace tarvik
