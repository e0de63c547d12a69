/*
 * Keeps the SQL of the contract editor in one set named "ht", from loading a contract and its
 * lines through the save's checks and the stored procedure calls to the pick lists and take-overs.
 * Callers choose a statement by its name and supply a value for each colon parameter. Dealer-owned
 * tables are mostly filtered by `jxsh`, while shared lists such as `dm_xq` or `b_xxly` are read
 * whole or by place. The statements ending in "_empty" have a condition that is false for every
 * row, so they deliver the columns without data.
 */
#include "contracts/htsql.h"

namespace tarvik {

// Some statements expect more than their names say. `month_discount` compares `kprq` with like, so
// `:month` must be a pattern. `clerks` turns a null `fgsh` into empty text and so finds people
// without a branch when given an empty one; `salespeople_of_branch` does not.
// `vehicle_on_other_contract` leaves out the contract's own number, so saving it again does not
// collide with itself. `stock_rows` takes two chassis numbers to fetch the reserved and the
// released vehicle together. `latest_contract_of_mobile` returns all matches, newest first, so the
// first row is the one wanted.
const StatementSet& HtStatements() {
    static const StatementSet set(
        "ht",
        {
            // the record and its lines
            {"contract_empty", "select * from xsht where 1=0"},
            {"contract", "select * from xsht where jxsh = :jxsh and htbh = :htbh"},
            {"decoration_lines_empty", "select * from xszs where 1=0"},
            {"other_item_lines_empty", "select * from shxm where 1=0"},
            {"decoration_lines", "select * from xszs where jxsh = :jxsh and htbh = :htbh"},
            {"other_item_lines", "select * from shxm where jxsh = :jxsh and htbh = :htbh"},
            {"strategy_lines_empty", "select * from htxscl where 1=2 "},
            {"strategy_lines", "select * from htxscl where jxsh = :jxsh and htbh = :htbh"},
            {"contract_number", "exec sp_get_longzyh 'xsht', :yymm"},
            // the vehicle the contract reserves and the one it gives back
            {"stock_rows", "select jxsh, dph, zt, xsy, yhmc, qyrq, ywlx from jxs_clkc where jxsh = :jxsh and "
                           "dph in (:dph1, :dph2)"},
            {"vehicle_on_other_contract",
             "select htbh from xsht where jxsh = :jxsh and dph = :dph and zt = '0' "
             "and coalesce(htbh, '') <> :htbh"},
            // the save's checks
            {"price_list_row", "select * from pzjg where wlh = :wlh"},
            {"month_discount", "select sum(yhje) as je from xsht where xsy = :xsy and zt < '5' and "
                               "kprq like :month"},
            {"giver_limit", "select yhje from czy_jxs where jxsh = :jxsh and czymc = :czymc"},
            {"position_series_limit", "select je from yhje where jxsh = :jxsh and zw = :zw and cx = :cx"},
            // confirmation, revocation, strategy rebates
            {"confirm", "exec wx_htqr :jxsh, :htbh, :gkjdh, :qyrq, :qrr, :qrsj"},
            {"revoke", "exec wx_xshtcx :htbh"},
            {"rebates", "exec sp_xscltz 'AAK', '', :htbh, :jxsh, :rq1, ''"},
            // the editor's pick lists
            {"salespeople",
             "select distinct czymc from czy_jxs where zt = '1' and jxsh = :jxsh order by czymc"},
            {"salespeople_of_branch",
             "select distinct czymc from czy_jxs where zt = '1' and jxsh = :jxsh and "
             "fgsh = :fgsh order by czymc"},
            {"clerks", "select distinct czymc from czy_jxs where zt = '1' and jxsh = :jxsh and "
                       "coalesce(fgsh, '') = :fgsh order by czymc"},
            {"givers", "select distinct czymc from czy_jxs where jxsh = :jxsh order by czymc"},
            {"outlets", "select fgsjc from jxs_fgs where jxsh = :jxsh and zt = '1' order by fgsjc"},
            {"outlet_code", "select fgsh from jxs_fgs where jxsh = :jxsh and fgsjc = :fgsjc"},
            {"provinces", "select distinct sf from dm_xq order by sf"},
            {"cities", "select distinct cs from dm_xq where sf like :sf order by cs"},
            {"districts", "select distinct xq from dm_xq where sf = :sf and cs = :cs order by xq"},
            {"postcode_city", "select yb from dm_xq where sf = :sf and cs = :cs"},
            {"postcode_district", "select yb from dm_xq where sf = :sf and cs = :cs and xq = :xq"},
            {"townships", "select qy from b_szqy where jxsh = :jxsh"},
            {"info_sources", "select mc from b_xxly"},
            {"sales_channels", "select mc from b_xstj"},
            {"sales_types", "select mc from b_xslx"},
            {"vehicle_uses", "select clyt from b_clyt"},
            {"insurers", "select mc from b_bxgs"},
            {"banks", "select distinct yh from b_yh where coalesce(yh, '') <> ''"},
            {"guarantors", "select distinct mc from b_dbgs where jxsh = :jxsh and coalesce(mc, '') <> ''"},
            {"fleet_types", "select clmc from b_swzc where jxsh = :jxsh and cllb = :cllb order by clmc"},
            {"warranties", "select mc from b_clyb where jxsh = :jxsh order by dm"},
            // take-overs
            {"prospect", "select * from jxs_gkjd where jxsh = :jxsh and zyh = :zyh"},
            {"price_list_intention", "select wlh from pzjg where cx = :cx and xh = :xh and ys = :ys"},
            {"prospect_of_other_salesperson",
             "select czy, jqrq from jxs_gkjd where jxsh = :jxsh and lxdh = :lxdh "
             "and czy <> :czy and zhjg = :zhjg"},
            {"latest_contract_of_mobile", "select * from xsht where jxsh = :jxsh and lxrdh = :lxrdh "
                                          "order by qyrq desc"},
            {"accessory_sale_finished",
             "select pjshbz from t_xs where fwzh = :fwzh and coalesce(fc, '') = '' "
             "and xshtbh = :htbh"},
        });
    // The reference stays valid until the program ends because the set is a local static; callers
    // may keep it and need not copy it.
    return set;
}
// The accessor is named here instead of a global object. Its set is built when first asked for, so
// it is complete whatever order the source files are initialised in.
TARVIK_REGISTER_STATEMENT_SET(HtStatements);

} // namespace tarvik
