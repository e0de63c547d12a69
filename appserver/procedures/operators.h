#pragma once

namespace tarvik {

class ProcedureRegistry;

// Procedures about operators: xszy (the salespeople an operator may see) and p_czrzqc (clears old
// login records).
void registerOperatorProcedures(ProcedureRegistry& registry);

} // namespace tarvik
