#pragma once

namespace tarvik {

class ProcedureRegistry;

// Deletions that take dependent rows with them, each in the caller's transaction:
//   wx_del (table, zyh, jxsh)        "jxsrkml": the dealer's receiving note, its lines and the stock
//                                    rows it brought in (xszyh); any other table name does nothing
//   wx_gkjdgj_del (jxsh, zyh, bh)    a follow-up of a prospect; the prospect counts one follow-up
//                                    less (null as 0) and takes the change stamp
//   sp_clxxdel (dph)                 a vehicle in a deletable stock state (record zt "1" or "7"):
//                                    its receiving line (the note counts one vehicle less), stock
//                                    row, contracts and vehicle record, all of the record's dealer;
//                                    any other state, a vehicle whose contracts hold receipts and,
//                                    for a logged-in session, another dealer's vehicle are refused
//   sp_clxxgx (dph)                  copies the vehicle record's certificate, engine, dates and
//                                    prices into the receiving line, stock row, contract, archive
//                                    and the day snapshots of the vehicle
void registerDeletionProcedures(ProcedureRegistry& registry);

} // namespace tarvik
