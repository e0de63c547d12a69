#include "core/statements.h"

namespace tarvik {

const StatementSet& CoreStatements() {
    static const StatementSet set(
        "core",
        {
            {"system_parameter", "select mc from cssz where bh = :bh"},
            {"system_parameters", "select bh, mc from cssz"},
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
            // the forum session of the operator
            {"forum_session_mark",
             "update wx_session set czymc = :czymc, fwzjc = :fwzjc, zt = '1', bbsqx = '111' where fwzh = :fwzh "
             "and czydm = :czydm"},
            {"forum_session_add",
             "insert into wx_session (czymc, fwzh, fwzjc, czydm, zt, bbsqx) select cast(:czymc as varchar(50)), "
             "cast(:fwzh as varchar(50)), cast(:fwzjc as varchar(50)), cast(:czydm as varchar(50)), '1', '111' "
             "where not exists (select 1 from wx_session where fwzh = :fwzh and czydm = :czydm)"},
            // the login
            {"login_dealer_exists", "select jxsh from jxsk where jxsh = :jxsh and zt <> '0'"},
            {"login_active_branches", "select fgsjc from jxs_fgs where jxsh = :jxsh and zt = '1'"},
            {"login_branch_code", "select fgsh from jxs_fgs where jxsh = :jxsh and fgsjc = :fgsjc"},
            {"login_operator_names",
             "select czymc from czy_jxs where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and zt = '1' "
             "order by czymc"},
            {"login_dealer_switched_off", "select mc from jxs_cssz where jxsh = :jxsh and coalesce(fgsh, '') "
                                          "= :fgsh and bh = 'SFBYXDLCJFWQ'"},
            {"login_branch",
             "select fgsh, fc, fdzl from jxs_fgs where jxsh = :jxsh and fgsjc = :fgsjc and zt <> '0'"},
            {"login_operator",
             "select czydm, mmxgrq from czy_jxs where jxsh = :jxsh and czymc = :czymc and zt <> '0' "
             "and coalesce(fgsh, '') = :fgsh"},
            {"login_dealer",
             "select jxsjc, szsf, szcs, szqx, yb, dhqh, sap_user, sap_password, fwzh, cp, fwzlx from jxsk "
             "where jxsh = :jxsh and zt <> '0'"},
            {"login_password",
             "select * from V_Getfgsjc where czydm = :czydm and jxsh = :jxsh and coalesce(fgsh, '') = :fgsh"},
            // the program update
            {"update_shared_folder",
             "select mc from jxs_cssz where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and bh = 'GXSJ'"},
            {"update_shared_version", "update cssz set mc = :mc where bh = '03'"},
            {"update_latest_version", "select * from T_BBH where cp='单机版' and xt='xs' "},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(CoreStatements);

} // namespace tarvik
