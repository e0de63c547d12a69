/*
 * Keeps what the PostgreSQL client role may touch in step with the schema; for SQLite there is
 * nothing to do. ensureClientAccess compares a fingerprint of the catalogue with the one stored as
 * the comment of the client view schema. When they differ it gathers one script, broad grants
 * first and the withdrawals for stored passwords after them, and runs it. dropClientViews removes
 * that schema and the stored fingerprint with it, so the next ensureClientAccess builds everything
 * again. Both work on the connection's current role and schema.
 */
#include "appserver/backend/clientaccess.h"

#include "appserver/backend/aftersalesstore.h"
#include "appserver/backend/database.h"

#include <QStringList>
#include <QVector>

namespace tarvik {

namespace {

// Raise when what ensureClientAccess makes changes, so that a database made before is made again.
constexpr const char* kClientAccessRevision = "1";

bool isPostgres(Database& db) {
    return db.dialect() == QLatin1String("postgres");
}

// The database does the quoting by its own rules: a plain lower-case name comes back bare, a
// reserved word or one with capitals in double quotes. Needed because names in grants and views
// cannot be bound as parameters.
QString quoted(Database& db, const QString& name) {
    return db.scalar(QStringLiteral("select quote_ident(?1::text)"), {name}).toString();
}

} // namespace

// Asks by current_user, so the answer holds for the role in force at the call: as tarvik it looks
// for tarvik_client. A missing role and one without membership both give no row, which ends as an
// empty string.
QString clientRoleOf(Database& db) {
    if (!isPostgres(db)) return QString();
    return db
        .scalar(QStringLiteral("select r.rolname::text from pg_roles r where r.rolname = current_user || "
                               "'_client' and pg_has_role(current_user, r.oid, 'MEMBER')"))
        .toString();
}

void dropClientViews(Database& db) {
    if (!isPostgres(db)) return;
    db.execScript(QStringLiteral("drop schema if exists %1 cascade").arg(QLatin1String(kClientViewSchema)));
}

bool ensureClientAccess(Database& db) {
    if (!isPostgres(db)) return true;
    const QString role = clientRoleOf(db);
    if (role.isEmpty()) {
        qWarning("警告：PostgreSQL 没有客户端角色 %s_client（或当前角色不是它的成员），客户端语句以数据库所有者身份运行",
                 qUtf8Printable(db.scalar(QStringLiteral("select current_user::text")).toString()));
        return false;
    }
    // An invalid name setting throws here, before anything is changed. A store schema that does
    // not exist adds no rows to the fingerprint; once its tables appear the fingerprint differs
    // and they get their grants. The oid is part of it because a table dropped and made again with
    // the same columns has lost its grants.
    const QString store = aftersales::storeName();
    // What the grants and views follow: every relation of the two schemas and its columns.
    const QString fingerprint =
        db.scalar(QStringLiteral(
                      "select md5(coalesce(string_agg(n.nspname || '.' || c.relname || '.' || c.oid::text || '.' || "
                      "c.relkind::text || '.' "
                      "|| coalesce(a.attname, '') || '.' || coalesce(format_type(a.atttypid, a.atttypmod), ''), "
                      "',' order by n.nspname, c.relname, a.attnum), '') || ?1) from pg_class c "
                      "join pg_namespace n on n.oid = c.relnamespace left join pg_attribute a on a.attrelid = "
                      "c.oid and a.attnum > 0 and not a.attisdropped where n.nspname in (current_schema(), "
                      "?2::text) and c.relkind in ('r', 'p', 'v', 'm', 'S', 'f')"),
                  {QStringLiteral("/%1/%2").arg(role, QLatin1String(kClientAccessRevision)), store})
            .toString();
    // Without the view schema the comparison yields null, which the case turns into 0, so a first
    // run goes on to the build. The fingerprint covers only the dealer schema and the store, hence
    // the separate search for a missing view.
    const QString views = QLatin1String(kClientViewSchema);
    // Made for this schema already, and no client view dropped since (with the view it masks).
    if (db.scalar(QStringLiteral(
                      "select case when obj_description(to_regnamespace(?1::text), 'pg_namespace') = ?2::text "
                      "and not exists (select 1 from pg_class c join pg_attribute a on a.attrelid = c.oid and "
                      "a.attname = 'czymm' and not a.attisdropped where c.relnamespace = "
                      "current_schema()::regnamespace and c.relkind in ('r', 'p', 'v', 'm', 'f') and "
                      "to_regclass(quote_ident(?1::text) || '.' || quote_ident(c.relname::text)) is null) "
                      "then 1 else 0 end"),
                  {views, fingerprint})
            .toInt() == 1)
        return true;

    const QString r = quoted(db, role);
    // The dealer schema must stay first: the password relations below are qualified with
    // schemas.first(). The store joins only when it exists, since a grant on an unknown schema
    // would fail the whole script.
    QStringList schemas{quoted(db, db.scalar(QStringLiteral("select current_schema()::text")).toString())};
    if (!db.scalar(QStringLiteral("select to_regnamespace(?1::text)::text"), {store}).isNull())
        schemas << quoted(db, store);
    const QString in = schemas.join(QStringLiteral(", "));
    QString script = QStringLiteral("drop schema if exists %1 cascade; create schema %1; grant usage on schema %1 "
                                    "to %2; grant usage on schema %3 to %2; ")
                         .arg(views, r, in);
    // These grants cover whole tables, so they must come before the revokes below, which cut them
    // back. They reach only what exists now; the default privileges are for tables and sequences
    // this role makes later.
    script += QStringLiteral(
                  "grant select, insert, update, delete on all tables in schema %1 to %2; "
                  "grant usage, select, update on all sequences in schema %1 to %2; "
                  "grant execute on all functions in schema %1 to %2; "
                  "alter default privileges in schema %1 grant select, insert, update, delete on tables to %2; "
                  "alter default privileges in schema %1 grant usage, select, update on sequences to %2; ")
                  .arg(in, r);
    // Every relation of the dealer schema with a stored password: its other columns only, and a view
    // of it in the client view schema with that column null.
    struct Relation {
        QString name;
        QString kind;
        // The columns the client may select from the relation itself, and the select list of its
        // view, which keeps every column in its place.
        QStringList others, viewColumns;
    };
    QVector<Relation> relations;
    // One row per column, ordered by relation and column number, so the rows of a relation follow
    // each other and a change of name starts the next entry.
    for (auto st = db.prepare(QStringLiteral(
             "select quote_ident(c.relname::text), c.relkind::text, quote_ident(a.attname::text), "
             "case when a.attname = 'czymm' then 1 else 0 end, format_type(a.atttypid, a.atttypmod) "
             "from pg_class c join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped "
             "where c.relnamespace = current_schema()::regnamespace and c.relkind in ('r', 'p', 'v', 'm', 'f') "
             "and exists (select 1 from pg_attribute p where p.attrelid = c.oid and p.attname = 'czymm' "
             "and not p.attisdropped) order by c.relname, a.attnum"));
         st->step();) {
        if (relations.isEmpty() || relations.last().name != st->textValue(0))
            relations.push_back({st->textValue(0), st->textValue(1), {}, {}});
        Relation& rel = relations.last();
        const QString column = st->textValue(2);
        if (st->intValue(3) == 1) {
            // The cast keeps the column's type in the view, as in null::character varying(20) as
            // czymm; a bare null would turn into text.
            rel.viewColumns << QStringLiteral("null::%1 as %2").arg(st->textValue(4), column);
        } else {
            rel.others << column;
            rel.viewColumns << column;
        }
    }
    const QString schema = schemas.first();
    // For a table op with the columns id and czymm: select on op is revoked, which takes column
    // grants with it, then select (id) is granted, and the view op selects id and a null czymm.
    for (const Relation& rel : relations) {
        const QString name = schema + QLatin1Char('.') + rel.name;
        const QString others = rel.others.join(QStringLiteral(", "));
        script += QStringLiteral("revoke select on %1 from %2; ").arg(name, r);
        // With czymm as the only column the list is empty, and a grant with empty brackets would
        // be a syntax error.
        if (!rel.others.isEmpty()) script += QStringLiteral("grant select (%1) on %2 to %3; ").arg(others, name, r);
        script += QStringLiteral("create view %1.%2 as select %3 from %4; grant select on %1.%2 to %5; ")
                      .arg(views, rel.name, rel.viewColumns.join(QStringLiteral(", ")), name, r);
    }
    // A view reads with its owner's rights: one that reads a stored password without handing it on as
    // its own column czymm (under another name, in a condition) is no client's at all.
    for (auto st = db.prepare(QStringLiteral(
             "select distinct quote_ident(v.relname::text) from pg_depend d join pg_rewrite w on w.oid = d.objid "
             "join pg_class v on v.oid = w.ev_class join pg_attribute a on a.attrelid = d.refobjid and a.attnum = "
             "d.refobjsubid where d.classid = 'pg_rewrite'::regclass and a.attname = 'czymm' and v.relnamespace "
             "= current_schema()::regnamespace and v.oid <> d.refobjid and not exists (select 1 from pg_attribute "
             "p where p.attrelid = v.oid and p.attname = 'czymm' and not p.attisdropped)"));
         st->step();)
        script += QStringLiteral("revoke all on %1.%2 from %3; ").arg(schema, st->textValue(0), r);
    // The fingerprint goes in with the grants it stands for, so a script that fails does not leave
    // it behind as a sign of finished work.
    script += QStringLiteral("comment on schema %1 is '%2'").arg(views, fingerprint); // md5 hex
    db.execScript(script);
    return true;
}

} // namespace tarvik
