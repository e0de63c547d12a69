#pragma once

namespace tarvik {

class ProcedureRegistry;

// Deletion of a stock vehicle:
//   deljxskc_jxsd_sp (dph, czy, sj, memo)  the vehicle leaves its receipt (the receipt goes with
//                                          its last vehicle), the stock and the vehicle records;
//                                          the deletion is logged in ycclb
void registerStockDeletionProcedures(ProcedureRegistry& registry);

} // namespace tarvik
