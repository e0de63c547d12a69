#pragma once

namespace tarvik {

class ProcedureRegistry;

// The head office's stock by age:
//   sp_KLJGTJ_ZB (fxc, cp, jxsh, cx)   one row per dealer of the stock ("经销商号", "经销商简称",
//                                      "库存总数"), one column per age band of KLTS (named by FA,
//                                      ages in days from TS2 through TS), then "本月销售" (archives
//                                      delivered this month) and "月周转率%"; the filter is the last
//                                      given of model text, division, brand and dealer list
//   sp_KLJGTJ_FXC (fxc, cp, jxsh, cx)  the same per division ("事业部"), without the dealer list
void registerStockAgeProcedures(ProcedureRegistry& registry);

} // namespace tarvik
