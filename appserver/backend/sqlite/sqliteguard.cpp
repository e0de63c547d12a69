#include "appserver/backend/sqlite/sqlitedatabase_impl.h"

#include "appserver/sqltext.h"

#include <QHash>
#include <QSet>
#include <cctype>
#include <cstring>
#include <optional>

namespace tarvik {

namespace {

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
        denied = denied || v == GuardVerdict::Deny;
        verdicts.insert(questionKey(q), v);
        return v;
    }
    QString tag() const override { return rules_.tag(); }
    QString refusal() const override { return rules_.refusal(); }
    QVector<int> judgeText(const QString& sql) override { return rules_.judgeText(sql); }
    bool hid = false;
    bool denied = false;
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

// Hands SQLite's questions to the connection's active guard.
int sqlite::authorize(void* self, int action, const char* a, const char* b, const char* database,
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
    case SQLITE_FUNCTION:
        q.kind = GuardQuestion::Other;
        q.detail = QStringLiteral("function");
        q.table = lowerText(b);
        break;
    case SQLITE_SELECT:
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
                const sqlite::ActiveGuard active(activeGuard, watch ? &*watch : nullptr);
                rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                        &e.st, &tail);
                scopeDoubted_ = doubted;
                replacing_ = false;
            }
            // It writes tables the dealer scope did not know yet: prepared again once it does.
            if (rc == SQLITE_OK || tries >= sqlite::kMaxScopeTries || !learnScope()) break;
            sqlite3_finalize(e.st);
            e.st = nullptr;
        }
        // A function the rules refused fails the statement as an error of SQLite's own ("not
        // authorized to use function"): the rules' refusal says why, or (asked first, as the
        // statement may never have come to read it) their refusal of a stored password it uses.
        if (rc != SQLITE_OK && rc != SQLITE_AUTH && watch && watch->denied) {
            guard->judgeText(sql);
            rc = SQLITE_AUTH;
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
    return sqlite::newStatement(this, db_, std::move(e), statements_, activeGuard, guard);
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
        const sqlite::ActiveGuard active(activeGuard, &replay);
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

} // namespace tarvik
