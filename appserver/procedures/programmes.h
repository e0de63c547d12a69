#pragma once

namespace tarvik {

class ProcedureRegistry;

// The plan families of the marketing programmes (plan tables jxs_<family>ml, their item tables
// jxs_<family>xmnr and media tables jxs_<family>mtnr, family one of ewcx, xzcx, encx, zxcx, kycx, yccx):
//   wx_<family>ml_del (zyh)            the plan with its items and media, in the caller's transaction;
//                                      only a plan of the session's dealer that nobody reviewed yet
//                                      (zt empty, "0" or "1"); a missing plan deletes nothing
//   wx_<family>xm (zyh, bh, xmmc, ms, fy, memo, flag, ksrq, jsrq, gg, ggs, klj, zk, fylx, gglx
//                  [, zxsj (ewcx, xzcx) [, bm, yslb (ewcx)]])
//   wx_<family>mt (zyh, bh, mtmc, ksrq, jsrq, zxsj or xh (zxcx, kycx), bmsd, gg, sc, xczt, klj, zk, sj,
//                  memo, fylx, gglx, flag)
//                                      an item or media line of a plan (not yccx): flag "1" inserts it under
//                                      the plan's next line number, drawn here, "2" updates line bh; the
//                                      plan's amounts (xmfy, mtfy, hjfy) follow its lines; answers bh. Only
//                                      a plan of the session's dealer whose review has not passed (shzt "1")
//   wx_<family>xmdel, wx_<family>mtdel (zyh, bh)  deletes the line; the amounts follow
//   SP_ggzlpg (kind, xsgsdm, fxc, swdb, jxsh, yyyymm)  the advertising of the dealer's month per
//                                      advertisement type: entries, cost, prospects of the month who
//                                      named it as their source, those who bought, cost per prospect
//   sp_getjxszyh (table, jxsh, yymm)   the dealer's running plan number of that table and month, four
//                                      digits in column jxszyh, reserved in the caller's transaction
void registerProgrammeProcedures(ProcedureRegistry& registry);

} // namespace tarvik
