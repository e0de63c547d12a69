/*
 * Builds the named SQL texts behind the sales reports and keeps them as one statement set,
 * "reports". statementTexts collects pairs of name and text, some written out in full and others
 * generated from small tables of columns, bands or labels. The texts may carry the shorthands
 * @prospects, @days, @ddays and @minutes, which expand turns into plain SQL with the helpers of
 * funnelparts. FunnelStatements runs both steps on its first call and afterwards returns the same
 * set. Values reach a statement as :name bindings, and for an optional filter such as :cx or :fgsh
 * an empty text means no restriction.
 */
#include "reports/funnelsql.h"

#include "reports/figuresql.h"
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
    // Ends the statement names: key "cx" gives qz_by_cx and qz_detail_cx, so changing a key
    // renames both statements.
    const char* key;
    // Goes into the SQL unquoted, so it must be a plain column name of jxs_gkjd.
    const char* column;
    // The name under which qz_by_ returns the group value. It differs from the column for khlb,
    // which comes back as lb.
    const char* alias;
    // The result name of the group's count. Tabs may share one, as cx and xh both return xhjdcs.
    const char* count;
    // When true, null and '' form one group in qz_by_; when false, null keeps a row of its own.
    // The qz_detail_ statement treats null as '' in either case.
    bool missingAsEmpty;
};
// Each row yields two statements, so a further tab needs just a row here. The salesperson and day
// statistics are not in the table because their texts differ in form; they are written out in
// statementTexts.
constexpr CategoryTab kCategoryTabs[] = {
    {"cx", "cx", "cx", "xhjdcs", true},          {"xh", "xh", "xh", "xhjdcs", true},
    {"gcyq", "gcyq", "gcyq", "yqjdcs", true},    {"xxly", "xxly", "xxly", "xxjdcs", true},
    {"gcxz", "gcxz", "gcxz", "xzjdcs", true},    {"zhjg", "zhjg", "zhjg", "jgjdcs", false},
    {"khlb", "khlb", "lb", "lbjdcs", false},     {"gzd", "gzd", "gzd", "gzdjdcs", true},
    {"zy", "zy", "zy", "zyjdcs", true},          {"ys", "ys", "ys", "ysjdcs", true},
    {"gcyt", "gcyt", "gcyt", "gcytjdcs", true},  {"clsyd", "clsyd", "clsyd", "clsydjdcs", true},
    {"lffs", "lffs", "lffs", "num", true},
};

// Makes the text of qz_stay: for each salesperson the number of prospects in six bands of stay,
// each with its percentage, and the total num. The inner query s gives the stay per prospect, g
// sums the bands per czy, and the outer select adds the percentages. Prospects without a czy are
// left out. An arrival at "0930" and a departure at "0942" give 582 - 570 = 12 minutes, counted in
// "10<=_<20". The @minutes and @prospects marks stay in the text until expand runs.
QString stayBands() {
    // The stay of a prospect in minutes: 0 when a time is missing, blank or "0000"; worked out once
    // per prospect before the bands count it.
    const QString stay = QStringLiteral(
        "case when coalesce(trim(jqsj), '') in ('', '0000') or coalesce(trim(ldsj), '') in ('', '0000') then 0 "
        "else @minutes(trim(ldsj)) - @minutes(trim(jqsj)) end");
    // Each pair is a result column name and its condition on st. The bands are closed below and
    // open above, so a stay of exactly 10 minutes counts in "10<=_<20" and not in "5<=_<10". The
    // names contain signs such as < and =, which is why the select puts them in double quotes.
    const char* bands[][2] = {{"notime", "st = 0"},        {"<5", "st > 0 and st < 5"},
                              {"5<=_<10", "st >= 5 and st < 10"}, {"10<=_<20", "st >= 10 and st < 20"},
                              {"20<=_<30", "st >= 20 and st < 30"}, {">=30", "st >= 30"}};
    // counts fills the inner select that groups, columns the outer one that reads its b0 to b5;
    // both must use the same numbering.
    QStringList counts, columns;
    // The bound 6 is the number of rows in bands and has to change with it.
    for (int i = 0; i < 6; ++i) {
        counts << QStringLiteral("sum(case when %1 then 1 else 0 end) as b%2").arg(QLatin1String(bands[i][1])).arg(i);
        // Rounding comes before the multiplication, so the percentages are whole numbers: 2 of 3
        // prospects give 0.67 and then 67. The factor 1.0 prevents an integer division, which
        // would make each share below one a 0. num cannot be 0, because a group exists only
        // through its rows.
        columns << QStringLiteral("b%1 as \"%2\"").arg(i).arg(QLatin1String(bands[i][0]))
                << QStringLiteral("round(b%1 * 1.0 / num, 2) * 100 as percent%1").arg(i);
    }
    // The three texts go in through a single arg call, which replaces all markers in one pass; a
    // percent sign inside an inserted text would not be taken for a marker.
    return QStringLiteral("with s as materialized (select czy, %1 as st from jxs_gkjd where @prospects and "
                          "coalesce(czy, '') <> '') select czy, %2, num from (select czy, %3, count(*) as num from s "
                          "group by czy) g order by czy")
        .arg(stay, columns.join(QStringLiteral(", ")), counts.join(QStringLiteral(", ")));
}

// Collects names and texts with the @ marks still in them, so the result is no valid SQL until
// expand has run. In qz_salespeople the rows come from the prospects alone; visits and calls are
// joined by jdr = czy and a missing count becomes 0. There 30 prospects against 40 first visits
// and 10 first calls give a djl of 60.00. In forecast :m3 must not be later than :m1, since the
// traffic is read between the two; :m2 is the month between them.
std::vector<std::pair<QByteArray, QByteArray>> statementTexts() {
    std::vector<std::pair<QByteArray, QByteArray>> out;
    // Both parts are stored as UTF-8, and FunnelStatements decodes them as UTF-8 again; the
    // Chinese literals in the conditions depend on the two agreeing.
    auto add = [&out](const QString& name, const QString& text) { out.emplace_back(name.toUtf8(), text.toUtf8()); };
    // --- prospect statistics
    add(QStringLiteral("qz_salespeople"), QStringLiteral(R"(with p as materialized (
  select czy, lffs, sj, zhjg, gjcs, cast(jqrq as integer) as jq,
         case when trim(coalesce(substr(zhgjsj, 1, 8), '')) = '' then null else cast(substr(zhgjsj, 1, 8) as integer) end as zh
  from jxs_gkjd where @prospects)
select g.czy, coalesce(c.lds, 0) as lds, coalesce(f.jds, 0) as jds, g.lddjs, g.ldhdjs, g.djs,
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
             sum(@ddays(zh) - @ddays(jq)) / nullif(count(zh), 0) as pjgjsj
      from p group by czy) g
left join (select jdr, count(*) as jds from klb where jxsh = :jxsh and rq between :d1 and :d2 and lb = '首次到店'
           group by jdr) f on f.jdr = g.czy
left join (select jdr, count(*) as ecjds from klb where jxsh = :jxsh and rq between :d1 and :d2 and lb = '再次到店'
           group by jdr) r on r.jdr = g.czy
left join (select jdr, count(*) as lds from dhjl where jxsh = :jxsh and rq between :d1 and :d2 and lb = '首次'
           and hjfs = '呼入' group by jdr) c on c.jdr = g.czy
order by g.czy)"));
    // For "khlb" the pair becomes "select khlb as lb, count(*) as lbjdcs ... group by khlb" and a
    // detail select whose :v takes the clicked group's value, with '' for the group without one.
    for (const CategoryTab& t : kCategoryTabs) {
        const QString col = QLatin1String(t.column);
        // The same expression serves select, group by and order by. Grouping by the bare column
        // while selecting the coalesced one would show null and '' as two rows that look alike.
        const QString value = t.missingAsEmpty ? QStringLiteral("coalesce(%1, '')").arg(col) : col;
        // value, alias and count replace %1, %2 and %3 in that order; %1 occurs three times and
        // all three are replaced.
        add(QStringLiteral("qz_by_") + QLatin1String(t.key),
            QStringLiteral("select %1 as %2, count(*) as %3 from jxs_gkjd where @prospects group by %1 order by %1")
                .arg(value, QLatin1String(t.alias), QLatin1String(t.count)));
        // The prospects of one group: a missing value belongs to the empty group.
        add(QStringLiteral("qz_detail_") + QLatin1String(t.key),
            QStringLiteral("select * from jxs_gkjd where @prospects and coalesce(%1, '') = :v order by %1").arg(col));
    }
    // Completes the qz_detail_ family for the salesperson, whose statistic is qz_salespeople and
    // who has no row in kCategoryTabs.
    add(QStringLiteral("qz_detail_czy"),
        QStringLiteral("select * from jxs_gkjd where @prospects and czy = :v order by czy"));
    // Groups by the stored "yyyymmdd" and adds the dashes only for display, so 20260305 is
    // returned as rq "2026-03-05". Days without prospects give no row.
    add(QStringLiteral("qz_by_day"),
        QStringLiteral("select substr(jqrq, 1, 4) || '-' || substr(jqrq, 5, 2) || '-' || substr(jqrq, 7, 2) as rq, "
                       "count(*) as rqjds from jxs_gkjd where @prospects group by jqrq order by jqrq"));
    // :v is compared with the stored column, so it has to be "20260305" and not the dashed rq that
    // qz_by_day returns.
    add(QStringLiteral("qz_detail_day"),
        QStringLiteral("select * from jxs_gkjd where @prospects and jqrq = :v order by jqrq"));
    // Always returns one row, with n = 0 when nothing matches the filter.
    add(QStringLiteral("qz_count"), QStringLiteral("select count(*) as n from jxs_gkjd where @prospects"));
    // Looks at prospects with a signing date qyrq but groups them by the month of jqrq, so a
    // prospect of March signed in April counts for March. The caller binds :n, one base for all
    // months: 8 signed prospects with :n = 200 give a cjl of 4.00. pjcjzq is the mean number of
    // days from jqrq to qyrq in integer arithmetic, so 7 days over 2 prospects show 3. For pjkccs
    // each prospect counts its gjcs plus one, a missing gjcs as 0.
    add(QStringLiteral("qz_close_rate"),
        QStringLiteral("select substr(m, 1, 4) || '-' || substr(m, 5, 2) as yf, round(count(*) * 100.00 / :n, 2) as cjl, "
                       "sum(d) / count(*) as pjcjzq, sum(k) / count(*) as pjkccs "
                       "from (select substr(jqrq, 1, 6) as m, @days(qyrq) - @days(jqrq) as d, coalesce(gjcs, 0) + 1 as k "
                       "from jxs_gkjd where @prospects and coalesce(qyrq, '') <> '') t group by m order by m"));
    // :v is the month without a dash, "202603", because it is compared with the first six
    // characters of jqrq; the yf of qz_close_rate is "2026-03".
    add(QStringLiteral("qz_detail_month"),
        QStringLiteral("select * from jxs_gkjd where @prospects and substr(jqrq, 1, 6) = :v order by jqrq"));
    add(QStringLiteral("qz_stay"), stayBands());
    // Restricted by the dealer alone and not by @prospects, so the choices do not shrink with the
    // dates or filters already set.
    add(QStringLiteral("qz_series"),
        QStringLiteral("select distinct cx from jxs_gkjd where jxsh = :jxsh order by cx"));
    // As with qz_series, the whole stock of the dealer's prospects supplies the names, whatever
    // the date range.
    add(QStringLiteral("qz_salesperson_names"),
        QStringLiteral("select distinct czy from jxs_gkjd where jxsh = :jxsh order by czy"));
    // --- the forecast workbook: the dealer's prospects and traffic per salesperson
    add(QStringLiteral("forecast"), QStringLiteral(R"(select g.czy, coalesce(t.jdl1, 0) as jdl1, g.col11, g.col12, g.col13,
 coalesce(t.jdl2, 0) as jdl2, g.col21, g.col22, g.col23, coalesce(t.jdl3, 0) as jdl3, g.col31, g.col32, g.col33, g.col4
from (select czy,
        sum(case when substr(jqrq, 1, 6) = :m3 then 1 else 0 end) as col11,
        sum(case when substr(jqrq, 1, 6) <= :m4 and (coalesce(qyrq, '') = '' or substr(qyrq, 1, 6) >= :m3) then 1 else 0 end) as col12,
        sum(case when substr(coalesce(qyrq, ''), 1, 6) = :m3 then 1 else 0 end) as col13,
        sum(case when substr(jqrq, 1, 6) = :m2 then 1 else 0 end) as col21,
        sum(case when substr(jqrq, 1, 6) <= :m3 and (coalesce(qyrq, '') = '' or substr(qyrq, 1, 6) >= :m2) then 1 else 0 end) as col22,
        sum(case when substr(coalesce(qyrq, ''), 1, 6) = :m2 then 1 else 0 end) as col23,
        sum(case when substr(jqrq, 1, 6) = :m1 then 1 else 0 end) as col31,
        sum(case when substr(jqrq, 1, 6) <= :m2 and (coalesce(qyrq, '') = '' or substr(qyrq, 1, 6) >= :m1) then 1 else 0 end) as col32,
        sum(case when substr(coalesce(qyrq, ''), 1, 6) = :m1 then 1 else 0 end) as col33,
        sum(case when substr(jqrq, 1, 6) <= :m1 and (coalesce(qyrq, '') = '' or substr(qyrq, 1, 6) >= :m) then 1 else 0 end) as col4
      from jxs_gkjd where jxsh = :jxsh group by czy) g
left join (select jdr, sum(case when substr(rq, 1, 6) = :m3 then 1 else 0 end) as jdl1,
                 sum(case when substr(rq, 1, 6) = :m2 then 1 else 0 end) as jdl2,
                 sum(case when substr(rq, 1, 6) = :m1 then 1 else 0 end) as jdl3
           from klb where jxsh = :jxsh and substr(rq, 1, 6) between :m3 and :m1 group by jdr) t on t.jdr = g.czy
order by g.czy)"));
    // --- key indicators and sales analysis
    add(QStringLiteral("khzb_count"), QStringLiteral("select count(*) as n from jxskhzb where yd = :yd"));
    // The month is the only condition, as in khzb_count, so this removes the rows of all dealers
    // for that month and not just those of the operator's dealer.
    add(QStringLiteral("khzb_delete"), QStringLiteral("delete from jxskhzb where yd = :yd"));
    // Takes the month as its single bound value; like the count and the delete it is given no
    // dealer.
    add(QStringLiteral("khzb_compute"), QStringLiteral("exec SP_jxskhzb '', '', '', '', :yd"));
    {
        // One list feeds both halves of the union in khzb_search. Their columns are matched by
        // position, so building them separately would risk showing one rate under another's name.
        const char* rates[] = {"yzdwcl", "nzdwcl", "ytcwcl", "ntcwcl", "kcdbl", "xszzl", "tczzl", "htwcl"};
        QStringList own, region;
        for (const char* r : rates) {
            own << QLatin1String(r);
            // PostgreSQL's round with a number of decimals accepts numeric but not double
            // precision, hence the cast around the average.
            region << QStringLiteral("round(cast(avg(%1) as numeric), 2) as %1").arg(QLatin1String(r));
        }
        // Returns the dealer's own row and then a select with the mean of its fxc, whose name
        // appears in the jxsjc column. The mean covers all dealers of that fxc in the month, the
        // dealer itself included: rates of 80 and 90 give 85.00. A dealer without rows in the
        // month gets an empty result, as the inner select then finds no fxc.
        add(QStringLiteral("khzb_search"),
            QStringLiteral("select jxsjc, %1 from jxskhzb where jxsh = :jxsh and yd = :yd union all "
                           "select fxc as jxsjc, %2 from jxskhzb where yd = :yd and fxc in "
                           "(select fxc from jxskhzb where jxsh = :jxsh and yd = :yd) group by fxc")
                .arg(own.join(QStringLiteral(", ")), region.join(QStringLiteral(", "))));
    }
    // The first select sums the dealer's days, the second those of all dealers in its fxc; columns
    // match by position, so a change in one half must be repeated in the other. Rates divide the
    // summed figures and are not means of daily rates: 5 cjs on 40 jks give 12.5. With no jks a
    // rate is 0 when its own count is also 0, else 100, which avoids the division by zero. rjrjds,
    // in contrast, is the plain average of the stored values.
    add(QStringLiteral("analysis_by_day"),
        QStringLiteral("select jxsjc as fxc, sum(kls) as kls, sum(jks) as jks, sum(cjs) as cjs, sum(scsjs) as scsjs, sum(hfrs) as hfrs, sum(zjrs) as zjrs, sum(zbrs) as zbrs, sum(sgrs) as sgrs, sum(hgrs) as hgrs, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(cjs), 0) = 0 then 0 else 100 end else round(sum(cjs) * 100.00 / sum(jks), 2) end as cjl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(scsjs), 0) = 0 then 0 else 100 end else round(sum(scsjs) * 100.00 / sum(jks), 2) end as scsjl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(hfrs), 0) = 0 then 0 else 100 end else round(sum(hfrs) * 100.00 / sum(jks), 2) end as hfl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(zjrs), 0) = 0 then 0 else 100 end else round(sum(zjrs) * 100.00 / sum(jks), 2) end as zjl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(zbrs), 0) = 0 then 0 else 100 end else round(sum(zbrs) * 100.00 / sum(jks), 2) end as zbl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(sgrs), 0) = 0 then 0 else 100 end else round(sum(sgrs) * 100.00 / sum(jks), 2) end as sgl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(hgrs), 0) = 0 then 0 else 100 end else round(sum(hgrs) * 100.00 / sum(jks), 2) end as hgl, round(cast(avg(rjrjds) as numeric), 2) as rjrjds from jxstjzb where jxsh = :jxsh and rq between :d1 and :d2 group by jxsjc union all "
                       "select fxc as fxc, sum(kls) as kls, sum(jks) as jks, sum(cjs) as cjs, sum(scsjs) as scsjs, sum(hfrs) as hfrs, sum(zjrs) as zjrs, sum(zbrs) as zbrs, sum(sgrs) as sgrs, sum(hgrs) as hgrs, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(cjs), 0) = 0 then 0 else 100 end else round(sum(cjs) * 100.00 / sum(jks), 2) end as cjl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(scsjs), 0) = 0 then 0 else 100 end else round(sum(scsjs) * 100.00 / sum(jks), 2) end as scsjl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(hfrs), 0) = 0 then 0 else 100 end else round(sum(hfrs) * 100.00 / sum(jks), 2) end as hfl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(zjrs), 0) = 0 then 0 else 100 end else round(sum(zjrs) * 100.00 / sum(jks), 2) end as zjl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(zbrs), 0) = 0 then 0 else 100 end else round(sum(zbrs) * 100.00 / sum(jks), 2) end as zbl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(sgrs), 0) = 0 then 0 else 100 end else round(sum(sgrs) * 100.00 / sum(jks), 2) end as sgl, case when coalesce(sum(jks), 0) = 0 then case when coalesce(sum(hgrs), 0) = 0 then 0 else 100 end else round(sum(hgrs) * 100.00 / sum(jks), 2) end as hgl, round(cast(avg(rjrjds) as numeric), 2) as rjrjds from jxstjzb where rq between :d1 and :d2 and fxc in (select fxc from jxstjzb where jxsh = :jxsh and "
                       "rq between :d1 and :d2) group by fxc"));
    // Counts from the prospects themselves and uses the visits kls as base, where analysis_by_day
    // uses jks: 6 cjs on 50 kls give 12. The pattern '%到店' takes in both 首次到店 and 再次到店. The inner
    // join keeps only salespeople who have prospects as well as visits in the range. The caller
    // binds :days as a divisor, so it must not be 0.
    add(QStringLiteral("analysis_by_salesperson"),
        QStringLiteral("select g.czy, k.kls, g.jks, g.cjs, g.scsjs, g.hfrs, g.zjrs, g.zbrs, g.sgrs, g.hgrs, case when k.kls = 0 then 0 else round(g.cjs * 100.00 / k.kls, 2) end as cjl, case when k.kls = 0 then 0 else round(g.scsjs * 100.00 / k.kls, 2) end as scsjl, case when k.kls = 0 then 0 else round(g.hfrs * 100.00 / k.kls, 2) end as hfl, case when k.kls = 0 then 0 else round(g.zjrs * 100.00 / k.kls, 2) end as zjl, case when k.kls = 0 then 0 else round(g.zbrs * 100.00 / k.kls, 2) end as zbl, case when k.kls = 0 then 0 else round(g.sgrs * 100.00 / k.kls, 2) end as sgl, case when k.kls = 0 then 0 else round(g.hgrs * 100.00 / k.kls, 2) end as hgl, g.rjrjds from (select czy, count(*) as jks, sum(case when zhjg = '已成交' then 1 else 0 end) as cjs, sum(case when sj = '是' then 1 else 0 end) as scsjs, sum(coalesce(gjcs, 0)) as hfrs, sum(case when xxly = '朋友推荐' then 1 else 0 end) as zjrs, sum(case when zhjg = '已战败' then 1 else 0 end) as zbrs, sum(case when gcxz = '首次购车' then 1 else 0 end) as sgrs, sum(case when gcxz = '更换新车' then 1 else 0 end) as hgrs, count(*) / count(distinct czy) / :days as rjrjds from v_gkjd where jxsh = :jxsh and "
                       "jqrq between :d1 and :d2 group by czy) g inner join (select pcczymc, count(*) as kls from view_klb "
                       "where jxsh = :jxsh and lb like '%到店' and rq between :d1 and :d2 group by pcczymc) k on k.pcczymc = g.czy "
                       "order by g.czy"));
    // The same figures per fgsh, with rows lacking one left out. Here the number of salespeople
    // matters for rjrjds: 60 prospects of 3 salespeople over 10 days give 60 / 3 / 10 = 2. :fgsh
    // restricts the prospects only, but the inner join thereby drops the visits of other outlets
    // too.
    add(QStringLiteral("analysis_by_outlet"),
        QStringLiteral("select g.fgsh, k.kls, g.jks, g.cjs, g.scsjs, g.hfrs, g.zjrs, g.zbrs, g.sgrs, g.hgrs, case when k.kls = 0 then 0 else round(g.cjs * 100.00 / k.kls, 2) end as cjl, case when k.kls = 0 then 0 else round(g.scsjs * 100.00 / k.kls, 2) end as scsjl, case when k.kls = 0 then 0 else round(g.hfrs * 100.00 / k.kls, 2) end as hfl, case when k.kls = 0 then 0 else round(g.zjrs * 100.00 / k.kls, 2) end as zjl, case when k.kls = 0 then 0 else round(g.zbrs * 100.00 / k.kls, 2) end as zbl, case when k.kls = 0 then 0 else round(g.sgrs * 100.00 / k.kls, 2) end as sgl, case when k.kls = 0 then 0 else round(g.hgrs * 100.00 / k.kls, 2) end as hgl, g.rjrjds from (select fgsh, count(*) as jks, sum(case when zhjg = '已成交' then 1 else 0 end) as cjs, sum(case when sj = '是' then 1 else 0 end) as scsjs, sum(coalesce(gjcs, 0)) as hfrs, sum(case when xxly = '朋友推荐' then 1 else 0 end) as zjrs, sum(case when zhjg = '已战败' then 1 else 0 end) as zbrs, sum(case when gcxz = '首次购车' then 1 else 0 end) as sgrs, sum(case when gcxz = '更换新车' then 1 else 0 end) as hgrs, count(*) / count(distinct czy) / :days as rjrjds from v_gkjd where jxsh = :jxsh and "
                       "coalesce(fgsh, '') <> '' and (:fgsh = '' or fgsh = :fgsh) and jqrq between :d1 and :d2 group by fgsh) g "
                       "inner join (select fgsh, count(*) as kls from view_klb where jxsh = :jxsh and lb like '%到店' and "
                       "rq between :d1 and :d2 group by fgsh) k on k.fgsh = g.fgsh order by g.fgsh"));
    // --- sales targets
    add(QStringLiteral("targets_dealer"),
        QStringLiteral("select * from jxszb where jxsh = :jxsh and (:y1 = '' or yd >= :y1) and (:y2 = '' or yd <= :y2) order by jxsh"));
    // As in targets_dealer and targets_series, each bound is optional by itself. The comparison is
    // one of texts and follows the calendar because yd has a fixed width: "202612" sorts before
    // "202701".
    add(QStringLiteral("targets_consultant"),
        QStringLiteral("select * from jxszb_xsy where jxsh = :jxsh and (:y1 = '' or yd >= :y1) and (:y2 = '' or yd <= :y2) "
                       "order by jxsh"));
    add(QStringLiteral("targets_series"),
        QStringLiteral("select * from jxszb_cx where jxsh = :jxsh and (:y1 = '' or yd >= :y1) and (:y2 = '' or yd <= :y2) "
                       "order by jxsh"));
    // Works like the monthly lists, but on the four-character year nd with bounds :n1 and :n2.
    add(QStringLiteral("targets_year"),
        QStringLiteral("select * from xsyndzb where jxsh = :jxsh and (:n1 = '' or nd >= :n1) and (:n2 = '' or nd <= :n2) "
                       "order by jxsh"));
    // Sorted by zwdm, which is not among the returned columns; callers get just the names in that
    // order.
    add(QStringLiteral("positions"), QStringLiteral("select zwmc from jxs_zwb order by zwdm"));
    // Each target row only when missing, decided by the inserting statement itself.
    add(QStringLiteral("new_dealer_target"),
        QStringLiteral("insert into jxszb (jxsh, yd, gsmc) select k.jxsh, cast(:yd as char(6)), k.jxsjc from jxsk k where k.jxsh = :jxsh and "
                       "not exists (select 1 from jxszb t where t.jxsh = :jxsh and t.yd = :yd)"));
    // Adds a row for each name in zyxx with position :zw that has none for the month, so a second
    // run inserts nothing and existing targets keep their figures. distinct is needed besides not
    // exists: the check sees the table as it was before the statement, so a name held twice with
    // the same fwzh would otherwise go in twice. A missing zw counts as '' and rows without a name
    // are skipped. The cast gives the bound month a definite type in the select list.
    add(QStringLiteral("new_consultant_targets"),
        QStringLiteral("insert into jxszb_xsy (jxsh, xsy, yd, gsmc) select distinct z.fwzh, z.zymc, cast(:yd as char(6)), "
                       "(select jxsjc from jxsk where jxsh = :jxsh) from zyxx z where z.fwzh = :jxsh and z.zbbz = '2' and "
                       "coalesce(z.zw, '') = :zw and z.zt = '1' and coalesce(z.zymc, '') <> '' and not exists "
                       "(select 1 from jxszb_xsy t where t.jxsh = :jxsh and t.xsy = z.zymc and t.yd = :yd)"));
    // The yearly counterpart of new_consultant_targets, with the same selection of people; a row
    // is taken as present when dealer, name and year nd agree.
    add(QStringLiteral("new_year_targets"),
        QStringLiteral("insert into xsyndzb (jxsh, xsy, nd, jxsmc) select distinct z.fwzh, z.zymc, cast(:nd as char(4)), "
                       "(select jxsjc from jxsk where jxsh = :jxsh) from zyxx z where z.fwzh = :jxsh and z.zbbz = '2' and "
                       "coalesce(z.zw, '') = :zw and z.zt = '1' and coalesce(z.zymc, '') <> '' and not exists "
                       "(select 1 from xsyndzb t where t.jxsh = :jxsh and t.xsy = z.zymc and t.nd = :nd)"));
    // p.jxsh is searched for the dealer's code anywhere in its text, so one row of pzjg can serve
    // several dealers. That is also why the inserted jxsh comes from the binding and not from p.
    // Several rows with the same cx are reduced to one target by distinct.
    add(QStringLiteral("new_series_targets"),
        QStringLiteral("insert into jxszb_cx (jxsh, cx, yd, gsmc) select distinct cast(:jxsh as varchar(50)), p.cx, cast(:yd as varchar(6)), "
                       "(select jxsjc from jxsk where jxsh = :jxsh) from pzjg p where p.zt = '1' and p.jxsh like '%' || :jxsh || '%' "
                       "and coalesce(p.cx, '') <> '' and not exists (select 1 from jxszb_cx t where t.jxsh = :jxsh and "
                       "t.cx = p.cx and t.yd = :yd)"));
    // --- the daily sales control
    add(QStringLiteral("control_sheet"),
        QStringLiteral("select * from xsrgk where jxsh = :jxsh and yf = :yf order by kpi_code"));
    add(QStringLiteral("control_rebuild"), QStringLiteral("exec SP_xsrgk :jxsh, :yf"));
    // Leaves out targets that are null or 0. Each row has the kpi_code and mbz that
    // control_set_target binds, next to the dealer and month.
    add(QStringLiteral("control_targets"),
        QStringLiteral("select kpi_code, mbz from xsrgk where jxsh = :jxsh and yf = :yf and coalesce(mbz, 0) <> 0"));
    // Changes a line that already exists; a kpi_code the month's sheet does not have updates no
    // row and adds none.
    add(QStringLiteral("control_set_target"),
        QStringLiteral("update xsrgk set mbz = :mbz where jxsh = :jxsh and yf = :yf and kpi_code = :kpi_code"));
    add(QStringLiteral("control_counts"), QStringLiteral("exec SP_xsrgk_insert :jxsh, :yf, :p"));
    // Lists the lines of an existing month with mbz left blank for filling in. A month without a
    // sheet yields no lines.
    add(QStringLiteral("control_template"),
        QStringLiteral("select yf, kpi_code, kpi, '' as mbz from xsrgk where jxsh = :jxsh and yf = :yf order by kpi_code"));
    // --- the monthly business report
    add(QStringLiteral("jyyb_month"), QStringLiteral("select * from jyyb where jxsh = :jxsh and yf = :yf order by xmbh"));
    add(QStringLiteral("jyyb_generate"), QStringLiteral("exec sp_jyyb :jxsh, :yf"));
    add(QStringLiteral("jyyb_year"), QStringLiteral("exec SP_jyybfx :jxsh, :nf"));
    // Comes from jyybbzk and not from a dealer's month, so it needs no binding and is available
    // before a report exists. Month and both figures are blank; xmbh is the key by which
    // jyyb_import finds its line.
    add(QStringLiteral("jyyb_template"),
        QStringLiteral("select '' as yf, xmbh, xmmc, '' as byys, '' as bnys from jyybbzk order by xmbh"));
    // Overwrites both figures of one line. The month's lines must exist beforehand, since an
    // update of an absent xmbh changes nothing.
    add(QStringLiteral("jyyb_import"),
        QStringLiteral("update jyyb set byys = :byys, bnys = :bnys where jxsh = :jxsh and yf = :yf and xmbh = :xmbh"));
    // Bound to dealer and month together, so other dealers' reports of the month stay.
    add(QStringLiteral("jyyb_delete"), QStringLiteral("delete from jyyb where jxsh = :jxsh and yf = :yf"));
    // --- visitor traffic
    add(QStringLiteral("authorisation"), QStringLiteral("select xsgsdm, fxc, swdb from jxssqk where jxsh = :jxsh"));
    // Null and '' count as equal in the three columns, which are those read by authorisation.
    // Their bindings must be '' and not null when empty, because a comparison with null matches no
    // row.
    add(QStringLiteral("traffic_month"),
        QStringLiteral("select * from jxslltj where coalesce(xsgsdm, '') = :xsgsdm and coalesce(fxc, '') = :fxc and "
                       "coalesce(swdb, '') = :swdb and jxsh = :jxsh and yd = :yd"));
    // sum over no rows is null, which coalesce turns into 0. :m is a prefix: "202603" takes one
    // month and "2026" the whole year.
    add(QStringLiteral("traffic_visits"),
        QStringLiteral("select coalesce(sum(hj), 0) as n from jxslltj where jxsh = :jxsh and zx = '来访客户批次合计' and "
                       "yd like :m || '%'"));
    // Uses the same prefix :m as traffic_visits, here on the full date jqrq, so both figures cover
    // the same period.
    add(QStringLiteral("traffic_prospects"),
        QStringLiteral("select count(*) as n from jxs_gkjd where jxsh = :jxsh and jqrq like :m || '%'"));
    // coalesce keeps contracts without a zt: null <> '5' is not true in SQL, and the bare
    // comparison would drop them.
    add(QStringLiteral("traffic_orders"),
        QStringLiteral("select count(*) as n from xsht where jxsh = :jxsh and coalesce(zt, '') <> '5' and xslx = '直销' "
                       "and ywlx = '新车销售' and qyrq like :m || '%'"));
    // The count of traffic_prospects narrowed to one khlb; it is run once per value of :lb.
    add(QStringLiteral("traffic_level"),
        QStringLiteral("select count(*) as n from jxs_gkjd where jxsh = :jxsh and khlb = :lb and jqrq like :m || '%'"));
    // Has no :m, unlike the counts before it: it tells how many contracts are in zt 1, 2 or 3 when
    // it runs, whatever month is shown.
    add(QStringLiteral("traffic_open_contracts"),
        QStringLiteral("select count(*) as n from xsht where jxsh = :jxsh and zt in ('1', '2', '3')"));
    // --- sales indicators
    add(QStringLiteral("indicators"),
        QStringLiteral("select count(*) as jks, coalesce(sum(case when zhjg = '已成交' then 1 else 0 end), 0) as cjs, "
                       "coalesce(sum(case when sj = '是' then 1 else 0 end), 0) as scsjs, "
                       "coalesce(sum(case when exists (select 1 from jxs_gkjdnr n where n.zyh = g.zyh) then 1 else 0 end), 0) as hfrs, "
                       "coalesce(sum(case when xxly = '朋友推荐' then 1 else 0 end), 0) as zjrs, "
                       "coalesce(sum(case when zhjg = '已战败' then 1 else 0 end), 0) as zbrs "
                       "from jxs_gkjd g where jxsh = :jxsh and jqrq between :d1 and :d2 and (:fgsh = '' or fgsh = :fgsh)"));
    // --- lost customers
    add(QStringLiteral("lost_reasons"), QStringLiteral("exec SP_jxszbfx1 'jxs', :xsgsdm, :fxc, :swdb, :jxsh, :yd, :lx"));
    // distinct treats null and '' as values of their own; the condition keeps both out of the
    // choices.
    add(QStringLiteral("lost_conditions"),
        QStringLiteral("select distinct lx from b_zbfxfl where coalesce(lx, '') <> '' order by lx"));
    add(QStringLiteral("other_brand_models"),
        QStringLiteral("select distinct ygcx from jxs_gkjdnr where jxsh = :jxsh and coalesce(ygcx, '') <> '' order by ygcx"));
    // Trimming before distinct merges spellings that differ only in outer blanks. "order by 1"
    // sorts by that trimmed result, which PostgreSQL requires of a select distinct.
    add(QStringLiteral("prospect_series"),
        QStringLiteral("select distinct trim(cx) as cx from jxs_gkjd where jxsh = :jxsh and coalesce(trim(cx), '') <> '' "
                       "order by 1"));
    // Counts the rows of jxs_gkjdnr and not the prospects: one prospect with two rows naming the
    // same ygcx adds 2. cx is trimmed as in prospect_series, so the values of both statements can
    // be matched. There is no order by, so the pairs come in no promised order.
    add(QStringLiteral("other_brand_counts"),
        QStringLiteral("select trim(g.cx) as cx, n.ygcx, count(*) as n from jxs_gkjd g inner join jxs_gkjdnr n on n.zyh = g.zyh "
                       "where g.jxsh = :jxsh and g.jqrq between :d1 and :d2 and coalesce(trim(g.cx), '') <> '' and "
                       "coalesce(n.ygcx, '') <> '' group by trim(g.cx), n.ygcx"));
    // --- level control
    add(QStringLiteral("level_control"), QStringLiteral("select * from jxsjbgk where jxsh = :jxsh and yd = :yd"));
    // --- performance control tables
    add(QStringLiteral("daily_control"),
        QStringLiteral("select * from b_jxjdgk where jxsh = :jxsh and rq between :d1 and :d2 order by rq"));
    // Finds :xsy anywhere in the name, while monthly_performance matches only its beginning.
    add(QStringLiteral("salesperson_control"),
        QStringLiteral("select * from b_jxjdgk_xyy_1 where jxsh = :jxsh and rq between :d1 and :d2 and "
                       "(:xsy = '' or xsy like '%' || :xsy || '%')"));
    // The inner max runs over all dates of the dealer and the month is checked separately. With
    // 20260412 as the latest rq, :yf = 202604 gives the rows of that day and 202603 gives none.
    add(QStringLiteral("kpi_status"),
        QStringLiteral("select b.* from b_jxjdgk b where b.jxsh = :jxsh and substr(b.rq, 1, 6) = :yf and "
                       "b.rq = (select max(m.rq) from b_jxjdgk m where m.jxsh = b.jxsh)"));
    // Picks the latest day as kpi_status does, but from the table per salesperson, so that day can
    // give several rows. The max ignores :xsy: a salesperson without a row on the dealer's latest
    // day does not appear.
    add(QStringLiteral("monthly_performance"),
        QStringLiteral("select b.* from b_jxjdgk_xyy_1 b where b.jxsh = :jxsh and substr(b.rq, 1, 6) = :yf and "
                       "b.rq = (select max(m.rq) from b_jxjdgk_xyy_1 m where m.jxsh = b.jxsh) and "
                       "(:xsy = '' or b.xsy like :xsy || '%')"));
    {
        // Each entry holds a value of lffs, the column for the day itself and the column for the
        // whole range. The first must equal the stored text exactly, or both columns stay 0.
        const char* ways[][3] = {{"来店", "ld", "ldzrs"}, {"来电", "dd", "dhzrs"}, {"老客户介绍", "lkh", "lkhzrs"},
                                 {"活动", "hd", "hdzrs"},  {"外拓", "wt", "wtzrs"}, {"网络", "wl", "wlzrs"},
                                 {"其他", "qt", "qtzrs"}};
        QStringList counts;
        // Adds two sums per entry, so the seven entries make fourteen columns. A prospect with
        // lffs 来店 dated :day counts in ld and in ldzrs, one from earlier in the range in ldzrs
        // only.
        for (const auto& w : ways)
            counts << QStringLiteral("sum(case when lffs = '%1' and jqrq = :day then 1 else 0 end) as %2").arg(QString::fromUtf8(w[0]), QLatin1String(w[1]))
                   << QStringLiteral("sum(case when lffs = '%1' then 1 else 0 end) as %2").arg(QString::fromUtf8(w[0]), QLatin1String(w[2]));
        // :day is both the upper end of the range and the day counted separately, so :d1 must not
        // be later than it. Prospects whose lffs is in none of the entries add to no sum, though
        // their salesperson still gets a row.
        add(QStringLiteral("prospect_collection"),
            QStringLiteral("select jxsh, fgsh, fgsjc, czy, %1 from jxs_gkjd where jxsh = :jxsh and (:fgsh = '' or fgsh = :fgsh) "
                           "and jqrq between :d1 and :day group by jxsh, fgsh, fgsjc, czy order by jxsh, fgsh, czy")
                .arg(counts.join(QStringLiteral(", "))));
    }
    // The left join keeps contracts for which v_jxsrkml has no entry; their rkrq is then null.
    // zyzk depends on x.dph alone: blank or missing gives 无现货, anything else 现货. Contracts with no
    // dj or with zt 4, 5 or 6 are excluded, while a missing zt passes.
    add(QStringLiteral("deposit_customers"),
        QStringLiteral("select x.yhmc, x.cx, x.xh, x.dph, x.clys, x.dj, v.rkrq, x.yjjcrq, "
                       "case when coalesce(trim(x.dph), '') = '' then '无现货' else '现货' end as zyzk, x.xsy "
                       "from xsht x left join v_jxsrkml v on v.dph = x.dph where x.jxsh = :jxsh and coalesce(x.dj, 0) <> 0 "
                       "and coalesce(x.zt, '') not in ('4', '5', '6') and x.qyrq between :d1 and :d2 and "
                       "(:xsy = '' or x.xsy like '%' || :xsy || '%')"));
    return out;
}

// Turns a text with @ marks into plain SQL; a text without them comes back unchanged. The
// parameter is a copy that is edited in place.
QString expand(QString text) {
    text.replace(QStringLiteral("@prospects"), QLatin1String(kProspects));
    // The argument may hold one level of parentheses: @minutes(trim(ldsj)) captures "trim(ldsj)".
    // With two levels, as in @days(coalesce(trim(x), '')), there is no match and the mark would
    // stay in the SQL, so arguments must be kept simple. Being static, the pattern is compiled
    // once.
    static const QRegularExpression macro(QStringLiteral("@(days|ddays|minutes)\\(((?:[^()]|\\([^()]*\\))*)\\)"));
    // Replaces one mark per round and searches again from the start, because each replacement
    // shifts the positions behind it. The loop ends only if the helpers put no new mark into the
    // text they return.
    for (;;) {
        const QRegularExpressionMatch m = macro.match(text);
        if (!m.hasMatch()) break;
        const QString inner = m.captured(2);
        // The captured position and length refer to the text as it was matched, so it must not be
        // altered between the match and this replacement. The last branch stands for minutes, the
        // one name left; a fourth name in the pattern needs its own branch here.
        text.replace(m.capturedStart(), m.capturedLength(),
                     m.captured(1) == QLatin1String("days")    ? DayNumberSql(inner)
                     : m.captured(1) == QLatin1String("ddays") ? DayNumberOfDigitsSql(inner)
                                                               : MinuteOfDaySql(inner));
    }
    return text;
}

} // namespace

// The lambda is called on the spot, so KeptStatementSet receives finished texts and not a
// function. As the initialiser of a static local this runs once, on the first call, even if
// several threads arrive together.
const StatementSet& FunnelStatements() {
    static const StatementSet& set = KeptStatementSet("reports", [] {
        StatementTexts texts = statementTexts();
        // Binding by reference lets the loop rewrite each text in place; a copy would leave the @
        // marks in the stored statements.
        for (auto& [name, text] : texts)
            text = expand(QString::fromUtf8(text)).toUtf8();
        return texts;
    }());
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(FunnelStatements);

} // namespace tarvik
