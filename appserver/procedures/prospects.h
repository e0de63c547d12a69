#pragma once

#include <QString>

namespace tarvik {

class ProcedureRegistry;

// The prospect procedures:
//   wx_gkjdgj (jxsh, zyh, bh, fs, gjnr, gjr, gjsj, khlb, memo, flag, gjmd, mddc, jhap, zbdx, zbyy,
//              ygcx)        saves a follow-up ("1" new, numbered bh or, when that is taken or 0,
//                           the prospect's next number; "2" changed) and moves its prospect on:
//                           level, last follow-up, defeat reason, count (new only), next due date
//                           (server today + the level's days), "已战败" for "F级"
//   sp_hydx (jxsh, fgsh, khmc, khsj, xsy, xsysj, jqsj, sjjg)
//                           queues the thank-you text message of a new prospect
//   gkjd_xjbc (column, value, column, value, ...)
//                           inserts a new prospect; a pending one only while its salesperson holds
//                           no more pending prospects than the limit (system parameter "K1"),
//                           counted inside the saving transaction
void registerProspectProcedures(ProcedureRegistry& registry);

// The refusal of a salesperson at the pending-prospect limit.
QString HoldingLimitMessage(const QString& limit);

} // namespace tarvik
