#pragma once

#include "platform/remote/params.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tarvik {

// The first table named after the first top-level FROM of a statement (schema prefix dropped),
// or the table of an insert/update/delete; empty when there is none (a subquery, no FROM).
QString firstTableOf(const QString& sql);

// A procedure call "exec name arg, arg, ..." (also "execute"). Arguments are ":param",
// 'text' (quotes doubled inside), N'text', numbers and null. False when sql is no call.
// Throws ServerError for a call whose arguments cannot be read or name a missing parameter.
bool parseProcedureCall(const QString& sql, const Params& params, QString* name, QVariantList* args);

// The value of a named parameter (":name" or "name", case-insensitive); false when absent.
bool findParam(const Params& params, const QString& name, QVariant* value);

} // namespace tarvik
