#pragma once

namespace tarvik {

class ProcedureRegistry;

// The head office's daily closing rate of one month:
//   sp_klhz_cjl (jxsh, nd, yd, day)  one row per division, dealer and short name of the dealers with
//                                    prospects registered in the month (all dealers when jxsh is
//                                    empty): "合计", the month's rate, then "1日" to day columns, the
//                                    rate of each day; a rate is archives × 100 / prospects, cut to
//                                    a whole number, 0 without prospects
//   sp_klhz_lcs (lx, xsgsmc, cp, jxsh, nd, yd, day)  prospects registered in the month, narrowed by
//                                    division, brand and dealer where given: one row per division
//                                    ("事业部"), with lx "jxs" per dealer ("经销商号", "经销商简称"),
//                                    then "合计" and "1日" to day columns
//   sp_klhz_xl (the same)            deliveries (archives by delivery date) in the same form
void registerDailyTrafficProcedures(ProcedureRegistry& registry);

// The rate of archives to prospects as the closing-rate columns show it.
int closingRate(int archives, int prospects);

} // namespace tarvik
