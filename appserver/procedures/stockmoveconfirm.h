#pragma once

namespace tarvik {

class ProcedureRegistry;

// Confirmation of an audited stock move, in one transaction:
//   wx_ykqr (zyh, jxsh, czy, sj)  the move record becomes "3" with its confirmer and time, and the
//                                 vehicle's stock row takes the new outlet, warehouse and location
//                                 and its vehicle record the new outlet. Refused (nothing written)
//                                 when the record is not audited, or when the vehicle is in stock
//                                 and no longer for sale.
void registerStockMoveConfirmProcedures(ProcedureRegistry& registry);

} // namespace tarvik
