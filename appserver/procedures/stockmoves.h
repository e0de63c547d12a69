#pragma once

namespace tarvik {

class ProcedureRegistry;

// Vehicle transfers and the month-end stock snapshot:
//   wx_dbys (zyh, dph, yssj, ysr, xkw)  receipt of a transferred vehicle by the receiving dealer
//   SP_jxs_clkc_jc                      on the last day of a month, the stock as that month's snapshot
//   wx_fdx (zh, czydm, lxdh, fsxx, yhmc[, jxsh, fgsh]) a sent text message recorded
//   SP_jyybfx (jxsh, nf)                the year view of the monthly business report
void registerStockMoveProcedures(ProcedureRegistry& registry);

} // namespace tarvik
