#pragma once

#include <QString>
#include <QVector>

namespace tarvik {

class ProcedureRegistry;
struct SqlFunction;

// The string functions of the page reader, callable from any SQL text and as procedures (one row,
// one column "value"); the string is trimmed of blanks at both ends, null reads as empty:
//   GetSplitOfIndex (string, split, index)  the index-th piece (from 1) of the trimmed string cut at
//                                           each split; an index of 1 or less (or none) gives the
//                                           first piece, one beyond the last piece the last piece.
//   GetSplitLength (string, split)          the number of pieces: 1 plus the splits that have at
//                                           least one character after them.
// The functions of SQLite connections are splitSqlFunctions(); PostgreSQL's are made by their
// schema steps (schema/steps/getsplit*.postgres.sql). The procedures run the function.
// And the page reader by key columns:
//   SP_GetRecordByPage (tblName, fldPk, sortExpression, pageIndex, pageSize, fldNames, strWhere)
//                      one page of the table or view: "rowRank" (1 for the first row of the whole
//                      order), the columns fldNames ("*" or empty for all), and the number of rows
//                      that satisfy the condition as the last column "recordTotalCount" (calls carry
//                      no output arguments). The order is fldPk when sortExpression is empty, else
//                      sortExpression and each key column it does not name. A page index below 1 is
//                      the first page; the page size defaults to 10. Names and the condition are
//                      checked as the generic page reader (UP_GetRecordByPage) checks them.
QString splitOfIndex(const QString& text, const QString& split, int index);
int splitLength(const QString& text, const QString& split);
QVector<SqlFunction> splitSqlFunctions();

void registerRecordPageProcedures(ProcedureRegistry& registry);

} // namespace tarvik
