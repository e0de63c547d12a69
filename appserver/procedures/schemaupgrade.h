#pragma once

namespace tarvik {

class ProcedureRegistry;

// The server's side of the schema upgrade that the client runs at login:
//   exec sys_upgrade_begin             waits until no other session upgrades this database, then
//                                      answers the stored version (column mc)
//   exec sys_upgrade_pieces :version   the guarded pieces of a batch step (piece, chk, name, col, want)
//   exec sys_upgrade_step :version, :batch
//                                      runs a step ("*": all of it; else the piece numbers and default
//                                      drops the client kept) and records its version, in one transaction;
//                                      nothing when the stored version has reached it meanwhile (another
//                                      server process on the same database ran it)
//   exec sys_upgrade_end               lets the next session upgrade
void registerSchemaUpgradeProcedures(ProcedureRegistry& registry);

} // namespace tarvik
