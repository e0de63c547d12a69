#pragma once

namespace tarvik {

class ProcedureRegistry;

// The plan families of the marketing programmes (plan tables jxs_<family>ml, their item tables
// jxs_<family>xmnr and media tables jxs_<family>mtnr, family one of ewcx, xzcx, encx, zxcx, kycx, yccx):
//   wx_<family>ml_del (zyh)            the plan with its items and media, in the caller's transaction;
//                                      only a plan of the session's dealer that nobody reviewed yet
//                                      (zt empty, "0" or "1"); a missing plan deletes nothing
//   sp_getjxszyh (table, jxsh, yymm)   the dealer's running plan number of that table and month, four
//                                      digits in column jxszyh, reserved in the caller's transaction
void registerProgrammeProcedures(ProcedureRegistry& registry);

} // namespace tarvik
