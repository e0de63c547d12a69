/*
 * Keeps the SQL of the contract calculations as named texts in one set, "htcalc", built on first
 * use. A caller fetches a text through HtcalcSql and binds its parameters by name, so statement
 * names, parameter names and returned columns must change together with the callers. The four
 * strategy selects are glued from two macros that are undefined again at the end.
 */
#include "contracts/htcalcsql.h"

namespace tarvik {

// The strategy candidates share their tail: active strategies of the dealer, valid on the signing
// date when there is one, and of one name when one is asked for.
#define TARVIK_STRATEGY_HEAD "select * from xscl where jxsh = :jxsh and zt = '1' "
// Both optional filters switch off on an empty parameter. Dates are compared as eight-character
// text and both ends count: a line from 20240101 to 20240331 is found for 20240331 but not for
// 20240401. Each piece ends in a blank, because adjacent literals are joined without one.
#define TARVIK_STRATEGY_TAIL                                                                                 \
    "and (cast(:qyrq as varchar(8)) = '' or (jsrq >= cast(:qyrq as varchar(8)) and "                         \
    "ksrq <= cast(:qyrq as varchar(8)))) "                                                                   \
    "and (cast(:clmc as varchar(40)) = '' or clmc = cast(:clmc as varchar(40))) order by zcbh, clmc"

// The strategy selects widen step by step: colour needs cx, xh and ys, model drops ys, series
// drops xh, and the last keeps only the dealer and the shared tail. Where clsdsj is compared with
// :now, coalesce turns a null into '', which sorts before any time, so such a row still passes.
const StatementSet& HtcalcStatements() {
    static const StatementSet set(
        "htcalc",
        {
            // amounts
            {"insurer_rates", "select jqxfl, syxfl, qtxfl, csryxfl, ybfl from b_bxgs where mc = :mc"},
            {"guarantee_rate", "select flbl from b_dbgs where jxsh = :jxsh and mc = :mc"},
            // the contract alone
            {"contract", "select * from xsht where jxsh = :jxsh and htbh = :htbh"},
            // strategy lines
            {"strategies_colour",
             TARVIK_STRATEGY_HEAD "and cx = :cx and xh = :xh and ys = :ys " TARVIK_STRATEGY_TAIL},
            {"strategies_model", TARVIK_STRATEGY_HEAD "and cx = :cx and xh = :xh " TARVIK_STRATEGY_TAIL},
            {"strategies_series", TARVIK_STRATEGY_HEAD "and cx = :cx " TARVIK_STRATEGY_TAIL},
            {"strategies_all", TARVIK_STRATEGY_HEAD TARVIK_STRATEGY_TAIL},
            // vehicle choice
            {"price_row", "select * from pzjg where wlh = :wlh"},
            {"stock_view_row", "select * from view_clkc where dph = :dph and zt = :zt "
                               "and coalesce(clsdsj, '') <= :now"},
            {"stock_view_free", "select * from view_clkc where dph = :dph and zt = '0'"},
            {"dealer_interest", "select lxcb from b_lxcb where jxsh = :jxsh"},
            {"fitted_options", "select zsdm, xsj, mc, jxsh from b_zscl "
                               "where coalesce(jxsh, '') = '' or jxsh = :jxsh order by zsdm"},
            {"stock_accessories", "select * from kcclzs where jxsh = :jxsh and dph = :dph"},
            {"free_stock_of_material",
             "select * from jxs_clkc where jxsh = :jxsh and wlh = :wlh and zt = '0' "
             "and coalesce(clsdsj, '') <= :now order by ysrksj"},
            {"all_free_stock_of_material",
             "select * from jxs_clkc where jxsh = :jxsh and wlh = :wlh and zt = '0' order by ysrksj"},
            {"free_stock_with_price", "select a.*, b.cpms from jxs_clkc a left join pzjg b on a.wlh = b.wlh "
                                      "where a.dph = :dph and a.zt = '0'"},
            {"change_vehicle",
             "exec wx_htxc :htbh, :qdph, :ck, :cx, :xh, :wlh, :cpms, :ys, :fdjh, :dph, :hgzh"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(HtcalcStatements);

#undef TARVIK_STRATEGY_HEAD
#undef TARVIK_STRATEGY_TAIL

} // namespace tarvik
