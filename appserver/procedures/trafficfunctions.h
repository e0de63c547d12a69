#pragma once

namespace tarvik {

class ProcedureRegistry;

// The head office's daily counting functions, called as procedures that answer one row with one
// integer column named after the function. Each takes the dealer number (empty or blank: every
// dealer), the year "yyyy" and the month "mm", the daily ones also the day (one or two digits, read
// as two):
//   f_klhz_xl / f_klhz_xl_hj    archives (khda) delivered (jdrq) on that day / in that month
//   f_klhz_lcs / f_klhz_lcs_hj  prospects (jxs_gkjd) registered (jqrq) on that day / in that month
//   f_klhz_cjl / f_klhz_cjl_hj  archives × 100 / prospects of that day / month, cut to a whole
//                               number; 0 without prospects
void registerTrafficFunctions(ProcedureRegistry& registry);

} // namespace tarvik
