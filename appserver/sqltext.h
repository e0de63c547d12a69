#pragma once

#include "platform/remote/params.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace tarvik {

// The first table named after the first top-level FROM of a statement (schema prefix dropped),
// or the table of an insert/update/delete; empty when there is none (a subquery, no FROM).
QString firstTableOf(const QString& sql);

// True when the statement begins, ends or marks a transaction (begin, start transaction, commit,
// end, rollback, abort, savepoint, release, prepare transaction).
bool isTransactionControl(const QString& statement);

// True when the first statement of sql may delete the rows in the way of those it writes: REPLACE,
// INSERT OR REPLACE and UPDATE OR REPLACE (with a common table expression in front or not).
bool replacesConflictingRows(const QString& sql);

// A procedure call "exec name arg, arg, ..." (also "execute"). Arguments are ":param",
// 'text' (quotes doubled inside), N'text', numbers and null. False when sql is no call.
// Throws ServerError for a call whose arguments cannot be read or name a missing parameter.
bool parseProcedureCall(const QString& sql, const Params& params, QString* name, QVariantList* args);

// A paging condition rewritten token by token: columns (column answers one quoted, or throws),
// numbers, the operators and words of a plain comparison; quoted texts become "?" marks with their
// values appended to values. Throws ServerError for anything else.
QString readCondition(const QString& text, const std::function<QString(const QString&)>& column,
                      QVariantList& values);

// The value of a named parameter (":name" or "name", case-insensitive); false when absent.
bool findParam(const Params& params, const QString& name, QVariant* value);

} // namespace tarvik
