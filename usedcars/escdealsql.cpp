/*
 * Keeps the SQL and procedure calls of the used-car deal forms in one table, from which EscDealSql
 * fetches a text by its name. Callers bind the named parameters, so renaming :from_zt here, for
 * example, means changing MoveDeal too. Statements that compare rtrim(column) ignore padding in
 * the column only, which is why callers trim the value they bind.
 */
#include "usedcars/escdealsql.h"

namespace tarvik {

// The set is built at the first call and lives until the program ends. Some rules exist only in
// the conditions: deal_delete matches no row once zt is '3' or higher, and vin_bought names null
// explicitly because in SQL a null zt1 would not pass <> '5'.
const StatementSet& EscDealStatements() {
    static const StatementSet set("usedcardeals",
                                  {
            {"deal_number", "exec sp_getzyh_esc 'esc_cg_ddml', :rq, :jxsh"},
            {"vin_bought", "select zyh from esc_jy where rtrim(dph) = :dph and (zt1 <> '5' or zt1 is null)"},
            {"vin_in_stock", "select dph from esc_clkc where rtrim(dph) = :dph and zt = '1'"},
            {"deal_step", "exec wx_esc_cg_zt :jxsh, :zyh, :from_zt, :to_zt"},
            {"deal_approve", "exec escqr :jxsh, :zyh, :czymc"},
            {"sellers", "select * from esc_jxs_gkjd_sg"},
            {"deals_empty", "select * from esc_jy where 1=2"},
            {"deal_delete", "delete from esc_jy where rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh and (zt is null or zt in ('', '0', '1', '2'))"},
            {"deal_import", "exec sp_esc_cg_import :doc"},
            {"deals_imported", "select * from esc_jy where rtrim(jxsh) = :jxsh and zyh >= :first and zyh <= :last order by zyh"},
            {"makes", "select CPMC from ESCCP where jxsh = :jxsh"},
            {"approved_sellers", "select * from esc_jxs_gkjd_sg where rtrim(jxsh) = :jxsh and coalesce(rtrim(qrr), '') <> '' order by zyh"},
            {"deal_photos", "select * from esc_jy_tp where rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh and rtrim(dph) = :dph"},
            {"dealer", "select * from jxsk where jxsh = :jxsh"},
            {"listings", "select * from escxx"},
            {"contacts", "select * from jqjl where jxsh = :jxsh and nbh = :nbh"},
            {"contacts_empty", "select * from jqjl where 1=0"},
            {"listing_number", "exec sp_escxx_nbh"},
            {"new_car_prospect_empty", "select * from jxs_gkjd where 1=0"},
            {"dealer_area", "select dhqh, szcs from jxsk where jxsh = :jxsh"},
            {"contact_number", "exec sp_getzyh 'jqjl', :rq"},
            {"deals", "select * from esc_jy"},
                                  });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(EscDealStatements);

} // namespace tarvik
