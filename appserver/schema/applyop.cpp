// The running of one schema operation (schema::apply, declared with the operations in schemaops.h):
// it stands above every unit of the schema that an operation uses.
#include "appserver/schema/schemaops.h"

#include "appserver/backend/clientaccess.h"
#include "appserver/backend/database.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/catalogue.h"
#include "appserver/schema/pgcolumns.h"
#include "appserver/schema/sqliterebuild.h"
#include "appserver/schema/stepscripts.h"
#include "appserver/schema/tablecolumns.h"
#include "appserver/schemainstaller.h"

namespace tarvik::schema {

namespace {

// Drops a trigger of that name and, on SQLite, the triggers a rule is split into ("name_column"),
// whether made on every connection or kept in the dealer database.
void dropTriggers(Database& db, const QString& name, const QString& table) {
    // The second argument is true here and false for views, since only a trigger's rule is split
    // into several objects.
    if (SqliteDatabase* lite = asSqlite(db)) lite->dropConnectionObjects(name, true);
    QStringList found;
    // The escaped underscore is matched literally, where a bare one would match any character:
    // "upd" finds "upd" and "upd_price" but not "update". PostgreSQL's information_schema.triggers
    // has a row for each event of a trigger, hence the distinct.
    const QString sql =
        isSqlite(db)
            ? QStringLiteral("select name from sqlite_master where type = 'trigger' and "
                             "(lower(name) = lower(?1) or lower(name) like lower(?1) || '\\_%' escape '\\')")
            : QStringLiteral("select distinct trigger_name::text from information_schema.triggers where "
                             "trigger_schema = current_schema() and (lower(trigger_name) = lower(?1) or "
                             "lower(trigger_name) like lower(?1) || '\\_%' escape '\\')");
    auto st = db.prepare(sql);
    st->bind(1, name);
    while (st->step())
        found << st->textValue(0);
    // The names are collected and the statement released before the first drop, because SQLite
    // refuses to drop an object while a read of its schema table is still open.
    st.reset();
    // The drop uses the name as found, not as asked for: the search ignores case, but a quoted
    // PostgreSQL name does not.
    for (const QString& t : found) {
        // Without "main." SQLite would look among the connection's temporary objects first.
        // PostgreSQL trigger names belong to a table, so the drop has to name it.
        if (isSqlite(db))
            db.exec(QStringLiteral("drop trigger if exists main.") + db.quoteIdentifier(t));
        else
            db.exec(QStringLiteral("drop trigger if exists %1 on %2")
                        .arg(db.quoteIdentifier(t), db.quoteIdentifier(table)));
    }
}

// On PostgreSQL the client view of a view goes when the view is made again or dropped (it depends on
// it); ensureClientAccess makes it again after the steps.
void dropClientView(Database& db, const QString& name) {
    if (db.dialect() != QLatin1String("postgres")) return;
    db.exec(QStringLiteral("drop view if exists %1.%2").arg(QLatin1String(kClientViewSchema), db.quoteIdentifier(name)));
}

} // namespace

// Runs op in the dialect of db. Changes to tables and columns are recorded after the change itself
// has gone through, so the order within a case matters.
void apply(Database& db, const Op& op) {
    const bool lite = isSqlite(db);
    switch (op.kind) {
    case OpKind::CreateTable:
        db.exec(createTableSql(db, op));
        recordCreatedTable(db, op);
        return;
    case OpKind::DropTableIfExists:
        db.exec(QStringLiteral("drop table if exists ") + db.quoteIdentifier(op.table));
        // Removes the records of the table's primary key and defaults; rows of other types under
        // the same parent stay.
        db.exec(
            QStringLiteral("delete from sys_objects where lower(parent) = lower(?) and xtype in ('PK', 'D')"),
            {op.table});
        return;
    case OpKind::AddColumn:
    case OpKind::AlterColumn:
    case OpKind::SetDefault:
    case OpKind::DropDefault:
    case OpKind::ReplacePrimaryKey:
        if (!lite) {
            pgChangeColumns(db, op);
        } else if (op.kind == OpKind::AddColumn && isIdentity(op.columns[0])) {
            sqliteAddNumberedKey(db, op);
        } else {
            // SQLite's ALTER TABLE cannot change a column's type, default or primary key in place,
            // so these kinds share one path that takes a list of operations, here just this one.
            sqliteChangeTable(db, op.table, {&op});
        }
        recordColumnChange(db, op);
        return;
    case OpKind::CreateView: {
        // This must precede the drop below, which has no cascade: PostgreSQL refuses to drop a
        // view that another still depends on.
        dropClientView(db, op.name);
        SqliteDatabase* store = asSqlite(db);
        if (store) store->dropConnectionObjects(op.name, false);
        db.exec(QStringLiteral("drop view if exists ") + (lite ? QStringLiteral("main.") : QString()) +
                db.quoteIdentifier(op.name));
        const QString create =
            QStringLiteral("create view %1 as\n%2").arg(db.quoteIdentifier(op.name), op.sql);
        // A view kept in a SQLite database file may not refer to another attached database, so one
        // that reaches the store is made on the connection instead. Both places were cleared
        // above, so a view can move from one to the other without leaving its old form behind.
        if (store && op.reachesStore)
            store->putConnectionObject(QStringLiteral("view"), op.name, QString(), create);
        else
            db.exec(create);
        return;
    }
    case OpKind::DropViewIfExists:
        dropClientView(db, op.name);
        // Both places are cleared whatever op.reachesStore says.
        if (SqliteDatabase* store = asSqlite(db)) store->dropConnectionObjects(op.name, false);
        db.exec(QStringLiteral("drop view if exists ") + (lite ? QStringLiteral("main.") : QString()) +
                db.quoteIdentifier(op.name));
        return;
    case OpKind::CreateTrigger:
        dropTriggers(db, op.name, op.table);
        // The connection's object takes its text from op.form if set, else from op.sqlite.
        // Otherwise a form runs as a script on either backend, and the dialect's own text is used
        // only without one.
        if (SqliteDatabase* store = asSqlite(db); store && op.reachesStore)
            store->putConnectionObject(QStringLiteral("trigger"), op.name, op.table,
                                       op.form.isEmpty() ? op.sqlite : scriptText(db, op.form).trimmed());
        else if (!op.form.isEmpty())
            runScript(db, op.form);
        else
            db.execScript(lite ? op.sqlite : op.postgres);
        return;
    case OpKind::DropTriggerIfExists:
        dropTriggers(db, op.name, op.table);
        return;
    case OpKind::InstallRoutine:
        registerObject(db, op.name, op.routineKind, QString(), QString(), op.form);
        return;
    case OpKind::DropRoutine:
        // The type filter spares a table or view recorded under the same name.
        db.exec(
            QStringLiteral("delete from sys_objects where lower(name) = lower(?) and xtype in ('P', 'FN')"),
            {op.name});
        return;
    case OpKind::Data:
        db.exec(op.sql, op.values);
        return;
    case OpKind::Script:
        runScript(db, op.name);
        return;
    case OpKind::Sql: {
        const QString& text = lite ? op.sqlite : op.postgres;
        // An operation may concern one backend only: a blank text for the other does nothing
        // there.
        if (!text.trimmed().isEmpty()) db.execScript(text);
        return;
    }
    case OpKind::ForwardStore:
        if (SqliteDatabase* store = asSqlite(db))
            SchemaInstaller::forwardStore(db, QStringLiteral("aftersales"), store->storeName());
        else if (auto* pg = dynamic_cast<PgDatabase*>(&db))
            SchemaInstaller::forwardStore(db, QStringLiteral("aftersales"), pg->storeName());
        return;
    }
}

} // namespace tarvik::schema
