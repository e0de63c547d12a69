/*
 * Builds one table of named SQL texts for the decoration forms, so a form asks for a statement by
 * its short name instead of carrying the SQL itself. The set is created once, handed out by
 * reference and registered through the same accessor, and ZsSql looks a name up in it. The texts
 * take named parameters such as :jxsh, which the caller binds under exactly those names. Beside
 * the selects there are a few updates and one delete, each narrowed by conditions in its where
 * clause.
 */
#include "decorations/zssql.h"

namespace tarvik {

// The set is a function-local static: the first call builds it and later calls return the same
// object, so the reference stays valid until the program ends. Statement and parameter names are
// the contract with callers; renaming one here still compiles, but the lookup or binding no longer
// matches. The names ending in _empty use where 1 = 2 to give a dataset its columns without rows.
// In the catalogue reads null and blank jxsh both mark a shared row, while catalogue_overwrite
// demands the dealer's own jxsh and finds the row by :key, because zsdm itself may change.
const StatementSet& DecorationStatements() {
    // maker_lines computes its totals in SQL: with dj 100, zdxsj 120, xsj 180, zkj 150 and sl 2,
    // cbhj is 200, ml is 300 - 200 = 100, zdcj is 300 - 240 = 60 and xscj is 300 - 360 = -60. The
    // centre_sales statements turn like around and test whether the parameter contains the column,
    // so one :xsdh text can list several order numbers; a null column becomes '%%', which matches
    // any non-null text. centre_statement_numbers needs its exists test, because max over no rows
    // would set dzdh to null.
    static const StatementSet set(
        "decorations",
        {
            {"decoration_switch", "select mc from jxs_cssz where jxsh = :jxsh and bh = 'ZHCL'"},
            // the catalogue: common rows and the dealer's own
            {"catalogue", "select * from b_zscl where (coalesce(jxsh, '') = '' or jxsh = :jxsh)"},
            {"catalogue_empty", "select * from b_zscl where 1 = 2"},
            {"catalogue_categories", "select distinct lb from b_zscl where (coalesce(jxsh, '') = '' or "
                                     "jxsh = :jxsh) order by lb"},
            {"catalogue_suppliers", "select distinct gysmc from b_zscl where (coalesce(jxsh, '') = '' or "
                                    "jxsh = :jxsh) order by gysmc"},
            {"catalogue_own_codes", "select zsdm from b_zscl where jxsh = :jxsh"},
            {"catalogue_overwrite",
             "update b_zscl set zsdm = :zsdm, fgsh = :fgsh, lb = :lb, mc = :mc, dj = :dj, xsj = :xsj, "
             "dw = :dw, gg = :gg, gss = :gss, gysmc = :gysmc, memo = :memo, clss = :clss "
             "where jxsh = :jxsh and zsdm = :key"},
            // the accessory centre's products and kits
            {"centre_products", "select * from V_ProductDocument_TryStation"},
            {"centre_kits_own", "select distinct \"套件名称\" as mc from V_ProductKit_TryStation "
                                "where \"站别ID\" = :jxsh order by 1"},
            {"centre_kits_shared", "select distinct \"套件名称\" as mc from V_ProductKit_TryStation "
                                   "where (coalesce(\"站别ID\", '') = '' or \"站别ID\" = '通用') order by 1"},
            // gift packages
            {"package_names", "select distinct lbmc from t_jplb where jxsh = :jxsh and fgsh = :fgsh "
                              "order by lbmc"},
            {"package_number", "select lbbh from t_jplb where jxsh = :jxsh and fgsh = :fgsh and lbmc = :lbmc"},
            {"package_lines", "select * from t_jplbmx where jxsh = :jxsh and fgsh = :fgsh and lbbh = :lbbh"},
            {"package_lines_empty", "select * from t_jplbmx where 1 = 2"},
            {"packages", "select * from t_jplb where jxsh = :jxsh"},
            {"package_series", "select distinct cx from pzjg where zt = '1' and jxsh = :jxsh and "
                               "coalesce(fgsh, '') = :fgsh order by cx"},
            {"package_delete_lines", "delete from t_jplbmx where jxsh = :jxsh and fgsh = :fgsh and lbbh = :lbbh"},
            // the parts stock of the service station
            {"stock_factories",
             "select distinct fc from (select distinct fwzh, fc from jxsk union select distinct fwzh, fc "
             "from jxs_fgs) a where fwzh = :fwzh order by fc"},
            {"stock_brands", "select distinct pjdl_mc from DM_PJ_DL where fwzh = :fwzh order by pjdl_mc"},
            {"stock_parts", "select * from t_pj_kc where fwzh = :fwzh"},
            // the contract decoration list and its change form
            {"contracts", "select * from xsht where jxsh = :jxsh"},
            {"centre_lines_of_contract", "select * from xshtzh where htbh = :htbh"},
            {"centre_lines",
             "select z.*, h.yhmc, h.cx from xshtzh z join xsht h on h.htbh = z.htbh and h.jxsh = :jxsh "
             "where z.jxsh = :jxsh"},
            {"maker_lines",
             "select z.*, cast(z.dj * z.sl as decimal(18,2)) as cbhj, cast(z.dj as decimal(18,2)) as cb, "
             "z.zdxsj * z.sl as zdxsjhj, z.xsj * z.sl as xsjhj, z.zkj * z.sl as zkjhj, "
             "cast(z.zkj * z.sl - z.dj * z.sl as decimal(18,2)) as ml, z.zkj * z.sl - z.zdxsj * z.sl as zdcj, "
             "z.zkj * z.sl - z.xsj * z.sl as xscj, h.yhmc, h.qyrq, h.kprq, h.jcrq, h.xsy "
             "from xszs z join xsht h on h.htbh = z.htbh and h.jxsh = z.jxsh where h.jxsh = :jxsh and "
             "z.clss = '原厂'"},
            {"centre_line_approve",
             "update xshtzh set zt = '2', shr = :shr, shsj = :shsj where htbh = :htbh and zsdm = :zsdm "
             "and xsdh = :xsdh"},
            {"centre_line_undo",
             "update xshtzh set zt = '1', shr = '', shsj = '' where htbh = :htbh and zsdm = :zsdm and "
             "xsdh = :xsdh"},
            {"centre_statement_numbers",
             "update xshtzh set dzdh = (select max(v.\"对账单号\") from V_BoutiqueSales v where "
             "v.\"销售单号\" = xshtzh.xsdh) where jxsh = :jxsh and coalesce(dzdh, '') = '' and exists "
             "(select 1 from V_BoutiqueSales v where v.\"销售单号\" = xshtzh.xsdh)"},
            // the centre's sales of the contract's VIN, or of the typed order numbers
            {"centre_sales_by_vin",
             "select * from V_BoutiqueSales where coalesce(\"销售类型\", '') not in ('维修', '二手车') and "
             ":khmc like '%' || coalesce(\"客源\", '') || '%' and :dph like '%' || coalesce(\"车架号\", '') || '%'"},
            {"centre_sales_by_orders",
             "select * from V_BoutiqueSales where coalesce(\"销售类型\", '') <> '维修' and "
             ":khmc like '%' || coalesce(\"客源\", '') || '%' and :xsdh like '%' || coalesce(\"销售单号\", '') || '%'"},
            {"price_values_cx", "select distinct cx from pzjg where zt = '1' and jxsh like :jxsh order by cx"},
            {"price_values_xh", "select distinct xh from pzjg where zt = '1' and jxsh like :jxsh order by xh"},
            {"price_values_ys", "select distinct ys from pzjg where zt = '1' and jxsh like :jxsh order by ys"},
            // the invoice change requests
            {"invoice_changes", "select * from fpxg where jxsh = :jxsh"},
            // the accessories of a stock vehicle
            {"vehicle_accessories", "select * from kcclzs where dph = :dph"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(DecorationStatements);

} // namespace tarvik
