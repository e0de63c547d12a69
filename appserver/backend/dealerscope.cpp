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

} // namespace

namespace {

// The trigger function of PostgreSQL: the row images' dealer columns (the trigger's arguments) against
// the session setting tarvik.dealer.
QString postgresFunctionBody() {
    QString pattern = OtherDealerRefusalPattern();
    pattern.replace(QStringLiteral("%1"), QStringLiteral("%1$s"))
        .replace(QStringLiteral("%2"), QStringLiteral("%2$s"))
        .replace(QStringLiteral("%3"), QStringLiteral("%3$s"))
        .replace(QStringLiteral("'"), QStringLiteral("''"));
    return QStringLiteral(R"(
declare
    own text := nullif(btrim(coalesce(current_setting('tarvik.dealer', true), '')), '');
    img jsonb;
    c text;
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
            first := null;
            mine := false;
            foreach c in array tg_argv loop
                v := nullif(btrim(img ->> c), '');
                if v is not null then
                    first := coalesce(first, v);
                    if v = own then mine := true; end if;
                end if;
            end loop;
            if first is not null and not mine then
                raise exception '%', format('%PATTERN%', tg_table_name, first, own);
            end if;
        end loop;
    end if;
    if tg_op = 'DELETE' then return old; end if;
    return new;
end
)")
        .replace(QStringLiteral("%PATTERN%"), pattern);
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
    for (const QString& table : order) {
        const QStringList dealer = dealerColumnsOf(table, columns.value(table));
        if (!dealer.isEmpty() && isPlainIdentifier(table)) out.push_back({table, dealer});
    }
    return out;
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

int ensureDealerScope(Database& db) {
    if (db.dialect() != QLatin1String("postgres")) return 0;
    const QString body = postgresFunctionBody();
    const QVariant current =
        db.scalar(QStringLiteral("select prosrc from pg_proc where proname = 'sys_dealer_scope' and "
                                 "pronamespace = current_schema()::regnamespace"));
    if (current.isNull() || current.toString() != body)
        db.execScript(QStringLiteral("create or replace function sys_dealer_scope() returns trigger language "
                                     "plpgsql as $sys_dealer_scope$") +
                      body + QStringLiteral("$sys_dealer_scope$"));
    QHash<QString, QString> existing; // table -> its trigger's arguments, "a\000b\000"
    for (auto st = db.prepare(QStringLiteral("select c.relname::text, encode(t.tgargs, 'escape') from "
                                             "pg_trigger t join pg_class c on c.oid = "
                                             "t.tgrelid where t.tgname = 'sys_dealer_scope' and "
                                             "c.relnamespace = current_schema()::regnamespace"));
         st->step();)
        existing.insert(st->textValue(0), st->textValue(1));
    int made = 0;
    for (const DealerScopedTable& t : dealerScopedTables(db)) {
        QString args;
        for (const QString& c : t.columns)
            args += c + QStringLiteral("\\000");
        auto it = existing.constFind(t.table);
        if (it != existing.constEnd() && it.value() == args) continue;
        const QString table = db.quoteIdentifier(t.table);
        if (it != existing.constEnd())
            db.execScript(QStringLiteral("drop trigger sys_dealer_scope on %1").arg(table));
        QStringList literals;
        for (const QString& c : t.columns)
            literals << quotedLiteral(c);
        db.execScript(
            QStringLiteral("create trigger sys_dealer_scope before insert or update or delete on %1 "
                           "for each row execute function sys_dealer_scope(%2)")
                .arg(table, literals.join(QStringLiteral(", "))));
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

QStringList sqliteScopeTriggers(const DealerScopedTable& t) {
    const QString table = QLatin1Char('"') + t.table + QLatin1Char('"');
    const auto image = [&](const char* which) {
        QStringList values{quotedLiteral(t.table)};
        for (const QString& c : t.columns)
            values << QStringLiteral("%1.\"%2\"").arg(QLatin1String(which), c);
        return QStringLiteral("sys_dealer_check(%1)").arg(values.join(QStringLiteral(", ")));
    };
    const QString head =
        QStringLiteral("create temp trigger \"%1\" before %2 on main.%3 when sys_session_dealer() "
                       "is not null begin select ");
    return {
        head.arg(sqliteScopeTriggerName(t.table, QStringLiteral("insert")), QStringLiteral("insert"), table) +
            image("new") + QStringLiteral("; end"),
        head.arg(sqliteScopeTriggerName(t.table, QStringLiteral("update")), QStringLiteral("update"), table) +
            image("old") + QStringLiteral(", ") + image("new") + QStringLiteral("; end"),
        head.arg(sqliteScopeTriggerName(t.table, QStringLiteral("delete")), QStringLiteral("delete"), table) +
            image("old") + QStringLiteral("; end")};
}

} // namespace tarvik
