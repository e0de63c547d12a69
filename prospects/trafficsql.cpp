/*
 * Maps short names to SQL text, so that callers such as DrawZyh and DealerSeries can run a
 * statement without holding its SQL. The set is built on the first call to TrafficStatements, and
 * TrafficSql looks a name up in it at run time, so a mistyped name gets past the compiler. The
 * texts carry named parameters such as :jxsh, the dealer code, which the caller binds under the
 * same spelling. Some texts are finished; others stop inside their where clause, so that callers
 * can add conditions and an order after them.
 */
#include "prospects/trafficsql.h"

namespace tarvik {

// The _empty statements use where 1=0 to return columns without rows, which is enough to open a
// dataset for a new record. The _search statements fix the dealer and can take further conditions.
// The _stats_rows statements share the column names rq, hms and unit, so their rows can be read
// the same way; for calls the time is cut out of thsj, where 20240315143000 gives 143000, six
// characters from the ninth on. Imports match a record on dealer, phone, date and time: the
// _same_contact count shows whether an insert or an update fits.
const StatementSet& TrafficStatements() {
    // Built once, even when several threads make the first call together. Neighbouring literals
    // are joined without a separator, so a text that runs over several lines needs a space at each
    // break: "and " before "sj = :sj" works, while "and" would give andsj. The not in lists leave
    // out null numbers because a single null there keeps the condition from being true for any
    // row. coalesce(dh, '') turns a null phone into text, since null equals nothing.
    // decoration_catalogue ends in an or, so a condition added with and would bind to its second
    // half alone.
    static const StatementSet set(
        "traffic",
        {
            // numbers drawn on the server
            {"getzyh", "exec sp_getzyh :kind, :prefix, :jxsh"},
            // showroom visits
            {"klb_empty", "select * from klb where 1=0"},
            {"klb_search", "select * from klb where jxsh = :jxsh"},
            {"klb_unclassified", "select * from klb where jxsh = :jxsh and lb is null order by zyh"},
            {"klb_maxpch", "select max(pch) as pch from klb where jxsh = :jxsh"},
            {"klb_batches",
             "select distinct pch from klb where jxsh = :jxsh and pch is not null and pch <> '' "
             "order by pch desc"},
            {"klb_by_phone",
             "select * from klb where jxsh = :jxsh and coalesce(dh, '') = :dh order by czsj desc limit 1"},
            // Rows the statistics count: visits of a kind ending in "到店", batches by their number.
            {"klb_stats_rows",
             "select rq, sj as hms, pch as unit from klb where jxsh = :jxsh and rq >= :ksrq and rq <= :jsrq "
             "and lb like '%到店'"},
            {"klb_insert_import",
             "insert into klb (zyh, jxsh, jxsjc, rq, sj, ldsj, jdr, khdw, lb, dh, cx, memo, sfsj, czsj, "
             "czymc) "
             "values (:zyh, :jxsh, :jxsjc, :rq, :sj, :ldsj, :jdr, :khdw, :lb, :dh, :cx, :memo, :sfsj, :czsj, "
             ":czymc)"},
            {"klb_insert_counted",
             "insert into klb (zyh, pch, czsj, jxsh, jxsjc, pcczymc, jdr, fgsh, fgsjc, pcname, rq, sj) "
             "values (:zyh, "
             ":pch, :czsj, :jxsh, :jxsjc, :czymc, :jdr, :fgsh, :fgsjc, :pcname, :rq, :sj)"},
            {"klb_same_contact",
             "select count(*) as num from klb where jxsh = :jxsh and coalesce(dh, '') = :dh and rq = :rq "
             "and sj = :sj"},
            {"klb_update_import",
             "update klb set rq = :rq, sj = :sj, cx = :cx, khdw = :khdw, dh = :dh, czsj = :czsj, "
             "czymc = :czymc, jdr = :jdr where jxsh = :jxsh and coalesce(dh, '') = :dh and rq = :rq and "
             "sj = :sj"},
            // pick lists
            {"salespeople",
             "select distinct czymc from czy_jxs where jxsh = :jxsh and czyzw = '销售顾问' order by czymc"},
            {"receptionists",
             "select distinct czymc from czy_jxs where jxsh = :jxsh and czyzw = '前台' order by czymc"},
            {"customer_sources", "select mc from b_lffs"},
            {"info_sources", "select mc from b_xxly"},
            {"sales_channels", "select mc from b_xstj"},
            {"regions_of_dealer", "select qy from b_szqy where jxsh = :jxsh"},
            // Series and models of the dealer's price list (the outlet rule is appended by the form).
            {"series", "select distinct cx from pzjg where zt = '1' and jxsh like :jxsh"},
            {"models",
             "select distinct xh from pzjg where zt = '1' and jxsh like :jxsh and coalesce(cx, '') = :cx"},
            {"models_any", "select distinct xh from pzjg where zt = '1' and jxsh like :jxsh"},
            {"colours_of_model",
             "select distinct ys from pzjg where zt = '1' and jxsh like :jxsh and coalesce(xh, '') = :xh"},
            {"colours_of_series",
             "select distinct ys from pzjg where zt = '1' and jxsh like :jxsh and coalesce(cx, '') = :cx"},
            {"colours_of_series_model",
             "select distinct ys from pzjg where zt = '1' and jxsh like :jxsh and coalesce(cx, '') = :cx and "
             "coalesce(xh, '') = :xh"},
            {"colours_any", "select distinct ys from pzjg where zt = '1' and jxsh like :jxsh"},
            {"provinces", "select distinct sf from dm_xq order by sf"},
            {"cities", "select distinct cs from dm_xq where coalesce(sf, '') like :sf order by cs"},
            // call records
            {"dhjl_empty", "select * from dhjl where 1=0"},
            {"dhjl_search", "select * from dhjl where jxsh = :jxsh"},
            {"dhjl_stats_rows",
             "select rq, substr(thsj, 9, 6) as hms, zyh as unit from dhjl where jxsh = :jxsh and rq >= :ksrq "
             "and rq <= :jsrq"},
            {"dhjl_outgoing_kinds", "select distinct hcly from dhjl where hcly is not null order by hcly"},
            {"recording_folder",
             "select mc from jxs_cssz where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and bh = 'LY'"},
            {"dhjl_same_contact",
             "select count(*) as num from dhjl where jxsh = :jxsh and coalesce(dh, '') = :dh and rq = :rq "
             "and sj = :sj"},
            {"dhjl_insert_import",
             "insert into dhjl (zyh, jxsh, jxsjc, rq, sj, khmc, dh, cx, thsj, czymc, jdr, lb, memo) values "
             "(:zyh, :jxsh, :jxsjc, :rq, :sj, :khmc, :dh, :cx, :thsj, :czymc, :jdr, :lb, :memo)"},
            {"dhjl_update_import",
             "update dhjl set rq = :rq, sj = :sj, cx = :cx, khmc = :khmc, dh = :dh, thsj = :thsj, "
             "czymc = :czymc, jdr = :jdr where jxsh = :jxsh and coalesce(dh, '') = :dh and rq = :rq and "
             "sj = :sj"},
            // prospects and customer archive for the link pickers
            {"prospects_for_link", "select * from jxs_gkjd where jxsh = :jxsh"},
            {"archive_for_link", "select * from khda where jxsh = :jxsh"},
            {"archive_of_chassis", "select * from khda where jxsh = :jxsh and dph = :dph"},
            {"return_visits_of_chassis", "select * from sjhf where jxsh = :jxsh and dph = :dph"},
            // test drives
            {"khscsj_empty", "select * from khscsj where 1=0"},
            {"khscsj_search", "select * from khscsj where jxsh = :jxsh"},
            {"khscsj_stats_rows", "select rq, sj as hms, zyh as unit from khscsj where jxsh = :jxsh"},
            {"prospects_without_test_drive",
             "select * from jxs_gkjd where jxsh = :jxsh and zyh not in (select glzyh from khscsj where "
             "glzyh is not null)"},
            {"test_drive_routes", "select distinct sjlx from khscsj where sjlx is not null order by sjlx"},
            {"test_drive_chassis", "select distinct dph from khscsj where dph is not null order by dph"},
            {"micro_site_bookings",
             "select * from T_WWZ_SCSJ where coalesce(flag_xs, '') <> '1' and fwzh = :fwzh"},
            {"micro_site_booking_fetched", "update T_WWZ_SCSJ set flag_xs = '1' where lsh = :lsh"},
            {"khscsj_insert_booking",
             "insert into khscsj (zyh, jxsh, jxsjc, khmc, lxdh, rq, cx, czymc, memo) values (:zyh, :jxsh, "
             ":jxsjc, :khmc, :lxdh, :rq, :cx, :czymc, :memo)"},
            {"dealer_name", "select jxsmc from jxsk where jxsh = :jxsh"},
            // web visits
            {"wlklb_empty", "select * from wlklb where 1=0"},
            {"wlklb_search", "select * from wlklb where jxsh = :jxsh"},
            // negotiation quotes
            {"gkbjml_empty", "select * from gkbjml where 1=0"},
            {"gkbjml_search", "select * from gkbjml where jxsh = :jxsh"},
            {"gkbjcl_of", "select * from gkbjcl where zyh = :zyh"},
            {"gkbjbx_of", "select * from gkbjbx where zyh = :zyh order by bh"},
            {"gkbjjp_of", "select * from gkbjjp where zyh = :zyh order by bh"},
            {"gkbjsp_of", "select * from gkbjsp where zyh = :zyh order by bh"},
            {"gkbjsf_of", "select * from gkbjsf where zyh = :zyh order by bh"},
            {"gkbjml_delete", "exec wx_gkbjml_del :zyh"},
            {"prospects_without_quote",
             "select * from jxs_gkjd where jxsh = :jxsh and zyh not in (select gkjdbh from gkbjml where "
             "jxsh = :jxsh and gkjdbh is not null)"},
            {"pending_prospects",
             "select * from jxs_gkjd where jxsh = :jxsh and zhjg = '待定' and not exists (select 1 from xsht "
             "h where h.gkjdh = jxs_gkjd.zyh and h.jxsh = jxs_gkjd.jxsh)"},
            {"pending_prospects_of_dealer", "select * from jxs_gkjd where jxsh = :jxsh and zhjg = '待定'"},
            {"prospect_of_number", "select * from jxs_gkjd where jxsh = :jxsh and zyh = :zyh"},
            {"authorised_sales_companies", "select * from jxssqk where jxsh = :jxsh"},
            {"stock_vehicle", "select * from jxs_clkc where dph = :dph and zt = '0'"},
            {"price_row_of_material", "select * from pzjg where wlh = :wlh"},
            {"interiors", "select distinct ns from pzjg where jxsh like :jxsh and ns is not null and ns <> "
                          "'' order by ns"},
            {"options", "select distinct cxzt from pzjg where jxsh like :jxsh and cxzt is not null and cxzt "
                        "<> '' order by cxzt"},
            {"banks", "select distinct yh from b_yh where yh is not null and yh <> ''"},
            {"insurers", "select distinct mc from b_bxgs order by mc"},
            {"decoration_switch", "select mc from jxs_cssz where jxsh = :jxsh and bh = 'ZHCL'"},
            {"decoration_catalogue", "select * from b_zscl where coalesce(jxsh, '') = '' or jxsh = :jxsh"},
        });
    // The reference stays valid until the program shuts down because the set is a static, and
    // const keeps callers from changing it. SQL is added to a copy: TrafficSql returns a QString
    // by value, priceListValues joins the branch filter and the order to that, and the stored
    // statement is unchanged for the next caller.
    return set;
}
// The macro is given the function and not the set. Because the set is a local static, a call made
// while other globals are still being constructed gets a complete set, whatever the order in which
// source files are initialised; a set at file scope would lack that guarantee. The line stands
// inside the namespace so that the unqualified name is found.
TARVIK_REGISTER_STATEMENT_SET(TrafficStatements);

} // namespace tarvik
