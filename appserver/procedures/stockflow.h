#pragma once

namespace tarvik {

class ProcedureRegistry;

// The daily stock-flow report and the daily stock snapshot it reads.
//   sp_jxsjxcrb (rq1, rq2, jxsh, fgs, cx, xh, ys, bz, arq)
//       makes the shared work table jxsjxcrb anew and returns its rows: per dealer and group (bz "cx"
//       model, "xh" model and version, "ys" model, version and colour), per day of the window (arq
//       "1") or once over it, the receivings, the new-car sales less the returns approved in the
//       window, the stock and the vehicles in transit (live when the window ends today, otherwise
//       from the daily snapshots of contracts that are neither invoiced nor delivered), the stock
//       older than three months, amounts without tax (÷ 1.17), and per sales channel, sales type and
//       usage the sales less the returns. Every group of the active price list has its row. Each
//       given filter (dealer, outlet, model, version, colour) restricts every source.
//   wx_jxskcjc ()
//       today's stock snapshot: per dealer the count of its stock cars and of its sales outlets
//       (jxskcjc), and every stock car into jxs_clkc_day (absent texts empty) with the state of its
//       new-car contract below handover. One transaction; a second run on a day is refused by the
//       snapshot's key.
void registerStockFlowProcedures(ProcedureRegistry& registry);

} // namespace tarvik
