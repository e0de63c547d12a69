#pragma once

namespace tarvik {

class ProcedureRegistry;

// The save of an order plan with its lines, in the caller's write transaction:
//   sp_savedhjh (document)   the document is JSON text:
//       {"new": bool, "zyh", "zt", "shjg" (the state and review result the plan was loaded with),
//        "header": {column: value}, "lines": [{column: value}, ...]}
//   A new plan is refused while its month and sales company hold a plan (a normal plan: any plan;
//   a special plan: two special plans); it is numbered like sp_getzyh 'dhjhml' with the server's
//   month. A loaded plan is written only while its state and review result are those it was loaded
//   with; its lines are replaced by the document's. One row: zyh, and refused ("" when saved,
//   "exists", "special" or "stale"). Header and lines are written all or none.
//   sp_saveddml (document)   a vehicle order: {"new": bool, "xszyh", "letter" ("M" normal, "T"
//       special), "header": {column: value}, "lines": [...]}. A new order draws its work number and
//       its order number (the letter and the dealer's serial of the month); a loaded order is written
//       only while the manufacturer has not taken it ("M" in "0", "T" in "0" or "1"), else refused.
//       One row: xszyh, ddh.
void registerOrderPlanProcedures(ProcedureRegistry& registry);

} // namespace tarvik
