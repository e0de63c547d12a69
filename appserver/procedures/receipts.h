#pragma once

namespace tarvik {

class ProcedureRegistry;

// The contract receipts that the server derives from other records. Each call is one transaction:
// the earlier payout of the same record is removed, the new receipt numbers are drawn (sp_getddh,
// kind "htsk", reserved) and the rows inserted, or nothing at all. Only the dealer's own rows are
// read and written.
//   wx_htsk_bxfh (jxsh, bh, yymm, czymc, fksj)   the insurance rebate of insurance record bh, paid
//                                                  out as "保险返还" ("S" numbers)
//   wx_htsk_jsf (jxsh, dph, yymm, czymc, fksj)   the referral fee of the vehicle's archive rows, paid
//                                                  out as "转介绍费支出" ("S" numbers)
//   wx_htsk_tk (jxsh, htbh, zyh, fksj, zy, memo, czymc)
//                                                the refund of a returned vehicle ("退车-退款" under the
//                                                given number): the actual total, else the advance
//                                                total; the contract becomes "6" 已退款. A refund of 0
//                                                is refused ("退款的金额为零，请检查。").
void registerReceiptProcedures(ProcedureRegistry& registry);

} // namespace tarvik
