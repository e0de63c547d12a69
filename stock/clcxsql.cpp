#include "stock/clcxsql.h"

namespace tarvik {

const StatementSet& VehicleQueryStatements() {
    static const StatementSet set(
        "clcx",
        {
            // the records and their count; the conditions of the query panel are added as terms, and
            // the groupings count the records so chosen by a key
            {"clcx_list", "select * from clmxzk where jxsh = :jxsh"},
            {"clcx_count", "select count(*) as num from clmxzk where jxsh = :jxsh"},
            // what the buttons open for the current record
            {"clcx_delete", "exec sp_clxxdel :dph"},
            {"clcx_refresh_copies", "exec sp_clxxgx :dph"},
            {"clcx_rebates", "select * from jxsfl where jxsh = :jxsh and dph = :dph"},
            {"clcx_archive_of_vehicle", "select dph from khda where dph = :dph"},
            {"clcx_price_log", "select * from cljjtz where jxsh = :jxsh and dph = :dph order by bh"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(VehicleQueryStatements);

} // namespace tarvik
