/*
 * Keeps the SQL of the stock forms as one table of named texts; callers fetch a statement by key
 * through StockSql and bind its :name parameters themselves. Some texts are complete and run as
 * they stand, such as the inserts and updates. Others are beginnings: kc_search ends inside its
 * where clause, and LoadStockDrill adds conditions to it through QueryBuilder. A few call a server
 * procedure with exec and pass its arguments by position. Nothing here opens a query or looks at a
 * result; the table is built once and not changed afterwards.
 */
#include "stock/kcsql.h"

namespace tarvik {

// The shape of several texts is part of their contract. The statistics cut kctj_kw, kctj_cx,
// kctj_xh, kctj_wlh and kctj_acx at the first " group by " and insert the filter there, so those
// words need single blanks around them and no earlier grouping in a subquery, and the part before
// them must be able to take a further "and". Texts without grouping that receive conditions, such
// as kc_search, kctj_ages and kctj_alert_rows, must likewise end inside the outer where clause,
// without an order by. In the share columns, 3 vehicles with :total 8 give 37.50.
const StatementSet& StockStatements() {
    // Some texts build on others. For a new chassis kcimp_record must run before kcimp_stock,
    // which copies the row out of clmxzk; kcimp_stock_after then fills fgsh, ysr, ysrksj, xsj, jj
    // and zt, which the copy leaves out. jjtz_append numbers its own row: a highest bh of 3 gives
    // 4, and with no earlier row the aggregate still returns one row, numbered 1. A group by there
    // would insert nothing for a first change. In kc_tree_click coalesce keeps rows whose zt is
    // null. The lskc_ratio texts join only groups present on both sides, so the divisor is at
    // least 1.
    static const StatementSet set(
        "stock",
        {
            // the picker
            {"kc_tree_rows", "select distinct cx, xh, ys from jxs_clkc where jxsh = :jxsh"},
            {"kc_search", "select * from jxs_clkc where jxsh = :jxsh"},
            // Other dealers of the same brand; a dealer without brand compares as empty.
            {"kc_other_dealers",
             "select * from jxs_clkc where jxsh in (select jxsh from jxsk where coalesce(CP, '') = :brand)"},
            {"kc_tree_click", "select * from jxs_clkc where jxsh = :jxsh and coalesce(zt, '') <> '1' and "
                              "coalesce(zt, '') <> '2'"},
            {"kc_open_contract", "select 1 as found from xsht where dph = :dph and zt = '0' limit 1"},
            {"kc_values_pp", "select distinct pp from jxs_clkc where jxsh = :jxsh order by pp"},
            {"kc_values_cx", "select distinct cx from jxs_clkc where jxsh = :jxsh order by cx"},
            {"kc_values_xh", "select distinct xh from jxs_clkc where jxsh = :jxsh order by xh"},
            {"kc_values_ys", "select distinct ys from jxs_clkc where jxsh = :jxsh order by ys"},
            {"kc_values_pzlx", "select distinct pzlx from jxs_clkc where jxsh = :jxsh order by pzlx"},
            // the stock list and its statistics
            {"kc_hidden_right",
             "select 1 as found from czygn_jxs where bmdm = :jxsh and czydm = :czydm and gndm = 'B050313'"},
            {"kc_dealer_count", "select count(*) as zkcs from jxs_clkc where jxsh = :jxsh"},
            {"kc_series_alert_days", "select bjts from cx where jxsh = :jxsh and cx = :cx"},
            {"kc_series_of_brand", "select distinct cx from jxs_clkc where jxsh = :jxsh"},
            {"kc_models_of_series", "select distinct xh from jxs_clkc where jxsh = :jxsh"},
            {"kc_band_names",
             "select distinct fa from klts_jxs where jxsh = :jxsh and coalesce(fa, '') <> '' order by fa"},
            {"kc_band", "select ts, ts2 from klts_jxs where jxsh = :jxsh and fa = :fa"},
            {"kc_bands", "select * from klts_jxs where jxsh = :jxsh order by fa, ts"},
            {"kc_price_like",
             "select * from jxs_clkc where jxsh = :jxsh and wlh in (select wlh from pzjg where "
             "cast(xsj as varchar(40)) like :xsj)"},
            {"kc_delete", "exec deljxskc_jxsd_sp :dph, :czy, :sj, :memo"},
            {"kctj_kw", "select kw, count(*) as kwkcs, cast(round(cast(count(*) * 100.0 / :total as "
                        "numeric(18,6)), 2) as numeric(18,2)) as kwbfb from "
                        "jxs_clkc where jxsh = :jxsh group by kw"},
            {"kctj_cx", "select cx, count(*) as cxkcs, cast(round(cast(count(*) * 100.0 / :total as "
                        "numeric(18,6)), 2) as numeric(18,2)) as cxbfb from "
                        "jxs_clkc where jxsh = :jxsh group by cx"},
            {"kctj_xh", "select xh, count(*) as xhkcs, cast(round(cast(count(*) * 100.0 / :total as "
                        "numeric(18,6)), 2) as numeric(18,2)) as xhbfb from "
                        "jxs_clkc where jxsh = :jxsh group by xh"},
            {"kctj_wlh", "select wlh, count(*) as wlhkcs, cast(round(cast(count(*) * 100.0 / :total as "
                         "numeric(18,6)), 2) as numeric(18,2)) as wlhbfb from "
                         "jxs_clkc where jxsh = :jxsh group by wlh"},
            {"kctj_ages", "select cx, xh, ysrksj from jxs_clkc where jxsh = :jxsh"},
            {"kctj_alert_rows", "select cx, ysrksj, (select max(a.bjts) from cx a where a.jxsh = "
                                "jxs_clkc.jxsh and a.cx = jxs_clkc.cx) "
                                "as bjts from jxs_clkc where jxsh = :jxsh and exists (select 1 from cx a "
                                "where a.jxsh = jxs_clkc.jxsh "
                                "and a.cx = jxs_clkc.cx and a.bjts is not null)"},
            {"kctj_acx",
             "select cx, ys, trim(cx) || trim(ys) as zd, count(*) as cxkcs from jxs_clkc where jxsh = :jxsh "
             "group by cx, ys order by cx, ys"},
            {"kctj_outlets", "exec sp_jxs_clkc_fgs :jxsh, :fgsh, :cx, :xh"},
            // stock moves
            {"yk_empty", "select * from ykjl where 1=0"},
            {"yk_search", "select * from ykjl where jxsh = :jxsh"},
            {"yk_of_vehicle", "select * from ykjl where jxsh = :jxsh and dph = :dph order by zyh"},
            {"yk_outlets", "select distinct fgsh from jxs_fgs where jxsh = :jxsh order by fgsh"},
            {"yk_outlet_names", "select fgsjc from jxs_fgs where jxsh = :jxsh order by fgsh"},
            {"yk_outlet_of_name", "select fgsh from jxs_fgs where jxsh = :jxsh and fgsjc = :fgsjc"},
            {"yk_locations", "select distinct kw from jxs_clkc where jxsh = :jxsh order by kw"},
            {"yk_warehouses", "select distinct ck from jxs_clkc where jxsh = :jxsh order by ck"},
            {"yk_number", "exec sp_getzyh 'ykjl', :prefix, :jxsh"},
            {"yk_confirm", "exec wx_ykqr :zyh, :jxsh, :czy, :sj"},
            // purchase-price change log
            {"jjtz_append",
             "insert into cljjtz (jxsh, dph, bh, jj, tzjj, rq, tzrq, czymc, rkrq, memo) select cast(:jxsh as "
             "varchar(10)), "
             "cast(:dph as varchar(20)), "
             "case when coalesce(max(bh), 0) > 0 then max(bh) + 1 else 1 end, cast(:jj as numeric(18,2)), "
             "cast(:tzjj as numeric(18,2)), :rq, :rq, :czymc, "
             ":rkrq, '' from cljjtz where jxsh = :jxsh and dph = :dph"},
            {"jjtz_of_vehicle", "select * from cljjtz where jxsh = :jxsh and dph = :dph order by bh"},
            // the stock vehicle edit
            {"kcnr_option_names",
             "select mc, zsdm from b_zscl where (jxsh = :jxsh or coalesce(jxsh, '') = '') and "
             "coalesce(trim(zsdm), '') <> ''"},
            {"kcnr_salespeople", "select distinct czymc from czy_jxs where jxsh = :jxsh and zt = '1'"},
            // A stock row as the edit leaves it, found by the dealer and chassis it was read with.
            {"kcnr_save_stock",
             "update jxs_clkc set pp = :pp, cx = :cx, xh = :xh, ys = :ys, pzlx = :pzlx, xzj = :xzj, xzf = "
             ":xzf, "
             "bsxh = :bsxh, hgzh = :hgzh, fdjh = :fdjh, scrq = :scrq, ysrksj = :ysrksj, kw = :kw, jj = :jj, "
             "xsj = :xsj, wddbj = :wddbj, xsjlj = :xsjlj, zdxsj = :zdxsj, fklx = :fklx, sfxyc = :sfxyc, "
             "sffph = :sffph, sffprq = :sffprq, sfcpzq = :sfcpzq, sfzt = :sfzt, sfszrq = :sfszrq, "
             "sfjsrq = :sfjsrq, clsdsj = :clsdsj, ddrq = :ddrq, jcr = :jcr, jcrq = :jcrq, ysfs = :ysfs, "
             "jyf = :jyf, tcf = :tcf, cjckrq = :cjckrq, cjckr = :cjckr, xsy = :xsy, clyx = :clyx, clyc = "
             ":clyc, "
             "yjxsh = :yjxsh, sch = :sch, bsh = :bsh, jkgd = :jkgd, jksjd = :jksjd, clsq = :clsq, memo = "
             ":memo, "
             "bz = :bz, xzjms = :xzjms where jxsh = :read_jxsh and dph = :read_dph"},
            {"kcnr_carry_receiving", "update jxsrknr set fdjh = :fdjh, xzj = :xzj, pzlx = :pzlx, ddrq = "
                                     ":ddrq, bsxh = :bsxh, hgzh = :hgzh, "
                                     "scrq = :scrq, sfxyc = :sfxyc, fklx = :fklx, yjxsh = :yjxsh, kw = :kw, "
                                     "jj = :jj, xsy = :xsy, kdrq = :rkrq, "
                                     "jcr = :jcr, jcrq = :jcrq, ysfs = :ysfs, sch = :sch, bsh = :bsh, jkgd = "
                                     ":jkgd, jksjd = :jksjd, memo = :bz "
                                     "where dph = :dph"},
            {"kcnr_carry_snapshot", "update jxs_clkc_day set ddrq = :ddrq, rkrq = :rkrq where dph = :dph"},
            {"kcnr_carry_record",
             "update clmxzk set fdjh = :fdjh, xzj = :xzj, pzlx = :pzlx, memo = :bz, bsxh = :bsxh, hgzh = "
             ":hgzh, "
             "jxsysrq = :rkrq, scrq = :scrq, sfxyc = :sfxyc, sffph = :sffph, sffprq = :sffprq, sfzt = :sfzt, "
             "sfszrq = :sfszrq, sfjsrq = :sfjsrq, fklx = :fklx, xzf = :xzf, yjxsh = :yjxsh where dph = :dph"},
            {"kcnr_carry_contract",
             "update xsht set fdjh = :fdjh, xzj = :xzj, pzlx = :pzlx, jj = :jj, bsxh = :bsxh, hgzh = :hgzh, "
             "xzf = :xzf, yjxsh = :yjxsh where dph = :dph"},
            // historical stock
            {"lskc_month", "select * from jxs_clkc_jc where jxsh = :jxsh"},
            {"lskc_day", "select * from jxs_clkc_day where jxsh = :jxsh"},
            {"lskc_ratio_cx",
             "select s.jxsh, s.cx, s.n / k.n as cxb from (select jxsh, cx, count(*) as n from xsht where "
             "jxsh = "
             "cast(:jxsh as varchar(10)) and kprq >= cast(:ksrq as varchar(8)) and kprq <= cast(:jsrq as "
             "varchar(8)) "
             "group by jxsh, cx) s join (select jxsh, cx, count(*) as n from jxs_clkc_day where jxsh = "
             "cast(:jxsh as varchar(10)) and rq = cast(:jsrq as varchar(8)) group by jxsh, cx) k on "
             "trim(k.jxsh) = trim(s.jxsh) and k.cx = s.cx order by s.cx"},
            {"lskc_ratio_xh",
             "select s.jxsh, s.cx, s.xh, s.n / k.n as cxb from (select jxsh, cx, xh, count(*) as n from xsht "
             "where "
             "jxsh = cast(:jxsh as varchar(10)) and kprq >= cast(:ksrq as varchar(8)) and kprq <= cast(:jsrq "
             "as "
             "varchar(8)) group by jxsh, cx, xh) s join (select jxsh, cx, xh, count(*) as n from "
             "jxs_clkc_day where "
             "jxsh = cast(:jxsh as varchar(10)) and rq = cast(:jsrq as varchar(8)) group by jxsh, cx, xh) k "
             "on "
             "trim(k.jxsh) = trim(s.jxsh) and k.cx = s.cx and k.xh = s.xh order by s.cx, s.xh"},
            {"lskc_ratio_ys", "select s.jxsh, s.cx, s.xh, s.ys, s.n / k.n as cxb from (select jxsh, cx, xh, "
                              "clys as ys, count(*) as n "
                              "from xsht where jxsh = cast(:jxsh as varchar(10)) and kprq >= cast(:ksrq as "
                              "varchar(8)) and kprq <= "
                              "cast(:jsrq as varchar(8)) group by jxsh, cx, xh, clys) s join (select jxsh, "
                              "cx, xh, ys, count(*) as n "
                              "from jxs_clkc_day where jxsh = cast(:jxsh as varchar(10)) and rq = cast(:jsrq "
                              "as varchar(8)) group by "
                              "jxsh, cx, xh, ys) k on trim(k.jxsh) = trim(s.jxsh) and k.cx = s.cx and k.xh = "
                              "s.xh and k.ys = s.ys "
                              "order by s.cx, s.xh, s.ys"},
            // the stock import
            {"kcimp_known", "select count(*) as n from clmxzk where dph = :dph"},
            {"kcimp_record", "insert into clmxzk (jxsh, wlh, cx, xh, ys, ns, dph, fdjh, bsxh, hgzh, pch, "
                             "szck, kw, jj, pzlx, scrq, "
                             "xzj, memo, sfxyc, sffph, sfcpzq, sffprq, sfzt, sfszrq, sfjsrq, pp) values "
                             "(:jxsh, :wlh, :cx, :xh, :ys, "
                             ":ns, :dph, :fdjh, :bsxh, :hgzh, :pch, :ck, :kw, :jj, :pzlx, :scrq, :xzj, :bz, "
                             ":sfxyc, :sffph, :sfcpzq, "
                             ":sffprq, :sfzt, :sfszrq, :sfjsrq, :pp)"},
            {"kcimp_stock", "insert into jxs_clkc (jxsh, xszyh, wlh, cx, xh, ys, ns, dph, fdjh, bsxh, hgzh, "
                            "pch, pzlx, scrq, ck, kw, "
                            "xzj, bz, sfxyc, sffph, sfcpzq, sffprq, sfzt, sfszrq, sfjsrq, pp) select jxsh, "
                            "xszyh, wlh, cx, xh, ys, "
                            "ns, dph, fdjh, bsxh, hgzh, pch, pzlx, scrq, szck, kw, xzj, memo, sfxyc, sffph, "
                            "sfcpzq, sffprq, sfzt, "
                            "sfszrq, sfjsrq, pp from clmxzk where dph = :dph"},
            {"kcimp_stock_after",
             "update jxs_clkc set fgsh = :fgsh, ysr = :ysr, ysrksj = :ysrksj, xsj = :xsj, jj = :jj, zt = '0' "
             "where dph = :dph and jxsh = :jxsh"},
            {"kcimp_update", "update jxs_clkc set dph = :dph, wlh = :wlh, cx = :cx, xh = :xh, pzlx = :pzlx, "
                             "ys = :ys, ns = :ns, "
                             "fdjh = :fdjh, bsxh = :bsxh, hgzh = :hgzh, scrq = :scrq, ck = :ck, kw = :kw, "
                             "ysr = :ysr, ysrksj = "
                             ":ysrksj, xsj = :xsj, jj = :jj, xzj = :xzj, pch = :pch, fgsh = :fgsh, bz = :bz, "
                             "sfxyc = :sfxyc, sffph = "
                             ":sffph, sffprq = :sffprq, sfcpzq = :sfcpzq, sfzt = :sfzt, sfszrq = :sfszrq, "
                             "sfjsrq = :sfjsrq, pp = :pp "
                             "where dph = :dph and jxsh = :jxsh"},
        });
    // Hands out a reference to the one set, so StockSql can be called for every query without
    // copying the table, and the reference stays valid until static objects are destroyed at
    // program end. Callers give the keys as plain strings, as RunStockStatistic does with
    // "kctj_kw", so the compiler does not notice a renamed or removed entry and its callers must
    // be changed along with it. The same goes for parameter names: renaming :jxsh in one text
    // would leave its callers binding the old name.
    return set;
}
// Passes the function and not a set object. The static inside it is built by whichever call comes
// first, so it does not matter whether this registration or a static object in another translation
// unit asks earlier. A plain global set would depend on the initialisation order between
// translation units, which the language leaves open. If first calls come from several threads at
// once, the language lets one build the set while the others wait.
TARVIK_REGISTER_STATEMENT_SET(StockStatements);

} // namespace tarvik
