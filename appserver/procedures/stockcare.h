#pragma once

namespace tarvik {

class ProcedureRegistry;

// The care of vehicles in stock. One transaction each.
//   wx_clsx (dph)      sends a damaged vehicle to repair: the stock row (of the session's dealer
//                      when it has logged in) loses its status, which marks it a fault vehicle, and
//                      the vehicle record becomes "3" (故障). A vehicle without a stock row that has
//                      a status is refused, so that a second send is refused too.
//   kjwh_confirm (jxsh, whr, memo, dph, xmbh, cs, dph, xmbh, cs, ...)
//                      records the maintenance of each (vehicle, item, cycle) as done on the server's
//                      date by whr with the remark, and plans the item's next cycle on that date plus
//                      the item's interval (a plan row of that cycle left by an undo is planned anew,
//                      one confirmed in the same call is left as it is; an item gone from the list
//                      plans none). A row that does not exist refuses all.
//   kjwh_import (jxsh, dph, whxm, jhwhrq, dph, whxm, jhwhrq, ...)
//                      plans cycle "1" of the dealer's item of that name for each vehicle on the date;
//                      an unknown item or a plan that exists already refuses all.
// Both take the dealer first; a logged-in session names its own dealer only.
void registerStockCareProcedures(ProcedureRegistry& registry);

} // namespace tarvik
