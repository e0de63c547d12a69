#pragma once

namespace tarvik {

class ProcedureRegistry;

// The sales contract's workflow. Each call is one transaction; every contract, archive, vehicle
// record, prospect and insurance row it changes gets the change stamp UpdateRQ (stock rows and
// receipts get none). A contract number that does not exist is refused ("销售合同不存在！").
//   wx_htqr (jxsh, htbh, gkjdh, qyrq, qrr, qrsj)   confirms the contract, closes its prospect as
//                                                  "已成交" and hands the contract to the first (or
//                                                  current) approval level of "订单确认"
//   wx_htbx (bdhm, htbh, sjbxf, bxrq)              confirms the insurance record and copies it into
//                                                  the contract; the totals move only when the
//                                                  contract's premium is collected ("代收")
//   wx_xshtcx (htbh)                               withdraws the confirmation
//   wx_htyckp (htbh, fph, fplx, kpr, kprq, kpje, url)  records an invoice, the state unchanged
//   wx_htxc (htbh, dph, ck, cx, xh, wlh, cpms, clys, fdjh, dph_new, hgzh)  changes the vehicle
//   wx_xsht_td (htbh)                              gives the contract's vehicle back to stock
void registerContractFlowProcedures(ProcedureRegistry& registry);

} // namespace tarvik
