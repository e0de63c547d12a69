#include "appserver/schema/sqliterebuild.h"

#include "appserver/backend/database.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/tablecolumns.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace tarvik::schema {

namespace {

// A column's definition in a table SQLite builds.
QString sqliteColumnDef(Database& db, const TableColumn& c) {
    QString d = db.quoteIdentifier(c.name) + QLatin1Char(' ') + c.type;
    if (!c.dflt.isEmpty()) d += QStringLiteral(" default ") + c.dflt;
    if (c.notNull) d += QStringLiteral(" not null");
    return d;
}

// The columns and key of a table SQLite builds, as they stand between the parentheses of its create
// table.
QString tableBody(Database& db, const QVector<TableColumn>& cols, bool autoinc) {
    QStringList defs, key;
    QVector<TableColumn> keyed = cols;
    std::sort(keyed.begin(), keyed.end(),
              [](const TableColumn& a, const TableColumn& b) { return a.pk < b.pk; });
    for (const TableColumn& c : keyed)
        if (c.pk > 0) key << db.quoteIdentifier(c.name);
    for (const TableColumn& c : cols) {
        if (autoinc && c.pk == 1 && key.size() == 1) {
            defs << db.quoteIdentifier(c.name) + QStringLiteral(" integer primary key autoincrement");
            continue;
        }
        defs << sqliteColumnDef(db, c);
    }
    if (!key.isEmpty() && !(autoinc && key.size() == 1))
        defs << QStringLiteral("primary key (%1)").arg(key.join(u", "));
    return defs.join(QStringLiteral(",\n    "));
}

// A table with fewer rows than this is rebuilt by copying its rows aside and back; a larger one is
// copied once and renamed, which costs SQLite a reading of the whole schema instead.
constexpr int kCopyAsideRows = 2000;

// How many rows the table holds, counted no further than `limit`.
int sqliteRowCountUpTo(Database& db, const QString& table, int limit) {
    return db
        .scalar(QStringLiteral("select count(*) from (select 1 from %1 limit %2)")
                    .arg(db.quoteIdentifier(table))
                    .arg(limit))
        .toInt();
}

bool sqliteRowsBelow(Database& db, const QString& table, int limit) {
    return sqliteRowCountUpTo(db, table, limit) < limit;
}

// SQLite changes a column or a key by building the table anew: the rows are copied, and the table's
// indexes and triggers are made again. Views keep referring to the table by name.
//
// Renaming a table makes SQLite parse every table, view and trigger of the database, which on a
// schema of several hundred tables costs far more than copying a few thousand rows twice: a small
// table is therefore dropped and made again under its own name, its rows kept aside in a temporary
// table meanwhile; only a large one is copied into a new table that is then renamed.
// `known`: the table's columns when the caller has just read them.
void sqliteRebuild(Database& db, const QString& tableArg,
                   const std::function<void(QVector<TableColumn>&)>& change, bool numbered = false,
                   const QVector<TableColumn>* known = nullptr) {
    // The table's name as stored, its definition, and its indexes and triggers, in one reading of
    // the schema table.
    QString table, created;
    QStringList dependents;
    {
        auto st = db.prepare(
            QStringLiteral("select type, name, sql from sqlite_master where tbl_name = ?1 collate nocase and "
                           "type in ('table', 'index', 'trigger') and sql is not null order by rowid"));
        st->bind(1, tableArg);
        while (st->step()) {
            if (st->textValue(0) == QLatin1String("table")) {
                table = st->textValue(1);
                created = st->textValue(2);
            } else {
                dependents << st->textValue(2);
            }
        }
    }
    if (table.isEmpty()) throw DatabaseError(QStringLiteral("表 %1 不存在").arg(tableArg));
    QVector<TableColumn> cols = known ? *known : tableColumns(db, table);
    const bool autoinc = numbered || created.contains(QLatin1String("autoincrement"), Qt::CaseInsensitive);
    const QVector<TableColumn> before = cols;
    change(cols);

    const QString body = tableBody(db, cols, autoinc);
    // The columns the table had, which keep their places: looked up at their own place first.
    QStringList copied;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        const QString& name = cols[i].name;
        if ((i < before.size() && sameName(before[i].name, name)) ||
            std::any_of(before.begin(), before.end(), [&](const TableColumn& b) { return sameName(b.name, name); }))
            copied << db.quoteIdentifier(name);
    }
    const QString columnList = copied.join(u", ");
    const QString quoted = db.quoteIdentifier(table);
    // The drop takes the table's triggers of this connection with it, those made on every connection too.
    const bool connectionTriggers =
        !db.scalar(QStringLiteral("select 1 from sqlite_temp_master where type = 'trigger' and tbl_name = ?1 "
                                  "collate nocase"),
                   {table})
             .isNull();
    // The numbering of an autoincrement table goes on where it stood.
    const QVariant sequence =
        autoinc && !db.scalar(QStringLiteral("select 1 from sqlite_master where name = 'sqlite_sequence'"))
                        .isNull()
            ? db.scalar(QStringLiteral("select seq from sqlite_sequence where name = ?1"), {table})
            : QVariant();

    const QString temp = QStringLiteral("tarvik_rebuild");
    const int rows = sqliteRowCountUpTo(db, table, kCopyAsideRows);
    if (rows < kCopyAsideRows) {
        if (rows > 0) {
            db.exec(QStringLiteral("drop table if exists temp.") + temp);
            db.exec(
                QStringLiteral("create temp table %1 as select %2 from %3").arg(temp, columnList, quoted));
        }
        db.exec(QStringLiteral("drop table ") + quoted);
        db.exec(QStringLiteral("create table %1 (\n    %2\n)").arg(quoted, body));
        if (rows > 0) {
            db.exec(
                QStringLiteral("insert into %1 (%2) select %2 from temp.%3").arg(quoted, columnList, temp));
            db.exec(QStringLiteral("drop table temp.") + temp);
        }
    } else {
        db.exec(QStringLiteral("pragma legacy_alter_table = on"));
        db.exec(QStringLiteral("drop table if exists main.") + temp);
        db.exec(QStringLiteral("create table main.%1 (\n    %2\n)").arg(temp, body));
        db.exec(QStringLiteral("insert into main.%1 (%2) select %2 from %3").arg(temp, columnList, quoted));
        db.exec(QStringLiteral("drop table ") + quoted);
        db.exec(QStringLiteral("alter table main.%1 rename to %2").arg(temp, quoted));
        db.exec(QStringLiteral("pragma legacy_alter_table = off"));
    }
    if (!sequence.isNull()) {
        db.exec(QStringLiteral("delete from sqlite_sequence where name = ?1"), {table});
        db.exec(QStringLiteral("insert into sqlite_sequence (name, seq) values (?1, ?2)"), {table, sequence});
    }
    for (const QString& sql : dependents)
        db.execScript(sql);
    if (connectionTriggers)
        if (auto* lite = dynamic_cast<SqliteDatabase*>(&db)) lite->remakeConnectionObjects();
}

// What an op of a table's columns (add, alter, default, key) changes in SQLite's rebuilt table.
void changeColumns(const Op& op, QVector<TableColumn>& cols) {
    const auto named = [&](const QString& name) -> TableColumn* {
        for (TableColumn& t : cols)
            if (sameName(t.name, name)) return &t;
        return nullptr;
    };
    switch (op.kind) {
    case OpKind::AddColumn: {
        const Column& c = op.columns[0];
        if (named(c.name)) throw DatabaseError(QStringLiteral("duplicate column name: %1").arg(c.name));
        TableColumn n;
        n.name = c.name;
        n.type = c.type;
        n.notNull = c.notNull;
        n.dflt = c.defaultSql;
        cols << n;
        return;
    }
    case OpKind::AlterColumn:
        if (TableColumn* t = named(op.columns[0].name)) {
            t->type = op.columns[0].type;
            t->notNull = op.columns[0].notNull;
        }
        return;
    case OpKind::SetDefault:
    case OpKind::DropDefault:
        if (TableColumn* t = named(op.columns[0].name))
            t->dflt = op.kind == OpKind::SetDefault ? op.columns[0].defaultSql : QString();
        return;
    case OpKind::ReplacePrimaryKey:
        for (TableColumn& t : cols) {
            t.pk = 0;
            for (int i = 0; i < op.key.size(); ++i)
                if (sameName(t.name, op.key[i])) {
                    t.pk = i + 1;
                    t.notNull = true;
                }
        }
        return;
    default:
        return;
    }
}


// ---- changes written into the definition ----
//
// SQLite reads a table's rows through its definition in the schema table. Columns added at the end
// with a constant default, and a key over the same columns, leave every row as it is stored: such a
// change of a large table is written into its definition, which SQLite then reads again once,
// instead of once per added column (its own add column reads the whole schema again each time) or
// instead of copying every row (a key). What SQLite's own statements check on the way is checked
// here too, and a change this cannot vouch for takes the ordinary way.

// The definition SQLite stores after `statements` run in order on a database of their own in memory
// that holds only the table `created` defines (each reads that one definition, not the whole
// schema); empty when one of them fails there.
QString definitionMadeApart(const QString& created, const QStringList& statements) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open(":memory:", &raw);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> mem(raw, sqlite3_close);
    if (opened != SQLITE_OK) return {};
    for (const QString& sql : QStringList{created} + statements)
        if (sqlite3_exec(mem.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) return {};
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(mem.get(), "select sql from sqlite_master where type = 'table'", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Writes a table's definition into the schema table. The schema's version moves on, so that every
// connection, this one included, reads the schema again before its next statement. False, with
// nothing written, where the library keeps the schema table from being written (its defensive mode,
// which also keeps the schema version where it stands).
bool writeDefinition(Database& db, const QString& table, const QString& definition) {
    SqliteDatabase* lite = asSqlite(db);
    int defensive = 1;
    if (!lite || sqlite3_db_config(lite->handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive) != SQLITE_OK ||
        defensive != 0)
        return false;
    const qint64 version = db.scalar(QStringLiteral("pragma schema_version")).toLongLong();
    db.exec(QStringLiteral("pragma writable_schema = on"));
    try {
        if (db.exec(QStringLiteral("update sqlite_master set sql = ?1 where type = 'table' and name = ?2"),
                    {definition, table}) != 1)
            throw DatabaseError(QStringLiteral("表 %1 不存在").arg(table));
        db.exec(QStringLiteral("pragma schema_version = %1").arg(version + 1));
    } catch (...) {
        db.exec(QStringLiteral("pragma writable_schema = reset"));
        throw;
    }
    db.exec(QStringLiteral("pragma writable_schema = reset"));
    return true;
}

// A table's name as stored and its definition; empty when there is none.
std::pair<QString, QString> storedDefinition(Database& db, const QString& table) {
    auto st = db.prepare(
        QStringLiteral("select name, sql from sqlite_master where type = 'table' and name = ?1 collate nocase"));
    st->bind(1, table);
    if (!st->step()) return {};
    return {st->textValue(0), st->textValue(1)};
}

// The page cache, in KiB as SQLite's pragma takes a negative size, while a key's index is built from a
// large table's rows: SQLite sorts the keys in memory up to the cache's size before it writes runs
// of them to a temporary file and merges those, and keeps the index's new pages there rather than
// writing them to the log before the commit. 8 MiB holds the sort of a key over a few columns of
// a table of a hundred thousand rows; a larger cache built no faster.
constexpr int kKeyBuildCacheKiB = 8192;

// Builds a table's key index anew from its rows, refused (as the rebuild's copy would be) when two
// rows share the key, with the larger cache above; the connection's own cache size comes back after
// it, the build refused or not. How the transaction reaches the disk does not change.
void rebuildKeyIndex(Database& db, const QString& keyIndex) {
    const QString own = db.scalar(QStringLiteral("pragma main.cache_size")).toString();
    const QString restore = QStringLiteral("pragma main.cache_size = %1").arg(own.toLongLong());
    db.exec(QStringLiteral("pragma main.cache_size = -%1").arg(kKeyBuildCacheKiB));
    try {
        db.exec(QStringLiteral("reindex ") + db.quoteIdentifier(keyIndex));
    } catch (...) {
        db.exec(restore);
        throw;
    }
    db.exec(restore);
}

// Whether the definition holds nothing whose rows SQLite checks or orders on a change of columns or
// key (checks, generated or strict columns, collations, unique columns, rows without a row number,
// references, a numbered key).
bool plainDefinition(const QString& created) {
    static const QRegularExpression checked(
        QStringLiteral(R"(\b(check|generated|strict|collate|unique|without|references|autoincrement)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return !created.isEmpty() && !created.contains(checked);
}

// A default that SQLite takes for a constant when it adds a column to a table with rows: a quoted
// text, a number or null.
bool constantDefault(const QString& dflt) {
    static const QRegularExpression constant(QStringLiteral(R"(^\s*('([^']|'')*'|[-+]?[0-9]+(\.[0-9]+)?|null)\s*$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    return dflt.isEmpty() || constant.match(dflt).hasMatch();
}

// Columns added at the end of a table with rows, all in one writing of its definition. False when the
// change must take SQLite's own add column (which then gives its own answer).
bool addColumnsByDefinition(Database& db, const QString& tableArg, const QVector<TableColumn>& added) {
    const auto [table, created] = storedDefinition(db, tableArg);
    if (!plainDefinition(created)) return false;
    QStringList adds;
    for (const TableColumn& c : added) {
        // SQLite refuses these on a table with rows, not on the empty one in memory.
        if ((c.notNull && c.dflt.isEmpty()) || !constantDefault(c.dflt)) return false;
        adds << QStringLiteral("alter table %1 add column %2").arg(db.quoteIdentifier(table), sqliteColumnDef(db, c));
    }
    const QString definition = definitionMadeApart(created, adds);
    return !definition.isEmpty() && writeDefinition(db, table, definition);
}

// A new key over a table's columns as they stand (its key columns not null), the rows left where they
// are and the key's index built once from them. False when the change must take the rebuild: the
// table has no key index of its own or more than one, the new key numbers the rows, or a new key
// column holds a null (which the rebuild then refuses).
bool replaceKeyByDefinition(Database& db, const QString& tableArg, const QVector<TableColumn>& before,
                            const QVector<TableColumn>& after) {
    const auto [table, created] = storedDefinition(db, tableArg);
    if (!plainDefinition(created)) return false;
    const QString keyIndex = QStringLiteral("sqlite_autoindex_") + table + QStringLiteral("_1");
    if (db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and tbl_name = ?1 "
                                 "and name like 'sqlite\\_autoindex\\_%' escape '\\'"),
                  {table})
                .toInt() != 1 ||
        db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?1"), {keyIndex})
                .toInt() != 1)
        return false;
    QVector<const TableColumn*> key;
    for (const TableColumn& c : after)
        if (c.pk > 0) key << &c;
    if (key.isEmpty() || (key.size() == 1 && key[0]->type.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0))
        return false;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after[i].notNull && !before[i].notNull &&
            !db.scalar(QStringLiteral("select 1 from %1 where %2 is null limit 1")
                           .arg(db.quoteIdentifier(table), db.quoteIdentifier(after[i].name)))
                 .isNull())
            return false;
    const QString definition = definitionMadeApart(
        QStringLiteral("create table %1 (\n    %2\n)").arg(db.quoteIdentifier(table), tableBody(db, after, false)),
        {});
    if (definition.isEmpty() || !writeDefinition(db, table, definition)) return false;
    rebuildKeyIndex(db, keyIndex);
    return true;
}

// The affinity SQLite gives a column of the declared type, which decides how a value is stored.
QChar typeAffinity(const QString& declared) {
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT"))) return QLatin1Char('i');
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QLatin1Char('t');
    if (t.isEmpty() || t.contains(QLatin1String("BLOB"))) return QLatin1Char('b');
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QLatin1Char('r');
    return QLatin1Char('n');
}

// The key's columns in their order.
QStringList keyOf(const QVector<TableColumn>& cols) {
    QVector<TableColumn> keyed;
    for (const TableColumn& c : cols)
        if (c.pk > 0) keyed << c;
    std::sort(keyed.begin(), keyed.end(), [](const TableColumn& a, const TableColumn& b) { return a.pk < b.pk; });
    QStringList out;
    for (const TableColumn& c : keyed)
        out << c.name.toLower();
    return out;
}

// Changes of a large table that leave every stored row as it is, written into its definition at once:
// columns added at the end (as addColumnsByDefinition takes them), a type that keeps its column's
// affinity (the values stored are those a copy would store), a column made nullable, or required
// where no row holds a null, and a new key over the columns where the table had one (its index
// built once from the rows, as replaceKeyByDefinition does). A changed default would change what
// the rows that predate a column added in place read, and a key made or dropped needs its index made
// or dropped: those, and anything else, take the rebuild (false).
bool changeByDefinition(Database& db, const QString& tableArg, const QVector<TableColumn>& before,
                        const QVector<TableColumn>& after) {
    if (after.size() < before.size()) return false;
    const auto [table, created] = storedDefinition(db, tableArg);
    if (!plainDefinition(created)) return false;
    const QString quoted = db.quoteIdentifier(table);
    for (qsizetype i = 0; i < after.size(); ++i) {
        const TableColumn& a = after[i];
        if (i >= before.size()) {
            if (a.pk > 0 || (a.notNull && a.dflt.isEmpty()) || !constantDefault(a.dflt)) return false;
            continue;
        }
        const TableColumn& b = before[i];
        if (a.name != b.name || a.dflt != b.dflt || typeAffinity(a.type) != typeAffinity(b.type)) return false;
    }
    const QStringList keyBefore = keyOf(before), keyAfter = keyOf(after);
    const bool keyChanged = keyBefore != keyAfter;
    const auto rowNumberKey = [](const QVector<TableColumn>& cols, const QStringList& key) {
        if (key.size() != 1) return false;
        for (const TableColumn& c : cols)
            if (c.pk > 0) return c.type.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0;
        return false;
    };
    if (rowNumberKey(before, keyBefore) || rowNumberKey(after, keyAfter)) return false;
    const QString keyIndex = QStringLiteral("sqlite_autoindex_") + table + QStringLiteral("_1");
    if (keyChanged) {
        if (keyBefore.isEmpty() || keyAfter.isEmpty()) return false;
        if (db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and tbl_name = ?1 "
                                     "and name like 'sqlite\\_autoindex\\_%' escape '\\'"),
                      {table})
                    .toInt() != 1 ||
            db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?1"),
                      {keyIndex})
                    .toInt() != 1)
            return false;
    }
    // A column made required where a row holds a null: the rebuild refuses it.
    for (qsizetype i = 0; i < before.size(); ++i)
        if (after[i].notNull && !before[i].notNull &&
            !db.scalar(QStringLiteral("select 1 from %1 where %2 is null limit 1")
                           .arg(quoted, db.quoteIdentifier(after[i].name)))
                 .isNull())
            return false;
    const QString definition =
        definitionMadeApart(QStringLiteral("create table %1 (\n    %2\n)").arg(quoted, tableBody(db, after, false)), {});
    if (definition.isEmpty() || !writeDefinition(db, table, definition)) return false;
    if (keyChanged) rebuildKeyIndex(db, keyIndex);
    return true;
}

// Whether `after` changes the key of `before` and nothing else (but the key columns' nullability).
bool changesOnlyKey(const QVector<TableColumn>& before, const QVector<TableColumn>& after) {
    if (before.size() != after.size()) return false;
    bool keyChanged = false;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const TableColumn &b = before[i], &a = after[i];
        if (a.name != b.name || a.type.compare(b.type, Qt::CaseInsensitive) != 0 || a.dflt != b.dflt) return false;
        if (a.notNull != b.notNull && !(a.notNull && a.pk > 0)) return false;
        keyChanged = keyChanged || a.pk != b.pk;
    }
    return keyChanged;
}

} // namespace

// SQLite: the ops of one table's columns, in their order, made by one rebuild of the table. Ops that
// leave every column as it stands (a type or default the table already has) build nothing; columns
// added to a large table, the others unchanged, are added in place, which copies no rows.
void sqliteChangeTable(Database& db, const QString& table, const QVector<const Op*>& ops) {
    const auto change = [&](QVector<TableColumn>& cols) {
        for (const Op* op : ops)
            changeColumns(*op, cols);
    };
    const QVector<TableColumn> before = tableColumns(db, table);
    QVector<TableColumn> after = before;
    change(after);
    const qsizetype added = after.size() - before.size();
    if (before.isEmpty() || !keepsColumns(before, after, added)) {
        if (!before.isEmpty() && !sqliteRowsBelow(db, table, kCopyAsideRows) &&
            (changesOnlyKey(before, after) ? replaceKeyByDefinition(db, table, before, after)
                                           : changeByDefinition(db, table, before, after)))
            return;
        sqliteRebuild(db, table, change, false, before.isEmpty() ? nullptr : &before);
    } else if (added > 0) {
        if (sqliteRowsBelow(db, table, kCopyAsideRows)) return sqliteRebuild(db, table, change, false, &before);
        if (added > 1 && addColumnsByDefinition(db, table, after.mid(before.size()))) return;
        for (qsizetype i = before.size(); i < after.size(); ++i)
            db.exec(QStringLiteral("alter table %1 add column %2")
                        .arg(db.quoteIdentifier(table), sqliteColumnDef(db, after[i])));
    }
}

// SQLite: a table made (createTable, no numbered column) with the ops of its columns that followed
// it, in their order, folded into its definition: the columns and key it would have after being made
// and then built anew for them.
void sqliteCreateChangedTable(Database& db, const Op& create, const QVector<const Op*>& ops) {
    // The columns as SQLite reads them back from the table made: the type names it knows (int, text,
    // ...) in its own capitals.
    static const QStringList known{QStringLiteral("INT"),  QStringLiteral("INTEGER"), QStringLiteral("REAL"),
                                   QStringLiteral("TEXT"), QStringLiteral("BLOB"),    QStringLiteral("ANY")};
    QVector<TableColumn> cols;
    for (const Column& c : create.columns) {
        TableColumn t;
        t.name = c.name;
        t.type = known.contains(c.type, Qt::CaseInsensitive) ? c.type.toUpper() : c.type;
        t.notNull = c.notNull;
        t.dflt = c.defaultSql;
        for (qsizetype k = 0; k < create.key.size(); ++k)
            if (create.key[k].compare(c.name, Qt::CaseInsensitive) == 0) t.pk = int(k + 1);
        cols << t;
    }
    const QVector<TableColumn> made = cols;
    for (const Op* op : ops)
        changeColumns(*op, cols);
    // Ops that leave the columns as they stand build nothing: the table stays as it was made.
    if (keepsColumns(made, cols, 0)) {
        db.exec(createTableSql(db, create));
        return;
    }
    db.exec(QStringLiteral("create table %1 (\n    %2\n)").arg(db.quoteIdentifier(create.table), tableBody(db, cols, false)));
}

// SQLite numbers only a table's integer key: a numbered column added to a filled table becomes its
// key, numbering the rows in their order, and the former key stays unique.
void sqliteAddNumberedKey(Database& db, const Op& op) {
    const Column& c = op.columns[0];
    QStringList former;
    sqliteRebuild(
        db, op.table,
        [&](QVector<TableColumn>& cols) {
            QVector<TableColumn> keyed = cols;
            std::sort(keyed.begin(), keyed.end(),
                      [](const TableColumn& a, const TableColumn& b) { return a.pk < b.pk; });
            for (const TableColumn& k : keyed)
                if (k.pk > 0) former << db.quoteIdentifier(k.name);
            for (TableColumn& t : cols)
                t.pk = 0;
            TableColumn n;
            n.name = c.name;
            n.type = QStringLiteral("integer");
            n.notNull = true;
            n.pk = 1;
            cols << n;
        },
        true);
    if (!former.isEmpty())
        db.exec(QStringLiteral("create unique index %1 on %2 (%3)")
                    .arg(db.quoteIdentifier(QStringLiteral("UQ_") + op.table), db.quoteIdentifier(op.table),
                         former.join(u", ")));
}

} // namespace tarvik::schema
