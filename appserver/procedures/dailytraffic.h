#pragma once

namespace tarvik {

class ProcedureRegistry;

// The head office's daily closing rate of one month:
//   sp_klhz_cjl (jxsh, nd, yd, day)  one row per division, dealer and short name of the dealers with
//                                    prospects registered in the month (all dealers when jxsh is
//                                    empty): "合计", the month's rate, then "1日" to day columns, the
//                                    rate of each day; a rate is archives × 100 / prospects, cut to
//                                    a whole number, 0 without prospects
void registerDailyTrafficProcedures(ProcedureRegistry& registry);

// The rate of archives to prospects as the closing-rate columns show it.
int closingRate(int archives, int prospects);

} // namespace tarvik
