#include "organisation/reportsql.h"

namespace tarvik {

const StatementSet& ReportStatements() {
    static const StatementSet set(
        "organisation reports",
        {
            // the work numbers: "yyyymm" and four digits; the order numbers: "yymm" and five digits
            {"work_number", "exec sp_getzyh :kind, :prefix, :jxsh"},
            {"order_number", "exec sp_getddh :kind, :yymm, :jxsh"},
            // competitor monitoring
            {"jzppjc_search", "select * from jzppjc where jxsh = :jxsh"},
            {"jzppjc_empty", "select * from jzppjc where 1 = 0"},
            // violation and document-reissue reports
            {"wgjbbg_search", "select * from wgjbbg where jxsh = :jxsh and jbrq >= :from and jbrq <= :to"},
            {"wgjbbg_empty", "select * from wgjbbg where 1 = 0"},
            {"sczlbb_search", "select * from sczlbbbg where jxsh = :jxsh and rq >= :from and rq <= :to"},
            {"sczlbb_empty", "select * from sczlbbbg where 1 = 0"},
            // market reports
            {"zdscxxfk_search", "select * from zdscxxfk where jxsh = :jxsh"},
            {"zdscxxfk_empty", "select * from zdscxxfk where 1 = 0"},
            {"zdscxxfk_delete", "delete from zdscxxfk where jxsh = :jxsh and bgh = :bgh"},
            // operation evaluations: the lists' starts; their conditions are added by the form
            {"lckh_search", "select * from lckhml where rq >= :from and rq <= :to"},
            {"lckh_items", "select * from lckhnr where fwzh = :fwzh and bh = :bh order by fwzh, bh, xmbh"},
            {"lckh_quarter_count",
             "select count(*) as n from lckhml where fwzh = :fwzh and nf = :nf and jd = :jd"},
            {"lckh_companies",
             "select distinct xsgsdm from xsgsk where coalesce(xsgsdm, '') <> '' order by xsgsdm"},
            {"lckh_representatives",
             "select distinct swdb from jxssqk where coalesce(swdb, '') <> '' order by swdb"},
            {"lckh_provinces", "select distinct szsf from jxsk where coalesce(szsf, '') <> '' order by szsf"},
            {"lckh_cities", "select distinct szcs from jxsk where coalesce(szcs, '') <> '' order by szcs"},
            // remittances
            {"cwdk_search", "select * from cwdk where jxsh = :jxsh and substr(dksj, 1, 8) >= :from and "
                            "substr(dksj, 1, 8) <= :to"},
            {"cwdk_empty", "select * from cwdk where 1 = 0"},
            // test-drive car applications with their two vehicle lists
            {"scsjml_search", "select * from scsjml where jxsh = :jxsh and sqrq >= :from and sqrq <= :to"},
            {"scsjml_empty", "select * from scsjml where 1 = 0"},
            {"scsjnrlc_lines", "select * from scsjnrlc where zyh = :zyh"},
            {"scsjnrxc_lines", "select * from scsjnrxc where zyh = :zyh"},
            {"scsj_company", "select xsgsdm, fxc, swdb, sqcx from view_xsgs where jxsh = :jxsh"},
            {"scsj_vehicle", "select dph, xh, clys from khda where rtrim(dph) = :dph"},
            {"scsj_models", "select distinct xh from pzjg where coalesce(rtrim(sqcx), '') <> '' "
                            "and :sqcx like '%' || rtrim(sqcx) || '%' order by xh"},
            {"scsj_colours", "select distinct ys from pzjg where rtrim(xh) = :xh order by ys"},
            // staff salaries
            {"zyxj_search", "select * from zyxzb where jxsh = :jxsh"},
            {"zyxj_month",
             "select * from zyxzb where yd = :yd and jxsh = :jxsh and coalesce(fgsh, '') = :fgsh"},
            {"zyxj_staff", "select zydm, zymc, jbgz, fgsh from zyxx where zbbz = '2' and fwzh = :jxsh"},
            {"zyxj_has_row",
             "select count(*) as n from zyxzb where jxsh = :jxsh and yd = :yd and rtrim(zydm) = :zydm"},
            {"zyxj_insert", "insert into zyxzb (yd, jxsh, jxsjc, fgsh, fgsjc, zydm, zymc, jbgz) "
                            "values (:yd, :jxsh, :jxsjc, :fgsh, :fgsjc, :zydm, :zymc, :jbgz)"},
            {"zyxj_staff_code",
             "select zydm from zyxx where zbbz = '2' and rtrim(zymc) = :zymc and fwzh = :jxsh"},
        });
    return set;
}

} // namespace tarvik
