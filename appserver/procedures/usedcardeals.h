#pragma once

namespace tarvik {

class ProcedureRegistry;

// Purchase states of a used-car deal (esc_jy.zt) that are not plain edits of the row, and the
// listing numbers of the used-car register.
//   wx_esc_cg_zt (jxsh, zyh, from, to)
//       moves the deal from the state `from` to `to`, the state being a condition of the update, so
//       that a deal another workstation moved meanwhile stays and the call is refused ("该收购单的
//       状态已经改变，请重新检索！"). Allowed: 1 → 2 (confirm), 2 → 4 (approval refused), 2 → 1
//       (confirmation revoked), 1 → 0 (void), 3, 4 or 6 → 2 (approval revoked) and 5 → 6 for a
//       consignment; these two delete the stock row and the vehicle records of the deal's VIN in
//       stock (state "1") under the deal's dealer, while a stock row still waiting for stock-in
//       (state "0") stays; 5 → 2 is refused with "车辆已入库，请先撤销入库！". One transaction.
//   sp_escxx_nbh ()
//       the next listing number of escxx: the highest number of digits only over every dealer plus
//       one, at least five digits ("00001" first), reserved, so that two callers never get the same.
//   sp_esc_cg_import (doc)
//       the deals of an acquisition sheet, doc = {"jxsh", "czy", "rows": [{column: value, ...}]}: each
//       row gets the next deal number of the dealer (the session's) for the server's month, the
//       operator, "000000", the dealer, the server time, the four flags "0" and state "1"; a row
//       without VIN, with the VIN of a deal not handed over (also an earlier row) or of a car in
//       stock is refused naming its sheet row ("第n行：" + the editor's message), and so is a row the
//       table refuses: then nothing is written. Answers the numbers in sheet order.
void registerUsedCarDealProcedures(ProcedureRegistry& registry);

} // namespace tarvik
