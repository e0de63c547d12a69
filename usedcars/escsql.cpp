/*
 * Holds the SQL of the used-car prospect forms in one table, so that forms ask for a statement by
 * name through EscSql and bind its parameters themselves. Prospects and follow-ups are read and
 * written with the dealer code and number as key; the code lists fill the choices of the editors.
 * Some entries are complete, while buyers, sellers and followups_all have no where clause and
 * return the whole table unless the caller adds conditions. Renaming an entry or a parameter
 * therefore means changing its callers too.
 */
#include "usedcars/escsql.h"

namespace tarvik {

// The set is built on the first call and shared afterwards. Comparisons such as rtrim(jxsh) =
// :jxsh strip padding from the stored side only, so the caller passes a trimmed value: stored 'A01
// ' then matches 'A01'. The series, models and colours entries use like for jxsh and so accept a
// pattern. Follow-ups of buyers and sellers share one table, hence ss in their key next to jxsh,
// zyh and bh. followup_approve changes a row only while qrr is null or blank, so a second approval
// changes no row and the first approver stays.
const StatementSet& EscStatements() {
    static const StatementSet set(
        "usedcars",
        {
            // head office: the link check, numbers
            {"link_check", "select zyh from esc_jy where 1=0"},
            {"prospect_number", "exec sp_getzyh_esc :czdx, :rq, :jxsh, '1'"},
            // buyer prospects
            {"buyer_empty", "select * from esc_jxs_gkjd where 1=0"},
            {"buyer_one", "select * from esc_jxs_gkjd where rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh"},
            {"buyers", "select * from esc_jxs_gkjd"},
            {"buyer_mobile_count", "select count(*) as n from esc_jxs_gkjd where rtrim(jxsh) = :jxsh and "
                                   "rtrim(lxdh) = :lxdh"},
            // seller prospects
            {"seller_empty", "select * from esc_jxs_gkjd_sg where 1=0"},
            {"sellers", "select * from esc_jxs_gkjd_sg"},
            {"seller_mobile_any", "select zyh from esc_jxs_gkjd_sg where rtrim(lxdh) = :lxdh"},
            // follow-ups of either side
            {"followups", "select * from esc_jxs_gkjdnr where rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh and "
                          "ss = :ss order by bh"},
            {"followups_all", "select * from esc_jxs_gkjdnr"},
            {"followup_save",
             "exec wx_esc_gkjdgj :jxsh, :zyh, :bh, :ss, :fs, :gjnr, :gjr, :gjsj, :khlb, :memo, "
             ":flag, :gjmd, :mddc, :jhap, :zbdx, :zbyy"},
            {"followup_approve", "update esc_jxs_gkjdnr set qrr = :qrr, qrsj = :qrsj, qrmemo = :qrmemo where "
                                 "rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh and bh = :bh and ss = :ss and "
                                 "coalesce(rtrim(qrr), '') = ''"},
            {"buyer_contact",
             "select lxr, lxdh from esc_jxs_gkjd where rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh"},
            {"seller_contact",
             "select lxr, lxdh from esc_jxs_gkjd_sg where rtrim(jxsh) = :jxsh and rtrim(zyh) = :zyh"},
            {"buyer_salespeople", "select distinct rtrim(czy) from esc_jxs_gkjd where rtrim(jxsh) = :jxsh"},
            // the values already stored in the dealer's buyer prospects
            {"used_former_models", "select distinct rtrim(ylxh) from esc_jxs_gkjd where rtrim(jxsh) = :jxsh"},
            {"used_competitors", "select distinct rtrim(dzcx) from esc_jxs_gkjd where rtrim(jxsh) = :jxsh"},
            {"used_competitors2", "select distinct rtrim(dzcx2) from esc_jxs_gkjd where rtrim(jxsh) = :jxsh"},
            {"used_competitor_models", "select distinct rtrim(dzxh) from esc_jxs_gkjd where rtrim(jxsh) = :jxsh"},
            // main connection: code lists
            {"salespeople", "select xsy from jxs_xsy where jxsh = :jxsh"},
            {"levels", "select lb from b_khlb where jxsh = :jxsh order by id"},
            {"level_days", "select ts from b_khlb where jxsh = :jxsh and lb = :lb"},
            {"series", "select distinct cx from pzjg where zt = '1' and jxsh like :jxsh"},
            {"models", "select distinct xh from pzjg where zt = '1' and jxsh like :jxsh and cx = :cx"},
            {"colours", "select distinct ys from pzjg where zt = '1' and jxsh like :jxsh and xh = :xh"},
            {"focus_points", "select ms from b_gzd"},
            {"occupations", "select distinct zy from b_zy order by zy"},
            {"info_sources", "select mc from b_xxly"},
            {"vehicle_uses", "select distinct clyt from b_clyt order by clyt"},
            {"dress", "select distinct cz from b_cz order by cz"},
            {"transports", "select distinct jtfs from b_jtfs order by jtfs"},
            {"manners", "select distinct ytjz from b_ytjz order by ytjz"},
            {"family_types", "select distinct jtlx from b_jtlx order by jtlx"},
            {"characters", "select distinct xg from b_xg order by xg"},
            {"customer_sources", "select distinct mc from b_lffs order by mc"},
            {"provinces", "select distinct sf from dm_xq order by sf"},
            {"cities_like", "select distinct cs from dm_xq where sf like :sf order by cs"},
            {"cities", "select distinct cs from dm_xq where sf = :sf order by cs"},
            {"districts", "select distinct xq from dm_xq where sf = :sf and cs = :cs"},
            {"city_codes", "select yb, dhqh from dm_xq where sf = :sf and cs = :cs"},
            {"district_codes", "select yb, dhqh from dm_xq where sf = :sf and cs = :cs and xq = :xq"},
            {"defeat_reasons", "select distinct zbyy from b_zbyy order by zbyy"},
            {"brands", "select distinct pp from ppcx order by pp"},
            {"brand_series", "select distinct cx from ppcx where pp = :pp order by cx"},
            {"all_series", "select distinct cx from ppcx order by cx"},
        });
    // A reference to the static object, valid after the call returns; a local without static would
    // dangle here.
    return set;
}
// Passes the function rather than a finished set. EscSql calls EscStatements directly, so its
// lookups do not depend on this registration.
TARVIK_REGISTER_STATEMENT_SET(EscStatements);

} // namespace tarvik
