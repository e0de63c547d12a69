#include "appserver/schema/schemaops.h"

#include "appserver/backend/database.h"
#include "appserver/schemainstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>

namespace tarvik::schema {

namespace {

bool isSqlite(Database& db) {
    return db.dialect() == QLatin1String("sqlite");
}

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// The type as the dialect declares it.
QString typeFor(Database& db, const QString& type) {
    if (isSqlite(db)) return type;
    const QString t = type.trimmed().toLower();
    if (t == QLatin1String("float")) return QStringLiteral("double precision");
    if (t == QLatin1String("datetime")) return QStringLiteral("timestamp");
    if (t == QLatin1String("blob") || t == QLatin1String("image")) return QStringLiteral("bytea");
    return type;
}

QString columnSql(Database& db, const Column& c) {
    QString s = db.quoteIdentifier(c.name) + QLatin1Char(' ') + typeFor(db, c.type);
    if (!c.defaultSql.isEmpty()) s += QStringLiteral(" default ") + c.defaultSql;
    if (c.notNull) s += QStringLiteral(" not null");
    return s;
}

// A table's columns as the catalogue holds them.
struct TableColumn {
    QString name, type;
    bool notNull = false;
    QString dflt;
    int pk = 0;
};

QVector<TableColumn> tableColumns(Database& db, const QString& table) {
    QVector<TableColumn> out;
    const QString sql =
        isSqlite(db)
            ? QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?1)")
            : QStringLiteral(
                  "select a.attname::text, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                  " pg_get_expr(d.adbin, d.adrelid), "
                  " coalesce((select k.ord::int from pg_index i, unnest(i.indkey) with ordinality k(att, "
                  "ord) "
                  "  where i.indrelid = c.oid and i.indisprimary and k.att = a.attnum), 0) "
                  "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                  " join pg_attribute a on a.attrelid = c.oid "
                  " left join pg_attrdef d on d.adrelid = c.oid and d.adnum = a.attnum "
                  "where c.relname = lower(?1) and n.nspname = any (current_schemas(false)) "
                  " and c.relkind = 'r' and a.attnum > 0 and not a.attisdropped order by a.attnum");
    auto st = db.prepare(sql);
    st->bind(1, table);
    while (st->step()) {
        TableColumn c;
        c.name = st->textValue(0);
        c.type = st->textValue(1);
        c.notNull = st->intValue(2) != 0 || st->textValue(2) == QLatin1String("t");
        c.dflt = st->kind(3) == ValueKind::Null ? QString() : st->textValue(3);
        c.pk = int(st->intValue(4));
        out << c;
    }
    return out;
}

// The name the database holds for a table (SQLite keeps the case it was created with).
QString storedTableName(Database& db, const QString& table) {
    if (!isSqlite(db)) return table.toLower();
    const QVariant v = db.scalar(
        QStringLiteral("select name from sqlite_master where type = 'table' and lower(name) = lower(?)"),
        {table});
    if (v.isNull()) throw DatabaseError(QStringLiteral("表 %1 不存在").arg(table));
    return v.toString();
}

// SQLite changes a column or a key by building the table anew: the rows are copied, and the table's
// indexes and triggers are made again. Views keep referring to the table by name.
void sqliteRebuild(Database& db, const QString& tableArg,
                   const std::function<void(QVector<TableColumn>&)>& change) {
    const QString table = storedTableName(db, tableArg);
    QVector<TableColumn> cols = tableColumns(db, table);
    const QString created =
        db.scalar(QStringLiteral("select sql from sqlite_master where type = 'table' and name = ?"), {table})
            .toString();
    const bool autoinc = created.contains(QLatin1String("autoincrement"), Qt::CaseInsensitive);
    QStringList dependents;
    {
        auto st =
            db.prepare(QStringLiteral("select sql from sqlite_master where tbl_name = ?1 and "
                                      "type in ('index', 'trigger') and sql is not null order by rowid"));
        st->bind(1, table);
        while (st->step())
            dependents << st->textValue(0);
    }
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
        QString d = db.quoteIdentifier(c.name) + QLatin1Char(' ') + c.type;
        if (!c.dflt.isEmpty()) d += QStringLiteral(" default ") + c.dflt;
        if (c.notNull) d += QStringLiteral(" not null");
        defs << d;
    }
    if (!key.isEmpty() && !(autoinc && key.size() == 1))
        defs << QStringLiteral("primary key (%1)").arg(key.join(u", "));
    QStringList copied;
    for (const TableColumn& c : cols)
        for (const TableColumn& b : before)
            if (b.name.compare(c.name, Qt::CaseInsensitive) == 0) copied << db.quoteIdentifier(c.name);

    const QString temp = QStringLiteral("tarvik_rebuild");
    db.exec(QStringLiteral("pragma legacy_alter_table = on"));
    db.exec(QStringLiteral("drop table if exists ") + temp);
    db.exec(QStringLiteral("create table %1 (\n    %2\n)").arg(temp, defs.join(QStringLiteral(",\n    "))));
    db.exec(QStringLiteral("insert into %1 (%2) select %2 from %3").arg(temp, copied.join(u", "), table));
    db.exec(QStringLiteral("drop table ") + table);
    db.exec(QStringLiteral("alter table %1 rename to %2").arg(temp, table));
    db.exec(QStringLiteral("pragma legacy_alter_table = off"));
    for (const QString& sql : dependents)
        db.execScript(sql);
}

// PostgreSQL refuses to change a column that a view reads: such views are dropped and made again.
template <typename F> void pgWithDependentViews(Database& db, const QString& table, F change) {
    QStringList names, defs;
    {
        auto st = db.prepare(
            QStringLiteral("with recursive deps(oid) as ("
                           " select r.ev_class from pg_depend d join pg_rewrite r on r.oid = d.objid "
                           "  where d.refobjid = (select c.oid from pg_class c where c.relname = lower(?1) "
                           "   and c.relnamespace = any (select oid from pg_namespace where nspname = any "
                           "(current_schemas(false))))"
                           "  and r.ev_class <> d.refobjid "
                           " union "
                           " select r.ev_class from pg_depend d join pg_rewrite r on r.oid = d.objid join "
                           "deps on d.refobjid = deps.oid "
                           "  where r.ev_class <> deps.oid) "
                           "select distinct c.relname::text, pg_get_viewdef(c.oid), c.oid from deps join "
                           "pg_class c on c.oid = deps.oid "
                           "order by c.oid"));
        st->bind(1, table);
        while (st->step()) {
            names << st->textValue(0);
            defs << st->textValue(1);
        }
    }
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        db.exec(QStringLiteral("drop view if exists %1 cascade").arg(db.quoteIdentifier(names[i])));
    change();
    for (qsizetype i = 0; i < names.size(); ++i)
        db.exec(QStringLiteral("create or replace view %1 as %2").arg(db.quoteIdentifier(names[i]), defs[i]));
}

QString pgPrimaryKeyName(Database& db, const QString& table) {
    return db
        .scalar(QStringLiteral(
                    "select con.conname::text from pg_constraint con join pg_class c on c.oid = con.conrelid "
                    "where c.relname = lower(?) and con.contype = 'p' "
                    "and c.relnamespace = any (select oid from pg_namespace where nspname = any "
                    "(current_schemas(false)))"),
                {table})
        .toString();
}

QString defaultName(const QString& table, const QString& column) {
    return QStringLiteral("DF_") + table + QLatin1Char('_') + column;
}

// Drops a trigger of that name and, on SQLite, the triggers a rule is split into ("name_column").
void dropTriggers(Database& db, const QString& name, const QString& table) {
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
            db.exec(QStringLiteral("drop trigger if exists ") + db.quoteIdentifier(t));
        else
            db.exec(QStringLiteral("drop trigger if exists %1 on %2")
                        .arg(db.quoteIdentifier(t), db.quoteIdentifier(table)));
    }
}

const QVector<Step>* g_override = nullptr;

QString readScript(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw DatabaseError(QStringLiteral("无法读取 %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// A script of the schema folder, written as the base scripts are (translated for PostgreSQL).
void runScript(Database& db, const QString& name) {
    const QDir dir(SchemaInstaller::scriptDir());
    QStringList files;
    if (name.endsWith(QLatin1Char('/'))) {
        const QDir sub(dir.filePath(name));
        for (const QString& f : sub.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            const QStringList parts = f.split(QLatin1Char('.'));
            if (parts.size() >= 3 &&
                (parts[parts.size() - 2] == QLatin1String("sqlite") ||
                 parts[parts.size() - 2] == QLatin1String("postgres")) &&
                parts[parts.size() - 2] != db.dialect())
                continue;
            files << sub.filePath(f);
        }
    } else {
        const QString own = dir.filePath(name + QLatin1Char('.') + db.dialect() + QStringLiteral(".sql"));
        files << (QFile::exists(own) ? own : dir.filePath(name + QStringLiteral(".sql")));
    }
    for (const QString& f : files) {
        try {
            db.execScript(SchemaInstaller::translate(readScript(f), db.dialect()));
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("%1：%2").arg(QFileInfo(f).fileName(), e.message()));
        }
    }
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
QVector<Step> laterSteps();       // steps_later.cpp

const QVector<Step>& steps() {
    if (g_override) return *g_override;
    static const QVector<Step> all = [] {
        QVector<Step> s = stepsThrough1107();
        s += stepsThrough1207();
        s += stepsThrough1304();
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

ScopedSteps::ScopedSteps(QVector<Step> steps) : previous_(g_override), steps_(std::move(steps)) {
    g_override = &steps_;
}

ScopedSteps::~ScopedSteps() {
    g_override = previous_;
}

// ---- registry ----

void registerObject(Database& db, const QString& name, const QString& xtype, const QString& parent,
                    const QString& column, const QString& form) {
    unregisterObject(db, name, xtype);
    db.exec(QStringLiteral("insert into sys_objects (name, xtype, parent, col, form) values (?, ?, ?, ?, ?)"),
            {name, xtype, parent, column, form});
}

void unregisterObject(Database& db, const QString& name, const QString& xtype) {
    db.exec(QStringLiteral("delete from sys_objects where lower(name) = lower(?) and xtype = ?"),
            {name, xtype});
}

void registerConstraints(Database& db) {
    QStringList tables;
    {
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
            keyed = keyed || c.pk > 0;
            if (!c.dflt.isEmpty() && !c.dflt.startsWith(QLatin1String("nextval(")))
                registerObject(db, defaultName(t, c.name), QStringLiteral("D"), t, c.name, QString());
        }
        if (keyed)
            registerObject(db, QStringLiteral("PK_") + t, QStringLiteral("PK"), t, QString(), QString());
    }
}

// ---- operations ----

void apply(Database& db, const Op& op) {
    const bool lite = isSqlite(db);
    switch (op.kind) {
    case OpKind::CreateTable: {
        QStringList defs;
        for (const Column& c : op.columns)
            defs << columnSql(db, c);
        if (!op.key.isEmpty()) {
            QStringList k;
            for (const QString& c : op.key)
                k << db.quoteIdentifier(c);
            defs << QStringLiteral("primary key (%1)").arg(k.join(u", "));
        }
        db.exec(QStringLiteral("create table %1 (\n    %2\n)")
                    .arg(db.quoteIdentifier(op.table), defs.join(QStringLiteral(",\n    "))));
        if (!op.key.isEmpty())
            registerObject(db, QStringLiteral("PK_") + op.table, QStringLiteral("PK"), op.table, QString(),
                           QString());
        for (const Column& c : op.columns)
            if (!c.defaultSql.isEmpty())
                registerObject(db, defaultName(op.table, c.name), QStringLiteral("D"), op.table, c.name,
                               QString());
        return;
    }
    case OpKind::DropTableIfExists:
        db.exec(QStringLiteral("drop table if exists ") + db.quoteIdentifier(op.table));
        db.exec(
            QStringLiteral("delete from sys_objects where lower(parent) = lower(?) and xtype in ('PK', 'D')"),
            {op.table});
        return;
    case OpKind::AddColumn: {
        const Column& c = op.columns[0];
        db.exec(QStringLiteral("alter table %1 add column %2")
                    .arg(db.quoteIdentifier(op.table), columnSql(db, c)));
        if (!c.defaultSql.isEmpty())
            registerObject(db, defaultName(op.table, c.name), QStringLiteral("D"), op.table, c.name,
                           QString());
        return;
    }
    case OpKind::AlterColumn: {
        const Column& c = op.columns[0];
        if (lite) {
            sqliteRebuild(db, op.table, [&](QVector<TableColumn>& cols) {
                for (TableColumn& t : cols)
                    if (t.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                        t.type = c.type;
                        t.notNull = c.notNull;
                    }
            });
            return;
        }
        pgWithDependentViews(db, op.table, [&] {
            const QString t = db.quoteIdentifier(op.table), n = db.quoteIdentifier(c.name),
                          ty = typeFor(db, c.type);
            db.exec(QStringLiteral("alter table %1 alter column %2 type %3 using %2::%3").arg(t, n, ty));
            db.exec(QStringLiteral("alter table %1 alter column %2 %3 not null")
                        .arg(t, n, c.notNull ? QStringLiteral("set") : QStringLiteral("drop")));
        });
        return;
    }
    case OpKind::SetDefault:
    case OpKind::DropDefault: {
        const Column& c = op.columns[0];
        const bool set = op.kind == OpKind::SetDefault;
        if (lite) {
            sqliteRebuild(db, op.table, [&](QVector<TableColumn>& cols) {
                for (TableColumn& t : cols)
                    if (t.name.compare(c.name, Qt::CaseInsensitive) == 0)
                        t.dflt = set ? c.defaultSql : QString();
            });
        } else {
            db.exec(QStringLiteral("alter table %1 alter column %2 %3")
                        .arg(db.quoteIdentifier(op.table), db.quoteIdentifier(c.name),
                             set ? QStringLiteral("set default ") + c.defaultSql
                                 : QStringLiteral("drop default")));
        }
        if (set)
            registerObject(db, defaultName(op.table, c.name), QStringLiteral("D"), op.table, c.name,
                           QString());
        else
            db.exec(
                QStringLiteral("delete from sys_objects where xtype = 'D' and lower(parent) = lower(?) and "
                               "lower(col) = lower(?)"),
                {op.table, c.name});
        return;
    }
    case OpKind::ReplacePrimaryKey: {
        if (lite) {
            sqliteRebuild(db, op.table, [&](QVector<TableColumn>& cols) {
                for (TableColumn& t : cols) {
                    t.pk = 0;
                    for (int i = 0; i < op.key.size(); ++i)
                        if (t.name.compare(op.key[i], Qt::CaseInsensitive) == 0) {
                            t.pk = i + 1;
                            t.notNull = true;
                        }
                }
            });
        } else {
            const QString old = pgPrimaryKeyName(db, op.table);
            if (!old.isEmpty())
                db.exec(QStringLiteral("alter table %1 drop constraint %2")
                            .arg(db.quoteIdentifier(op.table), db.quoteIdentifier(old)));
            if (!op.key.isEmpty()) {
                QStringList k;
                for (const QString& c : op.key)
                    k << db.quoteIdentifier(c);
                db.exec(QStringLiteral("alter table %1 add primary key (%2)")
                            .arg(db.quoteIdentifier(op.table), k.join(u", ")));
            }
        }
        unregisterObject(db, QStringLiteral("PK_") + op.table, QStringLiteral("PK"));
        if (!op.key.isEmpty())
            registerObject(db, QStringLiteral("PK_") + op.table, QStringLiteral("PK"), op.table, QString(),
                           QString());
        return;
    }
    case OpKind::CreateView:
        db.exec(QStringLiteral("drop view if exists ") + db.quoteIdentifier(op.name));
        db.exec(QStringLiteral("create view %1 as\n%2").arg(db.quoteIdentifier(op.name), op.sql));
        return;
    case OpKind::DropViewIfExists:
        db.exec(QStringLiteral("drop view if exists ") + db.quoteIdentifier(op.name));
        return;
    case OpKind::CreateTrigger:
        dropTriggers(db, op.name, op.table);
        if (!op.form.isEmpty())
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
    }
}

namespace {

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

void runStep(Database& db, const Step& step, const QStringList& selection, bool all) {
    if (all) {
        // A statement step whose text guards itself: its guarded pieces are answered here.
        for (const Piece& p : step.pieces) {
            if (p.guard.check == CheckKind::DropDefaults) {
                if (hasRegisteredDefault(db, p.guard.name, p.guard.column))
                    apply(db, dropDefaultOp(p.guard.name, p.guard.column));
                continue;
            }
            if (!guardHolds(db, p.guard)) continue;
            for (const Op& op : p.ops)
                apply(db, op);
        }
    } else {
        for (const QString& token : selection) {
            if (token.startsWith(QLatin1String("dropdefault:"), Qt::CaseInsensitive)) {
                const QStringList tc = token.mid(12).split(QLatin1Char('.'));
                if (tc.size() != 2) throw ServerError(QStringLiteral("无效的升级指令：%1").arg(token));
                apply(db, dropDefaultOp(tc[0], tc[1]));
                continue;
            }
            bool ok = false;
            const int n = token.toInt(&ok);
            if (!ok || n < 1 || n > step.pieces.size())
                throw ServerError(QStringLiteral("无效的升级指令：%1").arg(token));
            for (const Op& op : step.pieces[n - 1].ops)
                apply(db, op);
        }
    }
    db.exec(QStringLiteral("update cssz set mc = ? where bh = 'DB'"), {step.stores});
}

bool guardHolds(Database& db, const Guard& g) {
    if (g.check == CheckKind::None) return true;
    QString sql;
    QVariantList args{g.name};
    switch (g.check) {
    case CheckKind::Table:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'U'");
        break;
    case CheckKind::View:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'V'");
        break;
    case CheckKind::Column:
        sql = QStringLiteral(
            "select count(*) from syscolumns where lower(tbl) = lower(?) and lower(name) = lower(?)");
        args << g.column;
        break;
    case CheckKind::Procedure:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'P'");
        break;
    case CheckKind::Function:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'FN'");
        break;
    case CheckKind::PrimaryKey:
        sql = QStringLiteral("select count(*) from sysobjects where lower(name) = lower(?) and xtype = 'PK'");
        break;
    case CheckKind::None:
    case CheckKind::DropDefaults:
        break;
    }
    const bool exists = db.scalar(sql, args).toInt() > 0;
    return exists == g.wantExists;
}

void runStepsThrough(Database& db, const QString& through) {
    if (!through.isEmpty() && !findStep(through))
        throw DatabaseError(QStringLiteral("没有版本 %1 的升级步骤").arg(through));
    for (const Step& s : steps()) {
        QStringList selection;
        if (s.batch)
            for (int i = 0; i < s.pieces.size(); ++i) {
                const Guard& g = s.pieces[i].guard;
                if (g.check == CheckKind::DropDefaults) {
                    if (hasRegisteredDefault(db, g.name, g.column))
                        selection << QStringLiteral("dropdefault:") + g.name + QLatin1Char('.') + g.column;
                } else if (guardHolds(db, g)) {
                    selection << QString::number(i + 1);
                }
            }
        try {
            runStep(db, s, selection, !s.batch);
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("%1：%2").arg(s.version, e.message()));
        }
        if (s.version == through) break;
    }
}

// ---- catalogue ----

QStringList catalogue(Database& db) {
    QStringList out;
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
    for (const QString& t : tables) {
        out << QStringLiteral("table ") + t.toLower();
        for (const TableColumn& c : tableColumns(db, t))
            out << QStringLiteral("  %1 %2%3%4%5")
                       .arg(c.name.toLower(), c.type.toLower(),
                            c.notNull ? QStringLiteral(" not null") : QString(),
                            c.dflt.isEmpty() ? QString() : QStringLiteral(" default ") + c.dflt,
                            c.pk ? QStringLiteral(" key %1").arg(c.pk) : QString());
    }
    const QString views =
        lite ? QStringLiteral("select lower(name), sql from sqlite_master where type = 'view' order by 1")
             : QStringLiteral("select lower(table_name::text), pg_get_viewdef(table_name::regclass) "
                              "from information_schema.views where table_schema = current_schema() "
                              "order by 1");
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (auto st = db.prepare(views); st->step();)
        out << QStringLiteral("view %1: %2")
                   .arg(st->textValue(0), st->textValue(1).replace(space, QStringLiteral(" ")));
    const QString triggers =
        lite ? QStringLiteral(
                   "select lower(name), lower(tbl_name), sql from sqlite_master where type = 'trigger' "
                   "order by 1")
             : QStringLiteral(
                   "select lower(t.tgname::text), lower(c.relname::text), pg_get_triggerdef(t.oid) || ' ' || "
                   "coalesce((select p.prosrc from pg_proc p where p.oid = t.tgfoid), '') "
                   "from pg_trigger t join pg_class c on c.oid = t.tgrelid where not t.tgisinternal "
                   "order by 1");
    for (auto st = db.prepare(triggers); st->step();)
        out << QStringLiteral("trigger %1 on %2: %3")
                   .arg(st->textValue(0), st->textValue(1),
                        st->textValue(2).replace(space, QStringLiteral(" ")));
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
