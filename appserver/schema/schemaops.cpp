#include "appserver/schema/schemaops.h"

#include "appserver/backend/clientaccess.h"

#include "appserver/backend/database.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/pgcolumns.h"
#include "appserver/schema/sqliterebuild.h"
#include "appserver/schema/stepscripts.h"
#include "appserver/schema/tablecolumns.h"
#include "appserver/schemainstaller.h"


namespace tarvik::schema {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Drops a trigger of that name and, on SQLite, the triggers a rule is split into ("name_column"),
// whether made on every connection or kept in the dealer database.
void dropTriggers(Database& db, const QString& name, const QString& table) {
    if (SqliteDatabase* lite = asSqlite(db)) lite->dropConnectionObjects(name, true);
    QStringList found;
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
    st.reset();
    for (const QString& t : found) {
        if (isSqlite(db))
            db.exec(QStringLiteral("drop trigger if exists main.") + db.quoteIdentifier(t));
        else
            db.exec(QStringLiteral("drop trigger if exists %1 on %2")
                        .arg(db.quoteIdentifier(t), db.quoteIdentifier(table)));
    }
}

const QVector<Step>* g_override = nullptr;

// On PostgreSQL the client view of a view goes when the view is made again or dropped (it depends on
// it); ensureClientAccess makes it again after the steps.
void dropClientView(Database& db, const QString& name) {
    if (db.dialect() != QLatin1String("postgres")) return;
    db.exec(QStringLiteral("drop view if exists %1.%2").arg(QLatin1String(kClientViewSchema), db.quoteIdentifier(name)));
}

} // namespace
// ---- builders ----

Column col(const char* name, const char* type, bool notNull, const char* defaultSql) {
    return Column{q(name), q(type), notNull, defaultSql ? q(defaultSql) : QString()};
}

Op createTable(const char* table, QVector<Column> columns, QStringList key) {
    Op op;
    op.kind = OpKind::CreateTable;
    op.table = q(table);
    op.columns = std::move(columns);
    op.key = std::move(key);
    return op;
}

Op dropTableIfExists(const char* table) {
    Op op;
    op.kind = OpKind::DropTableIfExists;
    op.table = q(table);
    return op;
}

Op addColumn(const char* table, Column c) {
    Op op;
    op.kind = OpKind::AddColumn;
    op.table = q(table);
    op.columns = {std::move(c)};
    return op;
}

QVector<Op> addColumns(const char* table, QVector<Column> cs) {
    QVector<Op> out;
    for (Column& c : cs)
        out << addColumn(table, std::move(c));
    return out;
}

Op alterColumn(const char* table, Column c) {
    Op op = addColumn(table, std::move(c));
    op.kind = OpKind::AlterColumn;
    return op;
}

Op setDefault(const char* table, const char* column, const char* defaultSql) {
    Op op = addColumn(table, col(column, "", false, defaultSql));
    op.kind = OpKind::SetDefault;
    return op;
}

Op dropDefault(const char* table, const char* column) {
    Op op = addColumn(table, col(column, ""));
    op.kind = OpKind::DropDefault;
    return op;
}

Op replacePrimaryKey(const char* table, QStringList key) {
    Op op;
    op.kind = OpKind::ReplacePrimaryKey;
    op.table = q(table);
    op.key = std::move(key);
    return op;
}

Op createView(const char* name, const QString& select) {
    Op op;
    op.kind = OpKind::CreateView;
    op.name = q(name);
    op.sql = select;
    return op;
}

Op dropViewIfExists(const char* name) {
    Op op;
    op.kind = OpKind::DropViewIfExists;
    op.name = q(name);
    return op;
}

Op createTrigger(const char* name, const char* table, const QString& sqlite, const QString& postgres) {
    Op op;
    op.kind = OpKind::CreateTrigger;
    op.name = q(name);
    op.table = q(table);
    op.sqlite = sqlite;
    op.postgres = postgres;
    return op;
}

Op dropTriggerIfExists(const char* name, const char* table) {
    Op op = createTrigger(name, table, QString(), QString());
    op.kind = OpKind::DropTriggerIfExists;
    return op;
}

Op procedure(const char* name, const char* form) {
    Op op;
    op.kind = OpKind::InstallRoutine;
    op.name = q(name);
    op.routineKind = QStringLiteral("P");
    op.form = q(form);
    return op;
}

Op function(const char* name, const char* form) {
    Op op = procedure(name, form);
    op.routineKind = QStringLiteral("FN");
    return op;
}

Op dropRoutine(const char* name) {
    Op op;
    op.kind = OpKind::DropRoutine;
    op.name = q(name);
    return op;
}

Op data(const QString& sql, QVariantList values) {
    Op op;
    op.kind = OpKind::Data;
    op.sql = sql;
    op.values = std::move(values);
    return op;
}

Op dialectSql(const QString& sqlite, const QString& postgres) {
    Op op;
    op.kind = OpKind::Sql;
    op.sqlite = sqlite;
    op.postgres = postgres;
    return op;
}

Op script(const char* path) {
    Op op;
    op.kind = OpKind::Script;
    op.name = q(path);
    return op;
}

Op forwardAfterSalesStore() {
    Op op;
    op.kind = OpKind::ForwardStore;
    return op;
}

Op reachingStore(Op op) {
    op.reachesStore = true;
    return op;
}

Op independentOfKeys(Op op) {
    op.independentOfKeys = true;
    return op;
}

Op triggerScript(const char* name, const char* table, const char* path) {
    Op op = createTrigger(name, table, QString(), QString());
    op.form = q(path);
    return op;
}

Piece dropDefaultsPiece(const char* table, const char* column) {
    return Piece{Guard{CheckKind::DropDefaults, q(table), q(column), true}, {}};
}

Step statementsStoring(const char* version, const char* stores, QVector<Op> ops) {
    Step s;
    s.version = q(version);
    s.stores = q(stores);
    for (Op& op : ops)
        s.pieces << Piece{Guard{}, {std::move(op)}};
    return s;
}

Step statements(const char* version, QVector<Op> ops) {
    return statementsStoring(version, version, std::move(ops));
}

// ---- the step list ----

QVector<Step> stepsThrough1107(); // steps_1_08.cpp
QVector<Step> stepsThrough1207(); // steps_1_11.cpp
QVector<Step> stepsThrough1304(); // steps_1_12.cpp
QVector<Step> stepsThrough1309(); // steps_1_13.cpp
QVector<Step> stepsThrough1403(); // steps_1_14a.cpp
QVector<Step> stepsThrough1405(); // steps_1_14b.cpp
QVector<Step> stepsThrough1408(); // steps_1_14c.cpp
QVector<Step> laterSteps();       // steps_later.cpp

const QVector<Step>& steps() {
    if (g_override) return *g_override;
    static const QVector<Step> all = [] {
        QVector<Step> s = stepsThrough1107();
        s += stepsThrough1207();
        s += stepsThrough1304();
        s += stepsThrough1309();
        s += stepsThrough1403();
        s += stepsThrough1405();
        s += stepsThrough1408();
        s += laterSteps();
        return s;
    }();
    return all;
}

const Step* findStep(const QString& version) {
    for (const Step& s : steps())
        if (s.version == version) return &s;
    return nullptr;
}

bool stepsReplaced() {
    return g_override != nullptr;
}

ScopedSteps::ScopedSteps(QVector<Step> steps) : previous_(g_override), steps_(std::move(steps)) {
    g_override = &steps_;
}

ScopedSteps::~ScopedSteps() {
    g_override = previous_;
}

// ---- operations ----

QString createTableSql(Database& db, const Op& op) {
    QStringList defs;
    bool numbered = false;
    for (const Column& c : op.columns) {
        defs << columnSql(db, c);
        numbered = numbered || (isIdentity(c) && isSqlite(db));
    }
    if (!op.key.isEmpty() && !numbered) {
        QStringList k;
        for (const QString& c : op.key)
            k << db.quoteIdentifier(c);
        defs << QStringLiteral("primary key (%1)").arg(k.join(u", "));
    }
    return QStringLiteral("create table %1 (\n    %2\n)")
        .arg(db.quoteIdentifier(op.table), defs.join(QStringLiteral(",\n    ")));
}

void apply(Database& db, const Op& op) {
    const bool lite = isSqlite(db);
    switch (op.kind) {
    case OpKind::CreateTable:
        db.exec(createTableSql(db, op));
        recordCreatedTable(db, op);
        return;
    case OpKind::DropTableIfExists:
        db.exec(QStringLiteral("drop table if exists ") + db.quoteIdentifier(op.table));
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
            sqliteChangeTable(db, op.table, {&op});
        }
        recordColumnChange(db, op);
        return;
    case OpKind::CreateView: {
        dropClientView(db, op.name);
        SqliteDatabase* store = asSqlite(db);
        if (store) store->dropConnectionObjects(op.name, false);
        db.exec(QStringLiteral("drop view if exists ") + (lite ? QStringLiteral("main.") : QString()) +
                db.quoteIdentifier(op.name));
        const QString create =
            QStringLiteral("create view %1 as\n%2").arg(db.quoteIdentifier(op.name), op.sql);
        if (store && op.reachesStore)
            store->putConnectionObject(QStringLiteral("view"), op.name, QString(), create);
        else
            db.exec(create);
        return;
    }
    case OpKind::DropViewIfExists:
        dropClientView(db, op.name);
        if (SqliteDatabase* store = asSqlite(db)) store->dropConnectionObjects(op.name, false);
        db.exec(QStringLiteral("drop view if exists ") + (lite ? QStringLiteral("main.") : QString()) +
                db.quoteIdentifier(op.name));
        return;
    case OpKind::CreateTrigger:
        dropTriggers(db, op.name, op.table);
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
