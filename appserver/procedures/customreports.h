#pragma once

namespace tarvik {

class ProcedureRegistry;

// The custom spreadsheet reports' formulas:
//   ExcelInterface (gs)   evaluates one formula of the function library b_hs for the session's dealer
//                         (every dealer when the session has no login) and answers its text as the
//                         one column s (at most 4000 characters):
//     QIRN_SX_RK(cx, d1, d2)  vehicles of the series received: stock-in lines by their document day
//     QIRN_SX_SX(cx, d1, d2)  new-car contracts of the series invoiced on a day, below status "5"
//     QIRN_SX_KC(cx, d1, d2)  the series' stock on the later day: that day's snapshot, or the live
//                             stock without vehicles in transit when the day has none and is not past
//   The library's names QIRN_VT_RK, QIRN_VT_SX and QIRN_VT_KC are the same functions.
//   The days ("yyyymmdd") may come in either order and count both ends; the name in any case;
//   arguments may be quoted. Anything else is refused with a message.
void registerCustomReportProcedures(ProcedureRegistry& registry);

} // namespace tarvik
