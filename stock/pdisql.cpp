#include "stock/pdisql.h"

namespace tarvik {

const StatementSet& PdiStatements() {
    static const StatementSet set(
        "pdi",
        {
            // the vehicles of the per-kind list and their count; the panel's conditions are added
            {"pdi_list", "select * from v_clxx_pdijc where jxsh = :jxsh"},
            {"pdi_count", "select count(*) as n from v_clxx_pdijc where jxsh = :jxsh"},
            {"pdi_all_due", "exec sp_jxs_pdjjccx :jxsh, :rq"},
            // the dealer's check items
            {"pdi_items", "select * from jxs_pdijcxm where jxsh = :jxsh order by jcxmdm"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(PdiStatements);

} // namespace tarvik
