/*
 * Carries out the column ops on PostgreSQL with alter table statements and leaves other kinds of
 * op alone. Changing a column's type or nullability is the involved case: the views that depend on
 * the table are found, dropped, and made again around the change. The type is altered only if the
 * catalogue's spelling differs from the declared one. Replacing a key first looks up the existing
 * constraint's name. The work is spread over several statements, so it relies on the caller's
 * transaction to undo a half-finished op.
 */
#include "appserver/schema/pgcolumns.h"

#include "appserver/backend/database.h"
#include "appserver/schema/tablecolumns.h"

namespace tarvik::schema {

namespace {

// A declared type as PostgreSQL's catalogue writes it, without blanks ("varchar(10)" ->
// "charactervarying(10)").
QString pgTypeName(const QString& declared) {
    // Only spellings that differ from the catalogue's are mapped; "double precision" needs just
    // its blank removed. A type that misses its mapping would look changed every time and be
    // altered for nothing.
    QString t = declared.toLower();
    t.remove(QLatin1Char(' '));
    // mid(7) skips "varchar" and keeps the length with its bracket; for "char(8)" below, mid(4)
    // keeps "(8)" and gives "character(8)".
    if (t.startsWith(QLatin1String("varchar("))) return QStringLiteral("charactervarying") + t.mid(7);
    if (t.startsWith(QLatin1String("char("))) return QStringLiteral("character") + t.mid(4);
    if (t == QLatin1String("int")) return QStringLiteral("integer");
    if (t == QLatin1String("timestamp")) return QStringLiteral("timestampwithouttimezone");
    return t;
}

// Reads the type with its modifier, so varchar(10) and varchar(20) count as different. PostgreSQL
// keeps a row for a dropped column, hence the test of attisdropped. Blanks are removed to match
// pgTypeName.
QString pgTypeOf(Database& db, const QString& table, const QString& column) {
    QString t =
        db.scalar(QStringLiteral(
                      "select format_type(a.atttypid, a.atttypmod) from pg_attribute a join pg_class c "
                      "on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace where "
                      "c.relname = lower(?) and n.nspname = any (current_schemas(false)) and "
                      "a.attname = lower(?) and not a.attisdropped"),
                  {table, column})
            .toString();
    return t.remove(QLatin1Char(' '));
}

// PostgreSQL refuses to change a column that a view reads: such views are dropped and made again.
template <typename F> void pgWithDependentViews(Database& db, const QString& table, F change) {
    // Two parallel lists: defs[i] is the select of the view names[i].
    QStringList names, defs;
    {
        // A view hangs on a table through its rewrite rule, so the search goes from pg_depend to
        // pg_rewrite and repeats for views on views. The union drops repeated rows, which also
        // ends the recursion, and a view's dependence on itself is excluded. The oid is selected
        // because "select distinct" can only be ordered by something it selects.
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
        // The definitions must be read before the first drop, as pg_get_viewdef needs the view to
        // exist.
        while (st->step()) {
            names << st->textValue(0);
            defs << st->textValue(1);
        }
    }
    // Goes backwards so that readers go before what they read: with v1 on the table and v2 on v1,
    // v2 is dropped first. A cascade may already have taken a view that comes up later, which "if
    // exists" allows for.
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        db.exec(QStringLiteral("drop view if exists %1 cascade").arg(db.quoteIdentifier(names[i])));
    // If this throws, the views are not made again here; only rolling back the transaction brings
    // them back.
    change();
    for (qsizetype i = 0; i < names.size(); ++i)
        db.exec(QStringLiteral("create or replace view %1 as %2").arg(db.quoteIdentifier(names[i]), defs[i]));
}

// The name is looked up because the key added by ReplacePrimaryKey is unnamed in its statement, so
// PostgreSQL chooses one. A table has at most one primary key, so a single value is enough.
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

} // namespace

// PostgreSQL: an op of a table's columns as its own statements.
void pgChangeColumns(Database& db, const Op& op) {
    // The quoted name is for the statements built here; the catalogue look-ups take the plain
    // op.table as a bound value.
    const QString t = db.quoteIdentifier(op.table);
    switch (op.kind) {
    case OpKind::AddColumn:
        db.exec(QStringLiteral("alter table %1 add column %2").arg(t, columnSql(db, op.columns[0])));
        return;
    case OpKind::AlterColumn: {
        const Column& c = op.columns[0];
        pgWithDependentViews(db, op.table, [&] {
            const QString n = db.quoteIdentifier(c.name), ty = typeFor(db, c.type);
            // A column a trigger names cannot change type: leave an unchanged type alone.
            if (pgTypeOf(db, op.table, c.name) != pgTypeName(ty))
                db.exec(QStringLiteral("alter table %1 alter column %2 type %3 using %2::%3").arg(t, n, ty));
            // Run even if the type was left alone, since nullability may be the only change;
            // repeating the present state does no harm. Setting "not null" fails if the column
            // holds a null.
            db.exec(QStringLiteral("alter table %1 alter column %2 %3 not null")
                        .arg(t, n, c.notNull ? QStringLiteral("set") : QStringLiteral("drop")));
        });
        return;
    }
    // A default applies to rows inserted later and leaves existing ones as they are. Views do not
    // block it, so none are rebuilt.
    case OpKind::SetDefault:
    case OpKind::DropDefault: {
        const Column& c = op.columns[0];
        db.exec(QStringLiteral("alter table %1 alter column %2 %3")
                    .arg(t, db.quoteIdentifier(c.name),
                         op.kind == OpKind::SetDefault ? QStringLiteral("set default ") + c.defaultSql
                                                       : QStringLiteral("drop default")));
        return;
    }
    case OpKind::ReplacePrimaryKey: {
        const QString old = pgPrimaryKeyName(db, op.table);
        // A table without a key has nothing to drop, so the same op can also give a table its
        // first key.
        if (!old.isEmpty())
            db.exec(QStringLiteral("alter table %1 drop constraint %2").arg(t, db.quoteIdentifier(old)));
        if (!op.key.isEmpty()) {
            QStringList k;
            for (const QString& c : op.key)
                k << db.quoteIdentifier(c);
            db.exec(QStringLiteral("alter table %1 add primary key (%2)").arg(t, k.join(u", ")));
        }
        return;
    }
    default:
        return;
    }
}

} // namespace tarvik::schema
