#pragma once

namespace tarvik {

class ProcedureRegistry;

// The sales department's funnel reports computed per call:
//   SP_jxszbfx1 (bz, xsgsdm, fxc, swdb, jxsh, yd, lx)
//        the lost (已战败) prospects of a month by defeat reason, one row per group of the summary
//        condition lx (a class of b_zbfxfl: 车系, 车型, 颜色, 销售顾问, 客户级别, 信息来源, 销售网点;
//        any other, or none, groups by dealer), with the number lost, a column per reason (an empty
//        reason reads 未知) and a 合计 row; the four codes match as prefixes, as SP_jxszbfx_jxs does
//   SP_jxskhzb (xsgsdm, fxc, swdb, jxsh, yd)
//        the month's assessment indicators per dealer into jxskhzb (see funnelreports.cpp)
void registerFunnelReportProcedures(ProcedureRegistry& registry);

} // namespace tarvik
