#include "appserver/schema/sqliterebuild.h"

#include "appserver/backend/database.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/tablecolumns.h"

#include <algorithm>
#include <functional>

namespace tarvik::schema {

namespace {

// A column's definition in a table SQLite builds.
QString sqliteColumnDef(Database& db, const TableColumn& c) {
    QString d = db.quoteIdentifier(c.name) + QLatin1Char(' ') + c.type;
    if (!c.dflt.isEmpty()) d += QStringLiteral(" default ") + c.dflt;
    if (c.notNull) d += QStringLiteral(" not null");
    return d;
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
    QStringList copied;
    for (const TableColumn& c : cols)
        for (const TableColumn& b : before)
            if (b.name.compare(c.name, Qt::CaseInsensitive) == 0) copied << db.quoteIdentifier(c.name);
    const QString columnList = copied.join(u", ");
    const QString body = defs.join(QStringLiteral(",\n    "));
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
            if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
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
                if (t.name.compare(op.key[i], Qt::CaseInsensitive) == 0) {
                    t.pk = i + 1;
                    t.notNull = true;
                }
        }
        return;
    default:
        return;
    }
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
        sqliteRebuild(db, table, change, false, before.isEmpty() ? nullptr : &before);
    } else if (added > 0) {
        if (sqliteRowsBelow(db, table, kCopyAsideRows))
            sqliteRebuild(db, table, change, false, &before);
        else
            for (qsizetype i = before.size(); i < after.size(); ++i)
                db.exec(QStringLiteral("alter table %1 add column %2")
                            .arg(db.quoteIdentifier(table), sqliteColumnDef(db, after[i])));
    }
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
