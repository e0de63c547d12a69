#include "organisation/sitesql.h"

namespace tarvik {

const StatementSet& SiteStatements() {
    static const StatementSet set(
        "organisation sites",
        {
            // the boards show every dealer's rows; the text terms are added by the lists
            {"questions", "select * from zxjd_jxs where twsj >= :ksrq and twsj <= :jsrq"},
            {"suggestions", "select * from xtgj_jxs where tjsj >= :ksrq and tjsj <= :jsrq"},
            {"upgrade_notes", "select * from sjsm_jxs where sj >= :ksrq and sj <= :jsrq"},
            // the dealer's staff change applications
            {"staff_changes", "select * from zysqd where fwzh = :fwzh"},
            {"staff_change_none", "select * from zysqd where 1 = 0"},
            // the dealer's on-site evaluations (hidden ones too) and the items of one
            {"site_evaluations", "select * from xcglkhml where zt >= '0' and fwzh = :fwzh"},
            {"site_evaluation_items", "select * from xcglkhnr where rtrim(fwzh) = :fwzh and bh = :bh"},
            // the dealer's released rectification notices; the areas of the regions
            {"rectification_notices", "select * from jxszgml where jxsh = :jxsh and zt <> '0'"},
            {"rectification_areas", "select distinct fxc from jxssqk order by fxc"},
            // the dealer's own master row; a new outlet with its parameters (written by the server)
            {"dealer_profile", "select * from jxsk where jxsh = :jxsh"},
            {"outlet_none", "select * from jxs_fgs where fgsh = ''"},
            {"outlet_new", "exec sp_newfgs_d :doc"},
            // fund plans of the dealer; the received vehicles booked against them (the view's own dealer
            // number is the plan's)
            {"fund_plans", "select * from zjjh"},
            {"fund_plan_none", "select * from zjjh where 1 = 0"},
            {"fund_plan_receipts",
             "select z.jxsh, z.lsh, z.yf, z.bh, coalesce(z.cgcb, 0) as cgcb, coalesce(z.cgje, 0) as cgje, "
             "coalesce(z.cgsl, 0) as cgsl, v.zyh, v.rkrq, v.rkr, v.pch, v.jhy, v.dph, v.cx, v.xh, v.wlh, "
             "v.cpms, "
             "v.clys, v.fdjh, v.bsxh, v.hgzh, v.jj, v.scrq, v.pzlx, v.ghdw, v.ck, v.rks, v.memo, v.ysrksj, "
             "v.ysr, "
             "v.rklx, v.kw, v.xsy, v.yjddsj, v.pdibz, v.yjxsh, v.ddrq, v.ydh, v.xzj, v.ns, v.kdrq, v.sfxyc, "
             "v.fph, "
             "v.fklx, v.jcr, v.jcrq, v.ysfs, v.sch, v.bsh, v.jkgd, v.jksjd, v.xsj, v.fgsh, v.zt, v.zjjhlsh "
             "from zjjh z inner join view_rkcltj v on v.zjjhlsh = z.lsh and v.jxsh = z.jxsh"},
            // one sheet of the dealer's (or branch's) month: attendance with lb empty, the schedule "排班"
            {"attendance",
             "select * from cqjl where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and rq = :rq "
             "and coalesce(lb, '') = :lb"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(SiteStatements);

} // namespace tarvik
