/*
 * Holds the SQL of the organisation reports as one set of named statements, so that the forms ask
 * for a statement by name and bind its colon parameters. The set is built on first use and
 * registered at the end. The evaluation statistics share one condition, kept in a macro and pasted
 * into each of them, so that the groupings by company, representative, quarter, province, city and
 * item all count the same headers. A change to that condition therefore reaches all of them and
 * the item detail at once.
 */
#include "organisation/reportsql.h"

namespace tarvik {

// The condition of the evaluation statistics over the headers m: the range, the dealer matched whole,
// the company and the representative at the start of their codes, the outlets of a province or city
// by their dealer number.
#define TARVIK_LCKH_SCOPE                                                                                    \
    "m.rq >= :from and m.rq <= :to and m.fwzh = :jxsh and (:xsgsdm = '' or m.xsgsdm like :xsgsdm || '%') "   \
    "and (:swdb = '' or m.swdb like :swdb || '%') "                                                          \
    "and (:szsf = '' or m.fwzh in (select jxsh from jxsk where rtrim(szsf) = :szsf)) "                       \
    "and (:szcs = '' or m.fwzh in (select jxsh from jxsk where rtrim(szcs) = :szcs))"

// The shared condition expects lckhml under the alias m and all its parameters bound. A filter is
// switched off by an empty string, not by null: a null makes both halves of its "or" unknown, and
// no row comes back. Company and representative match as prefixes, so "01" finds "01" and "0102".
// Province and city are compared with the right-trimmed column, so their parameters must come
// without trailing blanks. They go through a subquery on jxsk, so they add no rows to the sums.
const StatementSet& ReportStatements() {
    // The "1 = 0" statements return columns but no rows, which gives a form an empty dataset of
    // the right shape. The lckh_search text already has its "where", so added conditions start
    // with "and". In the statistics, scores of 80 and 90 give num 2, zf 170 and pjf 85.00; a
    // header with a null score counts in num but not in the average. Province and city groupings
    // join jxsk, so headers whose dealer is not in it drop out. Items are joined to headers by
    // both fwzh and bh. Remittances compare the first eight characters of dksj, which keeps
    // entries of the last day in range.
    static const StatementSet set(
        "organisation reports",
        {
            // the work numbers: "yyyymm" and four digits; the order numbers: "yymm" and five digits
            {"work_number", "exec sp_getzyh :kind, :prefix, :jxsh"},
            {"order_number", "exec sp_getddh :kind, :yymm, :jxsh"},
            // competitor monitoring
            {"jzppjc_search", "select * from jzppjc where jxsh = :jxsh"},
            {"jzppjc_empty", "select * from jzppjc where 1 = 0"},
            // violation and document-reissue reports
            {"wgjbbg_search", "select * from wgjbbg where jxsh = :jxsh and jbrq >= :from and jbrq <= :to"},
            {"wgjbbg_empty", "select * from wgjbbg where 1 = 0"},
            {"sczlbb_search", "select * from sczlbbbg where jxsh = :jxsh and rq >= :from and rq <= :to"},
            {"sczlbb_empty", "select * from sczlbbbg where 1 = 0"},
            // secondary-outlet applications and market analysis reports
            {"fgssq_empty", "select * from fgssqml where 1 = 0"},
            {"scfx_search", "select * from jxs_scfxbg where jxsh = :jxsh"},
            {"scfx_empty", "select * from jxs_scfxbg where 1 = 0"},
            // market reports
            {"zdscxxfk_search", "select * from zdscxxfk where jxsh = :jxsh"},
            {"zdscxxfk_empty", "select * from zdscxxfk where 1 = 0"},
            {"zdscxxfk_delete", "delete from zdscxxfk where jxsh = :jxsh and bgh = :bgh"},
            // operation evaluations: the lists' starts; their conditions are added by the form
            {"lckh_search", "select * from lckhml where rq >= :from and rq <= :to and fwzh = :jxsh"},
            {"lckh_items", "select * from lckhnr where fwzh = :fwzh and bh = :bh order by fwzh, bh, xmbh"},
            {"lckh_quarter_count",
             "select count(*) as n from lckhml where fwzh = :fwzh and nf = :nf and jd = :jd"},
            {"lckh_companies",
             "select distinct xsgsdm from xsgsk where coalesce(xsgsdm, '') <> '' order by xsgsdm"},
            {"lckh_representatives",
             "select distinct swdb from jxssqk where coalesce(swdb, '') <> '' order by swdb"},
            {"lckh_provinces", "select distinct szsf from jxsk where coalesce(szsf, '') <> '' order by szsf"},
            {"lckh_cities", "select distinct szcs from jxsk where coalesce(szcs, '') <> '' order by szcs"},
            // the statistics: per group the count, the sum and the average of the scores, the highest sum
            // first; an empty company, representative, province or city adds no condition
            {"lckh_by_company",
             "select m.xsgsdm, count(*) as num, sum(m.zf) as zf, cast(avg(m.zf) as numeric(18,2)) as pjf "
             "from lckhml m where " TARVIK_LCKH_SCOPE " group by m.xsgsdm order by zf desc"},
            {"lckh_by_representative",
             "select m.swdb, count(*) as num, sum(m.zf) as zf, cast(avg(m.zf) as numeric(18,2)) as pjf "
             "from lckhml m where " TARVIK_LCKH_SCOPE " group by m.swdb order by zf desc"},
            {"lckh_by_quarter",
             "select m.nf, m.jd, count(*) as num, sum(m.zf) as zf, cast(avg(m.zf) as numeric(18,2)) as pjf "
             "from lckhml m where " TARVIK_LCKH_SCOPE " group by m.nf, m.jd order by zf desc"},
            {"lckh_by_province",
             "select k.szsf, count(*) as num, sum(m.zf) as zf, cast(avg(m.zf) as numeric(18,2)) as pjf "
             "from lckhml m join jxsk k on m.fwzh = k.jxsh where " TARVIK_LCKH_SCOPE
             " group by k.szsf order by zf desc"},
            {"lckh_by_city",
             "select k.szcs, count(*) as num, sum(m.zf) as zf, cast(avg(m.zf) as numeric(18,2)) as pjf "
             "from lckhml m join jxsk k on m.fwzh = k.jxsh where " TARVIK_LCKH_SCOPE
             " group by k.szcs order by zf desc"},
            {"lckh_by_item", "select n.xmbh, n.xmmc, count(*) as num, sum(n.df) as zf, sum(n.pfbz) as bzf, "
                             "cast(avg(n.df) as numeric(18,2)) as pjf from lckhnr n join lckhml m on n.fwzh "
                             "= m.fwzh and n.bh = m.bh "
                             "where " TARVIK_LCKH_SCOPE " group by n.xmbh, n.xmmc order by zf desc"},
            {"lckh_item_detail", "select n.* from lckhnr n join lckhml m on n.fwzh = m.fwzh and n.bh = m.bh "
                                 "where n.xmbh = :xmbh and " TARVIK_LCKH_SCOPE " order by n.fwzh, n.bh"},
            {"lckh_not_evaluated",
             "select q.xsgsdm, q.swdb, k.jxsh, k.jxsjc from jxsk k left join jxssqk q on q.jxsh = k.jxsh "
             "where k.jxsh = :jxsh and k.jxsh not in (select fwzh from lckhml where rq >= :from and rq <= "
             ":to)"},
            // remittances
            {"cwdk_search", "select * from cwdk where jxsh = :jxsh and substr(dksj, 1, 8) >= :from and "
                            "substr(dksj, 1, 8) <= :to"},
            {"cwdk_empty", "select * from cwdk where 1 = 0"},
            // test-drive car applications with their two vehicle lists
            {"scsjml_search", "select * from scsjml where jxsh = :jxsh and sqrq >= :from and sqrq <= :to"},
            {"scsjml_empty", "select * from scsjml where 1 = 0"},
            {"scsjnrlc_lines", "select * from scsjnrlc where zyh = :zyh"},
            {"scsjnrxc_lines", "select * from scsjnrxc where zyh = :zyh"},
            {"scsj_company", "select xsgsdm, fxc, swdb, sqcx from view_xsgs where jxsh = :jxsh"},
            {"scsj_vehicle", "select dph, xh, clys from khda where rtrim(dph) = :dph"},
            {"scsj_models", "select distinct xh from pzjg where coalesce(rtrim(sqcx), '') <> '' "
                            "and :sqcx like '%' || rtrim(sqcx) || '%' order by xh"},
            {"scsj_colours", "select distinct ys from pzjg where rtrim(xh) = :xh order by ys"},
            // staff salaries
            {"zyxj_search", "select * from zyxzb where jxsh = :jxsh"},
            {"zyxj_month",
             "select * from zyxzb where yd = :yd and jxsh = :jxsh and coalesce(fgsh, '') = :fgsh"},
            {"zyxj_staff", "select zydm, zymc, jbgz, fgsh from zyxx where zbbz = '2' and fwzh = :jxsh"},
            {"zyxj_has_row",
             "select count(*) as n from zyxzb where jxsh = :jxsh and yd = :yd and rtrim(zydm) = :zydm"},
            {"zyxj_insert", "insert into zyxzb (yd, jxsh, jxsjc, fgsh, fgsjc, zydm, zymc, jbgz) "
                            "values (:yd, :jxsh, :jxsjc, :fgsh, :fgsjc, :zydm, :zymc, :jbgz)"},
            {"zyxj_staff_code",
             "select zydm from zyxx where zbbz = '2' and rtrim(zymc) = :zymc and fwzh = :jxsh"},
        });
    // In scsj_models the comparison runs backwards: the parameter is the longer text and each
    // row's sqcx is looked for inside it, so "A,B" finds the rows of "A" and of "B". Rows with a
    // blank sqcx are excluded first, because their pattern would be "%%" and match everything. For
    // salaries, zyxj_has_row tells whether a person already has a row for the month, since
    // zyxj_insert makes no such check itself. Its staff code is compared trimmed, so :zydm needs
    // to be trimmed too.
    return set;
}
// The macro is given the function, not the set. As the set is a local static, it is built whenever
// it is first asked for, whatever the order in which the globals of different source files are
// initialised.
TARVIK_REGISTER_STATEMENT_SET(ReportStatements);

} // namespace tarvik
