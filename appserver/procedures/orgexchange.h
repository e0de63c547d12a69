#pragma once

namespace tarvik {

class ProcedureRegistry;

// The manufacturer exchange of the dealer organisation, each in the caller's write transaction.
//   sp_getpxsqbh (dealer)   the next number of a training application of the dealer (the calling
//       session's dealer, else the argument): one more than the largest of its applications and
//       than any number handed out before, reserved in sys_docno so that two workstations never
//       receive the same one. One row: bh.
// And the save rule of the training receipts (pxywnr): the notice's 实到人数 (sdrs) and 请假人数 (qjrs)
// grow by the receipt rows each save adds (those with a leave reason on leave) and shrink by those it
// removes, in the save's transaction, so that receipts of two dealers saved at once both count.
void registerOrganisationExchangeProcedures(ProcedureRegistry& registry);

} // namespace tarvik
