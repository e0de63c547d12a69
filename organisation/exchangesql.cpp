#include "organisation/exchangesql.h"

namespace tarvik {

const StatementSet& ExchangeStatements() {
    static const StatementSet set(
        "organisation exchange",
        {
            // fund plans and the vehicles of the price list they name
            {"fund_plans", "select * from zjjh where jxsh = :jxsh"},
            {"fund_series", "select distinct cx from pzjg where zt = '1' and instr(jxsh, :jxsh) > 0"},
            {"fund_models",
             "select distinct xh from pzjg where zt = '1' and instr(jxsh, :jxsh) > 0 and cx = :cx"},
            {"fund_colours", "select distinct ys from pzjg where zt = '1' and instr(jxsh, :jxsh) > 0 and cx "
                             "= :cx and xh = :xh"},
        });
    return set;
}

} // namespace tarvik
