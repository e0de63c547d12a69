#pragma once

#include <QString>

namespace tarvik {

class ProcedureRegistry;
struct ProcedureContext;

// Procedures the manufacturer's side keeps in the dealer database, called by the order forms:
//   wx_deldhjh (zyh)                 removes an order plan with its lines (refused once reviewed)
//   wx_delddml (xszyh)               removes a vehicle order with its lines (only in state "0")
//   wx_Get_yjjl (xsgsdm, jxsh, yyyymm)   the performance award of a month (jxs_yjjl): num, yjjlf, yjjlbl
//   wx_ysrk (ydh, dph, stamp, ysr, ck, pf, pfmemo)  takes an arrived waybill vehicle into stock
//   wx_wlzye (jxsh, xsgsdm)          balance per current account: wlz, ye
//   wx_dbfy (zyh)                    ships a transfer to a dealer outside the group
//   sp_get_shortzyh (key, yyyymm)    the next number of a table for the month: zyh
void registerManufacturerProcedures(ProcedureRegistry& registry);

// The next number of sp_get_shortzyh for a kind ("tcclml") and month "yyyymm", reserved in the
// caller's write transaction.
QString nextShortNumber(ProcedureContext& ctx, const QString& kind, const QString& month);

} // namespace tarvik
