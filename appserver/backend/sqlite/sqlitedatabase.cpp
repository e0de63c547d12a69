#include "appserver/backend/sqlite/sqlitedatabase.h"

#include "appserver/clock.h"

#include <QDate>
#include <QDateTime>
#include <cctype>
#include <sqlite3.h>

namespace tarvik {

namespace {

QString errorText(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
}

void clockFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto which = reinterpret_cast<quintptr>(sqlite3_user_data(ctx));
    const QString text = which == 0 ? Clock::date() : which == 1 ? Clock::time() : Clock::stamp();
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

class SqliteDatabase::StatementCache {
  public:
    struct Entry {
        QString sql;
        sqlite3_stmt* st = nullptr;
        QString rest;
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

namespace {

class SqliteStatement : public Statement {
  public:
    SqliteStatement(sqlite3* db, SqliteDatabase::StatementCache::Entry entry,
                    std::weak_ptr<SqliteDatabase::StatementCache> cache)
        : db_(db), st_(entry.st), sql_(std::move(entry.sql)), rest_(std::move(entry.rest)),
          cache_(std::move(cache)) {}
    ~SqliteStatement() override {
        if (auto cache = cache_.lock())
            cache->give({std::move(sql_), st_, std::move(rest_)});
        else
            sqlite3_finalize(st_);
    }

    int parameterCount() const override { return sqlite3_bind_parameter_count(st_); }
    QString parameterName(int index) const override {
        const char* n = sqlite3_bind_parameter_name(st_, index);
        if (!n || n[0] == '?') return QString();
        return QString::fromUtf8(n + 1);
    }

    void bind(int index, const QVariant& v) override {
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st_, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(st_, index, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(st_, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st_, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(st_, index, b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime:
                rc = bindText(index, v.toDateTime().toString(QLatin1String(kDateTimeFormat)));
                break;
            case QMetaType::QDate:
                rc = bindText(index, v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
                break;
            default:
                rc = bindText(index, v.toString());
                break;
            }
        }
        if (rc != SQLITE_OK) throw DatabaseError(errorText(db_, rc));
    }

    bool step() override {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) {
            changes_ = countsChanges() ? sqlite3_changes64(db_) : 0;
            return false;
        }
        const QString msg = errorText(db_, rc);
        sqlite3_reset(st_);
        throw DatabaseError(msg);
    }
    void reset() override {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    bool readOnly() const override { return sqlite3_stmt_readonly(st_) != 0; }
    qint64 changes() const override { return changes_; }

    int columnCount() const override { return sqlite3_column_count(st_); }
    QString columnName(int i) const override { return QString::fromUtf8(sqlite3_column_name(st_, i)); }
    QString columnDeclType(int i) const override {
        return QString::fromUtf8(sqlite3_column_decltype(st_, i));
    }
    QString columnTable(int i) const override { return QString::fromUtf8(sqlite3_column_table_name(st_, i)); }
    QString columnOrigin(int i) const override {
        return QString::fromUtf8(sqlite3_column_origin_name(st_, i));
    }

    ValueKind kind(int i) const override {
        switch (sqlite3_column_type(st_, i)) {
        case SQLITE_INTEGER:
            return ValueKind::Integer;
        case SQLITE_FLOAT:
            return ValueKind::Real;
        case SQLITE_TEXT:
            return ValueKind::Text;
        case SQLITE_BLOB:
            return ValueKind::Blob;
        default:
            return ValueKind::Null;
        }
    }
    qint64 intValue(int i) const override { return sqlite3_column_int64(st_, i); }
    double realValue(int i) const override { return sqlite3_column_double(st_, i); }
    QString textValue(int i) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        const int n = sqlite3_column_bytes(st_, i);
        return QString::fromUtf8(p, n);
    }
    QByteArrayView textBytes(int i) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        const int n = sqlite3_column_bytes(st_, i);
        return QByteArrayView(p, n);
    }
    QByteArray blobValue(int i) const override {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, i));
        const int n = sqlite3_column_bytes(st_, i);
        return QByteArray(p, n);
    }

  private:
    // sqlite3_changes() keeps the figure of the last insert/update/delete, so other statements
    // (create, pragma, ...) must not report it.
    bool countsChanges() const {
        if (sqlite3_stmt_readonly(st_)) return false;
        const char* sql = sqlite3_sql(st_);
        while (sql && *sql && (isspace(uchar(*sql)) || *sql == '('))
            ++sql;
        for (const char* kw : {"insert", "update", "delete", "replace", "with"})
            if (sql && qstrnicmp(sql, kw, qstrlen(kw)) == 0) return true;
        return false;
    }

    int bindText(int index, const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        return sqlite3_bind_text64(st_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    sqlite3* db_;
    sqlite3_stmt* st_;
    QString sql_, rest_; // what it was prepared from, for the statement cache
    std::weak_ptr<SqliteDatabase::StatementCache> cache_;
    qint64 changes_ = 0;
};

} // namespace

SqliteDatabase::SqliteDatabase(const QString& path, bool create)
    : statements_(std::make_shared<StatementCache>()) {
    // Without memory statistics SQLite takes no process-wide lock on each allocation, which
    // otherwise serialises the sessions of a busy server. Only possible before SQLite starts.
    static const bool noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)noMemoryStatistics;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = errorText(db_, rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(QStringLiteral("无法打开数据库 %1：%2").arg(path, msg));
    }
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, 10000);
    exec(QStringLiteral("pragma journal_mode=wal"));
    exec(QStringLiteral("pragma foreign_keys=off"));
    static const char* names[] = {"sys_date", "sys_time", "sys_stamp"};
    for (quintptr i = 0; i < 3; ++i) {
        sqlite3_create_function_v2(db_, names[i], 0, SQLITE_UTF8, reinterpret_cast<void*>(i), clockFunction,
                                   nullptr, nullptr, nullptr);
    }
}

SqliteDatabase::~SqliteDatabase() {
    statements_.reset(); // statements still out finalize themselves
    if (db_) sqlite3_close_v2(db_);
}

void SqliteDatabase::fail(int rc) const {
    throw DatabaseError(errorText(db_, rc));
}

std::unique_ptr<Statement> SqliteDatabase::prepare(const QString& sql, QString* rest) {
    checkInterrupted();
    StatementCache::Entry e;
    if (!statements_->take(sql, &e)) {
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &e.st, &tail);
        if (rc != SQLITE_OK) fail(rc);
        const qsizetype used = tail ? tail - utf8.constData() : utf8.size();
        e.rest = QString::fromUtf8(utf8.constData() + used, utf8.size() - used);
        e.sql = sql;
    }
    if (rest) *rest = e.rest;
    if (!e.st) return nullptr;
    return std::make_unique<SqliteStatement>(db_, std::move(e), statements_);
}

void SqliteDatabase::execScript(const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        throw DatabaseError(msg);
    }
}

void SqliteDatabase::begin(bool write) {
    if (!write) return (void)exec(QStringLiteral("begin"));
    enterWriteGate();
    try {
        exec(QStringLiteral("begin immediate"));
    } catch (...) {
        leaveWriteGate();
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
    const QString version = scalar(QStringLiteral("pragma schema_version")).toString() + QLatin1Char('/') +
                            scalar(QStringLiteral("pragma temp.schema_version")).toString();
    if (version == schemaVersion_) return;
    schemaVersion_ = version;
    tableExists_.clear();
    columns_.clear();
}

bool SqliteDatabase::tableExists(const QString& table) {
    checkSchemaVersion();
    const QString key = table.toLower();
    auto it = tableExists_.constFind(key);
    if (it != tableExists_.constEnd()) return *it;
    const bool exists =
        !scalar(QStringLiteral("select 1 from sqlite_master where type in ('table','view') and name = ?1 "
                               "collate nocase"),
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
