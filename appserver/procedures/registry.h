#pragma once

#include "platform/data/datapacket.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace tarvik {

class Database;
class ProcedureRegistry;
class SessionRules;
struct SqlFunction;

// What a native procedure sees of the session that calls it. The procedure runs inside a write
// transaction (a read one when it was added as a reader) that the caller commits when it returns
// and rolls back when it throws.
struct ProcedureContext {
    Database& db;
    QString serverObject;
    // The dealer of the operator the session logged in as; empty when the session has no login
    // (a server that asks for none).
    QString dealer = {};
    // The calling session (stable across its calls, whichever pooled connection serves them); null
    // when the procedure is run outside a client session.
    const void* session = nullptr;
    // The rules of the calling session; null when the server asks for no login (or outside a client
    // session). A procedure that reads what its caller names, or writes a protected table, applies
    // them as they would apply to the caller's own statement.
    SessionRules* rules = nullptr;
    // The procedures of the server the call came through, for a procedure that runs another inside
    // its transaction (otherProcedure()); null outside a client session.
    const ProcedureRegistry* procedures = nullptr;

    // The dealer a procedure acts for: the session's own dealer, else (a session without a login)
    // the one its caller gives. Both trimmed.
    QString dealerOr(const QString& given) const {
        const QString own = dealer.trimmed();
        return own.isEmpty() ? given.trimmed() : own;
    }
};

// A native stored procedure: positional arguments in, rows (or nothing) out. Throws ServerError
// (or DatabaseError) to fail the call.
using Procedure = std::function<std::optional<DataPacket>(ProcedureContext&, const QVariantList& args)>;

struct DeltaPacket;

// What the server does inside a save's transaction once the rows of a change log of its table are
// written (every row of it: a save with rejected rows of that log does not run it): figures that
// other rows keep of these, added on the server so that two saves at once both count.
using SaveRule = std::function<void(Database& db, const QString& dealer, const DeltaPacket& delta)>;

// The table whose documents the numbers a call of a number draw reserves are the numbers of (lower
// case); empty when the call reserves none (a kind the draw does not know, a number only proposed).
using NumberedTable = std::function<QString(const QVariantList& args)>;

// Procedures by name (case-insensitive), called as command text "exec name :p1, 'text', 3".
class ProcedureRegistry {
  public:
    // The rule of a table's saves (lower-case table name); null when it has none.
    void addSaveRule(const QString& table, SaveRule rule);
    const SaveRule* saveRule(const QString& table) const;
    void add(const QString& name, Procedure fn);
    // A procedure that reserves the next number of a kind of document: a session may call it only
    // as it may save (insert or update) the documents that the call's numbers number
    // (SessionRules::checkProcedure, WriteRights::savePermit), and not at all for documents that no
    // client's statement inserts (the server's procedure that saves them draws their numbers by
    // calling the draw's function itself, which no session's rule judges).
    void addNumberDraw(const QString& name, Procedure fn, NumberedTable numbered);
    // The table a call's numbers number; empty for any other procedure.
    QString numberedTable(const QString& name, const QVariantList& args) const;
    // A table the server derives from others: its procedure (no arguments) rebuilds it before a
    // statement reads it, so that every reader sees it as of now. Empty when the table has none.
    void addDerivedTable(const QString& table, const QString& procedure);
    QString derivedTableProcedure(const QString& table) const;
    // A procedure that only reads: it runs in a read transaction, outside the write gate, so that
    // saves do not wait behind it nor it behind them.
    void addReader(const QString& name, Procedure fn);
    bool readsOnly(const QString& name) const;
    // A procedure of the server's own work for every dealer (the schema upgrade): its writes are not
    // held to the calling session's dealer (backend/dealerscope.h), as no other procedure's are.
    void addForAllDealers(const QString& name);
    bool forAllDealers(const QString& name) const;
    // Null when no procedure has that name.
    const Procedure* find(const QString& name) const;
    QStringList names() const;

    // The registry with every procedure this server implements. Defined by builtins.cpp, the one
    // unit that includes every family of procedures: a family includes this header, never that list.
    static ProcedureRegistry withBuiltins();

  private:
    QHash<QString, Procedure> procs_;
    QSet<QString> readers_;
    QSet<QString> forAllDealers_;
    QHash<QString, SaveRule> saveRules_;
    QHash<QString, QString> derivedTables_; // lower-case table -> procedure
    QHash<QString, NumberedTable> numberDraws_;
};

// The scalar functions any SQL text may call, registered on every SQLite connection of the server
// (PostgreSQL gets SQL functions of the same names and values from the schema steps). Defined by
// builtins.cpp, as withBuiltins().
const QVector<SqlFunction>& sqlFunctions();

// Another procedure of the server the call came through (ctx.procedures), for a procedure that runs
// it inside its own transaction; null when there is none of that name or the call came through none.
const Procedure* otherProcedure(const ProcedureContext& ctx, const QString& name);

// Procedure families (one file each) add their procedures here.
void registerDocumentNumberProcedures(ProcedureRegistry& registry);

// Helpers for procedures.
QString procArgText(const QVariantList& args, int i); // empty when absent or null
DataPacket singleTextRow(const QString& column, const QString& value, int size);

} // namespace tarvik
