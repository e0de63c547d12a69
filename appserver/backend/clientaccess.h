#pragma once

#include <QString>

namespace tarvik {

class Database;

// On PostgreSQL a client's statement runs under a role of its own, NOLOGIN, named after the role the
// server connects as, "<role>_client", of which that role is a member (it may SET ROLE to it); the
// server's own work runs as the connecting role, which owns the schema. The client role may read and
// write every table of the dealer schema and of the after-sales store, use their sequences and call
// their functions, but never read a stored password: SELECT on no column "czymm" of any table or view
// is granted to it, so that no position of a statement (result, condition, order, group, join,
// function argument, window, returning) reads one, however the statement is spelled; a view that reads
// one under another name is not granted at all. So that "select *" and a plain result column of a
// list still read as they did (as null), the schema kClientViewSchema holds, for each relation with
// that column, a view of the same name with the column null, which the search path of a client's
// statement that only reads finds first (PgDatabase::runAs); one that writes finds the tables
// themselves, whose passwords it may write (the rules decide who) but not read.
inline constexpr const char* kClientViewSchema = "client_view";

// The client role of the connection's role when it exists and the connection may SET ROLE to it;
// empty otherwise (and for SQLite).
QString clientRoleOf(Database& db);

// Grants the client role what it holds (above) and makes the views of the client view schema, when
// the dealer schema changed since they were made: for a new database, after the schema steps and
// when the server opens an older one. Inside the caller's write transaction. False, with a warning in
// the log, when the connection has no client role: client statements then run as the owner, held by
// the server's reading of their text alone. True for SQLite, which needs none.
bool ensureClientAccess(Database& db);

// Drops the client view schema before schema steps run (its views depend on the tables and views
// whose columns the steps may change); ensureClientAccess makes it again after them.
void dropClientViews(Database& db);

} // namespace tarvik
