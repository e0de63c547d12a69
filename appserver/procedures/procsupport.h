#pragma once

// Small helpers that the report and maintenance procedures share.

#include "appserver/procedures/registry.h"
#include "platform/data/datapacket.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tarvik {

class Database;

// A result column.
FieldDef resultField(const QString& name, FieldType type, int size = 0);
// A code argument: trimmed, empty when absent or null (codes arrive padded to their declared width).
QString argCode(const QVariantList& args, int i);
// The change stamp UpdateRQ: the server's date and time to the second, "yyyy-MM-dd HH:mm:ss".
QString changeStamp();
// The server's date and time to the second, as a date-time value.
QVariant secondStamp();
// The server's date as "yyyyMMdd".
QString serverToday();
// The rows of a select with positional values, as a result set.
DataPacket selectPacket(Database& db, const QString& sql, const QVariantList& values = {});
// The procedure of an SQL function (see sqlFunctions()): runs "select name(?, ...)" with its first
// `arguments` arguments (missing ones null) and answers the value as one row of `column`, so that
// the procedure and the function are the same code on every backend.
Procedure functionAsProcedure(const QString& name, int arguments, const FieldDef& column);

} // namespace tarvik
