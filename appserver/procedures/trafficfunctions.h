#pragma once

#include <QVector>

namespace tarvik {

class ProcedureRegistry;
struct SqlFunction;

// The head office's daily counting functions, callable from any SQL text and as procedures that
// answer one row with one integer column named after the function. Each takes the dealer number
// (empty or blank: every dealer), the year "yyyy" and the month "mm", the daily ones also the day (a
// number from 0 to 99, written with two digits); anything else is refused with "统计年月或天数无效":
//   f_klhz_xl / f_klhz_xl_hj    archives (khda) delivered (jdrq) on that day / in that month
//   f_klhz_lcs / f_klhz_lcs_hj  prospects (jxs_gkjd) registered (jqrq) on that day / in that month
//   f_klhz_cjl / f_klhz_cjl_hj  archives × 100 / prospects of that day / month, cut to a whole
//                               number; 0 without prospects
// The functions of SQLite connections; PostgreSQL's are made by their schema step
// (schema/steps/f_klhz.postgres.sql). The procedures run the function.
QVector<SqlFunction> trafficSqlFunctions();
void registerTrafficFunctions(ProcedureRegistry& registry);

} // namespace tarvik
