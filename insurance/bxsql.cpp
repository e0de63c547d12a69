/*
 * Keeps the SQL for policies, their contracts and claims, statistics, memberships and accessory
 * stock and orders in one table of named statements. Callers pick a statement by its name, as
 * ConfirmationBatch does with "confirm_with_contract", and supply values under the :names in its
 * text, so renaming either means changing the callers too. Several business rules live in the
 * where clauses: a guarded delete whose condition fails removes no row. Some statements depend on
 * an earlier one having run, notably the receipt delete after the policy delete and the claim
 * total after a claim change.
 */
#include "insurance/bxsql.h"

namespace tarvik {

// The delete of a policy matches only while zt is null, empty or '0'; "revoke" puts zt back to '0'
// and so makes a confirmed policy deletable again. "delete_rebate_receipts" must run after
// "delete_policy", since its not exists test finds the policy until then and removes nothing. If
// the policy delete matched no row, the receipts therefore stay as well. The "_none" statements
// return columns without rows, which gives an empty dataset to append to. "vehicle_insurance" is
// keyed by dph alone, without a dealer, so it changes every t_clxx row carrying that dph.
const StatementSet& InsuranceStatements() {
    // "claim_insert" numbers claims per policy: the aggregate yields one row even without claims,
    // so the first gets 0 + 1 = 1. With claims 1, 2 and 3, deleting 2 makes the next one 4, while
    // deleting 3 gives 3 out again. "claim_total" sums what sglp holds at that moment, so it
    // belongs after the insert, update or delete; with no claims left the sum is null. In the
    // statistics both end dates are included, an empty :fgsh drops the branch filter, and a month
    // is cut from the text of tbrq, 20240315 becoming 2024-03.
    static const StatementSet set(
        "insurance",
        {
            // policies
            // the list reads the columns it shows and uses; the editor reads its policy whole
            {"policies",
             "select jxsh, fgsh, bdhm, sbr, tbr, zt, cbgs, tbrq, jbrq, ss, htbh, jdrq, lxr, lxdh, dph, cph, hj, yh, "
             "xsy from bxdl where jxsh = :jxsh"},
            {"policy", "select * from bxdl where jxsh = :jxsh and bdhm = :bdhm"},
            {"policy_none", "select * from bxdl where 1 = 2"},
            {"insurers", "select mc from b_bxgs order by mc"},
            {"salespeople", "select distinct czymc from czy_jxs where jxsh = :jxsh order by czymc"},
            {"handling_staff", "select zymc from zyxx where zbbz = '2' and fwzh = :jxsh order by zymc"},
            {"handling_staff_number", "select ZYGH from zyxx where zbbz = '2' and fwzh = :jxsh and zymc = :zymc"},
            // a confirmed policy is never deleted, nor the receipts of a policy that stays
            {"delete_policy", "delete from bxdl where jxsh = :jxsh and bdhm = :bdhm and coalesce(zt, '') in ('', '0')"},
            {"delete_rebate_receipts",
             "delete from htsk where jxsh = :jxsh and pzh = :pzh and zy = :zy and fklb = '保险返还' and not exists "
             "(select 1 from bxdl where jxsh = :jxsh and bdhm = :pzh)"},
            // the policy's contract
            {"contract", "select * from xsht where jxsh = :jxsh and htbh = :htbh"},
            // the amounts a changed payment mode recalculates, saved with the policy
            {"contract_amounts",
             "select jxsh, htbh, ygzje, qkje, sjzje, tkje, bxfkfs from xsht where jxsh = :jxsh and htbh = :htbh"},
            {"vehicle_insurance",
             "update t_clxx set BXGS = :bxgs, BDH = :bdh, TBRQ = :tbrq, BXDQ = :bxdq, BXFY = :bxfy, Jbr = :jbr "
             "where dph = :dph"},
            {"confirm_with_contract", "exec wx_htbx :bdhm, :htbh, :ss, :bxrq"},
            {"revoke", "update bxdl set zt = '0', shr = '', shsj = '' where jxsh = :jxsh and bdhm = :bdhm"},
            // statistics
            {"stats_day",
             "select tbrq, count(*) as rqtbs, sum(hj) as rqhj, sum(ss) as rqss, sum(ljpfje) as ljpfje "
             "from bxdl where jxsh = :jxsh and tbrq between :d1 and :d2 and (:fgsh = '' or fgsh = :fgsh) "
             "group by tbrq order by tbrq"},
            {"stats_month",
             "select substr(tbrq, 1, 4) || '-' || substr(tbrq, 5, 2) as yf, count(*) as yftbs, sum(hj) as yfhj, "
             "sum(ss) as yfss, sum(ljpfje) as ljpfje from bxdl where jxsh = :jxsh and tbrq between :d1 and :d2 "
             "and (:fgsh = '' or fgsh = :fgsh) group by substr(tbrq, 1, 4) || '-' || substr(tbrq, 5, 2) "
             "order by 1"},
            {"stats_insurer",
             "select cbgs, count(*) as cbgstbs, sum(hj) as cbgshj, sum(ss) as cbgsss, sum(ljpfje) as ljpfje "
             "from bxdl where jxsh = :jxsh and tbrq between :d1 and :d2 and (:fgsh = '' or fgsh = :fgsh) "
             "group by cbgs order by cbgs"},
            // extended-warranty memberships (after-sales server)
            {"memberships", "select * from t_khxx_ycwy where fwzh = :fwzh"},
            {"membership_numbers", "select bh from t_khxx_ycwy where fwzh = :fwzh and dph = :dph order by bh desc"},
            {"membership_salespeople",
             "select distinct czymc from czy_jxs where zt = '1' and jxsh = :jxsh and (:fgsh = '' or fgsh = :fgsh) "
             "order by czymc"},
            {"membership_ledger",
             "insert into T_ZMWL (FWZH, FC, WTSH, KXDW, SRJE, CPH, JBR, FKFS, RQ, SJ, KXXZ, UpdateRQ, fph) values "
             "(:fwzh, :fc, :bh, :czmc, :hyf, :cph, :jbr, :fkfs, :jfrq, '', 'deza', :now, :fph)"},
            {"membership_ledger_reversal",
             "insert into T_ZMWL (FWZH, FC, WTSH, KXDW, SRJE, CPH, JBR, FKFS, RQ, SJ, KXXZ, UpdateRQ, fph) "
             "select FWZH, FC, WTSH, KXDW, -SRJE, CPH, JBR, FKFS, RQ, SJ, KXXZ, :now, fph from T_ZMWL "
             "where FWZH = :fwzh and FC = :fc and WTSH = :bh and KXXZ = 'deza' order by lsh desc limit 1"},
            {"membership_collector", "update t_khxx_ycwy set skr = :skr where fwzh = :fwzh and fc = :fc and bh = :bh"},
            {"membership_delete", "delete from t_khxx_ycwy where fwzh = :fwzh and bh = :bh and coalesce(skr, '') = ''"},
            // the accessory stock of the station (after-sales server)
            {"stock",
             "select fwzh, fc, cldl, clh, clmc, clpy, sl, kzs, wjsl, dw, ckj, dwxsj, sycx, hwh, zjghdw, CLZBM, TH "
             "from t_pj_kc where fwzh = :fwzh and cldl in ('精品', '养护品')"},
            {"stock_per_branch",
             "select k.fc, k.cldl, k.clh, k.clmc, k.dw, k.sl, f.dwmc from t_pj_kc k left join t_fwzxx f "
             "on f.fwzh = k.fwzh and f.fc = k.fc where k.fwzh = :fwzh and k.cldl = :cldl and k.clh = :clh order by k.fc"},
            {"stock_delete_branch", "delete from t_pj_kc where fwzh = :fwzh and fc = :fc"},
            // accessory and care-product orders (after-sales server) and the supplier's catalogue
            // (accessory-order server)
            {"accessory_orders",
             "select * from T_DD where FWZH = :fwzh and RQ between :d1 and :d2 and DGFS = :dgfs"},
            {"accessory_order_none", "select T_DD.* from T_DD where 1=2"},
            {"accessory_order_lines",
             "select * from T_DD_MX where FWZH = :fwzh and coalesce(FC, '') = :fc and DDH = :ddh order by BH"},
            {"accessory_lines_none", "select * from T_DD_MX where 1=2"},
            {"accessory_catalogue", "select * from BZK_JP where zt = '1' and bjzzcdm = :gysh"},
            // claims
            {"claims", "select * from sglp where jxsh = :jxsh and bdhm = :bdhm order by bh"},
            {"claim_insert",
             "insert into sglp (jxsh, bdhm, bh, cxrq, cxdd, cxms, pfje, pfrq, dsy, czy, rq, memo) "
             "select cast(:jxsh as varchar(10)), cast(:bdhm as varchar(40)), coalesce(max(bh), 0) + 1, :cxrq, :cxdd, "
             ":cxms, :pfje, :pfrq, :dsy, :czy, :rq, "
             ":memo from sglp where jxsh = :jxsh and bdhm = :bdhm"},
            {"claim_update",
             "update sglp set cxrq = :cxrq, cxdd = :cxdd, cxms = :cxms, pfje = :pfje, pfrq = :pfrq, dsy = :dsy, "
             "memo = :memo where jxsh = :jxsh and bdhm = :bdhm and bh = :bh"},
            {"claim_delete", "delete from sglp where jxsh = :jxsh and bdhm = :bdhm and bh = :bh"},
            {"claim_total",
             "update bxdl set ljpfje = (select sum(pfje) from sglp s where s.jxsh = :jxsh and s.bdhm = :bdhm) "
             "where jxsh = :jxsh and bdhm = :bdhm"},
        });
    // The set is a function-local static, built on the first call and shared by later ones, so the
    // returned reference outlives the call and may be kept.
    return set;
}
// The macro is given the function, not a finished set. As the set is built on first use, it does
// not depend on the order in which source files initialise their globals.
TARVIK_REGISTER_STATEMENT_SET(InsuranceStatements);

} // namespace tarvik
