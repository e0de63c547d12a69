#pragma once

namespace tarvik {

class ProcedureRegistry;

// Used-car procedures:
//   sp_esc_xsht_htjc (jxsh, zyh, jcr, jcrq, jcsj)  hands over the car of a confirmed used-car deal
//                      (zt1 "3"): its prospect "已成交", the deal zt1 "5", the car out of the used-car
//                      stock and its record zt "3"; refuses an unconfirmed deal and a car not in stock
//   sp_getzyh_esc (czdx, rq, jxsh, bz)  the next used-car document number, reserved in the calling
//                      transaction: bz "0" deals (rq + four digits), bz "1" purchase ("esc_gkjd_cg")
//                      or sale ("esc_gkjd_xs") prospects ("G" + yymm + five digits); else null
void registerUsedCarProcedures(ProcedureRegistry& registry);

} // namespace tarvik
