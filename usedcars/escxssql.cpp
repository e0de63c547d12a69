/*
 * Holds the SQL of the used-car sale forms as one set of named statements, which callers fetch by
 * name through EscSaleSql. Reads are plain selects; a deal's sale and settlement states change
 * through updates that also test the state already stored, and saves spanning several tables go to
 * stored procedures taking a document or keys. Because the test sits in the where clause, check
 * and change are one statement, and a deal that has moved on in the meantime matches no row. Each
 * group must run on the connection named above it in the table.
 */
#include "usedcars/escxssql.h"

namespace tarvik {

namespace {

// The state a conditional change asks of the stored deal.
#define TARVIK_DEAL_KEY "rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh"
// Null, blank and space-padded states are made comparable here: null or spaces become '', and '2 '
// becomes '2'. Without coalesce a null zt1 would match no list, so sale_undo, which accepts '',
// '0' and '1', would pass over a deal that has no sale state yet. Both macros are string literals,
// so the compiler joins them to the text around them; the spaces at the joins belong to the
// neighbouring pieces.
#define TARVIK_SALE_STATE "coalesce(rtrim(zt1), '')"

} // namespace

const StatementSet& EscSaleStatements() {
    // Built at the first call and kept until the program ends, so the returned reference can be
    // held. Example of a guarded change: sale_approve needs zt1 '2'; if another user has just run
    // sale_revoke_confirmation, the deal stands at '1' and the approval updates nothing. sale_undo
    // also compares dph, so it fails to match once the deal carries another car. A new state value
    // has to be added to every condition that should accept it.
    static const StatementSet set(
        "usedsales",
        {
            // head office: deals
            {"deals", "select * from esc_jy"},
            {"deal_one", "select * from esc_jy where " TARVIK_DEAL_KEY},
            {"deal_of_car", "select * from esc_jy where rtrim(dph) = :dph and coalesce(rtrim(xs), '') = '' "
                            "order by zyh1"},
            {"deal_save", "exec sp_esc_xs_bc :doc"},
            {"sale_approve", "update esc_jy set zt1 = :zt1 where " TARVIK_DEAL_KEY " and " TARVIK_SALE_STATE
                             " = '2'"},
            {"sale_revoke_confirmation", "update esc_jy set zt1 = '1', qrsj1 = '', qrr1 = '' where " TARVIK_DEAL_KEY
                                         " and " TARVIK_SALE_STATE " = '2'"},
            {"sale_revoke_approval", "update esc_jy set zt1 = '2' where " TARVIK_DEAL_KEY " and " TARVIK_SALE_STATE
                                     " in ('3', '4')"},
            {"sale_void", "update esc_jy set zt1 = '0' where " TARVIK_DEAL_KEY " and " TARVIK_SALE_STATE " = '1'"},
            {"sale_undo", "update esc_jy set zt1 = '', xs = '' where " TARVIK_DEAL_KEY " and rtrim(dph) = :dph and "
                          TARVIK_SALE_STATE " in ('', '0', '1')"},
            {"car_in_stock", "select count(*) as num from esc_clkc where rtrim(jxsh) = :jxsh and rtrim(dph) = :dph"},
            {"hand_over", "exec sp_esc_xsht_htjc :jxsh, :zyh, :jcr, :jcrq, :jcsj"},
            // head office: stock cars no sale holds
            {"stock_for_sale", "select * from esc_clkc where zt = '1' and rtrim(jxsh) = :jxsh and not rtrim(dph) in "
                               "(select rtrim(dph) from esc_jy where coalesce(rtrim(xs), '') <> '')"},
            {"stock_car", "select * from esc_clkc where zt = '1' and rtrim(dph) = :dph"},
            {"seller_deals", "select zyh from esc_jy where rtrim(jxsh) = :jxsh"},
            // head office: buyers
            {"buyers_approved", "select * from esc_jxs_gkjd where rtrim(jxsh) = :jxsh and "
                                "coalesce(rtrim(qrr), '') <> '' order by zyh"},
            {"buyers_not_sold", "select * from esc_jxs_gkjd where coalesce(rtrim(qrr), '') <> '' and "
                                "coalesce(zhjg, '') <> :sold"},
            // head office: stock, records, costs
            {"stock_list", "select * from esc_clkc"},
            {"stock_keys", "select rtrim(jxsh) || '|' || rtrim(dph) from esc_clkc"},
            {"stock_costs", "select * from esc_fy"},
            {"stock_in", "exec sp_esc_rk :doc"},
            {"records", "select * from esc_clmxzk"},
            {"car_costs", "select * from esc_fy where rtrim(jxsh) = :jxsh and rtrim(dph) = :dph"},
            {"costs_save", "exec sp_esc_fy_bc :doc"},
            {"deal_none", "select * from esc_jy where 1=2"},
            {"vin_not_handed_over", "select zyh from esc_jy where rtrim(dph) = :dph and (zt1 <> '5' or zt1 is null)"},
            {"vin_in_stock", "select dph from esc_clkc where rtrim(dph) = :dph and zt = '1'"},
            {"direct_entry", "exec sp_esc_zjrk :doc"},
            // head office: payments
            {"payment_lines", "select * from escsfk where rtrim(htbh) = :htbh and rtrim(jxsh) = :jxsh and "
                              "rtrim(xzbz) = :xzbz order by zyh"},
            {"payment_save", "exec sp_esc_sfk :doc"},
            {"payment_delete", "exec sp_esc_sfk_sc :jxsh, :zyh, :htbh, :xzbz"},
            {"payment_banks", "select distinct yh from escsfk where rtrim(jxsh) = :jxsh order by yh"},
            {"payment_summaries", "select distinct zy from escsfk where rtrim(jxsh) = :jxsh order by zy"},
            {"payment_kinds", "select distinct fklb from escsfk where rtrim(jxsh) = :jxsh order by fklb"},
            {"settle_purchase", "update esc_jy set cwzt = '1' where " TARVIK_DEAL_KEY " and coalesce(rtrim(cwzt), '') = ''"},
            {"settle_sale", "update esc_jy set cwzt = '4' where " TARVIK_DEAL_KEY
                            " and coalesce(rtrim(cwzt), '') not in ('4', '5')"},
            {"invoice_sale", "update esc_jy set cwzt = '5' where " TARVIK_DEAL_KEY
                             " and coalesce(rtrim(cwzt), '') not in ('1', '5')"},
            {"reopen_purchase", "update esc_jy set cwzt = '' where " TARVIK_DEAL_KEY " and rtrim(cwzt) in ('1', '4', '5')"},
            {"reopen_sale", "update esc_jy set cwzt = '1' where " TARVIK_DEAL_KEY " and rtrim(cwzt) in ('4', '5')"},
            // main connection
            {"channel_customers", "select mc from b_escqd where jxsh = :jxsh or coalesce(jxsh, '') = ''"},
            {"head_office_approval", "select mc from jxs_cssz where jxsh = :jxsh and rtrim(bh) = 'ESCZBSH'"},
            {"dealer_row", "select * from jxsk where jxsh = :jxsh"},
            {"cost_items", "select mc from b_escfy where jxsh = :jxsh or coalesce(jxsh, '') = ''"},
        });
    return set;
}
// The set is a local static of the accessor, so it is complete whoever asks first, and
// registration does not depend on the order in which source files are initialised.
TARVIK_REGISTER_STATEMENT_SET(EscSaleStatements);

} // namespace tarvik
