#pragma once

namespace tarvik {

class ProcedureRegistry;

// Negotiation quotes:
//   wx_gkbjml_del (zyh)  removes the quote with the lines of its five line tables, in the caller's
//                        transaction; an approved quote (zt above "1") is refused
void registerQuoteProcedures(ProcedureRegistry& registry);

} // namespace tarvik
