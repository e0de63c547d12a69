/*
 * Holds the SQL of the in-stock maintenance as one set of named texts that MaintenanceSql looks up
 * by name. Apart from the plan procedure, each statement takes the dealer as :jxsh, and kjwh_list
 * and kjwh_done end inside their where clause, so further terms can follow directly.
 */
#include "stock/kjwhsql.h"

namespace tarvik {

const StatementSet& MaintenanceStatements() {
    // Built on the first call and kept from then on, so the returned reference stays valid for
    // callers.
    static const StatementSet set(
        "kjwh",
        {
            {"kjwh_plan", "exec kjwhgc"},
            // the list and the statistics; the conditions are added as terms
            {"kjwh_list",
             "select kjwh.*, jxs_clkc.cx, jxs_clkc.ys, jxs_clkc.kw from kjwh left join jxs_clkc on kjwh.dph = "
             "jxs_clkc.dph where kjwh.jxsh = :jxsh"},
            {"kjwh_done", "select * from kjwh where kjwh.jxsh = :jxsh and coalesce(kjwh.sjwhrq, '') <> ''"},
            {"kjwh_item_names", "select whxm from whxm where jxsh = :jxsh order by xmbh"},
            {"kjwh_series",
             "select distinct cx from jxs_clkc where dph in (select dph from kjwh where jxsh = :jxsh) order by cx"},
            {"kjwh_undo",
             "update kjwh set sjwhrq = '', whr = '' where dph = :dph and jxsh = :jxsh and xmbh = :xmbh and cs = :cs"},
            // the items: the dealer's own and the shared ones
            {"kjwh_items", "select * from whxm where jxsh = :jxsh or coalesce(jxsh, '') = '' order by xmbh"},
            {"kjwh_item_numbers", "select xmbh from whxm where jxsh = :jxsh"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(MaintenanceStatements);

} // namespace tarvik
