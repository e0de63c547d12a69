#pragma once

namespace tarvik {

class ProcedureRegistry;

// The work-order copying into another maker's repair system, recorded in t_copy_wt.
//   DataCopy2 (station, branch, order, customer, vin)  the copying of the work order begins: its
//       row is made, or started again (state "0", begun now, not done).
//   DataCopy1 (station, branch, order, customer, vin)  the operator confirmed that the other system
//       took the work order: state "1", done now. An order whose copying never began is refused.
// The station, branch and order must be given.
void registerDealerLinkProcedures(ProcedureRegistry& registry);

} // namespace tarvik
