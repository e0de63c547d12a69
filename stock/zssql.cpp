/*
 * Keeps the SQL of the damage records under short names, with values supplied as named parameters.
 * The set is built on the first call and the same object is returned from then on; DamageSql() in
 * the header fetches a text from it by name.
 */
#include "stock/zssql.h"

namespace tarvik {

const StatementSet& DamageStatements() {
    // In zs_insert, max() without grouping yields one row even when the vehicle has no record:
    // null becomes 0 and bh 1, while a highest bh of 3 gives 4. A new record starts with zt '1'.
    // The casts give the bare parameters in the select list a type. zs_empty matches no row and so
    // delivers just the columns.
    static const StatementSet set(
        "zs",
        {
            // the list; its filters are added as terms
            {"zs_list", "select * from jxs_qxk where jxsh = :jxsh"},
            {"zs_series", "select distinct cx from jxs_qxk where jxsh = :jxsh order by cx"},
            {"zs_empty", "select * from jxs_qxk where 1 = 2"},
            // the entry
            {"zs_stock_vehicle", "select dph, cx, fdjh, ys, kw, xh from jxs_clkc where jxsh = :jxsh and dph like :dph"},
            {"zs_inspectors", "select distinct jcrmc from jcr order by jcrmc"},
            {"zs_inspector_code", "select jcrdm from jcr where jcrmc = :jcrmc"},
            {"zs_items", "select * from jcxm where jcxmdm like :jcxmdm"},
            {"zs_categories", "select * from gzlb where gzlbdm like :jcxmdm and gzlbdm like :gzlbdm"},
            // The record number is drawn by the insert itself: the highest of the vehicle plus 1.
            {"zs_insert",
             "insert into jxs_qxk (jxsh, dph, bh, kw, jcrq, jclb, jcrdm, jcrmc, jcxmdm, jcxmmc, gzlbdm, gzlbmc, gzcd, "
             "zrdw, gzsm, zt, cx, xh, ys, fdjh) select cast(:jxsh as varchar(10)), cast(:dph as varchar(20)), "
             "coalesce(max(bh), 0) + 1, cast(:kw as varchar(10)), cast(:jcrq as varchar(8)), "
             "cast(:jclb as varchar(20)), cast(:jcrdm as varchar(6)), cast(:jcrmc as varchar(10)), "
             "cast(:jcxmdm as varchar(4)), cast(:jcxmmc as varchar(40)), cast(:gzlbdm as varchar(4)), "
             "cast(:gzlbmc as varchar(40)), cast(:gzcd as varchar(4)), cast(:zrdw as varchar(8)), "
             "cast(:gzsm as varchar(50)), '1', cast(:cx as varchar(100)), cast(:xh as varchar(100)), "
             "cast(:ys as varchar(100)), cast(:fdjh as varchar(21)) from jxs_qxk where dph = :dph"},
            // the handling
            {"zs_repair_candidates", "select dph from jxs_clkc where jxsh = :jxsh and dph = :dph and coalesce(rtrim(zt), '') <> ''"},
            {"zs_send_to_repair", "exec wx_clsx :dph"},
            {"zs_approve", "exec wx_zscl :dph, :czydm, :czymc, :rq, :jclb"},
            {"zs_undo", "exec p_xxcl_jxs :dph, :czydm, :czymc, :rq"},
        });
    return set;
}
// Takes the function, since the set does not exist until it is first called.
TARVIK_REGISTER_STATEMENT_SET(DamageStatements);

} // namespace tarvik
