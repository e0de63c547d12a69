#pragma once

namespace tarvik {

class ProcedureRegistry;

// The monthly used-car gross profit:
//   sp_escywmlhs (jxsh, yf)      renews the dealer's rows of escywmlhs for the month yyyymm, one per item
//                                of escywmlhs_bzk, with the month's value dyz and the year's value up to
//                                the month ljz, and returns them
//   SP_escywmlhsfx (jxsh, nf)    one row per item with the month values yf1..yf12 of the year and their
//                                sum hj (months without a row, and a year without any, left empty)
void registerUsedCarProfitProcedures(ProcedureRegistry& registry);

} // namespace tarvik
