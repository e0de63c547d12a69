#pragma once

namespace tarvik {

class ProcedureRegistry;

// Sales reports computed per call (no shared work table, so calls may overlap):
//   sp_xsht_fgs_xsy (rqbz, qyrq1, qyrq2, jxsh, fgs, cx, xh, zt, cwzt, ywlx, xslx)
//        the dealer's open contracts by supplier, model line, model and colour, one count column per
//        outlet and salesperson ("简称|销售员"), "小计" and the model, model line and supplier totals,
//        with a "总计" row last; rqbz picks the date the window applies to
//   sp_khhf_xsy (jxsh, hfrq1, hfrq2)
//        return-visit scores per salesperson and question with the weights, total and average rows
//   sp_xsrb (rq1, rq2, fkr, jxsh, fgsh, htbh, dph)
//        the daily sales report of contract receipts, one amount column per payment way
//   SP_jxszbfx_jxs (bz, xsgsdm, fxc, swdb, jxsh, yd), SP_jxszbfx_fxc (same)
//        defeated prospects of a month by reason, per dealer or per division, with a total
void registerSalesReportProcedures(ProcedureRegistry& registry);

} // namespace tarvik
