#include "appserver/backend/sqlite/sqlitedatabase_impl.h"

#include <QDate>
#include <QDateTime>
#include <cctype>

namespace tarvik {

namespace {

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
        if (rc != SQLITE_OK) throw DatabaseError(sqlite::errorText(db_, rc));
    }

    bool step() override {
        const sqlite::ActiveGuard active(slot_, guard_);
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
        for (int tries = 0; starting && rc != SQLITE_ROW && rc != SQLITE_DONE &&
                            tries < sqlite::kMaxScopeTries && owner_->learnScope();
             ++tries) {
            sqlite3_reset(st_);
            rc = sqlite3_step(st_);
        }
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) {
            changes_ = countsChanges() ? sqlite3_changes64(db_) : 0;
            return false;
        }
        const QString msg = sqlite::errorText(db_, rc);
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

std::unique_ptr<Statement> sqlite::newStatement(SqliteDatabase* owner, sqlite3* db,
                                                SqliteDatabase::StatementCache::Entry entry,
                                                std::weak_ptr<SqliteDatabase::StatementCache> cache,
                                                StatementGuard*& slot, StatementGuard* guard) {
    return std::make_unique<SqliteStatement>(owner, db, std::move(entry), std::move(cache), slot, guard);
}

} // namespace tarvik
