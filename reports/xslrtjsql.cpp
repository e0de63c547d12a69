/*
 * Composes the SQL of the target achievement form out of shared pieces. Each achievement tab
 * starts as a sales select that gives month, optional group and actual; achievement() wraps it,
 * joins the target table and works out the completion rate. The margin sheet and the two pick
 * lists stand alone. texts() collects them all, with the placeholder @d where a date column is
 * needed, then writes each text once per column under a name such as tc_month:kprq, which
 * AchievementSql looks up.
 */
#include "reports/xslrtjsql.h"

#include "reports/figuresql.h"

#include <QStringList>
#include <vector>

namespace tarvik {

namespace {

// The contracts of the filter; @d is the date column.
constexpr const char* kPassing =
    "x.jxsh = :jxsh and (:zt = '' or x.zt = :zt) and (:zt <> '2' or coalesce(x.fph, '') <> '延迟开票') and "
    "(:yhmc = '' or x.yhmc like '%' || :yhmc || '%') and (:lxrdh = '' or x.lxrdh = :lxrdh) and (:cx = '' or x.cx = :cx) "
    "and (:ywlx = '' or x.ywlx = :ywlx) and (:xsy = '' or x.xsy = :xsy) and (:fgsh = '' or x.fgsh = :fgsh) and "
    "x.@d between :d1 and :d2 and coalesce(x.zt, '') < '5'";

// Takes from ygck the value of cbj, or of jj where cbj is null or zero, and adds four further
// amounts. ygck 100, cbj 0, jj 90 and bxlr 2 with the rest null give 12.
constexpr const char* kProfit =
    "sum(coalesce(x.ygck, 0) - case when coalesce(x.cbj, 0) <> 0 then x.cbj else coalesce(x.jj, 0) end + "
    "coalesce(x.bxlr, 0) + coalesce(x.zhlr, 0) + coalesce(x.ajlr, 0) + coalesce(x.splr, 0))";

// An achievement tab: its key, the grouping column beside the month (empty: the month only), the
// target table and column, the actual's column name and expression; `from` replaces the plain
// grouping select when the actual needs a join first.
struct AchievementTab {
    const char* key;
    // Unless empty, this has to be a column of both xsht and the target table, since achievement()
    // joins on it.
    const char* group;
    const char* table;
    const char* target;
    const char* actual;
    const char* expression;
    // Starts with a comma and must name its column xsje: achievement() passes on that name
    // whatever stands here.
    const char* extra; // more columns of the sales side
};

constexpr AchievementTab kAchievementTabs[] = {
    {"tc_month", "", "jxszb", "xszb", "tc", "count(*)", ""},
    {"tc_xsy", "xsy", "jxszb_xsy", "xszb", "tc", "count(*)", ""},
    {"tc_cx", "cx", "jxszb_cx", "xszb", "tc", "count(*)", ""},
    {"lr_month", "", "jxszb", "lrzb", "lr", kProfit, ""},
    {"lr_xsy", "xsy", "jxszb_xsy", "lrzb", "lr", kProfit, ""},
    {"lr_cx", "cx", "jxszb_cx", "lrzb", "lr", kProfit, ""},
    {"sp_month", "", "jxszb", "splrzb", "lr", "sum(coalesce(x.spfwf, 0) + coalesce(x.spsxf, 0) - coalesce(x.pzfcb, 0))", ""},
    {"zh_month", "", "jxszb", "zhlrzb", "lr",
     "round(cast(sum(coalesce(x.zsfhj, 0) - coalesce(x.zsfhjcb, 0) - coalesce(x.gss, 0)) as numeric), 4)", ""},
    {"bx_xsy", "xsy", "jxszb_xsy", "bxlrzb", "lr", "sum(case when coalesce(x.cbgs, '') <> '' then coalesce(x.bxlr, 0) else 0 end)", ""},
    {"sp_xsy", "xsy", "jxszb_xsy", "splrzb", "lr", "sum(coalesce(x.spfwf, 0) + coalesce(x.spsxf, 0) - coalesce(x.pzfcb, 0))", ""},
    {"zh_xsy", "xsy", "jxszb_xsy", "zhlrzb", "lr",
     "round(cast(sum(coalesce(x.zsfhj, 0) - coalesce(x.zsfhjcb, 0) - coalesce(x.gss, 0)) as numeric), 4)",
     ", sum(coalesce(x.zsfhj, 0)) as xsje"},
};

// Compares a sales select with the target. The left join starts from the sales, so a month with
// contracts but no target stays, with zb null and wcl 100, while a month with a target but no
// contracts does not appear. With tc 18 and zb 24, wcl is 75.00. The target table should hold one
// row per dealer, month and group, as a second one would double the line.
QString achievement(const AchievementTab& t, const QString& sales) {
    const QString group = QLatin1String(t.group);
    const QString by = group.isEmpty() ? QString() : QStringLiteral(", s.%1").arg(group);
    const QString on = group.isEmpty() ? QString() : QStringLiteral(" and t.%1 = s.%1").arg(group);
    const QString extra = QLatin1String(t.extra).isEmpty() ? QString() : QStringLiteral(", s.xsje");
    // One arg() call takes all the values: `sales` contains the % signs of the name filter, and a
    // chain of calls would search the inserted text for place markers again.
    return QStringLiteral("select s.yf%1, t.%2 as zb, s.%3%4, case when coalesce(t.%2, 0) > 0 then round(cast(s.%3 * 100.0 / "
                          "t.%2 as numeric), 2) else 100 end as wcl from (%5) s left join %6 t on t.jxsh = :jxsh and "
                          "t.yd = s.yf%7 order by s.yf%1")
        .arg(by, QLatin1String(t.target), QLatin1String(t.actual), extra, sales, QLatin1String(t.table), on);
}

// Groups the filtered contracts by the first six digits of the date, 20140107 falling into 201401,
// and by the group column if there is one.
QString plainSales(const AchievementTab& t) {
    const QString group = QLatin1String(t.group);
    const QString key = group.isEmpty() ? QString() : QStringLiteral(", x.%1").arg(group);
    return QStringLiteral("select substr(x.@d, 1, 6) as yf%1, %2 as %3%4 from xsht x where %5 group by substr(x.@d, 1, 6)%1")
        .arg(key, QLatin1String(t.expression), QLatin1String(t.actual), QLatin1String(t.extra), QLatin1String(kPassing));
}

// Insurance per month: per insurer first, insurers missing from b_bxgs drop out.
QString insuranceSales() {
    // The amounts are summed per insurer before the rates apply, because the rates are the
    // insurer's. With syx 1000, bxyhje 100, syxfl 20, bxcb 50 and the other amounts 0, the insurer
    // adds 900 * 20 / 100 - 50 = 130. The tab by salesperson does not use these rates but sums
    // bxlr.
    return QStringLiteral(
               "select i.yf, sum(round(cast(((i.syx - i.bxyhje) * coalesce(g.syxfl, 0) + i.qtx * coalesce(g.qtxfl, 0) + "
               "i.jqx * coalesce(g.jqxfl, 0)) / 100 as numeric), 2) - i.bxcb) as lr from (select substr(x.@d, 1, 6) as yf, "
               "x.cbgs, sum(coalesce(x.bxf, 0)) as syx, sum(coalesce(x.qtx, 0)) as qtx, sum(coalesce(x.ylf, 0)) as jqx, "
               "sum(coalesce(x.bxyhje, 0)) as bxyhje, sum(coalesce(x.bxcb, 0)) as bxcb from xsht x where %1 and "
               "coalesce(x.cbgs, '') <> '' group by substr(x.@d, 1, 6), x.cbgs) i inner join b_bxgs g on g.mc = i.cbgs "
               "group by i.yf")
        .arg(QLatin1String(kPassing));
}

// Loans per month (and salesperson): per guarantee company of the dealer.
QString loanSales(bool perSalesperson) {
    // The same column needs two prefixes: x inside, where the contracts are grouped, and l
    // outside, where the companies' shares are added up. Each share is rounded before that sum:
    // dydbf 50000 at flbl 2 gives 1000.00.
    const QString key = perSalesperson ? QStringLiteral(", x.xsy") : QString();
    const QString outer = perSalesperson ? QStringLiteral(", l.xsy") : QString();
    return QStringLiteral("select l.yf%1, sum(round(cast(l.dydbf * coalesce(d.flbl, 0) / 100 as numeric), 2)) as lr from "
                          "(select substr(x.@d, 1, 6) as yf%2, x.ajdw, sum(coalesce(x.dydbf, 0)) as dydbf from xsht x where %3 "
                          "and coalesce(x.ajdw, '') <> '' group by substr(x.@d, 1, 6)%2, x.ajdw) l inner join b_dbgs d on "
                          "d.jxsh = :jxsh and d.mc = l.ajdw group by l.yf%1")
        .arg(outer, key, QLatin1String(kPassing));
}

// One line per salesperson and month, for contracts of type 直销 only. Each group has at least one
// contract, so the divisions by count(*) and xstc cannot meet a zero. zlr adds the four margins as
// already rounded, and dclr spreads it over the contracts: margins 300, 50, 30 and 20 over 2
// contracts give zlr 400 and dclr 200.00.
QString marginSheet() {
    return QStringLiteral(
               "select m.xsy, m.yf, m.xstc, m.spje, m.spl, m.splr, m.cjml, m.zhje, m.zhlr, m.zhl, m.dczhje, m.bxje, m.bxlr, "
               "m.bxl, m.cjml + m.bxlr + m.zhlr + m.splr as zlr, round(cast((m.cjml + m.bxlr + m.zhlr + m.splr) / m.xstc as "
               "numeric), 2) as dclr from (select x.xsy, substr(x.@d, 1, 6) as yf, count(*) as xstc, "
               "sum(coalesce(x.spfwf, 0) + coalesce(x.spsxf, 0)) as spje, "
               "sum(case when coalesce(x.spfwf, 0) > 0 then 1 else 0 end) * 100 / count(*) as spl, "
               "round(cast(sum((coalesce(x.spfwf, 0) + coalesce(x.spsxf, 0)) * 0.9435 - coalesce(x.pzfcb, 0)) as numeric), 2) as splr, "
               "round(cast(sum(coalesce(x.ygck, 0) - coalesce(x.xsjlj, 0)) / 1.17 as numeric), 2) as cjml, "
               "sum(coalesce(x.zsfhj, 0)) as zhje, round(cast(sum(coalesce(x.zhlr, 0)) / 1.17 as numeric), 2) as zhlr, "
               "sum(case when coalesce(x.zsfhjcb, 0) > 0 then 1 else 0 end) * 100 / count(*) as zhl, "
               "round(cast(sum(coalesce(x.zsfhj, 0)) / count(*) as numeric), 2) as dczhje, sum(x.bxfhj) as bxje, "
               "coalesce(round(cast(sum((x.bxlr + coalesce(x.bxcb, 0)) * 0.9435 - coalesce(x.bxcb, 0)) as numeric), 2), 0) as bxlr, "
               "sum(case when coalesce(x.bxfhj, 0) > 0 then 1 else 0 end) * 100 / count(*) as bxl "
               "from xsht x where %1 and x.xslx = '直销' group by x.xsy, substr(x.@d, 1, 6)) m order by m.xsy, m.yf")
        .arg(QLatin1String(kPassing));
}

std::vector<std::pair<QByteArray, QByteArray>> texts() {
    std::vector<std::pair<QByteArray, QByteArray>> raw;
    for (const AchievementTab& t : kAchievementTabs)
        raw.emplace_back(t.key, achievement(t, plainSales(t)).toUtf8());
    // These three bring sales selects of their own, so their expression stays empty; achievement()
    // does not read it.
    raw.emplace_back("bx_month", achievement({"bx_month", "", "jxszb", "bxlrzb", "lr", "", ""}, insuranceSales()).toUtf8());
    raw.emplace_back("aj_month", achievement({"aj_month", "", "jxszb", "ajlrzb", "lr", "", ""}, loanSales(false)).toUtf8());
    raw.emplace_back("aj_xsy", achievement({"aj_xsy", "xsy", "jxszb_xsy", "ajlrzb", "lr", "", ""}, loanSales(true)).toUtf8());
    raw.emplace_back("margins", marginSheet().toUtf8());
    raw.emplace_back("series", "select distinct cx from xsht where jxsh = :jxsh order by cx");
    raw.emplace_back("salespeople", "select distinct xsy from xsht where jxsh = :jxsh order by xsy");
    std::vector<std::pair<QByteArray, QByteArray>> out;
    for (const auto& [name, text] : raw)
        for (const char* column : {"qyrq", "kprq"}) {
            // A copy, because replace() changes the text in place and the next column still needs
            // the @d.
            QByteArray t = text;
            out.emplace_back(name + ':' + column, t.replace("@d", column));
        }
    return out;
}

} // namespace

const StatementSet& AchievementStatements() {
    // A local static, so texts() runs once, on the first call.
    static const StatementSet& set = KeptStatementSet("reports", texts());
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(AchievementStatements);

QString AchievementSql(const char* tab, bool signing) {
    // The suffixes must stay equal to the column names that texts() appends.
    const QByteArray name = QByteArray(tab) + (signing ? ":qyrq" : ":kprq");
    return AchievementStatements().text(name.constData());
}

} // namespace tarvik
