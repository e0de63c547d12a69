#pragma once

#include "appserver/backend/database.h"
#include "platform/data/datapacket.h"
#include "platform/data/params.h"
#include "platform/data/rowstream.h"

namespace tarvik {

// Reading the rows of prepared statements as the wire and the client take them, and running a
// text of statements. Every reader describes a statement's columns after its first step, in the
// way a packet describes them.

// True for a text of nothing but whitespace and semicolons.
bool isBlankSql(const QString& s);

// Binds params to a statement: by name, or in order for its unnamed parameters. Throws ServerError
// for a parameter without a value.
void bindParams(Statement& st, const Params& params);

// Reads every row of a stepped-for-the-first-time statement into a data packet; tableName is the
// table the statement reads first (for the key flags and later applies). With maxBytes (> 0) the
// rows may take about that much memory as read: more throws wholeListTooLarge.
DataPacket readPacket(Database& db, Statement& st, const QString& tableName, qint64 maxBytes = 0);

// The refusal of a list built whole that would take more than maxBytes.
ServerError wholeListTooLarge(qint64 maxBytes);
// About the memory a value read from a statement takes (with the text or bytes it carries).
qint64 valueBytes(const QVariant& v);

// Steps a statement and sends its rows in parts as they are read.
void streamRows(Database& db, Statement& st, const QString& tableName, RecordStream& out);

// Steps a statement and hands its rows to a sink on the caller's thread, with the same values the
// packet reader reads.
void fillRows(Database& db, Statement& st, const QString& tableName, RowSink& sink);

// Runs the statements of sql in order, binding params by name. With wantRows, the rows of the
// last statement that answers columns become *packet. Statements that write run in one write
// transaction (unless one is open already). Answers the rows changed.
// Statements a client sent are prepared under guard (null: none); the rows it reads whole may take
// maxWholeList bytes (see readPacket).
qint64 runStatements(Database& db, const QString& sql, const Params& params, bool wantRows,
                     DataPacket* packet, StatementGuard* guard = nullptr, qint64 maxWholeList = 0);

} // namespace tarvik
