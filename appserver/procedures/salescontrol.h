#pragma once

namespace tarvik {

class ProcedureRegistry;

// The sales daily control sheet of a dealer and month.
//   SP_xsrgk (jxsh, yf)
//       makes the dealer's sheet of the month anew, one row per indicator of the catalogue
//       xsrgk_bzk with every figure 0, and returns the dealer's rows of the month. One transaction.
//   SP_xsrgk_insert (jxsh, yf, previous_yf)
//       counts per indicator and day what the sheet's counted indicators find among the dealer's
//       visits, prospects and contracts; returns (kpi_code, rq, num), one row per indicator and day
//       with rows. The ratios and totals of the catalogue are the caller's to derive.
void registerSalesControlProcedures(ProcedureRegistry& registry);

} // namespace tarvik
