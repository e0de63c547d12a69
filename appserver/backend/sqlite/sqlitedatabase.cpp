#include "appserver/backend/sqlite/sqlitedatabase.h"

#include "appserver/backend/aftersalesstore.h"
#include "appserver/backend/dealerscope.h"
#include "appserver/clock.h"
#include "appserver/sqltext.h"

#include "appserver/backend/refusals.h"
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <QRegularExpression>
#include <cctype>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace tarvik {

namespace {

// Without memory statistics SQLite takes no process-wide lock on each allocation, which otherwise
// serialises the sessions of a busy server. It can be set only before SQLite starts, so it is set as
// the program loads: whatever reaches SQLite first (a new database's files, a connection) finds it.
[[maybe_unused]] const bool kNoMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// The database's text; a refused row in the words of every backend (backend/refusals.h).
QString errorText(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return SqliteRefusal(QString::fromUtf8(msg ? msg : sqlite3_errstr(rc)));
}

void clockFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto which = reinterpret_cast<quintptr>(sqlite3_user_data(ctx));
    const QString text = which == 0 ? Clock::date() : which == 1 ? Clock::time() : Clock::stamp();
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Pragmas that only describe the schema; the catalogue views read table_info.
bool describingPragma(const char* name) {
    for (const char* p :
         {"table_info", "table_xinfo", "index_list", "index_info", "index_xinfo", "foreign_key_list"})
        if (name && qstricmp(name, p) == 0) return true;
    return false;
}

QString lowerText(const char* s) {
    return s ? QString::fromUtf8(s).toLower() : QString();
}

// Whether the statement at the start of sql is a VACUUM (comments before it skipped).
bool isVacuum(const char* sql) {
    const char* p = sql;
    for (;;) {
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ';'))
            ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            break;
        }
    }
    const auto word = [&](const char* w) {
        const size_t n = std::strlen(w);
        if (qstrnicmp(p, w, n) != 0 || std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_')
            return false;
        p += n;
        return true;
    };
    return word("vacuum");
}

// Hands SQLite's questions to the connection's active guard.
int authorize(void* self, int action, const char* a, const char* b, const char* database,
              const char* trigger) {
    auto* const db = static_cast<SqliteDatabase*>(self);
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) &&
        !db->scopeAllowsWrite(a, database))
        return SQLITE_DENY;
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE) && !trigger) db->noteReplaced(a);
    StatementGuard* guard = db->activeGuard;
    if (!guard) return SQLITE_OK;
    GuardQuestion q;
    q.inTrigger = trigger != nullptr;
    switch (action) {
    case SQLITE_READ:
        q.kind = GuardQuestion::Read;
        q.table = lowerText(a);
        q.column = lowerText(b);
        break;
    case SQLITE_INSERT:
        q.kind = GuardQuestion::Insert;
        q.table = lowerText(a);
        break;
    case SQLITE_UPDATE:
        q.kind = GuardQuestion::Update;
        q.table = lowerText(a);
        q.column = lowerText(b);
        break;
    case SQLITE_DELETE:
        q.kind = GuardQuestion::Delete;
        q.table = lowerText(a);
        break;
    case SQLITE_RECURSIVE:
        q.kind = GuardQuestion::Other;
        q.detail = QStringLiteral("recursive");
        break;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        q.kind = GuardQuestion::Other;
        break;
    case SQLITE_PRAGMA:
        if (describingPragma(a)) {
            q.kind = GuardQuestion::Other;
            break;
        }
        q.kind = GuardQuestion::Schema;
        q.detail = QStringLiteral("pragma ") + lowerText(a);
        break;
    case SQLITE_ATTACH:
        q.kind = GuardQuestion::Schema;
        q.detail = QStringLiteral("attach");
        break;
    case SQLITE_DETACH:
        q.kind = GuardQuestion::Schema;
        q.detail = QStringLiteral("detach");
        break;
    default:
        q.kind = GuardQuestion::Schema;
        q.detail = QStringLiteral("ddl");
        break;
    }
    switch (guard->judge(q)) {
    case GuardVerdict::Allow:
        return SQLITE_OK;
    case GuardVerdict::Hide:
        return SQLITE_IGNORE;
    case GuardVerdict::Deny:
        break;
    }
    return SQLITE_DENY;
}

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

QString questionKey(const GuardQuestion& q) {
    return QString::number(int(q.kind)) + QChar(0) + q.table + QChar(0) + q.column + QChar(0) + q.detail +
           (q.inTrigger ? QLatin1Char('t') : QLatin1Char('s'));
}

// Notes whether the rules hid a column while a statement was prepared. SQLite reads a hidden column
// as null wherever the statement uses it, so that a condition or a subquery on it would still run
// (and an update could copy that null into a row); such a statement is judged as PostgreSQL's is.
// Keeps the verdicts, so that the statement can be explained under the same ones (ReplayedVerdicts).
class HideWatch : public StatementGuard {
  public:
    explicit HideWatch(StatementGuard& rules) : rules_(rules) {}
    GuardVerdict judge(const GuardQuestion& q) override {
        const GuardVerdict v = rules_.judge(q);
        hid = hid || v == GuardVerdict::Hide;
        verdicts.insert(questionKey(q), v);
        return v;
    }
    QString tag() const override { return rules_.tag(); }
    QString refusal() const override { return rules_.refusal(); }
    QVector<int> judgeText(const QString& sql) override { return rules_.judgeText(sql); }
    bool hid = false;
    QHash<QString, GuardVerdict> verdicts;

  private:
    StatementGuard& rules_;
};

// The verdicts a statement was prepared under, given again as its EXPLAIN is prepared (the rules
// are not asked twice: a judge that counts what it hides counts each read once).
class ReplayedVerdicts : public StatementGuard {
  public:
    ReplayedVerdicts(const QHash<QString, GuardVerdict>& verdicts, StatementGuard& rules)
        : verdicts_(verdicts), rules_(rules) {}
    GuardVerdict judge(const GuardQuestion& q) override {
        const auto it = verdicts_.constFind(questionKey(q));
        return it != verdicts_.constEnd() ? it.value() : rules_.judge(q);
    }
    QString tag() const override { return rules_.tag(); }
    QString refusal() const override { return rules_.refusal(); }
    QVector<int> judgeText(const QString&) override { return {}; }

  private:
    const QHash<QString, GuardVerdict>& verdicts_;
    StatementGuard& rules_;
};

} // namespace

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

namespace {

// How often a statement is prepared again for tables whose dealer-scope triggers it made: once per
// table it writes that the connection did not know yet.
constexpr int kMaxScopeTries = 256;

class SqliteStatement : public Statement {
  public:
    SqliteStatement(SqliteDatabase* owner, sqlite3* db, SqliteDatabase::StatementCache::Entry entry,
                    std::weak_ptr<SqliteDatabase::StatementCache> cache, StatementGuard*& slot,
                    StatementGuard* guard)
        : owner_(owner), db_(db), st_(entry.st), sql_(std::move(entry.sql)), rest_(std::move(entry.rest)),
          note_(std::move(entry.note)), notePrepared_(entry.notePrepared), cache_(std::move(cache)),
          slot_(slot), guard_(guard) {}
    ~SqliteStatement() override {
        if (auto cache = cache_.lock())
            cache->give({std::move(sql_), st_, std::move(rest_), std::move(note_), notePrepared_});
        else
            sqlite3_finalize(st_);
    }

    std::shared_ptr<const StatementNote> note() const override {
        return note_ && notePrepared_ == preparedAnew() ? note_ : nullptr;
    }
    void setNote(std::shared_ptr<const StatementNote> note) override {
        note_ = std::move(note);
        notePrepared_ = preparedAnew();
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
        const ActiveGuard active(slot_, guard_);
        // A run that starts may prepare the statement anew, its values then standing elsewhere.
        if (!sqlite3_stmt_busy(st_)) rowValuesAt_ = nullptr;
        // A statement that writes and starts: SQLite prepares it anew here when the schema changed
        // since it was prepared, and what the connection knows of the scope's triggers may be out of
        // date by then (a rollback that undid some). Prepared anew, its writes are refused until the
        // connection has read what it holds again and made the triggers it lacks; it then starts
        // again (nothing of it ran).
        const bool starting = !sqlite3_stmt_busy(st_) && !sqlite3_stmt_readonly(st_);
        owner_->forgetScopeAsked();
        int rc = owner_->stepDoubtingScope(st_, starting);
        for (int tries = 0; starting && rc != SQLITE_ROW && rc != SQLITE_DONE && tries < kMaxScopeTries &&
                            owner_->learnScope();
             ++tries) {
            sqlite3_reset(st_);
            rc = sqlite3_step(st_);
        }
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
        rowValuesAt_ = nullptr;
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

    ValueKind kindAndText(int i, QByteArrayView* text) const override {
        sqlite3_value* v = sqlite3_column_value(st_, i);
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_TEXT) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            *text = QByteArrayView(p, sqlite3_value_bytes(v));
            return ValueKind::Text;
        }
        return kindOf(type);
    }
    ValueKind kind(int i) const override { return kindOf(sqlite3_column_type(st_, i)); }
    void readRow(StoredValue* out, int count) const override {
        // Each value read as its storage class is (SQLite keeps one per value, not per column); a
        // text is read where SQLite holds it (this connection serves one thread at a time, so the
        // values need no lock of their own). A row's values stand in the registers the statement's
        // program writes its result row to, one after the other: while the first value stands where
        // it stood on the row before, so does every other, and they are looked up once for the run
        // instead of once a value (a look-up costs about what reading the value does).
        if (count <= 0) return;
        sqlite3_value* const first = sqlite3_column_value(st_, 0);
        if (first != rowValuesAt_ || qsizetype(rowValues_.size()) < count) {
            rowValues_.resize(size_t(count));
            rowValues_[0] = first;
            for (int i = 1; i < count; ++i)
                rowValues_[size_t(i)] = sqlite3_column_value(st_, i);
            rowValuesAt_ = first;
        }
        sqlite3_value* const* const values = rowValues_.data();
        for (int i = 0; i < count; ++i) {
            sqlite3_value* v = values[i];
            StoredValue& o = out[i];
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                o.kind = ValueKind::Integer;
                o.integer = sqlite3_value_int64(v);
                o.real = double(o.integer); // as sqlite3_value_double reads an integer
                break;
            case SQLITE_FLOAT:
                o.kind = ValueKind::Real;
                o.real = sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
                o.kind = ValueKind::Text;
                o.text = QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                        sqlite3_value_bytes(v));
                break;
            case SQLITE_BLOB:
                o.kind = ValueKind::Blob;
                break;
            default:
                o.kind = ValueKind::Null;
                break;
            }
        }
    }
    static ValueKind kindOf(int type) {
        switch (type) {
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
        // The column's value looked up once for its text and its length (this connection serves one
        // thread at a time, so the value needs no lock of its own).
        sqlite3_value* v = sqlite3_column_value(st_, i);
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QByteArrayView(p, sqlite3_value_bytes(v));
    }
    QByteArray blobValue(int i) const override {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, i));
        const int n = sqlite3_column_bytes(st_, i);
        return QByteArray(p, n);
    }

  private:
    // The values of the result row as readRow found them, and where its first value stood then
    // (null: to be looked up again).
    mutable std::vector<sqlite3_value*> rowValues_;
    mutable sqlite3_value* rowValuesAt_ = nullptr;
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

    int preparedAnew() const { return sqlite3_stmt_status(st_, SQLITE_STMTSTATUS_REPREPARE, 0); }

    int bindText(int index, const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        return sqlite3_bind_text64(st_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    SqliteDatabase* owner_;
    sqlite3* db_;
    sqlite3_stmt* st_;
    QString sql_, rest_; // what it was prepared from, for the statement cache
    std::shared_ptr<const StatementNote> note_;
    int notePrepared_ = 0;
    std::weak_ptr<SqliteDatabase::StatementCache> cache_;
    StatementGuard*& slot_;
    StatementGuard* guard_;
    qint64 changes_ = 0;
};

} // namespace

SqliteDatabase::SqliteDatabase(const QString& path, bool create, const QString& afterSalesFile)
    : statements_(std::make_shared<StatementCache>()) {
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
    sqlite3_set_authorizer(db_, authorize, this);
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

namespace {

// The TEMP form of a plain "create view"/"create trigger" text.
QString temporary(const QString& sql) {
    static const QRegularExpression head(QStringLiteral(R"(^\s*create\s+(view|trigger)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    return out.replace(head, QStringLiteral("create temp \\1"));
}

} // namespace

void SqliteDatabase::syncConnectionObjects() {
    syncRecordedObjects();
    syncScope();
}

void SqliteDatabase::setSessionDealer(const QString& dealer) {
    Database::setSessionDealer(dealer);
    if (dealer.isEmpty() || scopeArmed_) return;
    // From now on every write statement prepared takes the scope's triggers of its tables; those
    // kept prepared before took none, so they go (a statement still out finalizes itself).
    // A statement still out is prepared anew before it runs again (any change of the TEMP schema
    // makes SQLite do so), and then refused what the connection holds no triggers for.
    execScript(
        QStringLiteral("create temp view sys_scope_armed as select 1; drop view temp.sys_scope_armed"));
    scopeArmed_ = true;
    statements_ = std::make_shared<StatementCache>();
    scopedAt_ = {-1, -1};
    syncScope();
}

namespace {
QVariant argumentValue(sqlite3_value* v);

constexpr QLatin1String kScopePrefix("sys_scope_");
} // namespace

void SqliteDatabase::sessionDealerFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto* self = static_cast<SqliteDatabase*>(sqlite3_user_data(ctx));
    if (self->sessionDealer_.isEmpty()) return sqlite3_result_null(ctx);
    const QByteArray utf8 = self->sessionDealer_.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteDatabase::dealerCheckFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* self = static_cast<SqliteDatabase*>(sqlite3_user_data(ctx));
    if (argc < 1) return sqlite3_result_null(ctx);
    QVariantList values;
    for (int i = 1; i < argc; ++i)
        values << argumentValue(argv[i]);
    const QString refusal =
        dealerScopeRefusal(argumentValue(argv[0]).toString(), values, self->sessionDealer_);
    if (refusal.isEmpty()) return sqlite3_result_null(ctx);
    const QByteArray msg = refusal.toUtf8();
    sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
}

bool SqliteDatabase::scopeAllowsWrite(const char* table, const char* database) {
    if (!scopeArmed_ || scoping_ || !table || !database || qstrcmp(database, "main") != 0) return true;
    // SQLite's own tables, written as it describes a virtual table or keeps a schema, are no
    // dealer's (nor are the server's sys_ tables, which dealerColumnsOf leaves out).
    if (qstrnicmp(table, "sqlite_", 7) == 0) return true;
    const QString name = QString::fromUtf8(table);
    if (!scopeDoubted_ && scopeKnown_.contains(name.toLower())) return true;
    scopeAsked_ << name;
    return false;
}

int SqliteDatabase::stepDoubtingScope(sqlite3_stmt* st, bool doubt) {
    const bool was = std::exchange(scopeDoubted_, doubt && scopeArmed_);
    const int rc = sqlite3_step(st);
    scopeDoubted_ = was;
    return rc;
}

std::array<qint64, 2> SqliteDatabase::scopeVersions() {
    std::array<qint64, 2> v{-1, -1};
    const char* texts[2] = {"pragma main.schema_version", "pragma temp.schema_version"};
    for (size_t i = 0; i < 2; ++i) {
        if (!scopeVersionReaders_[i] &&
            sqlite3_prepare_v2(db_, texts[i], -1, &scopeVersionReaders_[i], nullptr) != SQLITE_OK)
            fail(sqlite3_errcode(db_));
        if (sqlite3_step(scopeVersionReaders_[i]) == SQLITE_ROW)
            v[i] = sqlite3_column_int64(scopeVersionReaders_[i], 0);
        sqlite3_reset(scopeVersionReaders_[i]);
    }
    return v;
}

// Guards the server's own statements of the scope: the authorizer lets them through, and the
// client's rules are not asked about them.
namespace {
struct Scoping {
    bool& flag;
    StatementGuard*& slot;
    StatementGuard* was;
    Scoping(bool& f, StatementGuard*& s) : flag(f), slot(s), was(s) {
        flag = true;
        slot = nullptr;
    }
    ~Scoping() {
        flag = false;
        slot = was;
    }
};
} // namespace

void SqliteDatabase::syncScope() {
    if (!scopeArmed_ || scoping_ || syncing_ || !db_) return;
    const std::array<qint64, 2> now = scopeVersions();
    if (now == scopedAt_) return;
    const Scoping scoping(scoping_, activeGuard);
    // The triggers there are now, by table and event.
    QHash<QString, int> events;
    for (auto st =
             prepare(QStringLiteral("select name from sqlite_temp_master where type = 'trigger' and name "
                                    "like 'sys\\_scope\\_%' escape '\\'"));
         st->step();) {
        const QString name = st->textValue(0);
        for (const char* event : {"insert_", "update_", "delete_"}) {
            const QString head = kScopePrefix + QLatin1String(event);
            if (name.startsWith(head, Qt::CaseInsensitive)) ++events[name.mid(head.size()).toLower()];
        }
    }
    if (now[0] != scopedAt_[0]) {
        // The tables' columns may have changed: every table is asked about again, its triggers made
        // anew.
        QString script;
        for (auto it = events.cbegin(); it != events.cend(); ++it)
            for (const char* event : {"insert", "update", "delete"})
                script += QStringLiteral("drop trigger if exists temp.%1;\n")
                              .arg(quoteIdentifier(sqliteScopeTriggerName(it.key(), QLatin1String(event))));
        if (!script.isEmpty()) execScript(script);
        scopeKnown_.clear();
    } else {
        // Triggers undone or dropped: those tables are asked about again.
        for (auto it = scopeKnown_.begin(); it != scopeKnown_.end();) {
            if (it.value() && events.value(it.key()) != 3)
                it = scopeKnown_.erase(it);
            else
                ++it;
        }
    }
    if (!scopeRemake_.isEmpty() && sqlite3_get_autocommit(db_)) {
        QStringList again;
        for (const QString& table : std::exchange(scopeRemake_, {}))
            if (!scopeKnown_.value(table.toLower())) again << table;
        makeScope(again);
    }
    scopedAt_ = scopeVersions();
}

bool SqliteDatabase::learnScope() {
    if (scopeAsked_.isEmpty() || scoping_) return false;
    const QStringList asked = std::exchange(scopeAsked_, {});
    const bool doubted = std::exchange(scopeDoubted_, false);
    syncScope();
    scopeDoubted_ = doubted;
    const Scoping scoping(scoping_, activeGuard);
    makeScope(asked);
    scopedAt_ = scopeVersions();
    return true;
}

void SqliteDatabase::makeScope(const QStringList& tables) {
    QString script;
    for (const QString& table : tables) {
        const QString key = table.toLower();
        if (scopeKnown_.contains(key)) continue;
        QString stored;
        QStringList columns;
        const auto st =
            prepare(QStringLiteral("select m.name, p.name from main.sqlite_master m, "
                                   "pragma_table_info(m.name, 'main') p where m.type = 'table' and "
                                   "m.name = ?1 collate nocase"));
        st->bind(1, table);
        while (st->step()) {
            stored = st->textValue(0);
            columns << st->textValue(1);
        }
        const DealerScopedTable scope = dealerScopeOf(*this, stored, columns);
        const bool scoped = !scope.table.isEmpty();
        scopeKnown_.insert(key, scoped);
        if (!scoped) continue;
        // Made inside a transaction, they go with its rollback (and SQLite reads the whole schema
        // again after a rollback that undid schema changes): made again outside one, they stay.
        if (!sqlite3_get_autocommit(db_)) scopeRemake_ << stored;
        for (const char* event : {"insert", "update", "delete"})
            script += QStringLiteral("drop trigger if exists temp.%1;\n")
                          .arg(quoteIdentifier(sqliteScopeTriggerName(stored, QLatin1String(event))));
        for (const QString& sql : sqliteScopeTriggers(scope))
            script += sql + QStringLiteral(";\n");
    }
    if (!script.isEmpty()) execScript(script);
}

void SqliteDatabase::syncRecordedObjects() {
    if (syncing_ || !generation_) return;
    qint64 generation = 0;
    const int rc = sqlite3_step(generation_);
    if (rc == SQLITE_ROW) generation = sqlite3_column_int64(generation_, 0);
    sqlite3_reset(generation_);
    if (rc != SQLITE_ROW) fail(rc);
    if (generation == synced_) return;
    syncing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{syncing_};
    QStringList drops;
    for (auto st = prepare(QStringLiteral("select type, name from sqlite_temp_master where type in ('view', "
                                          "'trigger') order by type desc"));
         st->step();)
        drops << QStringLiteral("drop %1 if exists temp.%2")
                     .arg(st->textValue(0), quoteIdentifier(st->textValue(1)));
    for (const QString& sql : drops)
        exec(sql);
    if (generation != 0 &&
        !scalar(QStringLiteral("select 1 from main.sqlite_master where name = 'sys_connection_objects'"))
             .isNull()) {
        QStringList creates;
        for (auto st = prepare(QStringLiteral("select sql from main.sys_connection_objects order by seq"));
             st->step();)
            creates << temporary(st->textValue(0));
        for (const QString& sql : creates)
            execScript(sql);
    }
    synced_ = generation;
}

namespace {

QVariant argumentValue(sqlite3_value* v) {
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
        args << argumentValue(argv[i]);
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

void SqliteDatabase::remakeConnectionObjects() {
    synced_ = -1;
    syncConnectionObjects();
}

void SqliteDatabase::recordChanged() {
    exec(QStringLiteral("pragma main.user_version = %1")
             .arg(QRandomGenerator::global()->bounded(1, 0x7fffffff)));
    syncConnectionObjects();
}

void SqliteDatabase::putConnectionObject(const QString& type, const QString& name, const QString& table,
                                         const QString& sql) {
    exec(QStringLiteral("delete from main.sys_connection_objects where lower(name) = lower(?1)"), {name});
    exec(QStringLiteral(
             "insert into main.sys_connection_objects (name, type, tbl, sql, seq) select ?1, ?2, ?3, ?4, "
             "coalesce(max(seq), 0) + 1 from main.sys_connection_objects"),
         {name, type, table, sql});
    recordChanged();
}

bool SqliteDatabase::dropConnectionObjects(const QString& name, bool withParts) {
    if (scalar(QStringLiteral("select 1 from main.sqlite_master where name = 'sys_connection_objects'"))
            .isNull())
        return false;
    const qint64 removed = exec(
        withParts ? QStringLiteral("delete from main.sys_connection_objects where lower(name) = lower(?1) or "
                                   "lower(name) like lower(?1) || '\\_%' escape '\\'")
                  : QStringLiteral("delete from main.sys_connection_objects where lower(name) = lower(?1)"),
        {name});
    if (removed > 0) recordChanged();
    return removed > 0;
}

void SqliteDatabase::fail(int rc) const {
    throw DatabaseError(errorText(db_, rc));
}

std::unique_ptr<Statement> SqliteDatabase::prepare(const QString& sql, QString* rest) {
    return prepareChecked(sql, rest, nullptr);
}

std::unique_ptr<Statement> SqliteDatabase::prepareChecked(const QString& sql, QString* rest,
                                                          StatementGuard* guard) {
    checkInterrupted();
    refuseNul(sql);
    // A statement's time runs from its preparation (not from one that a function prepares inside it).
    if (timeLimitMs_ > 0 && !inFunction_) deadline_.setRemainingTime(timeLimitMs_);
    if (!syncing_ && !inFunction_ && sqlite3_get_autocommit(db_)) syncRecordedObjects();
    syncScope();
    // A statement prepared under rules is kept apart from the same text prepared under others.
    const QString key = guard ? guard->tag() + QChar(0) + sql : sql;
    StatementCache::Entry e;
    if (!statements_->take(key, &e)) {
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        int rc;
        std::optional<HideWatch> watch;
        // A REPLACE deletes the rows in the way of those it writes: judged as their deletion and an
        // update of every column as well.
        const bool replaces = guard && replacesConflictingRows(sql);
        for (int tries = 0;; ++tries) {
            if (guard) watch.emplace(*guard);
            scopeAsked_.clear();
            replacing_ = replaces;
            replaced_.clear();
            {
                // Prepared here (inside a function of a statement being started too) after the
                // connection read what it holds.
                const bool doubted = std::exchange(scopeDoubted_, false);
                const ActiveGuard active(activeGuard, watch ? &*watch : nullptr);
                rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                        &e.st, &tail);
                scopeDoubted_ = doubted;
                replacing_ = false;
            }
            // It writes tables the dealer scope did not know yet: prepared again once it does.
            if (rc == SQLITE_OK || tries >= kMaxScopeTries || !learnScope()) break;
            sqlite3_finalize(e.st);
            e.st = nullptr;
        }
        if (rc == SQLITE_OK && watch && watch->hid) {
            try {
                guard->judgeText(sql);
            } catch (...) {
                sqlite3_finalize(e.st);
                throw;
            }
        }
        if (rc == SQLITE_OK && guard && !judgeReplaced(*guard)) rc = SQLITE_AUTH;
        if (rc == SQLITE_OK && guard && e.st &&
            !judgeUnseenReads(QByteArray(utf8.constData(), tail ? tail - utf8.constData() : utf8.size()),
                              watch->verdicts, *guard))
            rc = SQLITE_AUTH;
        // SQLite asks nothing about a VACUUM, which rewrites the whole file (or writes a copy of it
        // wherever it is told): the guard is asked as for any other statement that is no query.
        if (rc == SQLITE_OK && guard && e.st && isVacuum(utf8.constData())) {
            GuardQuestion q;
            q.kind = GuardQuestion::Schema;
            q.detail = QStringLiteral("vacuum");
            if (guard->judge(q) != GuardVerdict::Allow) rc = SQLITE_AUTH;
        }
        if (rc == SQLITE_AUTH && guard) {
            sqlite3_finalize(e.st);
            const QString why = guard->refusal();
            throw DatabaseError(why.isEmpty() ? QStringLiteral("没有权限执行该语句") : why);
        }
        if (rc != SQLITE_OK) fail(rc);
        const qsizetype used = tail ? tail - utf8.constData() : utf8.size();
        e.rest = QString::fromUtf8(utf8.constData() + used, utf8.size() - used);
        e.sql = key;
    }
    if (rest) *rest = e.rest;
    if (!e.st) return nullptr;
    return std::make_unique<SqliteStatement>(this, db_, std::move(e), statements_, activeGuard, guard);
}

void SqliteDatabase::noteReplaced(const char* table) {
    if (!replacing_ || !table) return;
    const QString t = lowerText(table);
    if (!replaced_.contains(t)) replaced_ << t;
}

bool SqliteDatabase::judgeReplaced(StatementGuard& guard) {
    const QStringList tables = std::exchange(replaced_, {});
    for (const QString& table : tables) {
        GuardQuestion q;
        q.kind = GuardQuestion::Delete;
        q.table = table;
        if (guard.judge(q) != GuardVerdict::Allow) return false;
        q.kind = GuardQuestion::Update;
        for (const ColumnInfo& c : columns(table)) {
            q.column = c.name.toLower();
            if (guard.judge(q) != GuardVerdict::Allow) return false;
        }
    }
    return true;
}

SqliteDatabase::RootColumns SqliteDatabase::rootColumns(int database, int root) {
    checkSchemaVersion();
    // Kept while the schema of that database stays as it is (the dealer scope's TEMP triggers change
    // only the temp schema's version).
    const qint64 version = database >= 0 && database < 3 ? schemaVersions_[size_t(database)] : -1;
    const QString key = QStringLiteral("%1/%2/%3").arg(database).arg(root).arg(version);
    if (version < 0 || roots_.size() > 4096) roots_.clear();
    auto it = roots_.constFind(key);
    if (it != roots_.constEnd()) return it.value();
    RootColumns out;
    QString schema;
    for (auto st = prepare(QStringLiteral("pragma database_list")); st->step();)
        if (st->intValue(0) == database) schema = st->textValue(1);
    if (!schema.isEmpty()) {
        const QString quoted = QLatin1Char('"') +
                               QString(schema).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                               QLatin1Char('"');
        const QString master =
            database == 1 ? QStringLiteral("sqlite_temp_master") : quoted + QStringLiteral(".sqlite_master");
        auto st =
            prepare(QStringLiteral("select type, name, tbl_name from %1 where rootpage = ?1").arg(master));
        st->bind(1, root);
        if (st->step()) {
            const QString type = st->textValue(0), name = st->textValue(1);
            out.table = st->textValue(2).toLower();
            // A table's cursor reads its columns by their place, an index's by its own columns' places.
            const bool index = type == QLatin1String("index");
            auto cols =
                index ? prepare(QStringLiteral("select name from pragma_index_xinfo(?1, ?2) order by seqno"))
                      : prepare(QStringLiteral("select name from pragma_table_xinfo(?1, ?2) order by cid"));
            cols->bind(1, name);
            cols->bind(2, schema);
            while (cols->step())
                out.columns << cols->textValue(0).toLower();
        }
    }
    if (version >= 0) roots_.insert(key, out);
    return out;
}

bool SqliteDatabase::judgeUnseenReads(const QByteArray& statement,
                                      const QHash<QString, GuardVerdict>& verdicts, StatementGuard& guard) {
    const QByteArray text = "explain " + statement;
    sqlite3_stmt* st = nullptr;
    ReplayedVerdicts replay(verdicts, guard);
    int rc;
    {
        const ActiveGuard active(activeGuard, &replay);
        rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr);
    }
    if (rc != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return rc == SQLITE_OK;
    }
    struct Op {
        int addr, p1, p2, p3;
        QByteArray opcode;
    };
    std::vector<Op> ops;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Op op{sqlite3_column_int(st, 0), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3),
              sqlite3_column_int(st, 4),
              QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))};
        // The programs of the triggers follow the statement's own, each from address 0 again.
        if (!ops.empty() && op.addr <= ops.back().addr) break;
        ops.push_back(std::move(op));
    }
    sqlite3_finalize(st);
    QHash<int, RootColumns> readers; // cursor -> what it reads
    QSet<QString> asked;
    const auto ask = [&](const RootColumns& from, const QString& column) {
        if (column.isEmpty()) return true;
        GuardQuestion q;
        q.kind = GuardQuestion::Read;
        q.table = from.table;
        q.column = column;
        // Asked already (a view's columns are asked as read by the view, as a trigger's are).
        if (verdicts.value(questionKey(q), GuardVerdict::Deny) == GuardVerdict::Allow) return true;
        q.inTrigger = true;
        if (verdicts.value(questionKey(q), GuardVerdict::Deny) == GuardVerdict::Allow) return true;
        q.inTrigger = false;
        const QString key = from.table + QLatin1Char('.') + column;
        if (asked.contains(key)) return true;
        asked.insert(key);
        q.detail = QStringLiteral("unseen");
        return guard.judge(q) == GuardVerdict::Allow;
    };
    for (const Op& op : ops) {
        if (op.opcode == "OpenRead" || op.opcode == "ReopenIdx") {
            readers.insert(op.p1, rootColumns(op.p3, op.p2));
        } else if (op.opcode.startsWith("Open") || op.opcode == "SorterOpen") {
            readers.remove(op.p1); // written, or rows of the statement's own making
        } else if (op.opcode == "Column") {
            const auto it = readers.constFind(op.p1);
            if (it != readers.constEnd() && !ask(it.value(), it.value().columns.value(op.p2))) return false;
        } else if (op.opcode == "RowData" || op.opcode == "RowCell") {
            const auto it = readers.constFind(op.p1);
            if (it == readers.constEnd()) continue;
            for (const QString& column : it.value().columns)
                if (!ask(it.value(), column)) return false;
        }
    }
    return true;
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
            if (rc == SQLITE_OK || tries >= kMaxScopeTries || !learnScope()) break;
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
            if (rc == SQLITE_DONE || rows || tries >= kMaxScopeTries || !learnScope()) break;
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
