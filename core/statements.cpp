#include "core/statements.h"

namespace tarvik {

const StatementSet& CoreStatements() {
    static const StatementSet set(
        "core",
        {
            {"system_parameter", "select mc from cssz where bh = :bh"},
            {"dealer_parameter", "select mc from jxs_cssz where jxsh = :jxsh and fgsh = :fgsh and bh = :bh"},
            {"operator_right",
             "select 1 from czygn_jxs where bmdm = :bmdm and czydm = :czydm and gndm = :gndm"},
            {"server_stamp", "select sys_stamp() as sj"},
            {"server_time_text",
             "select substr(s, 1, 4) || '-' || substr(s, 5, 2) || '-' || substr(s, 7, 2) || ' ' || "
             "substr(s, 9, 2) || ':' || substr(s, 11, 2) || ':' || substr(s, 13, 2) as sj "
             "from (select sys_stamp() as s) t"},
            {"document_number", "exec sp_getddh :kind, :rq, :jxsh"},
            {"position_discount_limits", "select 1 from yhje where jxsh = :jxsh and zw = :zw"},
            {"discount_limit", "select je from yhje where jxsh = :jxsh and zw = :zw and cx = :cx"},
            {"required_fields",
             "select dm, mc from dm_btx where jxsh = :jxsh and fgsh = :fgsh and form = :form"},
            {"required_marks", "select dm from dm_btx where jxsh = :jxsh and fgsh = :fgsh and form = :form"},
            {"dealer_ssdzcf", "select ssdzcf from view_ssdzc where jxsh = :jxsh"},
        });
    return set;
}

} // namespace tarvik
