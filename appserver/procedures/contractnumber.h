#pragma once

namespace tarvik {

class ProcedureRegistry;

// The sales contract number:
//   sp_get_longzyh (kind, yymm)   one row, field `zyh`: yymm followed by a six-digit serial, one
//                                 more than the highest of the month among every dealer's numbers
//                                 of the kind ("xsht": contract numbers), reserved inside the call's
//                                 transaction so that two workstations never get the same number.
void registerContractNumberProcedures(ProcedureRegistry& registry);

} // namespace tarvik
