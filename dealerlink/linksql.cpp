#include "dealerlink/linksql.h"

namespace tarvik {

const StatementSet& DealerLinkStatements() {
    static const StatementSet set(
        "dealerlink",
        {
            // the target window and the mapping rows of a brand and category, in applying order
            {"mapping",
             "select t.cp, t.lb, t.mb_xtmc, t.mb_threadName, t.mb_className, t.mb_titleName, "
             "t.mb_titleOtherName, "
             "m.* from t_copy t inner join t_copy_mx m on t.id = m.id where t.cp = :cp and t.lb = :lb "
             "order by m.pxh"},
            // the after-sales vehicle of a record with its owner's post code, mail and trade
            {"vehicle", "select t1.*, t2.YB, t2.EMAIL, t2.SZHY from t_clxx t1 left outer join t_khxx t2 "
                        "on t1.FWZH = t2.fwzh and t1.fc = t2.fc and t1.khh = t2.khh "
                        "where t1.fwzh = :fwzh and t1.fc = :fc and t1.khh = :khh and t1.cl_dm = :cl_dm"},
            // the work-order copying of the repair system, before and after the operator's part
            {"datacopy2", "exec DataCopy2 :fwzh, :fc, :wtsh, :khh, :dph"},
            {"datacopy1", "exec DataCopy1 :fwzh, :fc, :wtsh, :khh, :dph"},
            // the maker's item code and service type of a labour item
            {"labour_code",
             "select ZBM, CJZL from dm_wxgsbzk where fwzh = :fwzh and gsbz = :gsbz and gwbh = :gwbh"},
            // the outside system's imports: the prospect number, the pending prospect of a phone and day,
            // the dealer's district, a brand's colour, and the showroom visits of a phone
            {"prospect_number", "exec sp_getddh :kind, :rq, :jxsh"},
            {"pending_prospect", "select zyh from jxs_gkjd where jxsh = :jxsh and lxdh = :lxdh and jqrq = "
                                 ":jqrq and zhjg = '待定'"},
            {"dealer_district", "select szqx from jxsk where jxsh = :jxsh"},
            {"colour", "select ys from b_ys where memo = :memo and dm = :dm"},
            {"traffic_empty", "select * from klb where 1 = 0"},
            {"traffic_duplicate",
             "select zyh from klb where jxsh = :jxsh and dh = :dh and rq = :rq and sj = :sj"},
            {"traffic_by_phone", "select zyh from klb where jxsh = :jxsh and dh = :dh"},
            // the start page of the sales web site of a brand
            {"start_page", "select mb_threadName from t_copy where cp = :cp"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(DealerLinkStatements);

} // namespace tarvik
