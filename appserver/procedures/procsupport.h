#pragma once

// Small helpers that the report and maintenance procedures share.

#include "platform/data/datapacket.h"

#include <QString>
#include <QVariantList>

namespace tarvik {

class Database;

// A result column.
FieldDef resultField(const QString& name, FieldType type, int size = 0);
// A code argument: trimmed, empty when absent or null (codes arrive padded to their declared width).
QString argCode(const QVariantList& args, int i);
// The change stamp UpdateRQ: the server's date and time to the second, "yyyy-MM-dd HH:mm:ss".
QString changeStamp();
// The server's date as "yyyyMMdd".
QString serverToday();
// The rows of a select with positional values, as a result set.
DataPacket selectPacket(Database& db, const QString& sql, const QVariantList& values = {});

} // namespace tarvik
