#pragma once

namespace tarvik {

class ProcedureRegistry;

// The manufacturer exchange of the dealer organisation, each in the caller's write transaction.
//   sp_getpxsqbh (dealer)   the next number of a training application of the dealer (the calling
//       session's dealer, else the argument): one more than the largest of its applications and
//       than any number handed out before, reserved in sys_docno so that two workstations never
//       receive the same one. One row: bh.
void registerOrganisationExchangeProcedures(ProcedureRegistry& registry);

} // namespace tarvik
