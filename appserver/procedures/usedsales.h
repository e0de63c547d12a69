#pragma once

namespace tarvik {

class ProcedureRegistry;

// Used-car sales procedures:
//   sp_esc_xs_bc (doc)  saves the sale side of a used-car deal from a JSON document
//                      {"jxsh", "zyh" (empty: a new deal, numbered here), "dph", "from" (the sale state
//                      the client read; optional), "action" ("save" or
//                      "confirm"), "release" (the deal a change of car leaves, or empty), "row": the
//                      columns to write}, in one transaction: the deal must stand where the action
//                      starts (save: no sale or "1"; confirm: "1"), no other deal's sale may hold the
//                      car, the released deal (no sale or "1") loses its sale; answers the deal's zyh
void registerUsedSaleProcedures(ProcedureRegistry& registry);

} // namespace tarvik
