#pragma once

namespace tarvik {

class ProcedureRegistry;

// The end of a contract's way and the vehicles that leave stock damaged. One transaction each; a
// contract or vehicle that does not exist is refused.
//   wx_htjc (dph, htbh, khjcr, jcr, jcrq, jcsj, zjhm, pf)
//       hands the vehicle over: the contract is delivered (state "4") with its receivers, purchase
//       price and price-list prices; the customer archive is made from the contract, the vehicle
//       record and the prospect (dated the next day after 23:59:00); where the dealer's parameter
//       HTTOBX is "1" and the contract names an insurer, the insurance-agency row is made unless the
//       contract has one; the vehicle record is sold on the sale date with its invoice. A vehicle that
//       already has an archive is refused.
//   wx_htkp (htbh, fph, fplx, kpr, kprq, kpje, url, kpmc, tskp)
//       writes the invoice into the contract (state "2"); a contract whose finance is settled
//       (cwzt "2") is marked invoiced in order (kpsx "1"). Where the invoicing stage is approved
//       (rows of shszb for "销售"/"开票处理" and the dealer's parameter SHLC), the contract waits for the
//       approver of its level (level 1 when it has none).
//   wx_xshtzf (htbh, jxsh)
//       voids the dealer's contract (state "9"), cancels its prospect ("已取消") and gives its
//       vehicle back to the dealer's stock (state "0").
//   wx_zscl (dph, czydm, czymc, rq, jclb) / p_xxcl_jxs (dph, czydm, czymc, rq)
//       a damaged vehicle leaves the stock list's hold (state "0"); its damage record is closed as
//       handled ("3") or repaired ("2") by the operator on the date.
void registerContractCloseProcedures(ProcedureRegistry& registry);

} // namespace tarvik
