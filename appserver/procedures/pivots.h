#pragma once

namespace tarvik {

class ProcedureRegistry;

// The stock and delivery pivots by branch. Each call builds its work table anew (jxs_clkc_fgs,
// khda_fgs, khda_fgs_xsy), one count column per branch (or branch and salesperson), and answers it:
//   sp_jxs_clkc_fgs (jxsh, fgs, cx, xh)               the dealer's stock
//   sp_khda_fgs (jdrq1, jdrq2, jxsh, fgs, cx, xh)      deliveries between two dates
//   sp_khda_fgs_xsy (jdrq1, jdrq2, jxsh, fgs, cx, xh)  the same per branch and salesperson
void registerPivotProcedures(ProcedureRegistry& registry);

} // namespace tarvik
