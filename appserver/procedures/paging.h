#pragma once

namespace tarvik {

class ProcedureRegistry;

// The generic page reader:
//   UP_GetRecordByPage (tbname, FieldKey, PageCurrent, PageSize, FieldShow, FieldOrder, Where)
// answers one page of a table or view in the given order, with the number of rows that match the
// condition as the last column "RecordCount" (calls carry no output arguments). Names must be
// columns of the object and the condition a plain expression over them; literals in it are bound.
// Both statements are prepared under the calling session's rules, as its own statement would be: a
// stored password reads as null, and a condition, order or key that uses one is refused.
void registerPagingProcedures(ProcedureRegistry& registry);

} // namespace tarvik
