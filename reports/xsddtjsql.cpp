/*
 * Builds the SQL texts that count, sum and list the dealer's contracts under one filter. The
 * builder functions return templates that share the condition from passing() and still hold the
 * marks @range, @d and @types. texts() collects them under short names and writes out a copy for
 * each date kind, keyed by name, colon and date column. OrderStatisticsStatements() makes the set
 * once, and OrderSql() rebuilds the same key to fetch a text, so the two key formats must agree.
 * OrderCountsByTypeSql() then widens a fetched day or month summary with a column per sales type.
 */
#include "reports/xsddtjsql.h"

#include "reports/figuresql.h"
#include "reports/funnelparts.h"

#include <QByteArray>
#include <vector>

namespace tarvik {

namespace {

// The status condition: "2" (invoiced) leaves out the contracts whose invoice is deferred.
constexpr const char* kStatus =
    "(:zt = '' or x.zt = :zt) and (:zt <> '2' or coalesce(x.fph, '') <> '延迟开票')";
// The rest of the filter, @range being the date range; open contracts only.
constexpr const char* kFilter =
    "(:yhmc = '' or x.yhmc like '%' || :yhmc || '%') and (:lxrdh = '' or x.lxrdh = :lxrdh) and "
    "(:cx = '' or x.cx = :cx) and (:ywlx = '' or x.ywlx = :ywlx) and (:xsy = '' or x.xsy = :xsy) and "
    "(:xslx = '' or x.xslx = :xslx) and (:xstj = '' or x.xstj = :xstj) and (:fgsh = '' or x.fgsh = :fgsh) "
    "and "
    "(:cwzt = '' or x.cwzt = :cwzt) and (:dph = '' or x.dph like '%' || :dph || '%') and @range and x.zt < "
    "'5'";

// The passing contracts of the dealer (alias x), with or without the status condition.
QString passing(bool withStatus = true) {
    // An empty parameter switches its condition off, so a caller binds '' for a field left blank.
    // The result still holds @range, so it must go through the replacement in texts() before it
    // can run. Leaving out the status condition still keeps x.zt < '5', a text comparison. Queries
    // that use this must name xsht or its view x.
    return QStringLiteral("x.jxsh = :jxsh and ") +
           (withStatus ? QString::fromUtf8(kStatus) + QStringLiteral(" and ") : QString()) +
           QString::fromUtf8(kFilter);
}

// "yyyy-mm-dd" and "yyyy-mm" of a "yyyymmdd" expression.
QString dayText(const QString& c) {
    // For example '20240305' becomes '2024-03-05'. The argument is pasted in three times, so it
    // should be a plain column or a cheap expression.
    return QStringLiteral("substr(%1, 1, 4) || '-' || substr(%1, 5, 2) || '-' || substr(%1, 7, 2)").arg(c);
}
// For example '20240305' becomes '2024-03'. With the year first, sorting this text also sorts by
// time, which the monthly summaries rely on.
QString monthText(const QString& c) {
    return QStringLiteral("substr(%1, 1, 4) || '-' || substr(%1, 5, 2)").arg(c);
}
// round(v, 2) on both servers.
QString round2(const QString& v) {
    // The cast is applied to the finished expression, so it can't bring back decimals that an
    // integer division inside has already dropped. This is why the callers that divide counts
    // multiply by 100.0 rather than 100.
    return QStringLiteral("round(cast(%1 as numeric), 2)").arg(v);
}
// count × 100 / the whole's count, to two decimals (the whole is never 0: it has this row).
QString shareOfAll() {
    // The window sum runs after grouping and adds up the counts of all the groups, so no second
    // query is needed for the total. With groups of 3 and 5 contracts the shares are 37.50 and
    // 62.50.
    return round2(QStringLiteral("count(*) * 100.0 / sum(count(*)) over ()"));
}
// A count of the rows that pass `term` and its rate in the month's sales, to two decimals.
QString countAndRate(const QString& term, const char* count, const char* rate) {
    // The same sum serves as the count and as the numerator of the rate, so the two can't
    // disagree. With 12 contracts in the month and 5 that pass, the count is 5 and the rate 41.67.
    // A term that comes out null falls to the else branch and counts as 0. A group has at least
    // one row, so count(*) is not 0.
    const QString n = QStringLiteral("sum(case when %1 then 1 else 0 end)").arg(term);
    return QStringLiteral("%1 as %2, %3 as %4")
        .arg(n, QLatin1String(count), round2(QStringLiteral("100.0 * %1 / count(*)").arg(n)),
             QLatin1String(rate));
}

// A count per month of the chosen date, with the caller's further columns after it. The month
// follows @d, so the same template groups by signing, invoicing, delivery or closing month once
// texts() has replaced the mark.
QString monthly(const QString& columns) {
    return QStringLiteral("select %1 as yf, count(*) as xss, %2 from xsht x where %3 group by %1 order by 1")
        .arg(monthText(QStringLiteral("x.@d")), columns, passing());
}

// A summary grouped by one column of the contracts.
QString grouped(const char* column, const QString& columns, bool withStatus = true,
                const char* only = nullptr) {
    // The column name is pasted into the SQL, so it must be a constant of the program and not user
    // input. `only` names a column whose null or blank rows are left out, as for contracts without
    // an insurer or bank. withStatus is false for the summary by status, which would otherwise
    // shrink to the one status chosen in the filter.
    const QString c = QLatin1String(column);
    // An empty value sorts first on both servers.
    return QStringLiteral("select x.%1, %2 from xsht x where %3%4 group by x.%1 order by coalesce(x.%1, '')")
        .arg(c, columns, passing(withStatus),
             only ? QStringLiteral(" and coalesce(x.%1, '') <> ''").arg(QLatin1String(only)) : QString());
}

// The cost of a vehicle: its cost price when set, else its purchase price.
constexpr const char* kCost = "(case when coalesce(x.cbj, 0) <> 0 then x.cbj else coalesce(x.jj, 0) end)";

// Rounded sale amount less cost. With ygck 100000, cbj 0 and jj 92000 the cost falls back to jj
// and the result is 8000.00. Expressions that add further terms use the unrounded form instead, so
// that rounding happens once, at the end.
QString vehicleMargin() {
    return round2(QStringLiteral("coalesce(x.ygck, 0) - ") + QLatin1String(kCost));
}

// 按毛利: the stored margins of the business lines.
QString marginList() {
    const QString zcml = vehicleMargin();
    // cjml divides by 1.17 before rounding: ygck 111700 and xsjlj 100000 give 11700 / 1.17 =
    // 10000.00. The total ml starts again from ygck and the cost and adds the stored bxlr, zhlr,
    // splr, ajlr and qtfhj. Each term is wrapped in coalesce because a single null would make the
    // whole total null. Unlike salesList(), it takes in no rebates and doesn't subtract qtfcb.
    return QStringLiteral("select x.htbh, x.yhmc, x.fgsh, x.fgsjc, x.qyrq, x.cx, x.xh, x.clys, x.dph, x.ck, "
                          "x.jj, x.cbj, x.xsjlj, "
                          "x.wddbj, x.ygck, x.yhje, %1 as zcml, %2 as cjml, coalesce(x.ck, 0) - "
                          "coalesce(x.xsjlj, 0) as celr, "
                          "x.zsfhj, x.zsfhjcb, x.gss, x.zhlr as zsfml, x.cbgs, x.ylf, x.bxf, x.ybsr, "
                          "x.csryzrx, x.qtx, x.bxyhje, "
                          "x.bxlr as bxml, x.bxcb, x.ccs, x.pzf, x.spfwf, x.spsxf, x.pzfcb, x.splr as spml, "
                          "x.ajdw, x.dygzf, "
                          "x.dydbf, x.ajlr as ajml, x.qtf, %3 as ml, x.bank, x.dkje, x.dj, x.kprq, x.fph, "
                          "x.lxr, x.lxrdh, x.xsy "
                          "from xsht x where %4 order by x.htbh")
        .arg(zcml, round2(QStringLiteral("(coalesce(x.ygck, 0) - coalesce(x.xsjlj, 0)) / 1.17")),
             round2(QStringLiteral("coalesce(x.ygck, 0) - %1 + coalesce(x.bxlr, 0) + coalesce(x.zhlr, 0) + "
                                   "coalesce(x.splr, 0) + coalesce(x.ajlr, 0) + coalesce(x.qtfhj, 0)")
                        .arg(QLatin1String(kCost))),
             passing());
}

// 销售明细1: the margins computed from the amounts.
QString salesList() {
    // These fragments are used both as columns of their own and as terms of the total, so a change
    // here moves both. The outer brackets keep their minus signs together wherever they are pasted
    // in.
    const QString decoration =
        QStringLiteral("(coalesce(x.zsfhj, 0) - coalesce(x.zsfhjcb, 0) - coalesce(x.gss, 0))");
    const QString plates =
        QStringLiteral("(coalesce(x.spfwf, 0) + coalesce(x.spsxf, 0) - coalesce(x.pzfcb, 0))");
    // The sum of six rebate amounts, shown as yccjfl and added once more into ml. A null amount
    // counts as 0.
    const QString rebates = QStringLiteral("(coalesce(x.jbflje1, 0) + coalesce(x.xsflje1, 0) + "
                                           "coalesce(x.jrflje1, 0) + coalesce(x.zhflje1, 0) + "
                                           "coalesce(x.dkhflje1, 0) + coalesce(x.bxflje1, 0))");
    // Kept unrounded for the total; the zcml column rounds it separately.
    const QString vehicle = QStringLiteral("(coalesce(x.ygck, 0) - %1)").arg(QLatin1String(kCost));
    // zcmlbhs rounds the margin first and then divides, so 1000.00 gives 854.70. The total ml adds
    // the unrounded parts: vehicle 10000, bxlr 500, decoration 800, plates 200, qtfhj 300 less
    // qtfcb 100, ajlr 400 and rebates 1000 make 13100.00. The multi-argument arg() fills all nine
    // marks in one pass, so text that has been pasted in is not searched for marks again.
    return QStringLiteral(
               "select x.htbh, x.yhmc, x.kprq, x.dph, x.qyrq, x.jcrq, x.jssj, x.cx, x.xh, x.clys, x.bsxh, "
               "x.qkje, x.yfk, "
               "x.ck, x.yhje, x.ygck, x.jj, %1 as zcml, %2 as zcmlbhs, %3 as cjml, coalesce(x.ck, 0) - "
               "coalesce(x.xsjlj, 0) as celr, x.zszsf, x.zsfhj, %4 as zsfhjcb, x.gss, %5 as zsfml, x.cbgs, "
               "x.ylf, x.ccs, "
               "x.bxf, x.ybsr, x.csryzrx, x.qtx, x.bxyhje, x.bxlr as bxml, x.sjsyx, x.sjcsryzrx, x.sjybsr, "
               "x.sjbxyhje, "
               "x.ajdw, x.bank, x.dkje, x.dksxf, x.dygzf, x.dydbf, x.ajlr, x.pzf, x.spfwf, %6 as spml, "
               "x.ckf, x.qtf, "
               "x.qtfcb, x.jiuche, x.qybt, x.zhbt, x.dkhbt, x.qtfhj, %7 as yccjfl, %8 as ml, x.dj, x.xsy, "
               "x.xq, x.mhq, "
               "x.ty, x.memo, x.ywlx, x.fgsh, x.fgsjc from xsht x where %9 order by x.htbh")
        .arg(round2(vehicle), round2(QStringLiteral("%1 / 1.17").arg(round2(vehicle))),
             round2(QStringLiteral("(coalesce(x.ygck, 0) - coalesce(x.xsjlj, 0)) / 1.17")),
             round2(QStringLiteral("x.zsfhjcb")), decoration, plates, rebates,
             round2(QStringLiteral(
                        "%1 + coalesce(x.bxlr, 0) + %2 + %3 + coalesce(x.qtfhj, 0) - coalesce(x.qtfcb, 0) + "
                        "coalesce(x.ajlr, 0) + %4")
                        .arg(vehicle, decoration, plates, rebates)),
             passing());
}

// 销售明细2: new-car contracts with a receiving line, their rebates by kind and the gift costs.
QString rebateList() {
    // Each joined table is first grouped to one row per VIN or contract; joined directly, several
    // lines would repeat the contract and multiply the sums. The inner join drops contracts whose
    // VIN has no receiving line, while the left joins leave null where there are no costs. In
    // htxscl, 'STD' lines go to std and all the rest, null rqlx included, to aak. fd tests ck for
    // 0 before dividing: ck 120000 and jj 108000 give 10.00.
    return QStringLiteral("select x.jxsh, x.jxsjc, x.kprq, r.ddrq, x.dph, c.aak as Aak, c.std as STD, x.cx, "
                          "x.xh, x.clys, x.ns, x.pzlx, "
                          "x.ck, case when coalesce(x.ck, 0) = 0 then 0 else %1 end as fd, x.jj, x.ygck, "
                          "coalesce(x.ygck, 0) - coalesce(x.jj, 0) as zcml_hs, %2 as zcml_bhs, x.jyf, "
                          "x.sjbxyhje, x.zszsf, x.cbgs, "
                          "x.sbyq, coalesce(x.sxj, 0) + coalesce(x.slp, 0) as qtcb, coalesce(x.jyf, 0) + "
                          "coalesce(x.sjbxyhje, 0) + "
                          "coalesce(x.zszsf, 0) + coalesce(x.sbyq, 0) + coalesce(x.sxj, 0) + coalesce(x.slp, "
                          "0) as zscb, x.sjjqx, "
                          "x.sjsyx, x.bxlr, x.zsfhj, x.zsfhjcb, x.zhlr, zx.zscbzx, bd.zscbbd, zx.zsfzx, "
                          "bd.zsfbd, x.ckf, x.jiajia, "
                          "x.fgsjc, x.fgsbxyj, x.htbh, x.yhmc, x.lxr, x.lxrdh, x.dz, x.xstj, x.xsy, x.memo "
                          "from v_xsht x inner join (select dph, max(ddrq) as ddrq from jxsrknr group by "
                          "dph) r on r.dph = x.dph "
                          "left join (select dph, sum(case when rqlx = 'STD' then coalesce(zcje1, 0) else 0 "
                          "end) as std, "
                          "sum(case when coalesce(rqlx, '') <> 'STD' then coalesce(zcje1, 0) else 0 end) as "
                          "aak from htxscl "
                          "where jxsh = :jxsh group by dph) c on c.dph = x.dph "
                          "left join (select htbh, sum(case when lb = '赠送' then coalesce(dj, 0) else 0 "
                          "end) as zscbzx, "
                          "sum(case when lb = '购买' then coalesce(dj, 0) else 0 end) as zsfzx from xshtzh "
                          "where jxsh = :jxsh "
                          "group by htbh) zx on zx.htbh = x.htbh "
                          "left join (select htbh, sum(case when clss = '本店' and lb = '赠送' then "
                          "coalesce(dj, 0) else 0 end) as "
                          "zscbbd, sum(case when clss = '本店' and lb = '购买' then coalesce(dj, 0) else 0 "
                          "end) as zsfbd from xszs "
                          "where jxsh = :jxsh group by htbh) bd on bd.htbh = x.htbh "
                          "where %3 and x.ywlx = '新车销售' order by x.kprq, x.htbh")
        .arg(round2(QStringLiteral("(x.ck - coalesce(x.jj, 0)) * 100 / x.ck")),
             round2(QStringLiteral("(coalesce(x.ygck, 0) - coalesce(x.jj, 0)) / 1.17")), passing());
}

// 装潢明细: the decoration lines with the after-sales system's material issues of the contract.
QString decorationList(bool issuedInRange) {
    // The issues are left joined, so a decoration line without one stays with null issue columns,
    // and one with several matching issues appears once for each. djhj takes the issued quantity
    // unless it is 0 or null: c.dj 50, c.sl 0 and z.sl 2 give 100. ml is worked out from the
    // line's own z.dj, not from the issue price shown as dj. With issuedInRange the test on c.llrq
    // also removes lines without an issue, since null is never between two dates, and :l1 and :l2
    // must then be bound.
    return QStringLiteral(
               "select z.htbh, x.yhmc, x.dph, x.xsy, coalesce(nullif(z.zsdm, ''), c.clh) as zsdm, z.mc, "
               "z.zslb, z.gg, "
               "%1 as dj, z.zdxsj, z.xsj, z.zkj, z.sl, c.sl as cksl, c.sl * c.dj as ckj, c.llrq as LLRQ, "
               "c.dj * (case when coalesce(c.sl, 0) <> 0 then c.sl else z.sl end) as djhj, z.zdxsj * z.sl as "
               "zdxsjhj, "
               "z.xsj * z.sl as xsjhj, z.zkj * z.sl as zkjhj, z.gss, %2 as ml, z.zkj * z.sl - z.zdxsj * z.sl "
               "as xscj, "
               "z.zkj * z.sl - z.xsj * z.sl as ceml, z.lb, z.fgsh, c.cldl as CLDL, z.gysmc, x.qyrq, x.kprq, "
               "x.jcrq, "
               "z.clss, z.memo from xszs z inner join xsht x on x.jxsh = z.jxsh and x.htbh = z.htbh "
               "left join (select s.xshtbh, w.clh, w.sl, w.dj, w.llrq, w.cldl from t_xs s inner join "
               "t_wts_cl w on "
               "w.fwzh = s.fwzh and coalesce(w.fc, '') = coalesce(s.fc, '') and w.wtsh = s.xsdh where s.fwzh "
               "= :jxsh) c "
               "on c.xshtbh = z.htbh and c.clh = z.zsdm where %3%4 order by z.htbh, z.zsdm")
        .arg(round2(QStringLiteral("c.dj")), round2(QStringLiteral("z.zkj * z.sl - z.dj * z.sl")), passing(),
             issuedInRange ? QStringLiteral(" and c.llrq between :l1 and :l2") : QString());
}

// Other-item lines of the passing contracts, each with two margins: ml against the cost dj and
// ceml against the price xsj. With zkj 90, xsj 80, dj 60 and sl 2, ml is 60.00 and ceml 20. The
// amounts aren't wrapped in coalesce, so a null in one leaves the margin null rather than 0.
QString otherList() {
    return QStringLiteral("select x.htbh, x.yhmc, x.dph, x.xsy, s.xmdm, s.mc, s.sl, s.xsj, s.dj, s.gss, "
                          "s.zkj, %1 as ml, s.lb, "
                          "s.fgsh, s.zslb, s.gg, s.gysmc, x.qyrq, x.kprq, x.jcrq, s.memo, s.zkj * s.sl - "
                          "s.xsj * s.sl as ceml "
                          "from shxm s inner join xsht x on x.jxsh = s.jxsh and x.htbh = s.htbh where %2 "
                          "order by x.htbh, s.xmdm")
        .arg(round2(QStringLiteral("s.zkj * s.sl - s.dj * s.sl")), passing());
}

// 销售策略明细: a strategy line joins every contract of the dealer with its number or its VIN.
QString strategyList() {
    // The filter sits in a subquery because its condition is written for the alias x, while the
    // outer contract is h. Two passing contracts with the same VIN both show the line. The test
    // for a blank s.dph keeps lines without a VIN from matching every contract that has none. The
    // inner join to the receiving lines also drops strategy lines whose VIN was not received.
    return QStringLiteral(
               "select h.htbh, h.yhmc, h.dph, s.cllb, s.zcbh, s.clmc, s.zcje6, s.zcje5, s.zcje4, s.zcje3, "
               "s.zcje2, s.zcje1, "
               "s.zc6, s.zc5, s.zc4, s.zc3, s.zc2, s.zc1, h.xsy, s.xsj, s.jj, h.yhje, h.ygck, h.cx, h.xh, "
               "h.clys, s.rqlx, "
               "r.ddrq, h.qyrq, h.kprq, h.jcrq, h.zszsf, h.qybt, h.zhbt, h.dkhbt, s.lb, h.bxyhje from htxscl "
               "s "
               "inner join (select dph, max(ddrq) as ddrq from jxsrknr group by dph) r on r.dph = s.dph "
               "inner join xsht h on h.jxsh = s.jxsh and (h.htbh = s.htbh or (coalesce(s.dph, '') <> '' and "
               "h.dph = s.dph)) "
               "where s.jxsh = :jxsh and h.htbh in (select x.htbh from xsht x where %1) order by h.htbh, "
               "s.zcbh")
        .arg(passing());
}

// Whether a name occurs within the dealer's short name (an empty one never does).
QString occursInShortName(const QString& column) {
    // Removing the name from the short name changes it only if the name occurs there: '东方' taken
    // from '东方一店' leaves '一店'. Unlike a like pattern, this gives % and _ in the column no special
    // meaning. The result is two conditions joined by and, without brackets, so it needs them if
    // it is ever placed beside an or.
    return QStringLiteral("coalesce(%1, '') <> '' and replace(cast(:jxsjc as varchar(100)), %1, '') <> "
                          "cast(:jxsjc as varchar(100))")
        .arg(column);
}

// Accessory sales whose customer source occurs in the dealer's short name. The contract filter
// sits inside the left join, so it decides only whether htbh is filled in; a sale without a
// passing contract is still listed. For that reason :dph is tested again on the sale itself. The
// settlement date is cut to its first ten characters so that a time after it doesn't push the last
// day out of the range. :j1 and :j2 occur only when settledInRange is set.
QString boutiqueList(bool settledInRange) {
    return QStringLiteral("select v.*, p.htbh from V_BoutiqueSales v left join (select x.htbh, x.dph from "
                          "xsht x where %1) p on "
                          "p.dph = v.\"车架号\" where %2 and (:dzdh = '' or v.\"对账单号\" like '%' || :dzdh "
                          "|| '%') and "
                          "(:dph = '' or v.\"车架号\" like '%' || :dph || '%')%3 order by v.\"结算日期\", "
                          "v.\"销售单号\"")
        .arg(passing(), occursInShortName(QStringLiteral("v.\"客源\"")),
             settledInRange ? QStringLiteral(" and substr(v.\"结算日期\", 1, 10) between :j1 and :j2")
                            : QString());
}

// Insurance records whose sxfwz occurs in the dealer's short name. As in boutiqueList(), the
// contract filter only fills in htbh, but here no date or VIN condition limits the records
// themselves.
QString insuranceCentreList() {
    return QStringLiteral(
               "select b.*, p.htbh from t_bxxx b left join (select x.htbh, x.dph from xsht x where %1) p on "
               "p.dph = b.dph where %2 order by b.tbrq, b.id")
        .arg(passing(), occursInShortName(QStringLiteral("b.sxfwz")));
}

// Stock against sales per series: 15 in stock and 10 sold give a cxb of 150.00. The query starts
// from the sales, so a series in stock without a passing contract doesn't appear, and one sold
// without stock shows a null kcs and a cxb of 0. The live form reads jxs_clkc; the other reads
// jxs_clkc_jc and needs :m1 and :m2 bound.
QString stockSales(bool live) {
    const QString stock =
        live ? QStringLiteral("select cx, count(dph) as kcs from jxs_clkc where jxsh = :jxsh group by cx")
             : QStringLiteral("select cx, count(dph) as kcs from jxs_clkc_jc where jxsh = :jxsh and yd "
                              "between :m1 and :m2 group by cx");
    return QStringLiteral(
               "select s.cx, k.kcs, s.xshts, case when coalesce(k.kcs, 0) = 0 or s.xshts = 0 then 0 else %1 "
               "end "
               "as cxb from (select x.cx, count(*) as xshts from xsht x where %2 group by x.cx) s left join "
               "(%3) k on k.cx = s.cx order by s.cx")
        .arg(round2(QStringLiteral("k.kcs * 100.00 / s.xshts")), passing(), stock);
}

// Returns each statement with its lookup name. The templates in t depend on the chosen date and
// are written out once per date kind; the plain statements at the end are added once, without a
// date suffix.
std::vector<std::pair<QByteArray, QString>> texts() {
    const QString sum = QStringLiteral("sum(coalesce(x.%1, 0)) as %2");
    // Some entries go beyond the common filter. by_ordering groups by the signing month whatever
    // the date kind and needs :q1 and :q2; its average skips contracts that aren't orders or lack
    // two eight-character dates, because the case yields null. by_guarantor lists only names found
    // in b_dbgs: dydbf 5000 at flbl 2 gives 100.00. by_supplier sums in a subquery so that its
    // rate can test for 0 first: 1000 less 600 and 100 gives 300, or 30.00.
    std::vector<std::pair<QByteArray, QString>> t = {
        {"sales_types",
         QStringLiteral("select distinct x.xslx from xsht x where %1 order by x.xslx").arg(passing())},
        {"by_day", QStringLiteral("select %1 as \"日期\", count(*) as \"订单数\"@types from xsht x where %2 "
                                  "group by x.@d order by x.@d")
                       .arg(dayText(QStringLiteral("x.@d")), passing())},
        {"by_month",
         QStringLiteral(
             "select %1 as \"月份\", count(*) as \"订单数\"@types from xsht x where %2 group by 1 order by 1")
             .arg(monthText(QStringLiteral("x.@d")), passing())},
        {"by_salesperson", grouped("xsy", QStringLiteral("count(*) as xsyhts"))},
        {"count", QStringLiteral("select count(*) as n from xsht x where %1").arg(passing())},
        {"by_source", grouped("xxly", QStringLiteral("count(*) as hts, %1 as bfb").arg(shareOfAll()))},
        {"by_status", grouped("zt", QStringLiteral("count(*) as zthts"), false)},
        {"by_payment", grouped("fkfs", QStringLiteral("count(*) as fkfshts"))},
        {"by_series", grouped("cx", QStringLiteral("count(*) as xhhts, %1 as xhbfb").arg(shareOfAll()))},
        {"by_model", grouped("xh", QStringLiteral("count(*) as xhhts, %1 as xhbfb").arg(shareOfAll()))},
        {"by_ordering",
         QStringLiteral("select %1 as yf, count(*) as xss, %2, %3 as dczq from xsht x where %4 and x.qyrq "
                        "between :q1 and :q2 "
                        "group by 1 order by 1")
             .arg(monthText(QStringLiteral("x.qyrq")),
                  countAndRate(QStringLiteral("x.gclx = '订车'"), "dcs", "dcl"),
                  round2(
                      QStringLiteral(
                          "avg(case when x.gclx = '订车' and length(x.jcrq) = 8 and length(x.qyrq) = 8 then "
                          "%1 - %2 end)")
                          .arg(DayNumberSql(QStringLiteral("x.jcrq")),
                               DayNumberSql(QStringLiteral("x.qyrq")))),
                  passing())},
        {"by_insurance", monthly(countAndRate(QStringLiteral("coalesce(x.bxf, 0) > 0"), "bxs", "bxl"))},
        {"by_plates", monthly(countAndRate(QStringLiteral("coalesce(x.spfwf, 0) > 0"), "sps", "spl"))},
        {"by_decoration",
         monthly(countAndRate(QStringLiteral("coalesce(x.zsfhjcb, 0) > 0"), "zhs", "zsl") +
                 QStringLiteral(", %1 as pjzhf").arg(round2(QStringLiteral("avg(coalesce(x.sjzsf, 0))"))))},
        {"by_loan", monthly(countAndRate(QStringLiteral("rtrim(x.fkfs) like '%按揭'"), "ajs", "ajl"))},
        {"stock_sales_live", stockSales(true)},
        {"stock_sales_month", stockSales(false)},
        {"by_insurer", grouped("cbgs",
                               QStringLiteral("count(*) as num, %1, %2, %3, %4, %5, %6, %7, %8, "
                                              "sum(coalesce(x.bxlr, 0)) as bxyj, case when "
                                              "sum(coalesce(x.bxfhj, 0)) = 0 then 0 else %9 end as lrl")
                                   .arg(sum.arg(QStringLiteral("ylf"), QStringLiteral("jqx")),
                                        sum.arg(QStringLiteral("bxf"), QStringLiteral("syx")),
                                        sum.arg(QStringLiteral("qtx"), QStringLiteral("qtx")),
                                        sum.arg(QStringLiteral("csryzrx"), QStringLiteral("csryzrx")),
                                        sum.arg(QStringLiteral("ybsr"), QStringLiteral("ybsr")),
                                        sum.arg(QStringLiteral("bxfhj"), QStringLiteral("bxfhj")),
                                        sum.arg(QStringLiteral("bxyhje"), QStringLiteral("bxyhje")),
                                        sum.arg(QStringLiteral("bxcb"), QStringLiteral("bxcb")),
                                        round2(QStringLiteral(
                                            "sum(coalesce(x.bxlr, 0)) * 100 / sum(coalesce(x.bxfhj, 0))"))),
                               true, "cbgs")},
        {"by_guarantor",
         QStringLiteral("select g.ajdw, g.num, g.dydbf, %1 as dbyj from (select x.ajdw, count(*) as num, "
                        "sum(coalesce(x.dydbf, 0)) as dydbf from xsht x where %2 and coalesce(x.ajdw, '') <> "
                        "'' group by x.ajdw) g "
                        "inner join b_dbgs d on d.jxsh = :jxsh and d.mc = g.ajdw order by g.ajdw")
             .arg(round2(QStringLiteral("g.dydbf * coalesce(d.flbl, 0) / 100")), passing())},
        {"by_bank",
         grouped("bank", QStringLiteral("count(*) as num, sum(coalesce(x.dkje, 0)) as dkje"), true, "bank")},
        {"by_supplier",
         QStringLiteral(
             "select t.gysmc, t.zsfhj, t.zsfcb, t.gss, t.zsfhj - t.zsfcb - t.gss as lr, case when t.zsfhj = "
             "0 then 0 "
             "else %1 end as lrl from (select z.gysmc, sum(coalesce(z.zkj, 0) * coalesce(z.sl, 0)) as zsfhj, "
             "sum(coalesce(z.dj, 0) * coalesce(z.sl, 0)) as zsfcb, sum(coalesce(z.gss, 0)) as gss from xszs "
             "z "
             "inner join xsht x on x.jxsh = z.jxsh and x.htbh = z.htbh where %2 and coalesce(x.zsfhjcb, 0) > "
             "0 "
             "group by z.gysmc) t order by t.gysmc")
             .arg(round2(QStringLiteral("(t.zsfhj - t.zsfcb - t.gss) * 100.0 / t.zsfhj")), passing())},
        {"margins", marginList()},
        {"sales1", salesList()},
        {"sales2", rebateList()},
        {"insurance",
         QStringLiteral("select x.* from xsht x where %1 and coalesce(x.cbgs, '') <> '' order by x.htbh")
             .arg(passing())},
        {"decoration", decorationList(false)},
        {"decoration_issued", decorationList(true)},
        {"other", otherList()},
        {"strategy", strategyList()},
        {"boutique", boutiqueList(false)},
        {"boutique_settled", boutiqueList(true)},
        {"insurance_centre", insuranceCentreList()},
    };
    std::vector<std::pair<QByteArray, QString>> out;
    for (OrderDate date :
         {OrderDate::Signing, OrderDate::Invoicing, OrderDate::Delivery, OrderDate::Closing}) {
        const QString column = OrderDateColumn(date);
        // jssj can be longer than the eight characters of a day, and a longer text sorts after its
        // own prefix: '202403311530' is greater than '20240331'. A plain between would therefore
        // lose the last day, so the upper bound compares only the first eight characters. The
        // lower bound needs no cut for the same reason.
        const QString range = date == OrderDate::Closing
                                  ? QStringLiteral("x.jssj >= :d1 and substr(x.jssj, 1, 8) <= :d2")
                                  : QStringLiteral("x.%1 between :d1 and :d2").arg(column);
        for (const auto& [name, text] : t) {
            // replace() changes the string in place, so it works on a copy; the template must keep
            // its marks for the next date kind.
            QString s = text;
            s.replace(QLatin1String("@range"), range).replace(QLatin1String("@d"), column);
            // Gives keys such as "by_day:qyrq", the form that OrderSql() puts together.
            out.emplace_back(name + ':' + column.toLatin1(), s);
        }
    }
    // The lists of the filter, the receipts' contract and the salesperson-by-model matrix.
    out.emplace_back("series", QStringLiteral("select distinct cx from xsht where jxsh = :jxsh order by cx"));
    out.emplace_back("salespeople",
                     QStringLiteral("select distinct xsy from xsht where jxsh = :jxsh order by xsy"));
    // The two name lists are not limited to the dealer and take no parameters.
    out.emplace_back("sales_type_names", QStringLiteral("select mc from b_xslx"));
    out.emplace_back("channel_names", QStringLiteral("select mc from b_xstj"));
    out.emplace_back("contract", QStringLiteral("select * from xsht where jxsh = :jxsh and htbh = :htbh"));
    // The procedure receives the dates itself, so the text has no @range and one copy serves all
    // date kinds. The arguments are passed by position, so their order must stay that of the
    // procedure.
    out.emplace_back(
        "matrix", QStringLiteral("exec sp_xsht_fgs_xsy :rqbz, :d1, :d2, :jxsh, :fgsh, :cx, '', :zt, :cwzt, "
                                 ":ywlx, :xslx"));
    return out;
}

} // namespace

// The returned name is used twice, as a column in the SQL and as the suffix of the statement key,
// so changing one changes both. Closing leaves the switch and takes the final return, which also
// covers a value outside the enumeration.
QString OrderDateColumn(OrderDate date) {
    switch (date) {
    case OrderDate::Signing:
        return QStringLiteral("qyrq");
    case OrderDate::Invoicing:
        return QStringLiteral("kprq");
    case OrderDate::Delivery:
        return QStringLiteral("jcrq");
    case OrderDate::Closing:
        break;
    }
    return QStringLiteral("jssj");
}

const StatementSet& OrderStatisticsStatements() {
    // The static reference is set on the first call and reused afterwards. The lambda is called on
    // the spot, so KeptStatementSet() receives the finished texts and not a function.
    static const StatementSet& set = KeptStatementSet("reports", [] {
        StatementTexts v;
        for (const auto& [name, text] : texts()) {
            // The sets prepared by the tests hold the per-type counts without types.
            QString s = text;
            // Removing @types leaves a by_day or by_month text that runs as it stands, with only
            // the count of all orders. The texts are stored as UTF-8 because they hold Chinese
            // names and values.
            v.emplace_back(name, s.replace(QLatin1String("@types"), QString()).toUtf8());
        }
        return v;
    }());
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(OrderStatisticsStatements);

// Fetches the text of one summary or list for a date kind: "by_month" with Signing looks up
// "by_month:qyrq". The tab must be a name from the dated templates; the plain statements such as
// "series" or "matrix" have no suffix and can't be reached this way.
QString OrderSql(const char* tab, OrderDate date) {
    const QByteArray name = QByteArray(tab) + ':' + OrderDateColumn(date).toLatin1();
    return OrderStatisticsStatements().text(name.constData());
}

// Adds one count per sales type to the day or month summary and appends the matching parameters
// t1, t2 and so on to params; the caller still binds those of the filter. An empty list returns
// the stored text unchanged. A contract whose xslx is null or not in the list counts only in the
// total.
QString OrderCountsByTypeSql(bool byMonth, OrderDate date, const QStringList& types, Params* params) {
    QString sql = OrderSql(byMonth ? "by_month" : "by_day", date);
    QString columns;
    for (qsizetype i = 0; i < types.size(); ++i) {
        const QString param = QStringLiteral("t%1").arg(i + 1);
        // A copy, because doubling the quotes for the column heading changes it, while the value
        // bound below must stay as it is in the data.
        QString name = types[i];
        // The type is compared through a parameter but has to be written into the text as a
        // heading, where a double quote inside a quoted name is doubled. Both marks are filled in
        // one call, so a type containing something like %1 is not taken for a mark.
        columns += QStringLiteral(", sum(case when x.xslx = :%1 then 1 else 0 end) as \"%2\"")
                       .arg(param, name.replace(QLatin1Char('"'), QStringLiteral("\"\"")));
        params->append({param, types[i]});
    }
    // The type columns follow the count of all orders.
    const QString count = QStringLiteral("count(*) as \"订单数\"");
    // Finds the place by the exact wording of the count column, since @types has already been
    // removed; the by_day and by_month templates must keep that wording. The new columns come
    // after the first one, so "group by 1 order by 1" in by_month still means the month.
    return sql.replace(sql.indexOf(count), count.size(), count + columns);
}

} // namespace tarvik
