#pragma once

namespace tarvik {

class ProcedureRegistry;

// The care of vehicles in stock. One transaction each.
//   wx_clsx (dph)      sends a damaged vehicle to repair: the stock row (of the session's dealer
//                      when it has logged in) loses its status, which marks it a fault vehicle, and
//                      the vehicle record becomes "3" (故障). A vehicle without a stock row that has
//                      a status is refused, so that a second send is refused too.
void registerStockCareProcedures(ProcedureRegistry& registry);

} // namespace tarvik
