#pragma once

namespace tarvik {

class ProcedureRegistry;

// Used-car purchase statistics of a month.
//   esc_sgc (jxsh, sj)
//       makes the shared result table esc_tj_sgc anew, with one count column per purchase channel of
//       the dealer (b_escqd of the dealer or of every dealer) between 收购金额 and 销车金额, and fills
//       it for each price band of the deal price (below 150000, up to below 250000, from 250000) and
//       each day number 01 to 31 of the month with the sold deals (esc_jy, xs "1") of that day in the
//       band: direct purchases and trade-ins, the purchase total, the deals per channel, the sales
//       total, the purchase price of the sold cars and their costs. The deals of every dealer count.
//       Returns nothing; the caller reads the table.
void registerUsedCarStatisticsProcedures(ProcedureRegistry& registry);

} // namespace tarvik
