#pragma once

namespace tarvik {

class ProcedureRegistry;

// Stock statistics of one dealer or of all:
//   sp_KLJGTJ (jxsh, cx)        the dealer's stock by model line ("车系") and model ("型号") with
//                               subtotals ("小计") and a total ("合计"): one column per age band of
//                               the dealer's KLTS_JXS (vehicles not in transit), "在途库存",
//                               "库存总数", "资金占有"; cx narrows to model lines containing it
//   p_kltj_jxs ()               every dealer's stock by dealer, model line and model, counted by
//                               months since receiving: yi (up to 1) ... shier (up to 12), yinian
//   p_kltj_jxs_wlh (jxsh)       the same by model line and model for the dealers matching a pattern
//   sp_jxs_pdjjccx (jxsh, rq)   the PDI checks of 1, 3, 6 and 12 months due on a day for the
//                               dealer's vehicles in stock
//   zjzy ()                     today's capital tied up per dealer into the day's columns of zjzyk
//   kjwhgc ()                   plans the maintenance items of every vehicle in stock (kjwh)
//   jxsjxc_sp ()                rebuilds this month's purchase-sales-stock summary jxsjxc
void registerStockStatisticsProcedures(ProcedureRegistry& registry);

} // namespace tarvik
