#include "stock/kcsql.h"

namespace tarvik {

const StatementSet& StockStatements() {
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
        });
    return set;
}

} // namespace tarvik
