/*
 * Keeps the SQL of the administration forms in one table of names and texts, built once and shared
 * by reference. AdminSql picks a text by its name, and the caller supplies the values for the
 * colon parameters. Operators live in czy_jxs and their rights in czygn_jxs, while roles live in
 * t_js and their rights in t_jsqx. A role's rights are copied into czygn_jxs, not joined when an
 * operator's rights are read. Changing a right of a role therefore takes two statements, one for
 * t_jsqx and one for the operators who hold the role.
 */
#include "core/adminsql.h"

namespace tarvik {

// The dealer key is jxsh in czy_jxs and the role tables but bmdm in czygn_jxs: rights_from_role
// writes the one into the other, and the role statements join on their equality. rights_copy and
// rights_from_role only insert and do not look for rows already there; rights_clear is the
// statement that empties an operator's rights. role_right_to_operators does check, so running it
// twice adds nothing. role_right_from_operators removes the right from each operator of the role,
// even where it was granted singly. role_delete leaves t_jsqx alone, which role_rights_delete
// covers.
const StatementSet& AdminStatements() {
    // The date filters on the login log compare the first eight characters of dlsj as text, both
    // ends included, so :ksrq and :jsrq must have that same eight-character form. The casts in
    // select lists give a bare parameter a type where no column is there to supply one.
    // role_assign wraps fgsh in coalesce because a null branch would never equal a parameter.
    // role_name_count leaves out the role numbered :bh, so a role keeping its own name is not
    // counted as a duplicate. operator_empty returns the columns without rows.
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
            {"operator_password", "update czy_jxs set czymm = :czymm where jxsh = :jxsh and czydm = :czydm"},
            {"operator_delete", "delete from czy_jxs where jxsh = :jxsh and czydm = :czydm"},
            {"initial_password", "select mc from cssz where bh = '17'"},
            // own password, company profile, regions
            {"own_password", "select czymm from czy_jxs where jxsh = :jxsh and czydm = :czydm"},
            {"own_password_change",
             "update czy_jxs set czymm = :czymm, mmxgrq = :mmxgrq where jxsh = :jxsh and czydm = :czydm"},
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
            {"role_last_number", "select max(bh) as bh from t_js where jxsh = :jxsh and mc = :mc"},
        });
    // The set is a function-local static, so the reference stays good until the program ends, and
    // callers may hold on to it.
    return set;
}

} // namespace tarvik
