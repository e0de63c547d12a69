/*
 * Keeps a connection's TEMP views and triggers in step with the database: those recorded in
 * main.sys_connection_objects, and the triggers that hold writes to the session's dealer. Scope
 * triggers are made on demand: scopeAllowsWrite refuses a write to a table not looked at yet and
 * notes its name, learnScope then makes that table's triggers, and the caller starts its statement
 * again. Schema versions and a generation number tell cheaply whether anything has to be redone.
 * The flags scoping_ and syncing_ keep the statements this work runs itself from starting it
 * again.
 */
#include "appserver/backend/sqlite/sqlitedatabase_impl.h"

#include "appserver/backend/dealerscope.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace tarvik {

namespace {

// The TEMP form of a plain "create view"/"create trigger" text.
QString temporary(const QString& sql) {
    static const QRegularExpression head(QStringLiteral(R"(^\s*create\s+(view|trigger)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    // Only the head changes and the rest stays as written: "CREATE View v as select 1" becomes
    // "create temp View v as select 1". A text that already says "create temp view" does not match
    // and comes back as it is.
    return out.replace(head, QStringLiteral("create temp \\1"));
}

} // namespace

void SqliteDatabase::syncConnectionObjects() {
    // The recorded objects go first: renewing them drops every TEMP trigger, the scope's included,
    // and syncScope then finds those missing and forgets their tables.
    syncRecordedObjects();
    syncScope();
}

void SqliteDatabase::setSessionDealer(const QString& dealer) {
    Database::setSessionDealer(dealer);
    // Arming happens once and is not undone by an empty dealer. A later change of dealer needs no
    // new triggers, because the SQL functions below read sessionDealer_ when they are called.
    if (dealer.isEmpty() || scopeArmed_) return;
    // From now on every write statement prepared takes the scope's triggers of its tables; those
    // kept prepared before took none, so they go (a statement still out finalizes itself).
    // A statement still out is prepared anew before it runs again (any change of the TEMP schema
    // makes SQLite do so), and then refused what the connection holds no triggers for.
    execScript(
        QStringLiteral("create temp view sys_scope_armed as select 1; drop view temp.sys_scope_armed"));
    scopeArmed_ = true;
    statements_ = std::make_shared<StatementCache>();
    // Versions of -1 differ from what was read before, so the syncScope below goes through its
    // work instead of returning early. It also needs scopeArmed_ set by then.
    scopedAt_ = {-1, -1};
    syncScope();
}

namespace {
constexpr QLatin1String kScopePrefix("sys_scope_");
} // namespace

void SqliteDatabase::sessionDealerFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto* self = static_cast<SqliteDatabase*>(sqlite3_user_data(ctx));
    if (self->sessionDealer_.isEmpty()) return sqlite3_result_null(ctx);
    const QByteArray utf8 = self->sessionDealer_.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The first argument is the table's name, the others are the values to check. A refusal becomes an
// SQL error, which makes the statement that called the function fail with that text; otherwise the
// result is null.
void SqliteDatabase::dealerCheckFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* self = static_cast<SqliteDatabase*>(sqlite3_user_data(ctx));
    if (argc < 1) return sqlite3_result_null(ctx);
    QVariantList values;
    for (int i = 1; i < argc; ++i)
        values << sqlite::argumentValue(argv[i]);
    const QString refusal =
        dealerScopeRefusal(sqlite::argumentValue(argv[0]).toString(), values, self->sessionDealer_);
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
    // Being in scopeKnown_ is what counts, not the value there: false stands for a table looked at
    // and found to need no triggers. While scopeDoubted_ is set, even known tables are refused, so
    // that their triggers are checked anew.
    if (!scopeDoubted_ && scopeKnown_.contains(name.toLower())) return true;
    scopeAsked_ << name;
    return false;
}

// SQLite asks the authorizer during a step only when it prepares the statement anew, so the doubt
// costs an ordinary run nothing. The former value is put back for a step that runs inside another.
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
        // The readers are kept for the next call. Without the reset they would stay in the middle
        // of a run and hold their read open.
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
    // Runs on an exception too. The flag is cleared rather than restored, so two of these must not
    // be nested; syncScope and learnScope return early while scoping_ is set.
    ~Scoping() {
        flag = false;
        slot = was;
    }
};
} // namespace

// Brings scopeKnown_ back in line with the triggers that really exist. A change of main's schema
// drops all of the scope's triggers and forgets every table; a change of the TEMP schema alone
// forgets just the tables that lost some. Forgotten tables get their triggers when next written
// to, except those waiting in scopeRemake_.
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
            // sys_scope_insert_orders, sys_scope_update_orders and sys_scope_delete_orders
            // together give events["orders"] = 3, a complete set.
            if (name.startsWith(head, Qt::CaseInsensitive)) ++events[name.mid(head.size()).toLower()];
        }
    }
    if (now[0] != scopedAt_[0]) {
        // The tables' columns may have changed: every table is asked about again, its triggers made
        // anew.
        QString script;
        // The keys are in lower case, which still finds the triggers, as SQLite compares their
        // names without regard to case.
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
        // A table still known as scoped kept its triggers, since the transaction they were made in
        // was committed; only the others are made again.
        for (const QString& table : std::exchange(scopeRemake_, {}))
            if (!scopeKnown_.value(table.toLower())) again << table;
        makeScope(again);
    }
    // Read again because the drops and creates above moved the TEMP version; storing the earlier
    // figures would make the next call do it all again.
    scopedAt_ = scopeVersions();
}

// True tells the caller that a refused table has been dealt with and a new try makes sense; false
// means the failure had another cause.
bool SqliteDatabase::learnScope() {
    if (scopeAsked_.isEmpty() || scoping_) return false;
    const QStringList asked = std::exchange(scopeAsked_, {});
    const bool doubted = std::exchange(scopeDoubted_, false);
    // Must come before makeScope, which skips known tables: one whose triggers a rollback undid
    // has to be forgotten first.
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
        // One row comes back per column, and stored takes the table's name as the schema spells
        // it, whatever the case in the statement that asked.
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
        // Triggers left from before would make the creates fail, so they are dropped first.
        for (const char* event : {"insert", "update", "delete"})
            script += QStringLiteral("drop trigger if exists temp.%1;\n")
                          .arg(quoteIdentifier(sqliteScopeTriggerName(stored, QLatin1String(event))));
        for (const QString& sql : sqliteScopeTriggers(scope))
            script += sql + QStringLiteral(";\n");
    }
    if (!script.isEmpty()) execScript(script);
}

void SqliteDatabase::syncRecordedObjects() {
    // The statements run below may lead back here, and syncing_ stops that.
    if (syncing_ || !generation_) return;
    qint64 generation = 0;
    const int rc = sqlite3_step(generation_);
    if (rc == SQLITE_ROW) generation = sqlite3_column_int64(generation_, 0);
    sqlite3_reset(generation_);
    if (rc != SQLITE_ROW) fail(rc);
    if (generation == synced_) return;
    syncing_ = true;
    // Clears the flag on an exception too. synced_ is then still the old generation, so the next
    // call starts over.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{syncing_};
    QStringList drops;
    // The descending order puts views before triggers. Dropping a view takes its own triggers
    // along, hence "if exists". The names are collected first, as the drops change the table being
    // read.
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
        // In order of seq, so that an object can build on those recorded before it.
        for (auto st = prepare(QStringLiteral("select sql from main.sys_connection_objects order by seq"));
             st->step();)
            creates << temporary(st->textValue(0));
        for (const QString& sql : creates)
            execScript(sql);
    }
    synced_ = generation;
}

void SqliteDatabase::remakeConnectionObjects() {
    // recordChanged writes numbers from 1 up, and 0 means nothing is recorded, so -1 matches
    // neither and everything is made anew.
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
    // A replaced object moves to the end: with seq 1, 2 and 3 present, replacing 2 gives it 4. In
    // an empty table max is null and the first object gets 1.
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
    // With parts, "orders" also removes "orders_lines" but not "ordersx", as the escaped
    // underscore has to be there.
    const qint64 removed = exec(
        withParts ? QStringLiteral("delete from main.sys_connection_objects where lower(name) = lower(?1) or "
                                   "lower(name) like lower(?1) || '\\_%' escape '\\'")
                  : QStringLiteral("delete from main.sys_connection_objects where lower(name) = lower(?1)"),
        {name});
    if (removed > 0) recordChanged();
    return removed > 0;
}

} // namespace tarvik
