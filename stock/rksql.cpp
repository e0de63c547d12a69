/*
 * Keeps the SQL of receiving in one set of named statements, which other code fetches by name
 * through ReceivingSql and fills with values for the colon-marked parameters. Some texts are only
 * a beginning: rktj_detail ends after its dealer condition, and the statistics form adds period,
 * outlet and chassis terms to it and may wrap the result in a grouping query. A text extended in
 * this way must keep its where clause last, with no order by or limit after it. The names are
 * plain strings, so renaming one means changing the places that ask for it as well.
 */
#include "stock/rksql.h"

namespace tarvik {

// The set is a local static: it is built on the first call, once even when several threads arrive
// together, and later calls return the same object. Code that runs before main can therefore use
// it without depending on the order in which source files are initialised.
const StatementSet& ReceivingStatements() {
    // The statements with where 1=0 return the columns and no rows. rk_number_shown takes
    // characters 7 to 10 of ten-character numbers: for prefix 202610, the notes 2026100009 and
    // 2026100012 give 0009 and 0012, and the text maximum 0012 is also the numeric one because the
    // width is fixed; a month without notes gives null. rk_configs joins from the left, so a
    // configuration without stock stays listed with a null num. rkimp_count_line reads a null rks
    // as 0, so its first run makes it 1.
    static const StatementSet set(
        "receiving",
        {
            // the note and its lines
            {"rk_note_empty", "select * from jxsrkml where 1=0"},
            {"rk_lines_empty", "select * from jxsrknr where 1=0"},
            {"rk_note", "select * from jxsrkml where jxsh = :jxsh and zyh = :zyh"},
            {"rk_lines", "select * from jxsrknr where zyh = :zyh order by dph"},
            {"rk_number", "exec sp_getzyh 'jxsrkml', :prefix, :jxsh"},
            {"rk_number_shown",
             "select max(substr(zyh, 7, 4)) as serial from jxsrkml where substr(zyh, 1, 6) = "
             ":prefix and length(rtrim(zyh)) = 10"},
            {"rk_on_record", "select count(*) as n from clmxzk where dph = :dph"},
            {"rk_warehouses",
             "select distinct ck from jxsrkml where jxsh = :jxsh and coalesce(ck, '') <> '' order by ck"},
            {"rk_suppliers", "select distinct ghdw from jxsrkml where jxsh = :jxsh and coalesce(ghdw, '') <> "
                             "'' order by ghdw"},
            {"rk_salespeople", "select distinct xsy from jxs_xsy where jxsh = :jxsh order by xsy"},
            {"rk_outlets", "select distinct fgsh from jxs_fgs where jxsh = :jxsh order by fgsh"},
            // the configurations of the editor, with the dealer's stock per material number
            {"rk_configs", "select p.pp, p.cx, p.xh, p.ys, p.dj, p.xsj, k.num, p.pzlx, p.ns, p.ABS, p.wlh, "
                           "p.cpms, p.xzj, p.fl, p.dpht, p.zt from pzjg p left join (select wlh, count(*) as "
                           "num from jxs_clkc where jxsh = :dealer group by wlh) k on k.wlh = p.wlh "
                           "where 1=1"},
            // the scanner: the price row of a model code and colour, any dealer
            {"rk_scan_price", "select * from pzjg where rtrim(xhsh) = :xhsh and ys = :ys and "
                              "coalesce(wlh, '') <> '' limit 1"},
            // the list
            {"rk_search", "select * from jxsrkml where jxsh = :jxsh"},
            {"rk_delete", "exec wx_del 'jxsrkml', :zyh, :jxsh"},
            {"rk_stats", "select * from view_rkcltj where jxsh = :jxsh"},
            // printing: every line of one note of the dealer; the lines of the listed notes
            {"rk_note_lines", "select * from jxsrknr where jxsh = :jxsh and zyh = :zyh order by dph"},
            {"rk_all_lines", "select * from jxsrknr"},
            // the fund plans a note may be booked against
            {"zjjh_plans", "select * from zjjh where jxsh = :jxsh"},
            // the dealer stock-in forms
            {"rkml_warehouses",
             "select distinct kw from jxsrkml where jxsh = :jxsh and coalesce(kw, '') <> '' order by kw"},
            {"rkml_suppliers", "select distinct mc from b_ghdw where coalesce(mc, '') <> '' order by mc"},
            {"rknrcl_search", "select * from pzjg where coalesce(wlh, '') <> ''"},
            // the manufacturer file import
            {"rkimp_prices", "select wlh, jxsh, cx, xh, pzlx, ys, ns, cpms, xsj, dj from pzjg where "
                             "coalesce(wlh, '') <> ''"},
            {"rkimp_colour", "select ys from b_ys where memo = :memo and dm = :dm limit 1"},
            {"rkimp_series_of_model", "select max(cx) as cx from pzjg where jxsh like :dealer_in and wlh "
                                      "like :prefix"},
            {"rkimp_dealer", "select count(*) as n from jxsk where jxsh = :jxsh"},
            {"rkimp_note_of_waybill",
             "select zyh from jxsrkml where jxsh = :jxsh and ydh = :ydh order by zyh limit 1"},
            {"rkimp_header",
             "insert into jxsrkml (zyh, jxsh, fgsh, fgsjc, ydh, rkrq, rkr, jhy, zt, rklx, memo) "
             "values (:zyh, :jxsh, :fgsh, :fgsjc, :ydh, :rkrq, :rkr, :jhy, '0', :rklx, :memo)"},
            {"rkimp_line",
             "insert into jxsrknr (jxsh, zyh, dph, wlh, cx, xh, clys, pzlx, ns, xzj, bsxh, fdjh, hgzh, scrq, "
             "kdrq, kw, xsj, jj, memo, yjxsh, fgsh, sfxyc, cpms, ddrq) values (:jxsh, :zyh, :dph, :wlh, :cx, "
             ":xh, :clys, :pzlx, :ns, :xzj, :bsxh, :fdjh, :hgzh, :scrq, :kdrq, :kw, :xsj, :jj, :memo, "
             ":yjxsh, "
             ":fgsh, :sfxyc, :cpms, :ddrq)"},
            {"rkimp_count_line", "update jxsrkml set rks = coalesce(rks, 0) + 1, zt = '0' where zyh = :zyh"},
            {"rkimp_overwrite",
             "update jxsrknr set wlh = :wlh, cx = :cx, xh = :xh, clys = :clys, fdjh = :fdjh, xzj = :xzj, "
             "pzlx = :pzlx, hgzh = :hgzh, scrq = :scrq, kdrq = :kdrq, kw = :kw, xsj = :xsj, jj = :jj, "
             "memo = :memo, yjxsh = :yjxsh, fgsh = :fgsh, sfxyc = :sfxyc, ns = :ns, cpms = :cpms, "
             "ddrq = :ddrq where dph = :dph and jxsh = :jxsh"},
            {"rkimp_new_prices", "select * from pzjg where 1=0"},
            // the receiving statistics
            {"rktj_detail", "select * from view_rkcltj where jxsh = :jxsh"},
            // the PDI request sheet
            {"pdi_of_note", "select bsxh, cx, clys, dph, fdjh from jxsrknr where jxsh = :jxsh and zyh = :zyh "
                            "order by dph"},
            {"pdi_find",
             "select bsxh, cx, clys, dph, fdjh from jxsrknr where upper(dph) like upper(:dph) order by dph"},
        });
    return set;
}
// Names the function, not the object, so whoever asks through it gets the same static set that
// ReceivingSql reads.
TARVIK_REGISTER_STATEMENT_SET(ReceivingStatements);

} // namespace tarvik
