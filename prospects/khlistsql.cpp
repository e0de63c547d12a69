/*
 * Keeps the SQL of the prospect list, its audit, assignment and imports in one named set, so that
 * screens ask for a statement by name and bind its colon parameters. The new-prospect chooser
 * takes `prospect_empty` and `sales_type_first` from here. Names and parameter names are a
 * contract with the callers: renaming either needs the calling code changed too.
 */
#include "prospects/khlistsql.h"

namespace tarvik {

// The set is a function-local static, built on the first call and shared afterwards, so the
// returned reference stays valid while the program runs.
const StatementSet& KhListStatements() {
    // An empty `:fgsh` switches the branch condition off where it is compared with ''. In
    // `audit_duplicates` the dates and branch limit just the inner count, while the outer select
    // returns the dealer's rows with those phone numbers from any date: two rows in range plus an
    // older one give three, but one in range plus an older one give none. `prospect_empty` returns
    // the columns without rows, ready for an append.
    static const StatementSet set(
        "khlist",
        {
            // the prospect list: the search starts and their fixed terms
            {"prospects", "select * from jxs_gkjd"},
            {"visits_showroom", "select * from klb where coalesce(glzyh, '') = '' and lb = '首次到店'"},
            {"visits_call", "select * from dhjl where coalesce(glzyh, '') = '' and lb = '首次'"},
            {"visits_web", "select * from wlklb where coalesce(glzyh, '') = ''"},
            {"levels", "select lb from b_khlb where jxsh = :jxsh order by id"},
            {"pending_limit", "select mc from cssz where bh = 'K1'"},
            {"pending_count", "select count(*) as num from jxs_gkjd where zhjg = '待定' and jxsh = :jxsh and "
                              "czy = :czy"},
            {"prospect_one", "select * from jxs_gkjd where jxsh = :jxsh and zyh = :zyh"},
            {"prospect_empty", "select * from jxs_gkjd where 1=0"},
            {"sales_type_first", "select mc from b_xslx order by dm limit 1"},
            // audit
            {"audit_salespeople",
             "select distinct czy from jxs_gkjd where jxsh = :jxsh and coalesce(czy, '') <> '' "
             "order by czy"},
            {"unaudited_followups",
             "select 1 from jxs_gkjdnr n where n.jxsh = :nr_jxsh and coalesce(trim(n.qrr), '') = ''"},
            {"audit_duplicates",
             "select * from jxs_gkjd where jxsh = :jxsh and lxdh in (select d.lxdh from jxs_gkjd d where "
             "d.jxsh = :jxsh and d.jqrq >= :ksrq and d.jqrq <= :jsrq and (:fgsh = '' or d.fgsh = :fgsh) "
             "group by d.lxdh having count(*) > 1)"},
            // assignment
            {"assign_old_salespeople",
             "select distinct czy from jxs_gkjd where jxsh = :jxsh and (:fgsh = '' or fgsh = :fgsh) and "
             "coalesce(czy, '') <> '' order by czy"},
            {"assign_new_salespeople", "select distinct czymc from czy_jxs where jxsh = :jxsh and (:fgsh = "
                                       "'' or fgsh = :fgsh) order by "
                                       "czymc"},
            {"operator_code", "select czydm from czy_jxs where jxsh = :jxsh and czymc = :czymc"},
            {"assign_rows", "select jxsh, zyh, czy, czydm from jxs_gkjd where jxsh = :jxsh and zyh = :zyh"},
            // follow-up audit
            {"followups",
             "select * from jxs_gkjdnr where jxsh = :jxsh and zyh = :zyh and substr(gjsj, 1, 8) >= :ksrq and "
             "substr(gjsj, 1, 8) <= :jsrq"},
            // imports
            {"prospect_number", "exec sp_getddh 'jxs_gkjd', :rq, :jxsh"},
            {"prospect_count", "select count(*) as num from jxs_gkjd where jxsh = :jxsh and zyh = :zyh"},
            {"referrals",
             "select * from t_khjs where coalesce(flag_xs, '') <> '1' and khlb = '01' and fwzh = :fwzh"},
            {"referral_taken", "update t_khjs set flag_xs = '1' where lsh = :lsh"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(KhListStatements);

} // namespace tarvik
