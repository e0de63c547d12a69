/*
 * Keeps the SQL of the prospect forms in one table of named statements. A form asks for a text by
 * its key, as the unlock list does with KhdaSql("unlocks"), and supplies the values for its :name
 * placeholders. KhdaStatements builds the table, and the line at the end registers it. Keys and
 * placeholders are plain strings that the compiler does not check against their users, so renaming
 * one here means changing each caller with it. The same holds for the columns that callers read by
 * name, such as mc and sj in the welcome message.
 */
#include "prospects/khdasql.h"

namespace tarvik {

// Where fgsh is filtered, coalesce lets a row with a null outlet match an empty :fgsh; a null
// parameter would match nothing, so callers must pass an empty string. The duplicate checks strip
// trailing blanks from czy but not from :czy, which must come without them. They also differ in
// reach: mobile_other_salesperson and mobile_pending look only at prospects still "待定", while
// mobile_own finds settled ones too. The statements with "1=0" return the columns without a row.
// In "colours", null, empty and blank values all become "空", so distinct lists them once.
const StatementSet& KhdaStatements() {
    static const StatementSet set(
        "khda",
        {
            // the record
            {"prospect", "select * from jxs_gkjd where jxsh = :jxsh and zyh = :zyh"},
            {"prospect_empty", "select * from jxs_gkjd where 1=0"},
            {"followups", "select * from jxs_gkjdnr where jxsh = :jxsh and zyh = :zyh order by bh"},
            {"followup_one", "select * from jxs_gkjdnr where jxsh = :jxsh and zyh = :zyh and bh = :bh"},
            {"system_parameter", "select mc from cssz where bh = :bh"},
            {"dealer_parameter",
             "select mc from jxs_cssz where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and bh = :bh"},
            {"right_held",
             "select gndm from czygn_jxs where bmdm = :bmdm and czydm = :czydm and gndm = :gndm"},
            {"new_number", "exec sp_getddh 'jxs_gkjd', :yymm, :jxsh"},
            {"save_new", "exec gkjd_xjbc"}, // the columns and values follow as :n1, :v1, ... (see the editor)
                                            // pick lists
            {"salespeople", "select distinct czymc from czy_jxs where zt = '1' and jxsh = :jxsh and "
                            "coalesce(fgsh, '') = :fgsh "
                            "order by czymc"},
            {"levels", "select lb from b_khlb where jxsh = :jxsh order by id"},
            {"level_days", "select ts from b_khlb where jxsh = :jxsh and lb = :lb"},
            {"level_help", "select lb, ms from b_khlb where jxsh = :jxsh order by id"},
            {"occupations", "select zy from b_zy"},
            {"dress", "select cz from b_cz"},
            {"transports", "select jtfs from b_jtfs"},
            {"manners", "select ytjz from b_ytjz"},
            {"family_types", "select jtlx from b_jtlx"},
            {"characters", "select xg from b_xg"},
            {"provinces", "select distinct sf from dm_xq order by sf"},
            {"cities", "select distinct cs from dm_xq where sf like :sf order by cs"},
            {"districts", "select distinct xq from dm_xq where sf = :sf and cs = :cs"},
            {"city_codes", "select yb, dhqh from dm_xq where sf = :sf and cs = :cs limit 1"},
            {"district_codes", "select yb, dhqh from dm_xq where sf = :sf and cs = :cs and xq = :xq limit 1"},
            {"regions", "select qy from b_szqy where jxsh = :jxsh"},
            {"sales_types", "select * from b_xslx"},
            {"sales_channels", "select * from b_xstj"},
            {"info_sources", "select * from b_xxly"},
            {"customer_sources", "select * from b_lffs"},
            {"vehicle_uses", "select clyt from b_clyt"},
            {"brands", "select distinct pp from pzjg where zt = '1' and jxsh like :jxsh"},
            {"series", "select distinct cx from pzjg where zt = '1' and jxsh like :jxsh"},
            {"models", "select distinct xh from pzjg where zt = '1' and jxsh like :jxsh and cx = :cx"},
            {"colours",
             "select distinct case when coalesce(trim(ys), '') = '' then '空' else ys end as ys from pzjg "
             "where zt = '1' and jxsh like :jxsh and cx = :cx and xh = :xh"},
            {"focus_points", "select * from b_gzd"},
            {"competitors_own", "select pp from b_jzpp where jxsh = :jxsh or coalesce(jxsh, '') = ''"},
            {"competitors_all", "select pp from b_jzpp"},
            {"former_models", "select ycx from b_ycx"},
            {"price_models", "select distinct xsj, xh from pzjg where cx = :cx"},
            // duplicate checks
            {"mobile_other_salesperson",
             "select czy, jqrq from jxs_gkjd where jxsh = :jxsh and lxdh = :lxdh and rtrim(czy) <> :czy and "
             "zhjg = '待定'"},
            {"mobile_own",
             "select zyh from jxs_gkjd where jxsh = :jxsh and lxdh = :lxdh and rtrim(czy) = :czy"},
            {"contact_other_salesperson",
             "select czy from jxs_gkjd where jxsh = :jxsh and lxr = :lxr and rtrim(czy) <> :czy"},
            {"mobile_pending",
             "select zyh from jxs_gkjd where jxsh = :jxsh and lxdh = :lxdh and zhjg = '待定'"},
            {"prospects_of_mobile", "select * from jxs_gkjd where lxdh = :lxdh and jxsh = :jxsh"},
            // after a save
            {"staff_mobile",
             "select sj from zyxx where zbbz = '2' and fwzh = :jxsh and coalesce(fgsh, '') = :fgsh and "
             "zymc = :zymc"},
            {"thank_you", "exec sp_hydx :jxsh, :fgsh, :khmc, :khsj, :xsy, :xsysj, :jqsj, :sjjg"},
            {"link_visit", "update klb set glzyh = :glzyh where jxsh = :jxsh and zyh = :zyh"},
            {"link_call", "update dhjl set glzyh = :glzyh where jxsh = :jxsh and zyh = :zyh"},
            {"link_web", "update wlklb set glzyh = :glzyh where jxsh = :jxsh and zyh = :zyh"},
            {"test_drive_empty", "select * from khscsj where 1=0"},
            {"test_drive_number", "exec sp_getzyh 'khscsj', :yyyymm, :jxsh"},
            {"test_drives_of_prospect", "select * from khscsj where glzyh = :glzyh and jxsh = :jxsh"},
            // levels, unlocks
            {"unlock_add", "insert into t_qzkhjsjl (jxsh, fgsh, khmc, xsy, jsr, jssj, khsj, gkjdh) values "
                           "(:jxsh, :fgsh, :khmc, "
                           ":xsy, :jsr, :jssj, :khsj, :gkjdh)"},
            {"unlocks", "select * from t_qzkhjsjl where jxsh = :jxsh and substr(jssj, 1, 8) >= :ksrq and "
                        "substr(jssj, 1, 8) <= :jsrq order by jssj"},
            // pickers
            {"activities", "select * from jxs_ewcxml where tjrq >= :ksrq and tjrq <= :jsrq and jxsh = :jxsh"},
            // required-field settings
            {"required_fields",
             "select * from dm_btx where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and form = :form and "
             "coalesce(lb, '') = :lb"},
            {"required_clear",
             "delete from dm_btx where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and form = :form and "
             "coalesce(lb, '') = :lb"},
            {"required_add",
             "insert into dm_btx (jxsh, fgsh, form, lb, dm, mc) values (:jxsh, :fgsh, :form, :lb, :dm, :mc)"},
            // follow-ups
            {"followup_save", "exec wx_gkjdgj :jxsh, :zyh, :bh, :fs, :gjnr, :gjr, :gjsj, :khlb, :memo, "
                              ":flag, :gjmd, :mddc, :jhap, "
                              ":zbdx, :zbyy, :ygcx"},
            {"followup_approve", "update jxs_gkjdnr set qrr = :qrr, qrsj = :qrsj, qrmemo = :qrmemo where "
                                 "jxsh = :jxsh and zyh = :zyh "
                                 "and bh = :bh"},
            {"defeat_reasons", "select distinct zbyy from b_zbyy order by zbyy"},
            {"followup_records", "select * from v_gkjdgj where jxsh = :jxsh"},
            {"record_salespeople", "select distinct czy from jxs_gkjd where jxsh = :jxsh"},
        });
    // The set is a function-local static: C++ builds it on the first call, once even if several
    // threads arrive together, and later calls return the same object. The reference therefore
    // stays good until static objects are destroyed at program exit. It is const, so a new
    // statement belongs in the table above and cannot be added through this reference. A key
    // should stay unique there, since lookup is by key alone.
    return set;
}
// Stands at namespace scope, outside any function, and is given the function's name, not a
// finished set, so it has to follow the definition of KhdaStatements. A further statement for
// these forms needs only an entry in the table; this line stays as it is.
TARVIK_REGISTER_STATEMENT_SET(KhdaStatements);

} // namespace tarvik
