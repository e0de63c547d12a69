/*
 * Keeps the SQL for invoicing, invoice change requests, the payments list and its statistics as
 * one set of named statements. KxSql in the header looks a text up by its name and the caller
 * binds the colon parameters, so renaming a statement or a parameter means changing its callers
 * too. Some entries run server procedures, the others read or update tables directly, and each
 * update is limited to one jxsh as well as to its record key.
 */
#include "contracts/kxsql.h"

namespace tarvik {

// The net amount of the receipts whose condition holds: income less expenditure, nulls as 0.
#define KX_NET(condition)                                                                                    \
    "sum(case when " condition " then coalesce(a.je, 0) - coalesce(a.zcje, 0) else 0 end)"

// Three updates move htsk.zt between states: settle writes '2' and void writes '0', both stamping
// jzr and jzsj, while reopen writes '1' and blanks the two stamps. None of them tests the earlier
// zt, so whether a change is allowed must be settled before the statement runs. receipt_daily
// leaves out rows with zt '0' and counts a null zt as '1'; its inner join also drops receipts
// without an xsht row of the same htbh and jxsh. The conditions 1=2 and 1=0 match nothing and so
// yield just the columns of the table.
const StatementSet& KxStatements() {
    // Dates are compared on the first eight characters of fksj, so rq1 and rq2 need the same
    // eight-character form: with rq2 20240131 a stamp 20240131153000 is still inside, though the
    // whole stamp would compare greater. In receipt_daily a row with je 1000 and zcje 200 adds 800
    // to each column whose pattern it matches. A 车款 row whose zy contains 按揭 counts in both cj and
    // sxf but once in hj, and a row matching no pattern counts in hj alone, so hj need not equal
    // the sum of the other columns.
    static const StatementSet set(
        "kx",
        {
            // invoicing and late invoices
            {"issuers", "select distinct czymc from czy_jxs where jxsh = :jxsh and zt = '1' order by czymc"},
            {"invoice", "exec wx_htkp :htbh, :fph, :fplx, :kpr, :kprq, :kpje, :url, :kpmc, :tskp"},
            {"late_invoice", "exec wx_htyckp :htbh, :fph, :fplx, :kpr, :kprq, :kpje, :url"},
            {"picture_check", "exec wx_fjjc :name, :content"},
            // invoice change requests
            {"change_requests_empty", "select * from fpxg where 1=2"},
            {"change_request_number", "exec sp_getbh 'fpxg', :jxsh, :htbh"},
            {"change_review", "exec wx_fpxgsh :jxsh, :htbh, :bh, :shr, :shrq"},
            // the payments list
            {"receipts", "select * from htsk where jxsh = :jxsh and substr(fksj, 1, 8) >= :rq1 and "
                         "substr(fksj, 1, 8) <= :rq2"},
            {"receipts_empty", "select * from htsk where 1=0"},
            {"balance",
             "select coalesce(sum(je), 0) - coalesce(sum(zcje), 0) as ye from htsk where jxsh = :jxsh"},
            {"receipt_kinds", "select lbmc from b_fklb"},
            {"settle",
             "update htsk set zt = '2', jzr = :jzr, jzsj = :jzsj where zyh = :zyh and jxsh = :jxsh"},
            {"reopen", "update htsk set zt = '1', jzr = '', jzsj = '' where zyh = :zyh and jxsh = :jxsh"},
            {"void", "update htsk set zt = '0', jzr = :jzr, jzsj = :jzsj where zyh = :zyh and jxsh = :jxsh"},
            {"rebate_state", "update bxdl set zt = :zt where bh = :bh and jxsh = :jxsh"},
            {"referral_state", "update khda set zt = :zt where dph = :dph and jxsh = :jxsh"},
            {"dealer", "select * from jxsk where jxsh = :jxsh"},
            {"rebate_record", "select * from bxdl where bh = :bh and coalesce(bxfh, 0) <> 0"},
            {"referral_record", "select * from khda where dph = :dph and coalesce(jsfy, 0) <> 0"},
            // the statistics tabs; an empty receiver, payer or branch is no condition
            {"by_receiver",
             "select skr, fkfs, sum(je) as je, sum(zcje) as zcje from htsk where jxsh = :jxsh and "
             "substr(fksj, 1, 8) >= :rq1 and substr(fksj, 1, 8) <= :rq2 and (:skr = '' or skr = :skr) "
             "and (:fgsh = '' or fgsh = :fgsh) group by skr, fkfs order by skr"},
            {"by_kind",
             "select fklb, sum(je) as je, sum(zcje) as zcje from htsk where jxsh = :jxsh and "
             "substr(fksj, 1, 8) >= :rq1 and substr(fksj, 1, 8) <= :rq2 and (:skr = '' or skr = :skr) "
             "and (:fgsh = '' or fgsh = :fgsh) group by fklb order by fklb"},
            {"by_payer",
             "select fkr, fkfs, sum(je) as je, sum(zcje) as zcje from htsk where jxsh = :jxsh and "
             "substr(fksj, 1, 8) >= :rq1 and substr(fksj, 1, 8) <= :rq2 and (:fkr = '' or fkr = :fkr) "
             "and (:fgsh = '' or fgsh = :fgsh) group by fkr, fkfs order by fkr"},
            {"fund_distribution", "exec wx_zjfb :jxsh"},
            {"receipt_daily",
             "select a.htbh, a.fkr, substr(a.fksj, 1, 8) as sj, b.dph, a.fkfs, b.ck, " KX_NET(
                 "a.fklb "
                 "like "
                 "'%车款%'") " as cj, " KX_NET("a.fklb like '%保险%'") " as bx, " KX_NET("a.fklb like "
                                                                                         "'%装潢%'") " as "
                                                                                                     "zh,"
                                                                                                     " " KX_NET("(a.fklb like '%上牌%' or a.fklb like "
                                                                                                                "'%刷卡手续费%')") " as db, " KX_NET("a.zy "
                                                                                                                                                     "like "
                                                                                                                                                     "'%按揭%"
                                                                                                                                                     "'") " as"
                                                                                                                                                          " sx"
                                                                                                                                                          "f,"
                                                                                                                                                          " " KX_NET(
                                                                                                                                                              "a.fklb like '%退车%'") " as tk, "
                                                                                                                                                                                      "sum(coalesce(a.je, 0) - coalesce(a.zcje, 0)) as hj, b.xsy "
                                                                                                                                                                                      "from htsk a join xsht b on b.htbh = a.htbh and b.jxsh = a.jxsh "
                                                                                                                                                                                      "where coalesce(a.zt, '1') <> '0' and a.jxsh = :jxsh and substr(a.fksj, 1, 8) >= :rq1 and "
                                                                                                                                                                                      "substr(a.fksj, 1, 8) <= :rq2 and (:fkr = '' or a.fkr = :fkr) and (:fgsh = '' or a.fgsh = :fgsh) "
                                                                                                                                                                                      "group by a.htbh, a.fkfs, a.fkr, substr(a.fksj, 1, 8), b.dph, b.ck, b.xsy order by a.htbh, substr(a.fksj, 1, 8), a.fkfs"},
            {"sales_daily", "exec sp_xsrb :rq1, :rq2, :fkr, :jxsh, :fgsh, :htbh, :dph"},
        });
    // The reference stays valid until static objects are destroyed at program exit. The first call
    // builds the set, and C++ lets one thread do so while others wait; later calls get the same
    // object.
    return set;
}
// Takes the accessor, not an object, so nothing depends on the order in which source files
// initialise their globals: the set comes into being on the first call.
TARVIK_REGISTER_STATEMENT_SET(KxStatements);

#undef KX_NET

} // namespace tarvik
