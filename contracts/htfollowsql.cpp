/*
 * Keeps the SQL for work on an existing contract and its vehicle as named texts of the set
 * "htfollow", which HtFollowSql looks up. Plain selects and updates stand beside exec calls that
 * leave the work to database procedures. The handover dialog in htjc.cpp takes its archive check,
 * the handover itself, the delivery message, the sales manager and the after-sales copy from here.
 * Parameters bind by name, so renaming one here breaks its callers only when they run.
 */
#include "contracts/htfollowsql.h"

namespace tarvik {

// The selects with "where 1=0" return no row but do return the columns, which gives a dataset its
// structure. In confirm_pdi the test zt = '2' guards the step: a contract in another state, or one
// already confirmed, is left unchanged. Of the two after-sales deletes, the customers must go
// first: that statement finds them through t_clxx, whose rows after_sales_vehicle removes, and in
// the other order it would match nothing.
const StatementSet& HtFollowStatements() {
    // In fleet_statistics an empty :zt1 lifts the state filter, otherwise zt must equal :zt2, so a
    // caller that filters fills both. Lines of one application, car_pb, model and price are added
    // up: 2 and 3 vehicles at 100000 give num 5 and hj_price 500000, while another price makes its
    // own row. Applications without lines drop out through the inner join. The correct_ statements
    // take the same :fph, :kprq, :jcrq and :jssj for the contract, archive and receipts; the
    // receipt times change only where fklb, with trailing blanks cut, ends in one of the two
    // words.
    static const StatementSet set(
        "htfollow",
        {
            // the editor's add-on actions
            {"insurance_of_contract", "select * from bxdl where jxsh = :jxsh and htbh = :htbh"},
            {"plate_prefix", "select cpht from jxsk where jxsh = :jxsh"},
            {"dealer_parameter", "select mc from jxs_cssz where jxsh = :jxsh and bh = :bh limit 1"},
            {"decoration_catalogue", "select * from b_zscl where jxsh = '' or jxsh = :jxsh"},
            {"decoration_line_count", "select count(*) as n from xszs where jxsh = :jxsh and htbh = :htbh"},
            {"accessory_sale", "exec psCreateXSD_SH2WX :jxsh, :fgsh, :htbh"},
            {"discount_requests_empty", "select * from yhsh where 1=0"},
            // discount requests and their approval
            {"discount_levels", "select * from yhshjb where jxsh = :jxsh order by shjb"},
            {"discount_level", "select * from yhshjb where jxsh = :jxsh and zw = :zw"},
            {"file_discount_request",
             "exec wx_yhsh_sq :jxsh, :htbh, :lb, :je, :sqr, :sqrq, :sqnr, :shzw, :shjb"},
            {"discount_request", "select * from yhsh where jxsh = :jxsh and htbh = :htbh and bh = :bh"},
            {"approve_discount", "exec wx_yhsh_sp :jxsh, :htbh, :bh, :spje, :shyj, :shjg, :shr, :shsj"},
            {"contract_of_request", "select * from xsht where jxsh = :jxsh and htbh = :htbh"},
            {"discount_limit_positions", "select zw from yhje where jxsh = :jxsh and cx = :cx"},
            // outbound check and handover
            {"confirm_pdi", "update xsht set zt = '3' where jxsh = :jxsh and htbh = :htbh and zt = '2'"},
            {"archive_closed", "select mc from cssz where bh = 'DA'"},
            {"hand_over", "exec wx_htjc :dph, :htbh, :khjcr, :jcr, :jcrq, :jcsj, :zjhm, :pf"},
            {"delivery_message_on",
             "select mc from jxs_cssz where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and bh = 'JCDXFS'"},
            {"delivery_message_delay",
             "select mc from jxs_cssz where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and bh = 'DXSJ'"},
            {"delivery_message", "exec sp_jcdx :jxsh, :fgsh, :name, :phone, :time, :delay"},
            {"sales_manager", "select * from zyxx where zbbz = '2' and zw = :zw and fwzh = :fwzh"},
            {"after_sales_copy", "exec wx_jc_towx :fwzh, :fc, :dph, :jxsh, :gcdw, :xcbyrq"},
            // vehicle returns
            {"pending_return", "select zyh from jxs_tccl where jxsh = :jxsh and zt < '3' and dph = :dph"},
            {"returns_empty", "select * from jxs_tccl where 1=0"},
            {"return_vehicle_archive", "select * from khda where jxsh = :jxsh and dph = :dph"},
            {"return_vehicle_stock", "select * from jxs_clkc where jxsh = :jxsh and dph = :dph"},
            {"return_vehicle_master", "select * from view_tccl where dph = :dph"},
            {"return_number", "exec sp_getddh 'jxs_tccl', :yymm, :jxsh"},
            {"return_attachment_check", "exec wx_tcfjjc :name, :content, :kind"},
            {"after_sales_customers_of_vehicle",
             "delete from t_khxx where exists (select 1 from t_clxx c where c.jxsh = :jxsh and c.dph = :dph "
             "and c.fwzh = t_khxx.fwzh and c.fc = t_khxx.fc and c.khh = t_khxx.khh)"},
            {"after_sales_vehicle", "delete from t_clxx where jxsh = :jxsh and dph = :dph"},
            // fleet-customer applications
            {"fleet_applications", "select * from dkhsqbg where jxsh = :jxsh"},
            {"fleet_applications_empty", "select * from dkhsqbg where 1=0"},
            {"fleet_statistics",
             "select a.zyh, a.gmdwmc, b.car_pb, b.xh, b.price, sum(b.num) as num, sum(b.num) * b.price as hj_price "
             "from (select zyh, gmdwmc from dkhsqbg where jxsh = :jxsh and rq >= :rq1 and rq <= :rq2 "
             "and (:zt1 = '' or zt = :zt2)) a inner join dkhsqnr b on a.zyh = b.zyh "
             "group by a.zyh, a.gmdwmc, b.car_pb, b.xh, b.price"},
            {"fleet_delete", "exec wx_deldkhsq :jxsh, :zyh"},
            {"fleet_number", "exec sp_getzyh 'dkhsqbg', :rq"},
            {"fleet_lines", "select * from dkhsqnr where zyh = :zyh"},
            {"fleet_dealer", "select * from jxsk where jxsh = :jxsh"},
            {"price_list_series", "select distinct cx from pzjg where jxsh like :jxsh order by cx"},
            {"price_list_models", "select distinct xh from pzjg where cx = :cx order by xh"},
            {"price_list_colours", "select distinct ys from pzjg where cx = :cx and xh = :xh order by ys"},
            // the corrections
            {"insurers", "select mc from b_bxgs order by mc"},
            {"correct_contract",
             "update xsht set yjxsh = :yjxsh, qyrq = :qyrq, kprq = :kprq, jcrq = :jcrq, jssj = :jssj, "
             "fplx = :fplx, kpmc = :kpmc, fph = :fph, wddbj = :wddbj, fgsbxyj = :fgsbxyj, "
             "sjbxyhjezjc = :sjbxyhjezjc, sjdktxzjc = :sjdktxzjc, cbgs = :cbgs, memo = :memo, "
             "UpdateRQ = :UpdateRQ where jxsh = :jxsh and htbh = :htbh"},
            {"correct_archive",
             "update khda set kpdj = :fph, kprq = :kprq, tcrq = :jcrq where jxsh = :jxsh and dph = :dph"},
            {"correct_receipt_times",
             "update htsk set fksj = :jssj where jxsh = :jxsh and htbh = :htbh and "
             "(rtrim(fklb) like '%补款' or rtrim(fklb) like '%退款')"},
        });
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(HtFollowStatements);

} // namespace tarvik
