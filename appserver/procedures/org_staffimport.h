#pragma once

namespace tarvik {

class ProcedureRegistry;

// The staff rows of a spreadsheet import, in the caller's write transaction.
//   sp_importzyxx (doc)   doc {"rows": [{column: value}, ...]}: new sales staff of the calling
//       session's dealer (else each row's fwzh), in order. Each takes the next staff code: the first
//       NextStaffCode, every further one IncrementStaffCode of the code before; zbbz is "2" and zt
//       follows the leaving date. A staff number (ZYGH) the dealer's staff already carry, or an
//       earlier row took, and a code of more than six digits are refused for that row only (it takes no code).
//       Rows: zygh, zydm and zt (empty when refused), message (the refusal; empty when stored).
void registerStaffImportProcedures(ProcedureRegistry& registry);

} // namespace tarvik
