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
// The rows of a protected table (operators, their rights and roles, the system parameters) that a
// procedure's writes may reach, its own statements' and its triggers' alike. Read when the watch is
// made when the calling session may not write the table; check() then compares them with what they
// are now and refuses a change with the message, so that the procedure's transaction takes it back
// as the session's own statement would have been refused. A session that holds the table's right,
// and a call outside the login rules, are not watched.
class ProtectedRowsWatch {
  public:
    ProtectedRowsWatch(ProcedureContext& ctx, const QString& table, const QString& condition,
                       const QVariantList& values);
    // Throws ServerError(refusal) when a watched row changed, came or went.
    void check(const QString& refusal) const;

  private:
    QByteArray rows() const;
    Database& db_;
    QString sql_;
    QVariantList values_;
    bool watching_ = false;
    QByteArray before_;
};

// The procedure of an SQL function (see sqlFunctions()): runs "select name(?, ...)" with its first
// `arguments` arguments (missing ones null) and answers the value as one row of `column`, so that
// the procedure and the function are the same code on every backend.
Procedure functionAsProcedure(const QString& name, int arguments, const FieldDef& column);

} // namespace tarvik
