#pragma once

namespace tarvik {

class ProcedureRegistry;

// Daily indicator snapshots, each one transaction:
//   sp_jxjdgk ()      today's sales, profit, insurance, loan, decoration and licensing figures per
//                     dealer against the month's targets (b_jxjdgk); the day's rows are made once
//                     and rewritten by every later run of the day
//   sp_jxjdgk_xsy ()  the same per salesperson (staff in the position "销售客户经理") with the
//                     salesperson's year target (b_jxjdgk_xyy_1)
//   SP_jxstjzb ()     today's prospect indicators per dealer authorisation (jxstjzb)
void registerDailyKpiProcedures(ProcedureRegistry& registry);

} // namespace tarvik
