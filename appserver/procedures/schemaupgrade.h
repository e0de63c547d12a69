#pragma once

#include <QString>
#include <QVariantList>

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
//   exec sys_upgrade_steps :versions   runs the steps of those versions (separated by blanks, in the
//                                      client's order) and records each, all in one transaction, each
//                                      batch step's guarded pieces chosen by the server's answers to
//                                      their checks; steps the stored version has reached are left out;
//                                      a failure names its step and leaves nothing of the group
//   exec sys_upgrade_end               lets the next session upgrade
// A session that waits for another's upgrade waits without a database connection or a worker
// thread (see WaitAndRetry), and gives up after a while; an upgrade ends when its session does.
void registerSchemaUpgradeProcedures(ProcedureRegistry& registry);

// Before its login a session runs only the steps of this server's own list (so never records a
// later version than the server's own): throws ServerError for any other sys_upgrade_step or
// sys_upgrade_steps.
void checkUpgradeBeforeLogin(const QString& procedure, const QVariantList& args);
// Lets go of the upgrade a session began (the session ends).
void releaseUpgradeGates(const void* session);
// How long a session waits for another's upgrade before it gives up (tests shorten it).
void setUpgradeWaitLimit(int ms);

} // namespace tarvik
