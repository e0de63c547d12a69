#include "appserver/backend/dealerscope.h"

#include "appserver/backend/database.h"
#include "appserver/backend/refusals.h"

#include <QHash>
#include <QSet>

namespace tarvik {

namespace {

// The columns of a table that may name its dealer, in the order they are asked for.
const QStringList& candidateColumns() {
    static const QStringList columns{QStringLiteral("jxsh"), QStringLiteral("yjxsh"),
                                     QStringLiteral("yjjxsh"), QStringLiteral("fwzh"),
                                     QStringLiteral("bmdm")};
    return columns;
}

// The tables whose bmdm is the dealer (elsewhere, as in bm, it is a department).
bool dealerIsBmdm(const QString& table) {
    return table == QLatin1String("czygn_jxs") || table == QLatin1String("czrz");
}

// The tables of lines and the columns by which a line names its master row ("a;b": several).
struct LineDeclaration {
    const char* table;
    const char* master;
    const char* links;
    const char* masterLinks;
    const char* kind = nullptr; // "column=value": only lines of that kind are the master's
};
constexpr LineDeclaration kLineTables[] = {
    {"dbnr", "dbml", "zyh", "zyh"},         // a transfer's vehicles: both dealers of the transfer
    {"ddnr", "ddml", "xszyh", "xszyh"},     // a vehicle order's lines
    {"dhbgnr", "dhbgml", "jhzyh", "jhzyh"}, // an order plan change's lines
    {"dhjhnr", "dhjhml", "zyh", "zyh"},     // an order plan's lines
    {"dkhsqnr", "dkhsqbg", "zyh", "zyh"},   // a fleet application's vehicles
    // a quote's vehicle, insurance, accessories, gifts and fees
    {"gkbjcl", "gkbjml", "zyh", "zyh"},
    {"gkbjbx", "gkbjml", "zyh", "zyh"},
    {"gkbjjp", "gkbjml", "zyh", "zyh"},
    {"gkbjsp", "gkbjml", "zyh", "zyh"},
    {"gkbjsf", "gkbjml", "zyh", "zyh"},
    {"hfwj", "khhf", "dph;hflx", "dph;hflx"}, // a return visit's answers
    // the media and the items of the six kinds of sales programmes
    {"jxs_encxmtnr", "jxs_encxml", "zyh", "zyh"},
    {"jxs_encxxmnr", "jxs_encxml", "zyh", "zyh"},
    {"jxs_ewcxmtnr", "jxs_ewcxml", "zyh", "zyh"},
    {"jxs_ewcxxmnr", "jxs_ewcxml", "zyh", "zyh"},
    {"jxs_kycxmtnr", "jxs_kycxml", "zyh", "zyh"},
    {"jxs_kycxxmnr", "jxs_kycxml", "zyh", "zyh"},
    {"jxs_xzcxmtnr", "jxs_xzcxml", "zyh", "zyh"},
    {"jxs_xzcxxmnr", "jxs_xzcxml", "zyh", "zyh"},
    {"jxs_yccxmtnr", "jxs_yccxml", "zyh", "zyh"},
    {"jxs_yccxxmnr", "jxs_yccxml", "zyh", "zyh"},
    {"jxs_zxcxmtnr", "jxs_zxcxml", "zyh", "zyh"},
    {"jxs_zxcxxmnr", "jxs_zxcxml", "zyh", "zyh"},
    {"jxszgnr", "jxszgml", "zyh", "zyh"}, // a rectification notice's items
    {"khda_jtcy", "khda", "dph", "dph"},  // a customer's family
    {"scsjnrlc", "scsjml", "zyh", "zyh"}, // a market-data application's two vehicle lists
    {"scsjnrxc", "scsjml", "zyh", "zyh"},
    {"shjlb", "xsht", "bh", "htbh", "lb=销售"}, // a contract's approval records (kind 销售)
    {"tcclnr", "tcclml", "zyh", "zyh"},         // a vehicle return's vehicles
    {"ysxxltnr", "ysxxml", "ydh", "ydh"},       // a waybill's log
};

QStringList lowerNames(const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        out << n.toLower();
    return out;
}

bool hasColumns(const QStringList& columns, const QStringList& wanted) {
    const QStringList have = lowerNames(columns);
    for (const QString& w : wanted)
        if (!have.contains(w)) return false;
    return true;
}

// The columns of a table of db's dealer schema (SQLite: main), in any case.
QStringList columnsOf(Database& db, const QString& table) {
    const bool pg = db.dialect() == QLatin1String("postgres");
    const auto st = db.prepare(
        pg ? QStringLiteral(
                 "select a.attname::text from pg_attribute a join pg_class c on c.oid = a.attrelid "
                 "where c.relnamespace = current_schema()::regnamespace and c.relkind in ('r', 'p') "
                 "and c.relname = ?1 and a.attnum > 0 and not a.attisdropped order by a.attnum")
           : QStringLiteral(
                 "select p.name from main.sqlite_master m, pragma_table_info(m.name, 'main') p where "
                 "m.type = 'table' and m.name = ?1 collate nocase"));
    st->bind(1, table);
    QStringList out;
    while (st->step())
        out << st->textValue(0);
    return out;
}

} // namespace

const QVector<DealerLineTable>& dealerLineTables() {
    static const QVector<DealerLineTable> tables = [] {
        QVector<DealerLineTable> out;
        for (const LineDeclaration& d : kLineTables) {
            const QString kind = d.kind ? QString::fromUtf8(d.kind) : QString();
            out.push_back({QString::fromLatin1(d.table), QString::fromLatin1(d.master),
                           QString::fromLatin1(d.links).split(QLatin1Char(';')),
                           QString::fromLatin1(d.masterLinks).split(QLatin1Char(';')),
                           kind.section(QLatin1Char('='), 0, 0), kind.section(QLatin1Char('='), 1)});
        }
        return out;
    }();
    return tables;
}

namespace {

// A refusal text with %1, %2, %3 as the arguments of plpgsql's format(), in a quoted literal.
QString plpgsqlFormat(QString text) {
    return text.replace(QStringLiteral("%1"), QStringLiteral("%1$s"))
        .replace(QStringLiteral("%2"), QStringLiteral("%2$s"))
        .replace(QStringLiteral("%3"), QStringLiteral("%3$s"))
        .replace(QStringLiteral("'"), QStringLiteral("''"));
}

// The plpgsql statements that refuse a row whose dealer values (a text[] expression), blanks
// aside, name dealers but not the session's own.
QString plpgsqlDealerCheck(const QString& values, const QString& indent) {
    QString check = QStringLiteral(R"(first := null;
mine := false;
foreach v in array %VALUES% loop
    v := nullif(btrim(v), '');
    if v is not null then
        first := coalesce(first, v);
        if v = own then mine := true; end if;
    end if;
end loop;
if first is not null and not mine then
    raise exception '%', format('%PATTERN%', tg_table_name, first, own);
end if;
)")
                        .replace(QStringLiteral("%VALUES%"), values)
                        .replace(QStringLiteral("%PATTERN%"), plpgsqlFormat(OtherDealerRefusalPattern()));
    QString out;
    for (const QString& line : check.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out += indent + line + QLatin1Char('\n');
    return out;
}

// The trigger function of PostgreSQL: the row images' dealer columns (the trigger's arguments) against
// the session setting tarvik.dealer.
QString postgresFunctionBody() {
    return QStringLiteral(R"(
declare
    own text := nullif(btrim(coalesce(current_setting('tarvik.dealer', true), '')), '');
    img jsonb;
    v text;
    first text;
    mine boolean;
    pass int;
begin
    if own is not null then
        for pass in 1..2 loop
            if (pass = 1 and tg_op = 'INSERT') or (pass = 2 and tg_op = 'DELETE') then
                continue;
            end if;
            if pass = 1 then img := to_jsonb(old); else img := to_jsonb(new); end if;
%CHECK%        end loop;
    end if;
    if tg_op = 'DELETE' then return old; end if;
    return new;
end
)")
        .replace(
            QStringLiteral("%CHECK%"),
            plpgsqlDealerCheck(QStringLiteral("array(select img ->> a from unnest(tg_argv) with ordinality "
                                              "as t(a, n) order by n)"),
                               QStringLiteral("            ")));
}

// The trigger function of PostgreSQL for lines. Its arguments: the master table, the number k of
// link columns, the line's k link columns, the master's k columns they match, those columns' types
// ("character", "character varying" or "text": a value is compared as one of them, so that the
// master's key index finds it), the line's kind column and the kind of the master's lines (both
// empty: every line is the master's), then the master's dealer columns. The master rows found by the link
// values as they stand are asked; none: those equal but for trailing blanks.
QString postgresLineFunctionBody() {
    return QStringLiteral(R"(
declare
    own text := nullif(btrim(coalesce(current_setting('tarvik.dealer', true), '')), '');
    k int;
    img jsonb;
    vals text[];
    exact text := '';
    padded text := '';
    picks text := '';
    trims text := '';
    dealers text[];
    v text;
    first text;
    mine boolean;
    blank boolean;
    found_row boolean;
    pass int;
    i int;
begin
    if own is not null then
        k := tg_argv[1]::int;
        for i in 0..k - 1 loop
            if i > 0 then
                exact := exact || ' and ';
                padded := padded || ' and ';
            end if;
            if tg_argv[2 + 2 * k + i] = 'text' then
                exact := exact || format('m.%I::text = $1[%s]', tg_argv[2 + k + i], i + 1);
            else
                exact := exact || format('m.%I = cast($1[%s] as %s)', tg_argv[2 + k + i], i + 1,
                                         tg_argv[2 + 2 * k + i]);
            end if;
            padded := padded || format('rtrim(m.%I::text) = rtrim($1[%s])', tg_argv[2 + k + i], i + 1);
        end loop;
        for i in 4 + 3 * k .. tg_nargs - 1 loop
            if picks <> '' then picks := picks || ', '; end if;
            picks := picks || format('m.%I::text', tg_argv[i]);
            if trims <> '' then trims := trims || ', '; end if;
            trims := trims || format('btrim(m.%I::text)', tg_argv[i]);
        end loop;
        for pass in 1..2 loop
            if (pass = 1 and tg_op = 'INSERT') or (pass = 2 and tg_op = 'DELETE') then
                continue;
            end if;
            if pass = 1 then img := to_jsonb(old); else img := to_jsonb(new); end if;
            vals := array[]::text[];
            blank := true;
            if tg_argv[2 + 3 * k] <> '' and
               coalesce(rtrim(img ->> tg_argv[2 + 3 * k]), '') <> tg_argv[3 + 3 * k] then
                continue; -- a line of another kind of document
            end if;
            for i in 0..k - 1 loop
                v := img ->> tg_argv[2 + i];
                vals := vals || v;
                if nullif(btrim(v), '') is not null then blank := false; end if;
            end loop;
            if not blank then
                found_row := false;
                -- A line whose links name a head of the session's dealer is that head's: other
                -- dealers' heads under the same number leave it alone.
                execute format('select exists (select 1 from %1$I m where %2$s and $2 = any(array[%3$s]))',
                               tg_argv[0], padded, trims) into mine using vals, own;
                if mine then
                    found_row := true;
                else
                    for dealers in execute format('select array[%1$s] from %2$I m where %3$s union all '
                                                  'select array[%1$s] from %2$I m where not exists '
                                                  '(select 1 from %2$I m where %3$s) and %4$s',
                                                  picks, tg_argv[0], exact, padded) using vals loop
                        found_row := true;
%CHECK%                    end loop;
                end if;
                if not found_row and pass = 2 then
                    raise exception '%', format('%ORPHAN%', tg_table_name, tg_argv[0]);
                end if;
            end if;
        end loop;
    end if;
    if tg_op = 'DELETE' then return old; end if;
    return new;
end
)")
        .replace(QStringLiteral("%CHECK%"),
                 plpgsqlDealerCheck(QStringLiteral("dealers"), QStringLiteral("                        ")))
        .replace(QStringLiteral("%ORPHAN%"),
                 plpgsqlFormat(OrphanLineRefusal(QStringLiteral("%1"), QStringLiteral("%2"))));
}

QString quotedLiteral(const QString& text) {
    QString out = text;
    return QLatin1Char('\'') + out.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

// Tables that all dealers of the group keep together: the text-message briefing plans (dealer
// "AAAAAA"), whose deletion takes their receivers of every dealer with them; the key indicators,
// recomputed for every dealer of a month at once; the photos of the used-car deals, kept under the
// deal's dealer by whichever dealer shows them. And the work orders copied into another maker's
// repair system, whose fwzh is that system's station, not a dealer.
static bool outsideTheScope(const QString& table) {
    static const QSet<QString> tables{QStringLiteral("b_dxtx"), QStringLiteral("jxskhzb"),
                                      QStringLiteral("esc_jy_tp"), QStringLiteral("t_copy_wt")};
    return tables.contains(table);
}

QStringList dealerColumnsOf(const QString& table, const QStringList& columns) {
    const QString t = table.toLower();
    if (t.startsWith(QLatin1String("sys_")) || t.startsWith(QLatin1String("sqlite_")) || outsideTheScope(t))
        return {};
    QSet<QString> has;
    for (const QString& c : columns)
        has.insert(c.toLower());
    if (has.contains(QStringLiteral("jxsh"))) {
        // A transfer is drawn up by the sending dealer (yjxsh) for the receiving one (jxsh).
        if (t == QLatin1String("dbml") && has.contains(QStringLiteral("yjxsh")))
            return {QStringLiteral("jxsh"), QStringLiteral("yjxsh")};
        // An outlet (jxsh its own number) belongs to its dealer (yjjxsh) as well.
        if (t == QLatin1String("jxs_fgs") && has.contains(QStringLiteral("yjjxsh")))
            return {QStringLiteral("jxsh"), QStringLiteral("yjjxsh")};
        return {QStringLiteral("jxsh")};
    }
    if (has.contains(QStringLiteral("fwzh"))) return {QStringLiteral("fwzh")};
    if (dealerIsBmdm(t) && has.contains(QStringLiteral("bmdm"))) return {QStringLiteral("bmdm")};
    return {};
}

QVector<DealerScopedTable> dealerScopedTables(Database& db) {
    QStringList wanted;
    for (const QString& c : candidateColumns())
        wanted << quotedLiteral(c);
    const QString in = wanted.join(QLatin1Char(','));
    const bool pg = db.dialect() == QLatin1String("postgres");
    const QString sql =
        pg ? QStringLiteral("select c.relname::text, a.attname::text from pg_class c join pg_attribute a on "
                            "a.attrelid = c.oid where c.relnamespace = current_schema()::regnamespace and "
                            "c.relkind in ('r', 'p') and a.attnum > 0 and not a.attisdropped and "
                            "lower(a.attname) in (%1) order by 1")
                 .arg(in)
           : QStringLiteral(
                 "select m.name, p.name from main.sqlite_master m, pragma_table_info(m.name, 'main') p "
                 "where m.type = 'table' and lower(p.name) in (%1) order by 1")
                 .arg(in);
    QStringList order;
    QHash<QString, QStringList> columns;
    for (auto st = db.prepare(sql); st->step();) {
        const QString table = st->textValue(0);
        if (!columns.contains(table)) order << table;
        columns[table] << st->textValue(1);
    }
    QVector<DealerScopedTable> out;
    QSet<QString> scoped;
    for (const QString& table : order) {
        const QStringList dealer = dealerColumnsOf(table, columns.value(table));
        if (!dealer.isEmpty() && isPlainIdentifier(table)) {
            out.push_back({table, dealer});
            scoped.insert(table.toLower());
        }
    }
    for (const DealerLineTable& line : dealerLineTables()) {
        if (scoped.contains(line.table)) continue; // a dealer column of its own holds it
        const QStringList lineColumns = columnsOf(db, line.table);
        if (lineColumns.isEmpty()) continue;
        const DealerScopedTable t = dealerScopeOf(db, line.table, lineColumns);
        if (!t.table.isEmpty()) out.push_back(t);
    }
    return out;
}

DealerScopedTable dealerScopeOf(Database& db, const QString& table, const QStringList& columns) {
    if (!isPlainIdentifier(table)) return {};
    const QStringList own = dealerColumnsOf(table, columns);
    if (!own.isEmpty()) return {table, own};
    const QString t = table.toLower();
    for (const DealerLineTable& line : dealerLineTables()) {
        if (line.table != t) continue;
        QStringList needed = line.links;
        if (!line.kindColumn.isEmpty()) needed << line.kindColumn;
        if (!hasColumns(columns, needed)) return {};
        const QStringList masterColumns = columnsOf(db, line.master);
        if (!hasColumns(masterColumns, line.masterLinks)) return {};
        const QStringList dealer = dealerColumnsOf(line.master, masterColumns);
        if (dealer.isEmpty()) return {};
        return {table, dealer, line.master, line.links, line.masterLinks, line.kindColumn, line.kind};
    }
    return {};
}

QString dealerScopeRefusal(const QString& table, const QVariantList& values, const QString& dealer) {
    const QString own = dealer.trimmed();
    if (own.isEmpty()) return {};
    QString first;
    for (const QVariant& v : values) {
        const QString text = v.isNull() ? QString() : v.toString().trimmed();
        if (text.isEmpty()) continue;
        if (text == own) return {};
        if (first.isEmpty()) first = text;
    }
    return first.isEmpty() ? QString() : OtherDealerRefusal(table, first, own);
}

namespace {

// Makes a PostgreSQL trigger function from its body when db has another or none.
void ensureFunction(Database& db, const QString& name, const QString& body) {
    const QVariant current = db.scalar(QStringLiteral("select prosrc from pg_proc where proname = ?1 and "
                                                      "pronamespace = current_schema()::regnamespace"),
                                       {name});
    if (current.isNull() || current.toString() != body)
        db.execScript(QStringLiteral("create or replace function %1() returns trigger language plpgsql as "
                                     "$%1$")
                          .arg(name) +
                      body + QStringLiteral("$%1$").arg(name));
}

// How a line's link value is compared with a master's column of this PostgreSQL type.
QString comparedAs(const QString& type) {
    if (type == QLatin1String("character") || type == QLatin1String("character varying")) return type;
    return QStringLiteral("text");
}

// The trigger function and its arguments for a scoped table of PostgreSQL.
QPair<QString, QStringList> triggerOf(Database& db, const DealerScopedTable& t) {
    if (!t.isLines()) return {QStringLiteral("sys_dealer_scope"), t.columns};
    QStringList args{t.master, QString::number(t.links.size())};
    args << t.links << t.masterLinks;
    for (const QString& c : t.masterLinks)
        args << comparedAs(
            db.scalar(QStringLiteral("select format_type(a.atttypid, null) from pg_attribute a join "
                                     "pg_class c on c.oid = a.attrelid where c.relnamespace = "
                                     "current_schema()::regnamespace and c.relname = ?1 and "
                                     "a.attname = ?2 and not a.attisdropped"),
                      {t.master, c})
                .toString());
    args << t.kindColumn << t.kind << t.columns;
    return {QStringLiteral("sys_dealer_scope_line"), args};
}

} // namespace

int ensureDealerScope(Database& db) {
    if (db.dialect() != QLatin1String("postgres")) return 0;
    ensureFunction(db, QStringLiteral("sys_dealer_scope"), postgresFunctionBody());
    ensureFunction(db, QStringLiteral("sys_dealer_scope_line"), postgresLineFunctionBody());
    // table -> its trigger's function and arguments, "f\000a\000b\000"
    QHash<QString, QString> existing;
    for (auto st =
             db.prepare(QStringLiteral("select c.relname::text, p.proname::text || '\\000' || "
                                       "encode(t.tgargs, 'escape') from pg_trigger t join pg_class c on "
                                       "c.oid = t.tgrelid join pg_proc p on p.oid = t.tgfoid where "
                                       "t.tgname = 'sys_dealer_scope' and c.relnamespace = "
                                       "current_schema()::regnamespace"));
         st->step();)
        existing.insert(st->textValue(0), st->textValue(1));
    int made = 0;
    for (const DealerScopedTable& t : dealerScopedTables(db)) {
        const auto [function, arguments] = triggerOf(db, t);
        QString args = function + QStringLiteral("\\000");
        for (const QString& a : arguments)
            args += a + QStringLiteral("\\000");
        auto it = existing.constFind(t.table);
        if (it != existing.constEnd() && it.value() == args) continue;
        const QString table = db.quoteIdentifier(t.table);
        if (it != existing.constEnd())
            db.execScript(QStringLiteral("drop trigger sys_dealer_scope on %1").arg(table));
        QStringList literals;
        for (const QString& a : arguments)
            literals << quotedLiteral(a);
        db.execScript(
            QStringLiteral("create trigger sys_dealer_scope before insert or update or delete on %1 "
                           "for each row execute function %2(%3)")
                .arg(table, function, literals.join(QStringLiteral(", "))));
        ++made;
    }
    return made;
}

DealerScopeLifted::DealerScopeLifted(Database& db, bool lift) {
    if (!lift || db.sessionDealer().isEmpty()) return;
    db_ = &db;
    dealer_ = db.sessionDealer();
    db.setSessionDealer(QString());
}

DealerScopeLifted::~DealerScopeLifted() {
    if (!db_) return;
    try {
        db_->setSessionDealer(dealer_);
    } catch (...) {
        // The connection goes back to the pool, which clears the dealer.
    }
}

QString sqliteScopeTriggerName(const QString& table, const QString& event) {
    return QStringLiteral("sys_scope_%1_%2").arg(event, table);
}

namespace {

QString quotedName(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The statements of a SQLite trigger that hold a line image ("new", "old") to its master rows'
// dealers: the master rows its link values name as they stand, or else those equal but for
// trailing blanks; for a new image, a refusal when there is none. Links all blank: no master's.
QString sqliteLineCheck(const DealerScopedTable& t, const char* which, bool refuseOrphan) {
    const QString image = QLatin1String(which);
    const QString master = QStringLiteral("main.") + quotedName(t.master);
    QStringList exact, padded, present;
    for (int i = 0; i < t.links.size(); ++i) {
        const QString line = QStringLiteral("%1.%2").arg(image, quotedName(t.links[i]));
        const QString own = QStringLiteral("m.") + quotedName(t.masterLinks[i]);
        exact << QStringLiteral("%1 = %2").arg(own, line);
        padded << QStringLiteral("rtrim(%1) = rtrim(%2)").arg(own, line);
        present << QStringLiteral("coalesce(rtrim(%1), '') <> ''").arg(line);
    }
    QString linked = QLatin1Char('(') + present.join(QStringLiteral(" or ")) + QLatin1Char(')');
    if (!t.kindColumn.isEmpty())
        linked += QStringLiteral(" and coalesce(rtrim(%1.%2), '') = %3")
                      .arg(image, quotedName(t.kindColumn), quotedLiteral(t.kind));
    const QString exactly = exact.join(QStringLiteral(" and "));
    const QString nearly = padded.join(QStringLiteral(" and "));
    QStringList dealer{quotedLiteral(t.table)};
    QStringList own;
    for (const QString& c : t.columns) {
        dealer << QStringLiteral("m.") + quotedName(c);
        own << QStringLiteral("trim(m.%1) = trim(sys_session_dealer())").arg(quotedName(c));
    }
    const QString check = QStringLiteral("sys_dealer_check(%1)").arg(dealer.join(QStringLiteral(", ")));
    // A line whose links name a head of the session's dealer is that head's: other dealers' heads
    // under the same number (a table of heads without a key) leave it alone.
    const QString ownHead = QStringLiteral("not exists (select 1 from %1 m where %2 and (%3))")
                                .arg(master, nearly, own.join(QStringLiteral(" or ")));
    QString sql =
        QStringLiteral("select %1 from %2 m where %3 and %4 and %6 union all select %1 from %2 m where %3 and "
                       "not exists (select 1 from %2 m where %4) and %5 and %6; ")
            .arg(check, master, linked, exactly, nearly, ownHead);
    if (refuseOrphan)
        sql += QStringLiteral(
                   "select raise(abort, %1) where %2 and not exists (select 1 from %3 m where %4) and "
                   "not exists (select 1 from %3 m where %5); ")
                   .arg(quotedLiteral(OrphanLineRefusal(t.table, t.master)), linked, master, exactly, nearly);
    return sql;
}

} // namespace

QStringList sqliteScopeTriggers(const DealerScopedTable& t) {
    const QString table = quotedName(t.table);
    const QString head =
        QStringLiteral("create temp trigger \"%1\" before %2 on main.%3 when sys_session_dealer() "
                       "is not null begin ");
    const auto name = [&](const char* event) {
        return sqliteScopeTriggerName(t.table, QLatin1String(event));
    };
    if (t.isLines())
        return {head.arg(name("insert"), QStringLiteral("insert"), table) + sqliteLineCheck(t, "new", true) +
                    QStringLiteral("end"),
                head.arg(name("update"), QStringLiteral("update"), table) + sqliteLineCheck(t, "old", false) +
                    sqliteLineCheck(t, "new", true) + QStringLiteral("end"),
                head.arg(name("delete"), QStringLiteral("delete"), table) + sqliteLineCheck(t, "old", false) +
                    QStringLiteral("end")};
    const auto image = [&](const char* which) {
        QStringList values{quotedLiteral(t.table)};
        for (const QString& c : t.columns)
            values << QStringLiteral("%1.\"%2\"").arg(QLatin1String(which), c);
        return QStringLiteral("sys_dealer_check(%1)").arg(values.join(QStringLiteral(", ")));
    };
    const QString select = QStringLiteral("select ");
    return {head.arg(name("insert"), QStringLiteral("insert"), table) + select + image("new") +
                QStringLiteral("; end"),
            head.arg(name("update"), QStringLiteral("update"), table) + select + image("old") +
                QStringLiteral(", ") + image("new") + QStringLiteral("; end"),
            head.arg(name("delete"), QStringLiteral("delete"), table) + select + image("old") +
                QStringLiteral("; end")};
}

} // namespace tarvik
