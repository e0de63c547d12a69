#include "reports/funnelsql.h"

#include "reports/funnelparts.h"

#include <QRegularExpression>
#include <vector>

namespace tarvik {

namespace {

// The prospects of the statistics' filter panel (values :jxsh, :d1, :d2, :cx, :czy, :fgsh).
constexpr const char* kProspects =
    "jxsh = :jxsh and jqrq between :d1 and :d2 and (:cx = '' or cx = :cx) and (:czy = '' or czy = :czy) "
    "and (:fgsh = '' or fgsh = :fgsh)";

// A category tab of the prospect statistics: its column, its count column and whether a missing
// value counts as the empty text.
struct CategoryTab {
    const char* key;
    const char* column;
    const char* alias;
    const char* count;
    bool missingAsEmpty;
};
constexpr CategoryTab kCategoryTabs[] = {
    {"cx", "cx", "cx", "xhjdcs", true},          {"xh", "xh", "xh", "xhjdcs", true},
    {"gcyq", "gcyq", "gcyq", "yqjdcs", true},    {"xxly", "xxly", "xxly", "xxjdcs", true},
    {"gcxz", "gcxz", "gcxz", "xzjdcs", true},    {"zhjg", "zhjg", "zhjg", "jgjdcs", false},
    {"khlb", "khlb", "lb", "lbjdcs", false},     {"gzd", "gzd", "gzd", "gzdjdcs", true},
    {"zy", "zy", "zy", "zyjdcs", true},          {"ys", "ys", "ys", "ysjdcs", true},
    {"gcyt", "gcyt", "gcyt", "gcytjdcs", true},  {"clsyd", "clsyd", "clsyd", "clsydjdcs", true},
    {"lffs", "lffs", "lffs", "num", true},
};

QString stayBands() {
    // The stay of a prospect in minutes: 0 when a time is missing, blank or "0000".
    const QString stay = QStringLiteral(
        "case when coalesce(trim(jqsj), '') in ('', '0000') or coalesce(trim(ldsj), '') in ('', '0000') then 0 "
        "else @minutes(trim(ldsj)) - @minutes(trim(jqsj)) end");
    const char* bands[][2] = {{"notime", "st = 0"},        {"<5", "st > 0 and st < 5"},
                              {"5<=_<10", "st >= 5 and st < 10"}, {"10<=_<20", "st >= 10 and st < 20"},
                              {"20<=_<30", "st >= 20 and st < 30"}, {">=30", "st >= 30"}};
    QStringList columns;
    for (int i = 0; i < 6; ++i) {
        const QString n = QStringLiteral("sum(case when %1 then 1 else 0 end)").arg(QLatin1String(bands[i][1]));
        columns << QStringLiteral("%1 as \"%2\"").arg(n, QLatin1String(bands[i][0]))
                << QStringLiteral("round(%1 * 1.0 / count(*), 2) * 100 as percent%2").arg(n).arg(i);
    }
    return QStringLiteral("select czy, %1, count(*) as num from (select czy, %2 as st from jxs_gkjd where "
                          "@prospects and coalesce(czy, '') <> '') t group by czy order by czy")
        .arg(columns.join(QStringLiteral(", ")), stay);
}

std::vector<std::pair<QByteArray, QByteArray>> statementTexts() {
    std::vector<std::pair<QByteArray, QByteArray>> out;
    auto add = [&out](const QString& name, const QString& text) { out.emplace_back(name.toUtf8(), text.toUtf8()); };
    // --- prospect statistics
    add(QStringLiteral("qz_salespeople"), QStringLiteral(R"(select g.czy, coalesce(c.lds, 0) as lds, coalesce(f.jds, 0) as jds, g.lddjs, g.ldhdjs, g.djs,
 round(case when coalesce(f.jds, 0) + coalesce(c.lds, 0) = 0 then 0
            else g.djs * 100.0 / (coalesce(f.jds, 0) + coalesce(c.lds, 0)) end, 2) as djl,
 coalesce(r.ecjds, 0) as ecjds,
 round(case when g.djs = 0 then 0 else coalesce(r.ecjds, 0) * 100.0 / g.djs end, 2) as ecdjl,
 g.sjs, round(case when g.lddjs = 0 then 0 else g.sjs * 100.0 / g.lddjs end, 2) as sjl,
 g.cjs, round(case when g.djs = 0 then 0 else g.cjs * 100.0 / g.djs end, 2) as cjl,
 g.gjcs, g.pjgjsj
from (select czy, sum(case when lffs = '来店' then 1 else 0 end) as lddjs,
             sum(case when lffs = '来电' then 1 else 0 end) as ldhdjs, count(*) as djs,
             sum(case when sj = '是' then 1 else 0 end) as sjs, sum(case when zhjg = '已成交' then 1 else 0 end) as cjs,
             sum(coalesce(gjcs, 0)) as gjcs,
             sum(case when trim(coalesce(substr(zhgjsj, 1, 8), '')) = '' then null
                      else @days(substr(zhgjsj, 1, 8)) - @days(jqrq) end)
               / nullif(sum(case when trim(coalesce(substr(zhgjsj, 1, 8), '')) = '' then 0 else 1 end), 0) as pjgjsj
      from jxs_gkjd where @prospects group by czy) g
left join (select jdr, count(*) as jds from klb where jxsh = :jxsh and rq between :d1 and :d2 and lb = '首次到店'
           group by jdr) f on f.jdr = g.czy
left join (select jdr, count(*) as ecjds from klb where jxsh = :jxsh and rq between :d1 and :d2 and lb = '再次到店'
           group by jdr) r on r.jdr = g.czy
left join (select jdr, count(*) as lds from dhjl where jxsh = :jxsh and rq between :d1 and :d2 and lb = '首次'
           and hjfs = '呼入' group by jdr) c on c.jdr = g.czy
order by g.czy)"));
    for (const CategoryTab& t : kCategoryTabs) {
        const QString col = QLatin1String(t.column);
        const QString value = t.missingAsEmpty ? QStringLiteral("coalesce(%1, '')").arg(col) : col;
        add(QStringLiteral("qz_by_") + QLatin1String(t.key),
            QStringLiteral("select %1 as %2, count(*) as %3 from jxs_gkjd where @prospects group by %1 order by %1")
                .arg(value, QLatin1String(t.alias), QLatin1String(t.count)));
        // The prospects of one group: a missing value belongs to the empty group.
        add(QStringLiteral("qz_detail_") + QLatin1String(t.key),
            QStringLiteral("select * from jxs_gkjd where @prospects and coalesce(%1, '') = :v order by %1").arg(col));
    }
    add(QStringLiteral("qz_detail_czy"),
        QStringLiteral("select * from jxs_gkjd where @prospects and czy = :v order by czy"));
    add(QStringLiteral("qz_by_day"),
        QStringLiteral("select substr(jqrq, 1, 4) || '-' || substr(jqrq, 5, 2) || '-' || substr(jqrq, 7, 2) as rq, "
                       "count(*) as rqjds from jxs_gkjd where @prospects group by jqrq order by jqrq"));
    add(QStringLiteral("qz_detail_day"),
        QStringLiteral("select * from jxs_gkjd where @prospects and jqrq = :v order by jqrq"));
    add(QStringLiteral("qz_count"), QStringLiteral("select count(*) as n from jxs_gkjd where @prospects"));
    add(QStringLiteral("qz_close_rate"),
        QStringLiteral("select substr(m, 1, 4) || '-' || substr(m, 5, 2) as yf, round(count(*) * 100.00 / :n, 2) as cjl, "
                       "sum(d) / count(*) as pjcjzq, sum(k) / count(*) as pjkccs "
                       "from (select substr(jqrq, 1, 6) as m, @days(qyrq) - @days(jqrq) as d, coalesce(gjcs, 0) + 1 as k "
                       "from jxs_gkjd where @prospects and coalesce(qyrq, '') <> '') t group by m order by m"));
    add(QStringLiteral("qz_detail_month"),
        QStringLiteral("select * from jxs_gkjd where @prospects and substr(jqrq, 1, 6) = :v order by jqrq"));
    add(QStringLiteral("qz_stay"), stayBands());
    add(QStringLiteral("qz_series"),
        QStringLiteral("select distinct cx from jxs_gkjd where jxsh = :jxsh order by cx"));
    add(QStringLiteral("qz_salesperson_names"),
        QStringLiteral("select distinct czy from jxs_gkjd where jxsh = :jxsh order by czy"));
    return out;
}

QString expand(QString text) {
    text.replace(QStringLiteral("@prospects"), QLatin1String(kProspects));
    static const QRegularExpression macro(QStringLiteral("@(days|minutes)\\(((?:[^()]|\\([^()]*\\))*)\\)"));
    for (;;) {
        const QRegularExpressionMatch m = macro.match(text);
        if (!m.hasMatch()) break;
        const QString inner = m.captured(2);
        text.replace(m.capturedStart(), m.capturedLength(),
                     m.captured(1) == QLatin1String("days") ? DayNumberSql(inner) : MinuteOfDaySql(inner));
    }
    return text;
}

} // namespace

const StatementSet& FunnelStatements() {
    static const std::vector<std::pair<QByteArray, QByteArray>> texts = [] {
        auto raw = statementTexts();
        for (auto& [name, text] : raw)
            text = expand(QString::fromUtf8(text)).toUtf8();
        return raw;
    }();
    static const StatementSet set("reports", [] {
        QVector<NamedStatement> list;
        for (const auto& [name, text] : texts)
            list.append(NamedStatement{name.constData(), text.constData()});
        return list;
    }());
    return set;
}

} // namespace tarvik
