/*
 * Keeps the sys_objects register of keys, defaults and routines in step with the schema, and
 * writes a whole database out as sorted lines of text. Registering goes through one
 * delete-then-insert pair, so repeating it leaves a single row for a name and type. The register
 * can be filled from the live tables in one pass or from the ops as they are applied. The text
 * form reads the tables, the after-sales store, views, triggers, PostgreSQL functions and finally
 * the register. It lowers names and evens out blanks, so that two databases can be compared line
 * by line.
 */
#include "appserver/schema/catalogue.h"

#include "appserver/backend/database.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schema/tablecolumns.h"

#include <QRegularExpression>
#include <algorithm>

namespace tarvik::schema {

void registerObject(Database& db, const QString& name, const QString& xtype, const QString& parent,
                    const QString& column, const QString& form) {
    // The old row goes first, so registering "PK_Parts" over "pk_parts" replaces it instead of
    // adding a second row. Both statements run in whatever transaction the caller has open.
    unregisterObject(db, name, xtype);
    db.exec(QStringLiteral("insert into sys_objects (name, xtype, parent, col, form) values (?, ?, ?, ?, ?)"),
            {name, xtype, parent, column, form});
}

// Deletes by name without regard to case but by exact xtype, so a default and a key of the same
// name do not remove each other. A name that is not registered matches no row, which lets
// registerObject call this unconditionally.
void unregisterObject(Database& db, const QString& name, const QString& xtype) {
    // SQLite compares without regard to case as lower() does (its letters A to Z), without a call a row.
    db.exec(isSqlite(db) ? QStringLiteral("delete from sys_objects where name = ? collate nocase and xtype = ?")
                         : QStringLiteral("delete from sys_objects where lower(name) = lower(?) and xtype = ?"),
            {name, xtype});
}

namespace {
// Creation and drop both take the name from here; if they differed, the drop's "if exists" would
// hide it and the index would stay in the schema.
const char* const kRegisterIndex = "sys_objects_while_built";
}

RegisterIndexWhileBuilding::RegisterIndexWhileBuilding(Database& db) {
    // On other backends db_ stays null, which is also what tells the destructor that there is
    // nothing to drop.
    if (!isSqlite(db)) return;
    // There is no "if not exists", so a second object on the same database fails here while the
    // first one lives. The collation has to match the one in unregisterObject, or SQLite cannot
    // use the index for that comparison.
    db.exec(QStringLiteral("create index %1 on sys_objects (name collate nocase, xtype)")
                .arg(QLatin1String(kRegisterIndex)));
    // Set only after the index was made. If the statement above throws, the constructor does not
    // finish and the destructor does not run.
    db_ = &db;
}

RegisterIndexWhileBuilding::~RegisterIndexWhileBuilding() {
    if (!db_) return;
    // A destructor is noexcept by default, so a DatabaseError leaving it would end the program,
    // even while another exception is already unwinding the stack.
    try {
        db_->exec(QStringLiteral("drop index if exists %1").arg(QLatin1String(kRegisterIndex)));
    } catch (const DatabaseError&) {
        // Only when the build failed: its transaction is rolled back with the index.
    }
}

void registerConstraints(Database& db) {
    // The names are collected in a block of their own, so the reading statement is gone before the
    // loop below starts writing to sys_objects.
    QStringList tables;
    {
        // An underscore is a wildcard in LIKE, so it is escaped: only SQLite's internal names such
        // as sqlite_sequence are left out, while a table called "sqlitenotes" is kept.
        auto st = db.prepare(isSqlite(db)
                                 ? QStringLiteral("select name from sqlite_master where type = 'table' "
                                                  "and name not like 'sqlite\\_%' escape '\\' order by name")
                                 : QStringLiteral("select table_name::text from information_schema.tables "
                                                  "where table_schema = current_schema() and "
                                                  "table_type = 'BASE TABLE' order by 1"));
        while (st->step())
            tables << st->textValue(0);
    }
    for (const QString& t : tables) {
        bool keyed = false;
        for (const TableColumn& c : tableColumns(db, t)) {
            // The pk value is the column's place in the key, with 0 for a column outside it. A key
            // of two columns (1 and 2) sets the flag twice but still gives one PK_ row after the
            // loop.
            keyed = keyed || c.pk > 0;
            // A PostgreSQL default that starts with nextval( draws the numbers of a numbered
            // column from a sequence. It is not a declared default, so it gets no DF entry.
            if (!c.dflt.isEmpty() && !c.dflt.startsWith(QLatin1String("nextval(")))
                registerObject(db, defaultName(t, c.name), QStringLiteral("D"), t, c.name, QString());
        }
        if (keyed)
            registerObject(db, QStringLiteral("PK_") + t, QStringLiteral("PK"), t, QString(), QString());
    }
}
void recordCreatedTable(Database& db, const Op& op) {
    // A table without a key gets no PK_ row, in line with what registerConstraints finds when it
    // reads the finished table.
    if (!op.key.isEmpty())
        registerObject(db, QStringLiteral("PK_") + op.table, QStringLiteral("PK"), op.table, QString(), QString());
    for (const Column& c : op.columns)
        if (!c.defaultSql.isEmpty())
            registerObject(db, defaultName(op.table, c.name), QStringLiteral("D"), op.table, c.name, QString());
}

// The registered defaults and keys (sys_objects) after an op of a table's columns.
void recordColumnChange(Database& db, const Op& op) {
    // AlterColumn falls to the default branch because it keeps the column's default, so its
    // register row still holds.
    switch (op.kind) {
    case OpKind::AddColumn:
    case OpKind::SetDefault: {
        const Column& c = op.columns[0];
        // An added column is registered only if it brings a default, whereas SetDefault is
        // registered whatever its text.
        if (op.kind == OpKind::SetDefault || !c.defaultSql.isEmpty())
            registerObject(db, defaultName(op.table, c.name), QStringLiteral("D"), op.table, c.name,
                           QString());
        return;
    }
    case OpKind::DropDefault:
        // Matched by table and column instead of by the name defaultName would build, so the row
        // goes even if it was registered under another name.
        db.exec(QStringLiteral("delete from sys_objects where xtype = 'D' and lower(parent) = lower(?) and "
                               "lower(col) = lower(?)"),
                {op.table, op.columns[0].name});
        return;
    case OpKind::ReplacePrimaryKey:
        // The old entry is removed in either case, since an empty key means that the table ends
        // without one and nothing would replace the row.
        unregisterObject(db, QStringLiteral("PK_") + op.table, QStringLiteral("PK"));
        if (!op.key.isEmpty())
            registerObject(db, QStringLiteral("PK_") + op.table, QStringLiteral("PK"), op.table, QString(),
                           QString());
        return;
    default:
        return;
    }
}

QStringList catalogue(Database& db) {
    QStringList out;
    // The order of the sections and the sorting inside them are part of the result: two equal
    // databases must give the same lines in the same places.
    const bool lite = isSqlite(db);
    QStringList tables;
    {
        auto st = db.prepare(
            lite ? QStringLiteral("select name from sqlite_master where type = 'table' and name not "
                                  "like 'sqlite\\_%' escape '\\' order by lower(name)")
                 : QStringLiteral("select table_name::text from information_schema.tables where "
                                  "table_schema = current_schema() and table_type = 'BASE TABLE' "
                                  "order by 1"));
        while (st->step())
            tables << st->textValue(0);
    }
    // Each table with its columns (the store's without their defaults, by name: an installed store
    // takes the columns of a later release after its own).
    const auto listTables = [&](const QString& label, const QStringList& names, bool defaults) {
        // Shared by the main tables and the store's; the label keeps their lines apart when both
        // have a table of the same name.
        for (const QString& t : names) {
            out << label + t.toLower();
            QVector<TableColumn> cols = tableColumns(db, t);
            // The main tables keep their column order, so there a different order shows up as a
            // difference. The store's columns are sorted to hide it.
            if (!defaults)
                std::sort(cols.begin(), cols.end(), [](const TableColumn& a, const TableColumn& b) {
                    // Lowered on both sides because the printed names are lowered too; otherwise
                    // "Zone" would sort before "area" in one database and "zone" after it in
                    // another.
                    return a.name.toLower() < b.name.toLower();
                });
            // A column Qty of type INT, not null, default 0 and first in the key gives "  qty int
            // not null default 0 key 1". The five texts go into one arg call, which fills them in
            // a single pass, so a "%1" inside a default is not taken for a placeholder.
            for (const TableColumn& c : cols)
                out << QStringLiteral("  %1 %2%3%4%5")
                           .arg(c.name.toLower(), c.type.toLower(),
                                c.notNull ? QStringLiteral(" not null") : QString(),
                                defaults && !c.dflt.isEmpty() ? QStringLiteral(" default ") + c.dflt
                                                              : QString(),
                                c.pk ? QStringLiteral(" key %1").arg(c.pk) : QString());
        }
    };
    listTables(QStringLiteral("table "), tables, true);
    // The store's tables.
    QStringList storeTables;
    // The store is an attached database with its own sqlite_master on SQLite and a separate schema
    // on PostgreSQL. With neither backend the list stays empty and no store lines are written.
    if (SqliteDatabase* store = asSqlite(db)) {
        for (auto st =
                 db.prepare(QStringLiteral("select name from %1.sqlite_master where type = 'table' and name "
                                           "not like 'sqlite\\_%' escape '\\' order by lower(name)")
                                .arg(db.quoteIdentifier(store->storeName())));
             st->step();)
            storeTables << st->textValue(0);
    } else if (auto* pg = dynamic_cast<PgDatabase*>(&db)) {
        auto st = db.prepare(QStringLiteral("select table_name::text from information_schema.tables where "
                                            "table_schema = ?1 and table_type = 'BASE TABLE' order by 1"));
        st->bind(1, pg->storeName());
        while (st->step())
            storeTables << st->textValue(0);
    }
    listTables(QStringLiteral("store table "), storeTables, false);
    // On SQLite the views and triggers that reach the store are this connection's own.
    const QString views =
        lite
            ? QStringLiteral("select lower(name), sql from sqlite_master where type = 'view' union all "
                             "select lower(name), sql from sqlite_temp_master where type = 'view' order by 1")
            : QStringLiteral("select lower(table_name::text), pg_get_viewdef(table_name::regclass) "
                             "from information_schema.views where table_schema = current_schema() "
                             "order by 1");
    // Runs of blanks and line breaks become one blank, which keeps each definition on a single
    // line and ignores layout: "select a\n   from b" reads as "select a from b".
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (auto st = db.prepare(views); st->step();)
        out << QStringLiteral("view %1: %2")
                   .arg(st->textValue(0), st->textValue(1).replace(space, QStringLiteral(" ")));
    // A PostgreSQL trigger's definition only names its function, so the function's body is
    // appended; without it a changed body would go unnoticed. The table is the second sort key
    // because PostgreSQL lets triggers on different tables share a name.
    const QString triggers =
        lite ? QStringLiteral(
                   "select lower(name), lower(tbl_name), sql from sqlite_master where type = 'trigger' "
                   "union all select lower(name), lower(tbl_name), sql from sqlite_temp_master where "
                   "type = 'trigger' order by 1, 2")
             : QStringLiteral(
                   "select lower(t.tgname::text), lower(c.relname::text), pg_get_triggerdef(t.oid) || ' ' || "
                   "coalesce((select p.prosrc from pg_proc p where p.oid = t.tgfoid), '') "
                   "from pg_trigger t join pg_class c on c.oid = t.tgrelid where not t.tgisinternal "
                   "order by 1, 2");
    for (auto st = db.prepare(triggers); st->step();)
        out << QStringLiteral("trigger %1 on %2: %3")
                   .arg(st->textValue(0), st->textValue(1),
                        st->textValue(2).replace(space, QStringLiteral(" ")));
    // PostgreSQL's SQL functions (SQLite's are the server's own, registered on every connection).
    if (!lite)
        for (auto st = db.prepare(QStringLiteral(
                 "select lower(p.proname::text) || '(' || pg_get_function_identity_arguments(p.oid) || ') ' || "
                 "pg_get_function_result(p.oid), p.prosrc from pg_proc p join pg_namespace n on n.oid = "
                 "p.pronamespace where n.nspname = current_schema() and p.prokind = 'f' and p.prorettype <> "
                 "'trigger'::regtype order by 1"));
             st->step();)
            out << QStringLiteral("function %1: %2")
                       .arg(st->textValue(0), st->textValue(1).replace(space, QStringLiteral(" ")));
    // The register comes last and shows what the sections above cannot, such as the form a routine
    // was installed with. Sorting by lowered name and then xtype makes the order independent of
    // when the rows were written.
    for (auto st =
             db.prepare(QStringLiteral("select lower(name), xtype, lower(parent), lower(col), form from "
                                       "sys_objects order by 1, 2"));
         st->step();)
        out << QStringLiteral("object %1 %2 %3 %4 %5")
                   .arg(st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3),
                        st->textValue(4));
    return out;
}

} // namespace tarvik::schema
