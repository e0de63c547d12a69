#include "appserver/schema/steprunner.h"

#include "appserver/backend/clientaccess.h"
#include "appserver/backend/dealerscope.h"

#include "appserver/backend/database.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/catalogue.h"
#include "appserver/schema/sqliterebuild.h"
#include "appserver/schema/stepscripts.h"
#include "appserver/schema/tablecolumns.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace tarvik::schema {

namespace {


// Whether an op only changes a table's columns, so that SQLite can fold it into one rebuild of the
// table with the ops next to it.
bool foldsIntoRebuild(Database& db, const Op& op) {
    switch (op.kind) {
    case OpKind::AddColumn:
        return isSqlite(db) && !isIdentity(op.columns[0]);
    case OpKind::AlterColumn:
    case OpKind::SetDefault:
    case OpKind::DropDefault:
    case OpKind::ReplacePrimaryKey:
        return isSqlite(db);
    default:
        return false;
    }
}

bool hasRegisteredDefault(Database& db, const QString& table, const QString& column) {
    return db.scalar(QStringLiteral("select count(*) from sys_objects where xtype = 'D' and lower(parent) = "
                                    "lower(?) and lower(col) = lower(?)"),
                     {table, column})
               .toInt() > 0;
}

Op dropDefaultOp(const QString& table, const QString& column) {
    Op op;
    op.kind = OpKind::DropDefault;
    op.table = table;
    op.columns = {Column{column, QString(), false, QString()}};
    return op;
}

} // namespace

// ---- the runner ----

namespace {

bool changesKeyOnly(const QVector<Op>& ops) {
    return std::all_of(ops.begin(), ops.end(), [](const Op& op) { return op.kind == OpKind::ReplacePrimaryKey; });
}

// The text of an op other than a held column change as SQLite runs it, for the names it reaches;
// `followed` is false for a folder of scripts, which the runner does not read. The store's forwarding
// changes the store's own tables only.
struct OpText {
    QString text;
    bool followed = true;
};

OpText opText(Database& db, const Op& op) {
    switch (op.kind) {
    case OpKind::CreateTable:
    case OpKind::DropTableIfExists:
    case OpKind::AddColumn: // a numbered column, which builds its table at once
    case OpKind::AlterColumn:
    case OpKind::SetDefault:
    case OpKind::DropDefault:
    case OpKind::ReplacePrimaryKey:
        return {op.table};
    case OpKind::CreateView:
        return {op.sql};
    case OpKind::CreateTrigger:
        return {op.table + QLatin1Char(' ') + (op.form.isEmpty() ? op.sqlite : scriptText(db, op.form))};
    case OpKind::Data:
        return {op.sql};
    case OpKind::Sql:
        return {op.sqlite};
    case OpKind::Script:
        if (op.name.endsWith(QLatin1Char('/'))) return {QString(), false};
        return {scriptText(db, op.name)};
    case OpKind::ForwardStore: // the store's own tables only
    case OpKind::DropViewIfExists:
    case OpKind::DropTriggerIfExists:
    case OpKind::InstallRoutine:
    case OpKind::DropRoutine:
        return {};
    }
    return {QString(), false};
}

} // namespace

qsizetype OpRunner::heldIndex(const QString& table) const {
    for (qsizetype i = 0; i < held_.size(); ++i)
        if (sameName(held_[i].table, table)) return i;
    return -1;
}

void OpRunner::add(const Op& op) {
    if (foldsIntoRebuild(db_, op)) {
        qsizetype i = heldIndex(op.table);
        if (i < 0) {
            hold(Held{op.table, {}, {}, followsReach_ ? reach_.reaching(op.table) : QSet<QString>(), QString()});
            i = held_.size() - 1;
        }
        held_[i].ops << op;
        held_[i].step = step_;
        // The register is kept as the ops stand: statements and guards that read it need no table made.
        recordColumnChange(db_, op);
        return;
    }
    if (followsReach_ && holdCreation(op)) return;
    if (!followsReach_) {
        // A statement that no key concerns runs before the held key changes.
        if (!(op.kind == OpKind::Data && op.independentOfKeys && holdsOnlyKeyChanges())) flush();
        return apply(db_, op);
    }
    // What the op names is read while tables are held, and while the index follows what is made.
    if (held_.isEmpty() && !reach_.loaded()) return apply(db_, op);
    const OpText t = opText(db_, op);
    const Names names = t.followed ? namesIn(t.text) : Names();
    addedForOp_.clear();
    if (deferred(op, names)) return;
    if (!t.followed)
        flush();
    else
        flushReachedBy(op, names);
    const bool changesNothing = changesNoRow(op);
    addedForOp_.clear();
    if (!changesNothing) apply(db_, op);
    followMade(op, t.followed, names);
}

void OpRunner::noteAdded(const Held& h, const QVector<const Op*>& made) {
    if (h.created || !h.after.isEmpty()) return;
    QVector<Column> added;
    for (const Op* op : made) {
        if (op->kind == OpKind::ReplacePrimaryKey) continue;
        if (op->kind != OpKind::AddColumn) return;
        added << op->columns[0];
    }
    if (!added.isEmpty()) addedForOp_.insert(h.table.toLower(), added);
}

bool OpRunner::changesNoRow(const Op& op) const {
    if (addedForOp_.isEmpty() || op.kind != OpKind::Data || !op.values.isEmpty()) return false;
    // "update t set c = 'v', ... where ...", with one where, no parentheses (no function, no subquery),
    // no parameter and one statement.
    static const QRegularExpression simple(
        QStringLiteral(R"(^\s*update\s+(?:main\.)?["\[]?([A-Za-z_][A-Za-z0-9_$]*)["\]]?\s+set\s+(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression where(QStringLiteral(R"(\bwhere\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression constant(QStringLiteral(R"(^\s*('([^']|'')*'|[-+]?[0-9]+(\.[0-9]+)?|null)?\s*$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (op.sql.contains(QLatin1Char('(')) || op.sql.contains(QLatin1Char(';')) || op.sql.contains(QLatin1Char('?')) ||
        op.sql.contains(QLatin1String("current_"), Qt::CaseInsensitive))
        return false;
    const QRegularExpressionMatch m = simple.match(op.sql);
    if (!m.hasMatch()) return false;
    const auto added = addedForOp_.constFind(m.captured(1).toLower());
    if (added == addedForOp_.constEnd()) return false;
    const QString rest = m.captured(2);
    QRegularExpressionMatchIterator it = where.globalMatch(rest);
    if (!it.hasNext()) return false;
    const QRegularExpressionMatch w = it.next();
    // The where stands outside the set's texts.
    if (it.hasNext() || rest.left(w.capturedStart()).count(QLatin1Char('\'')) % 2 != 0) return false;
    const qsizetype at = w.capturedEnd();
    // The added columns as every row of the table reads them: their defaults, taken with the
    // columns' types as the table takes them.
    QStringList values;
    for (const Column& c : *added) {
        if (!constant.match(c.defaultSql).hasMatch() || c.type.contains(QLatin1String("collate"), Qt::CaseInsensitive))
            return false;
        values << QStringLiteral("cast(%1 as %2) as %3")
                      .arg(c.defaultSql.trimmed().isEmpty() ? QStringLiteral("null") : c.defaultSql.trimmed(), c.type,
                           db_.quoteIdentifier(c.name));
    }
    try {
        // A condition that reads any other column of the table is not answered here.
        return db_.scalar(QStringLiteral("select 1 from (select %1) as %2 where %3 limit 1")
                              .arg(values.join(u", "), db_.quoteIdentifier(m.captured(1)), rest.mid(at)))
            .isNull();
    } catch (const DatabaseError&) {
        return false;
    }
}

bool OpRunner::holdCreation(const Op& op) {
    if (op.kind != OpKind::CreateTable || !isSqlite(db_) || heldIndex(op.table) >= 0) return false;
    if (std::any_of(op.columns.begin(), op.columns.end(), isIdentity)) return false;
    // Made at once where the name is taken, so that the making fails where it would.
    if (!db_.scalar(QStringLiteral("select 1 from sqlite_master where name = ?1 collate nocase"), {op.table})
             .isNull())
        return false;
    flushReachedBy(op, namesIn(op.table));
    hold(Held{op.table, {op}, {}, reach_.reaching(op.table), step_, true});
    // The register is kept as the ops stand (see add).
    recordCreatedTable(db_, op);
    return true;
}

void OpRunner::flushReachedBy(const Op& op, const Names& names) {
    if (held_.isEmpty()) return;
    if (op.kind == OpKind::CreateView || op.kind == OpKind::CreateTrigger) {
        if (readsCatalogue(names)) return flush();
        // A view reads its tables, and a trigger runs, only when a statement uses them, which
        // reaches the held tables they name (see followMade). A trigger's own table is made first.
        if (const qsizetype i = op.kind == OpKind::CreateTrigger ? heldIndex(op.table) : -1; i >= 0) flushAt(i);
        return;
    }
    if (readsOrChangesCatalogue(names)) return flush();
    const Names hit = reachingHeld(names);
    if (hit.isEmpty()) return;
    // A statement that no key concerns runs before the held key changes of its table.
    const bool keysAside = op.kind == OpKind::Data && op.independentOfKeys;
    for (qsizetype i = 0; i < held_.size();) {
        if (!reaches(hit, held_[i]) || (keysAside && changesKeyOnly(held_[i].ops)))
            ++i;
        else if (!(keysAside && flushColumnsAt(i)))
            flushAt(i);
    }
}

bool OpRunner::flushColumnsAt(qsizetype i) {
    Held& h = held_[i];
    if (h.created || !h.after.isEmpty()) return false;
    QVector<const Op*> columns;
    QVector<Op> keys;
    QSet<QString> keyed;
    for (const Op& op : h.ops)
        if (op.kind == OpKind::ReplacePrimaryKey) {
            keys << op;
            for (const QString& k : op.key)
                keyed.insert(k.toLower());
        }
    if (keys.isEmpty()) return false;
    // The key changes go after the other changes only where those leave the key columns alone.
    for (const Op& op : h.ops) {
        if (op.kind == OpKind::ReplacePrimaryKey) continue;
        for (const Column& c : op.columns)
            if (keyed.contains(c.name.toLower())) return false;
        columns << &op;
    }
    try {
        sqliteChangeTable(db_, h.table, columns);
    } catch (const DatabaseError&) {
        failedStep_ = h.step;
        throw;
    }
    noteAdded(h, columns);
    h.ops = keys;
    return true;
}

bool OpRunner::reaches(const Names& names, const Held& h) {
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return h.reachedBy.contains(name); });
}

Names OpRunner::reachingHeld(const Names& names) const {
    Names out;
    for (const QString& name : names)
        if (reachCount_.contains(name)) out << name;
    return out;
}

void OpRunner::hold(Held h) {
    for (const QString& name : std::as_const(h.reachedBy))
        ++reachCount_[name];
    held_ << std::move(h);
}

void OpRunner::addReach(Held& h, const QSet<QString>& names) {
    for (const QString& name : names)
        if (!h.reachedBy.contains(name)) {
            h.reachedBy.insert(name);
            ++reachCount_[name];
        }
}

OpRunner::Held OpRunner::release(qsizetype i) {
    Held h = held_.takeAt(i);
    for (const QString& name : std::as_const(h.reachedBy)) {
        const auto it = reachCount_.find(name);
        if (--*it == 0) reachCount_.erase(it);
    }
    return h;
}

bool OpRunner::deferred(const Op& op, Names names) {
    if (op.kind != OpKind::Data || held_.isEmpty()) return false;
    // "update t ..." or "delete from t ...".
    const QString head = op.sql.left(8).trimmed().toLower();
    if (!head.startsWith(QLatin1String("update")) && !head.startsWith(QLatin1String("delete"))) return false;
    static const QRegularExpression changes(
        QStringLiteral(R"(^\s*(?:update|delete\s+from)\s+(?:main\.)?["\[]?([A-Za-z_][A-Za-z0-9_$]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = changes.match(op.sql);
    if (!m.hasMatch()) return false;
    const QString table = m.captured(1);
    const qsizetype at = heldIndex(table);
    if (at < 0 || readsOrChangesCatalogue(names)) return false;
    // A table not yet made has no rows.
    if (!held_[at].created &&
        !db_.scalar(QStringLiteral("select 1 from %1 limit 1").arg(db_.quoteIdentifier(table))).isNull())
        return false;
    // The other held tables it reads are made now, as they stand at this point of the steps (with no
    // row to change, the table's triggers reach nothing).
    names.removeAll(table.toLower());
    const Names hit = reachingHeld(names);
    for (qsizetype i = 0; !hit.isEmpty() && i < held_.size();) {
        if (held_[i].table.compare(table, Qt::CaseInsensitive) != 0 && reaches(hit, held_[i]))
            flushAt(i);
        else
            ++i;
    }
    Held& h = held_[heldIndex(table)];
    h.after << op;
    h.step = step_;
    return true;
}

void OpRunner::followMade(const Op& op, bool followed, const Names& names) {
    if (!reach_.loaded()) return;
    QString owner;
    if (op.kind == OpKind::CreateView) {
        reach_.addObject(op.name, names);
        owner = op.name;
    } else if (op.kind == OpKind::CreateTrigger) {
        reach_.addTriggers(op.name);
        owner = op.table;
    } else {
        if (!followed || makesViewsOrTriggers(names)) reach_.forget();
        return;
    }
    // What reaches the new view or the trigger's table reaches the held tables it names.
    const Names hit = reachingHeld(names);
    if (hit.isEmpty()) return;
    QSet<QString> reaching;
    for (Held& h : held_)
        if (reaches(hit, h)) {
            if (reaching.isEmpty()) reaching = reach_.reaching(owner);
            addReach(h, reaching);
        }
}

bool OpRunner::holdsOnlyKeyChanges() const {
    return !held_.isEmpty() &&
           std::all_of(held_.begin(), held_.end(), [](const Held& h) { return changesKeyOnly(h.ops); });
}

bool OpRunner::canHoldOver(const Step& next) const {
    if (!holdsOnlyKeyChanges()) return false;
    for (const Piece& p : next.pieces) {
        if (p.guard.check != CheckKind::None) return false;
        for (const Op& op : p.ops) {
            const bool key = op.kind == OpKind::ReplacePrimaryKey && heldIndex(op.table) >= 0;
            if (!key && !(op.kind == OpKind::Data && op.independentOfKeys)) return false;
        }
    }
    return true;
}

void OpRunner::flushFor(const Guard& g) {
    // The register of keys and defaults is kept as the held ops stand: only a column's guard reads the
    // table itself.
    if (g.check != CheckKind::Table && g.check != CheckKind::Column) return;
    const qsizetype i = heldIndex(g.name);
    if (i < 0) return;
    // A key's change leaves the columns there (the register answers for the key).
    for (const Op& op : held_[i].ops) {
        if (g.check == CheckKind::Table) return flushAt(i);
        for (const Column& c : op.columns)
            if (c.name.compare(g.column, Qt::CaseInsensitive) == 0) return flushAt(i);
    }
}

void OpRunner::flush() {
    while (!held_.isEmpty())
        flushAt(0);
}

void OpRunner::flushAt(qsizetype i) {
    const Held h = release(i);
    QVector<const Op*> ops;
    for (const Op& op : h.ops)
        ops << &op;
    try {
        if (h.created)
            sqliteCreateChangedTable(db_, h.ops.first(), ops.mid(1));
        else
            sqliteChangeTable(db_, h.table, ops);
        for (const Op& op : h.after)
            apply(db_, op);
    } catch (const DatabaseError&) {
        failedStep_ = h.step;
        throw;
    }
    noteAdded(h, ops);
}

namespace {

// Adds the selected pieces of a step to the runner (see runStep).
void addPieces(Database& db, OpRunner& run, const Step& step, const QStringList& selection, bool all) {
    if (all) {
        // A statement step whose text guards itself: its guarded pieces are answered here.
        for (const Piece& p : step.pieces) {
            if (p.guard.check == CheckKind::None) {
                for (const Op& op : p.ops)
                    run.add(op);
                continue;
            }
            run.flushFor(p.guard);
            if (p.guard.check == CheckKind::DropDefaults) {
                if (hasRegisteredDefault(db, p.guard.name, p.guard.column))
                    run.add(dropDefaultOp(p.guard.name, p.guard.column));
                continue;
            }
            if (!guardHolds(db, p.guard)) continue;
            for (const Op& op : p.ops)
                run.add(op);
        }
    } else {
        for (const QString& token : selection) {
            if (token.startsWith(QLatin1String("dropdefault:"), Qt::CaseInsensitive)) {
                const QStringList tc = token.mid(12).split(QLatin1Char('.'));
                if (tc.size() != 2) throw ServerError(QStringLiteral("无效的升级指令：%1").arg(token));
                run.add(dropDefaultOp(tc[0], tc[1]));
                continue;
            }
            bool ok = false;
            const int n = token.toInt(&ok);
            if (!ok || n < 1 || n > step.pieces.size())
                throw ServerError(QStringLiteral("无效的升级指令：%1").arg(token));
            for (const Op& op : step.pieces[n - 1].ops)
                run.add(op);
        }
    }
}

// The statement that records the version a step stores.
Op versionRecord(const Step& step) {
    return data(QStringLiteral("update cssz set mc = ? where bh = 'DB'"), {step.stores});
}

} // namespace

void runStep(Database& db, const Step& step, const QStringList& selection, bool all) {
    dropClientViews(db); // they depend on the columns the step may change
    OpRunner run(db);
    addPieces(db, run, step, selection, all);
    run.add(versionRecord(step));
    run.flush();
    ensureClientAccess(db);
}

QVector<const Step*> runStepFolding(Database& db, const Step& step, const QStringList& selection, bool all) {
    dropClientViews(db); // they depend on the columns the steps may change
    OpRunner run(db);
    addPieces(db, run, step, selection, all);
    QVector<const Step*> ran{&step};
    const QVector<Step>& list = steps();
    qsizetype next = list.size();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (&list[i] == &step) next = i + 1;
    for (; next < list.size() && run.canHoldOver(list[next]); ++next) {
        addPieces(db, run, list[next], {}, true);
        ran << &list[next];
    }
    run.add(versionRecord(*ran.last()));
    run.flush();
    ensureDealerScope(db); // tables the steps made or gave a dealer column
    ensureClientAccess(db);
    return ran;
}

namespace {

// SQLite's answer to a guard: what the catalogue views (sysobjects, syscolumns) answer, read from the
// tables under them, which compares names without regard to case as they do and reads the one table's
// columns alone (the views list every table's first).
QString sqliteGuardSql(CheckKind check) {
    const QString registered =
        QStringLiteral("(select count(*) from sys_objects where xtype = ?2 and name = ?1 collate nocase)");
    const QString master = QStringLiteral(
        "(select count(*) from sqlite_master where type = '%1' and name = ?1 collate nocase and name not like "
        "'sqlite\\_%' escape '\\')");
    switch (check) {
    case CheckKind::Table:
        return QStringLiteral("select %1 + %2").arg(master.arg(QStringLiteral("table")), registered);
    case CheckKind::View:
        return QStringLiteral("select %1 + %2 + (select count(*) from sys_connection_objects where type = 'view' "
                              "and name = ?1 collate nocase)")
            .arg(master.arg(QStringLiteral("view")), registered);
    case CheckKind::Column:
        return QStringLiteral("select count(*) from pragma_table_info(?1) where name = ?2 collate nocase and ") +
               master.arg(QStringLiteral("table")) + QStringLiteral(" > 0");
    default:
        return QStringLiteral("select ") + registered;
    }
}

QString xtypeOf(CheckKind check) {
    switch (check) {
    case CheckKind::Table:
        return QStringLiteral("U");
    case CheckKind::View:
        return QStringLiteral("V");
    case CheckKind::Procedure:
        return QStringLiteral("P");
    case CheckKind::Function:
        return QStringLiteral("FN");
    case CheckKind::PrimaryKey:
        return QStringLiteral("PK");
    default:
        return QString();
    }
}

// SQLite's answer to a column's guard from the connection's schema as it stands, without a statement:
// whether the dealer database has a table of that name with that column, names compared without
// regard to case. Empty when the schema cannot answer (the names the table's row number goes by,
// which name no declared column).
std::optional<bool> sqliteHasColumn(Database& db, const QString& table, const QString& column) {
    SqliteDatabase* lite = asSqlite(db);
    if (!lite || table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) return std::nullopt;
    for (const char* rowNumber : {"rowid", "oid", "_rowid_"})
        if (column.compare(QLatin1String(rowNumber), Qt::CaseInsensitive) == 0) return std::nullopt;
    const QByteArray t = table.toUtf8(), c = column.toUtf8();
    const int rc = sqlite3_table_column_metadata(lite->handle(), "main", t.constData(), c.constData(), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    if (rc == SQLITE_ERROR) return false; // no such table or column
    return std::nullopt;
}

} // namespace

bool guardHolds(Database& db, const Guard& g) {
    if (g.check == CheckKind::None || g.check == CheckKind::DropDefaults) return true;
    if (g.check == CheckKind::Column)
        if (const std::optional<bool> has = sqliteHasColumn(db, g.name, g.column)) return *has == g.wantExists;
    if (isSqlite(db)) {
        const QVariant second = g.check == CheckKind::Column ? QVariant(g.column) : QVariant(xtypeOf(g.check));
        return (db.scalar(sqliteGuardSql(g.check), {g.name, second}).toInt() > 0) == g.wantExists;
    }
    QString sql;
    QVariantList args{g.name};
    switch (g.check) {
    case CheckKind::Column:
        // The catalogue view reads information_schema, which costs a few milliseconds a question; the
        // system catalogue answers the same at once.
        sql = QStringLiteral("select count(*) from pg_attribute a join pg_class c on c.oid = a.attrelid "
                             "where c.relnamespace = current_schema()::regnamespace "
                             "and c.relkind in ('r', 'v', 'p', 'f') and lower(c.relname) = lower(?) "
                             "and lower(a.attname) = lower(?) and a.attnum > 0 and not a.attisdropped");
        args << g.column;
        break;
    default:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = ?");
        args << xtypeOf(g.check);
        break;
    }
    const bool exists = db.scalar(sql, args).toInt() > 0;
    return exists == g.wantExists;
}

namespace {

// Adds one step to a run of many in one transaction: its guards answered here as it is reached, its
// pieces held by the runner, its version recorded.
void addStepHeld(Database& db, OpRunner& run, const Step& s) {
    run.beginStep(s.version);
    QStringList selection;
    if (s.batch)
        for (int i = 0; i < s.pieces.size(); ++i) {
            const Guard& g = s.pieces[i].guard;
            run.flushFor(g);
            if (g.check == CheckKind::DropDefaults) {
                if (hasRegisteredDefault(db, g.name, g.column))
                    selection << QStringLiteral("dropdefault:") + g.name + QLatin1Char('.') + g.column;
            } else if (guardHolds(db, g)) {
                selection << QString::number(i + 1);
            }
        }
    addPieces(db, run, s, selection, !s.batch);
    run.add(versionRecord(s));
}

} // namespace

void runStepsThrough(Database& db, const QString& through) {
    if (!through.isEmpty() && !findStep(through))
        throw DatabaseError(QStringLiteral("没有版本 %1 的升级步骤").arg(through));
    // All in the caller's transaction: a table's column changes are held over the steps after theirs.
    dropClientViews(db); // they depend on the columns the steps may change
    OpRunner run(db, true);
    QString current;
    try {
        for (const Step& s : steps()) {
            current = s.version;
            addStepHeld(db, run, s);
            if (s.version == through) break;
        }
        run.flush();
        ensureDealerScope(db); // tables the steps made or gave a dealer column
        ensureClientAccess(db);
    } catch (const DatabaseError& e) {
        const QString step = run.failedStep().isEmpty() ? current : run.failedStep();
        throw DatabaseError(QStringLiteral("%1：%2").arg(step, e.message()));
    }
}

QStringList runStepGroup(Database& db, const QStringList& versions, const std::function<bool(const QString&)>& due) {
    dropClientViews(db); // they depend on the columns the steps may change
    OpRunner run(db, true);
    QStringList ran;
    QString current;
    try {
        for (const QString& version : versions) {
            current = version;
            // The step before recorded its version at once: its update reaches the version table.
            if (!due(version)) continue;
            ran << version;
            if (const Step* s = findStep(version)) {
                addStepHeld(db, run, *s);
            } else {
                // A version with no schema change of its own only records itself.
                run.beginStep(version);
                run.add(data(QStringLiteral("update cssz set mc = ? where bh = 'DB'"), {version}));
            }
        }
        current.clear();
        run.flush();
        ensureDealerScope(db); // tables the steps made or gave a dealer column
        ensureClientAccess(db);
    } catch (const DatabaseError& e) {
        const QString step = !run.failedStep().isEmpty() ? run.failedStep() : current;
        throw DatabaseError(QStringLiteral("%1：%2").arg(step, e.message()));
    }
    return ran;
}

} // namespace tarvik::schema
