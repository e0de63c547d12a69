#pragma once

namespace tarvik {

class ProcedureRegistry;

// The monthly operating report of a dealer.
//   sp_jyyb (jxsh, yf)
//       gives the dealer the catalogue's items (jyybbzk) for the month when it has no row of the
//       month yet (rows there keep what else they hold), computes every item for the month (bysj)
//       and for the year up to the month (bnsj) from the dealer's contracts below return whose sale
//       date lies in the period, and returns the dealer's rows of the month. One transaction.
void registerOperatingReportProcedures(ProcedureRegistry& registry);

} // namespace tarvik
