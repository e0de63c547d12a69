/*
 * Holds the SQL of the administration forms as one set of named statements, and sends groups of
 * them to the server as one batch. A form fetches a text by name and binds its values separately,
 * or passes the text to a QueryBuilder that adds filters and an order. For a save of several steps
 * it collects statements in an AdminBatch, whose run sends them in the order they were added. A
 * refused batch comes back as a thrown Error, so code after run is reached only when no refusal
 * was reported.
 */
#include "administration/adminsql.h"

#include "core/datam.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"

namespace tarvik {

// The set is built on the first call and lives until the program ends, so the returned reference
// can be kept. Callers must bind each placeholder the text names: operator_count, for example,
// needs both jxsh and czydm. The texts operators and copy_candidates stop after their where
// clause, without an order, because the list forms append conditions to them. Those appended
// conditions use the table alias c, so the alias can't be renamed here alone. Their subquery for
// fgsjc has limit 1, which keeps it a single value even if several branch rows match.
const StatementSet& AdminStatements() {
    // Date ranges compare the first eight characters: with jsrq 20240131, a value 20240131235959
    // is cut to 20240131 and still counts, while the whole text would sort after the end date.
    // Where fgsh is wrapped in coalesce, a null bound to :fgsh matches no row, since null equals
    // nothing. The statements rights_copy and rights_from_role don't look for rights already held;
    // run after rights_clear, they leave the operator with just the rights of the source. In
    // role_name_count, bh <> :bh leaves out the role itself, so a role keeping its name counts 0.
    static const StatementSet set(
        "admin",
        {
            // operators
            {"positions", "select zwmc from jxs_zwb order by zwdm"},
            {"branches", "select fgsh from jxs_fgs where jxsh = :jxsh order by fgsh"},
            {"operators",
             "select c.*, (select f.fgsjc from jxs_fgs f where f.jxsh = c.jxsh and f.fgsh = c.fgsh "
             "limit 1) as fgsjc from czy_jxs c where c.jxsh = :jxsh"},
            // Staff of the dealer without a login yet (null names never hide anyone).
            {"staff_without_login",
             "select zymc from zyxx where zbbz = '2' and fwzh = :jxsh and zymc not in "
             "(select czymc from czy_jxs where jxsh = :jxsh and czymc is not null) order by zymc"},
            {"staff_of_name",
             "select zydm, fgsh, zw from zyxx where zbbz = '2' and fwzh = :jxsh and zymc = :zymc"},
            {"operator_empty", "select * from czy_jxs where 1=0"},
            {"operator_count", "select count(*) as num from czy_jxs where jxsh = :jxsh and czydm = :czydm"},
            {"operator_disable", "update czy_jxs set zt = '0' where jxsh = :jxsh and czydm = :czydm"},
            {"operator_enable", "update czy_jxs set zt = '1' where jxsh = :jxsh and czydm = :czydm"},
            {"operator_delete", "delete from czy_jxs where jxsh = :jxsh and czydm = :czydm"},
            {"initial_password", "select mc from cssz where bh = '17'"},
            // own password, company profile, regions
            {"company_profile", "select * from jxsk where jxsh = :jxsh"},
            {"regions", "select * from b_szqy where jxsh = :jxsh"},
            // login log
            {"logins", "select * from czrz where bmdm = :bmdm"},
            {"login_counts",
             "select bmdm, bmmc, czydm, czymc, count(*) as num from czrz where bmdm = :bmdm and "
             "substr(dlsj, 1, 8) >= :ksrq and substr(dlsj, 1, 8) <= :jsrq group by bmdm, bmmc, czydm, czymc "
             "order by bmdm, bmmc, czydm, czymc"},
            {"logins_of_operator",
             "select * from czrz where bmdm = :bmdm and czydm = :czydm and substr(dlsj, 1, 8) >= :ksrq and "
             "substr(dlsj, 1, 8) <= :jsrq order by substr(dlsj, 1, 8) desc"},
            {"clear_old_logins", "exec p_czrzqc"},
            // rights
            {"catalogue", "select * from xtgn_jxs order by gndm"},
            {"operator_rights",
             "select gndm from czygn_jxs where bmdm = :bmdm and czydm = :czydm order by gndm"},
            {"right_grant", "insert into czygn_jxs (bmdm, czydm, gndm) values (:bmdm, :czydm, :gndm)"},
            {"right_revoke", "delete from czygn_jxs where bmdm = :bmdm and czydm = :czydm and gndm = :gndm"},
            {"rights_clear", "delete from czygn_jxs where bmdm = :bmdm and czydm = :czydm"},
            {"rights_copy",
             "insert into czygn_jxs (bmdm, czydm, gndm) select cast(:bmdm as varchar(10)), "
             "cast(:czydm as varchar(20)), gndm from czygn_jxs where bmdm = :sbmdm and czydm = :sczydm"},
            {"copy_candidates", "select c.*, (select f.fgsjc from jxs_fgs f where f.jxsh = c.jxsh and "
                                "f.fgsh = c.fgsh limit 1) as fgsjc from czy_jxs c where c.jxsh = :jxsh"},
            // roles
            {"roles", "select * from t_js where jxsh = :jxsh"},
            {"role_name", "select mc from t_js where jxsh = :jxsh and bh = :bh"},
            {"role_assign",
             "update czy_jxs set jsbh = :bh, jsmc = :mc where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh "
             "and czydm = :czydm"},
            {"rights_from_role",
             "insert into czygn_jxs (bmdm, czydm, gndm) select jxsh, cast(:czydm as varchar(20)), qxdm "
             "from t_jsqx where jxsh = :jxsh and jsbh = :bh"},
            {"role_delete", "delete from t_js where jxsh = :jxsh and bh = :bh"},
            {"role_rights_delete", "delete from t_jsqx where jxsh = :jxsh and jsbh = :bh"},
            {"role_rights", "select qxdm from t_jsqx where jxsh = :jxsh and jsbh = :bh order by qxdm"},
            {"role_name_count",
             "select count(*) as num from t_js where jxsh = :jxsh and mc = :mc and bh <> :bh"},
            {"role_right_grant", "insert into t_jsqx (jxsh, jsbh, qxdm) values (:jxsh, :bh, :qxdm)"},
            // The role's operators get the right unless they hold it already.
            {"role_right_to_operators",
             "insert into czygn_jxs (bmdm, czydm, gndm) select jxsh, czydm, cast(:qxdm as varchar(20)) "
             "from czy_jxs where jxsh = :jxsh and jsbh = :bh and not exists (select 1 from czygn_jxs g "
             "where g.bmdm = czy_jxs.jxsh and g.gndm = :qxdm and g.czydm = czy_jxs.czydm)"},
            {"role_right_revoke", "delete from t_jsqx where jxsh = :jxsh and jsbh = :bh and qxdm = :qxdm"},
            {"role_right_from_operators",
             "delete from czygn_jxs where bmdm = :jxsh and gndm = :qxdm and exists (select 1 from czy_jxs c "
             "where c.jxsh = czygn_jxs.bmdm and c.jsbh = :bh and c.czydm = czygn_jxs.czydm)"},
            {"positions_distinct", "select distinct zwmc from jxs_zwb"},
            {"role_add", "exec sp_addjs :jxsh, :mc, :memo, :rights"},
            // system settings: the dealer parameters of the text messages, sharing and updates, written
            // one code at a time by the server's procedure, whose rights follow the code
            {"setting",
             "select * from jxs_cssz where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and bh = :bh"},
            {"setting_update", "exec sp_jxs_cssz :bh, 'update', :fgsh, :mc"},
            {"setting_delete", "exec sp_jxs_cssz :bh, 'delete', :fgsh, '0'"},
            {"setting_delete_outlets", "exec sp_jxs_cssz :bh, 'delete', :fgsh, '1'"},
            {"setting_insert", "exec sp_jxs_cssz :bh, 'put', :fgsh, 'mc', :mc, '0'"},
            {"setting_insert_memo", "exec sp_jxs_cssz :bh, 'put', :fgsh, 'memo', :memo, '0'"},
            {"setting_insert_outlets", "exec sp_jxs_cssz :bh, 'put', :fgsh, 'mc', :mc, '1'"},
            {"setting_insert_memo_outlets", "exec sp_jxs_cssz :bh, 'put', :fgsh, 'memo', :memo, '1'"},
            // base settings: the dealer's own lists, then the lists every dealer shares
            {"list_b_khlb", "select * from b_khlb where jxsh = :jxsh"},
            {"list_b_jzpp", "select * from b_jzpp where jxsh = :jxsh"},
            {"list_cx", "select * from cx where jxsh = :jxsh"},
            {"list_b_dbgs", "select * from b_dbgs where jxsh = :jxsh"},
            {"list_jxs_cssz", "select * from jxs_cssz where jxsh = :jxsh"},
            {"list_yhje", "select * from yhje where jxsh = :jxsh"},
            {"list_yhshjb", "select * from yhshjb where jxsh = :jxsh"},
            {"list_b_fllx", "select * from b_fllx where jxsh = :jxsh"},
            {"list_b_swzc", "select * from b_swzc where jxsh = :jxsh"},
            {"list_b_gglb", "select * from b_gglb where jxsh = :jxsh"},
            {"list_b_gggys", "select * from b_gggys where jxsh = :jxsh"},
            {"list_b_clyb", "select * from b_clyb where jxsh = :jxsh"},
            {"list_b_escfy", "select * from b_escfy where jxsh = :jxsh"},
            {"list_b_lxcb", "select * from b_lxcb where jxsh = :jxsh"},
            {"list_b_escqd", "select * from b_escqd where jxsh = :jxsh"},
            {"list_ppcx", "select * from ppcx"},
            {"list_b_lffs", "select * from b_lffs"},
            {"list_b_zy", "select * from b_zy"},
            {"list_b_ycx", "select * from b_ycx"},
            {"list_b_dkhlx", "select * from b_dkhlx"},
            {"list_esc_fy_xm", "select * from esc_fy_xm"},
            {"list_b_xstj", "select * from b_xstj"},
            {"list_b_xslx", "select * from b_xslx"},
            {"list_b_fkfs", "select * from b_fkfs"},
            {"list_b_fklb", "select * from b_fklb"},
            {"list_b_bxgs", "select * from b_bxgs"},
            {"list_b_clyt", "select * from b_clyt"},
            {"list_b_xxly", "select * from b_xxly"},
            {"list_b_xg", "select * from b_xg"},
            {"list_b_jtlx", "select * from b_jtlx"},
            {"list_b_ytjz", "select * from b_ytjz"},
            {"list_b_jtfs", "select * from b_jtfs"},
            {"list_b_cz", "select * from b_cz"},
            {"list_b_yh", "select * from b_yh"},
            {"list_cssz", "select * from cssz where coalesce(bz, '') = '1' order by bh"},
            {"price_list_cx", "select distinct cx from pzjg where zt = '1' and jxsh like :jxsh"},
            {"price_list_xh", "select distinct xh from pzjg where zt = '1' and jxsh like :jxsh"},
            {"price_list_ys", "select distinct ys from pzjg where zt = '1' and jxsh like :jxsh"},
            // approval flow and anomaly records
            {"approval_steps", "select * from shszb order by px, shjb"},
            {"approval_switch",
             "select * from jxs_cssz where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and bh = 'SHLC'"},
            {"approval_switch_off", "exec sp_jxs_cssz 'SHLC', 'delete', :fgsh, '0'"},
            {"approval_switch_on", "exec sp_jxs_cssz 'SHLC', 'put', :fgsh, 'mc', '审核流程', '0'"},
            {"approval_contents", "select * from shnrwh"},
            {"approval_last_level", "select max(shjb) as shsx from shszb where nr = :nr"},
            {"positions_by_code", "select * from jxs_zwb order by zwdm"},
            {"anomalies", "select * from ycclb where jxsh = :jxsh and substr(sj, 1, 8) >= :ksrq and "
                          "substr(sj, 1, 8) <= :jsrq"},
        });
    // Returning a reference is sound because the set is static; it outlives every call.
    return set;
}
// The macro gets the function and not a finished object. As the set is built inside the function
// on first use, registration doesn't depend on the order in which static objects of different
// source files are initialized.
TARVIK_REGISTER_STATEMENT_SET(AdminStatements);

// Looks the name up at once, so the batch holds SQL text and no longer the name. The order of the
// calls is the order of the list that is sent, which matters when one statement relies on another,
// such as rights_clear before rights_copy. Returning the batch itself lets calls be chained.
AdminBatch& AdminBatch::add(const char* name, const Params& params) {
    statements_.append({AdminSql(name), params});
    return *this;
}

// Sends the collected statements in one call and turns any answer but success into an exception.
// The batch isn't emptied afterwards, so a second call would send the same statements again; use a
// new batch for each save.
void AdminBatch::run() const {
    // An empty batch is no error: a save without changes simply returns. The same quiet return
    // applies when there is no data module, and it keeps the next line from using a null dm.
    if (statements_.isEmpty() || !dm) return;
    // The answer is a text and not a count: exactly "1" means success, and anything else is
    // treated as the server's message, which becomes the text of the Error.
    const QString answer = RunSqlBatch(dm->SocketConnection1, statements_);
    if (answer != QLatin1String("1")) {
        const Error refused(answer);
        // The mark has to be set before the throw, because throw copies the object and the
        // handlers see that copy. Only rights refusals get it; other messages leave unmarked.
        if (IsRightsRefusal(answer)) refused.setTold(); // a refusal: told as received
        throw refused;
    }
}

} // namespace tarvik
