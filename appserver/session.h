#pragma once

#include "appserver/appserver.h"

namespace tarvik {

// One client's session of a server object, on a database connection of its own.
class AppSession : public ServerSession {
  public:
    AppSession(AppServer& server, const ServerObjectDef& object, std::unique_ptr<Database> db);

    DataPacket getRecords(const QString& provider, const QString& commandText, const Params& params) override;
    qint64 execute(const QString& provider, const QString& commandText, const Params& params) override;
    ApplyResult applyUpdates(const QString& provider, const QString& commandText, const DeltaPacket& delta,
                             int maxErrors) override;
    QVariant call(const QString& method, QVariantList& args) override;

    Database& db() { return *db_; }

  private:
    QString commandFor(const QString& provider, const QString& commandText) const;

    AppServer& server_;
    const ServerObjectDef& object_;
    std::unique_ptr<Database> db_;
};

// Runs the statements of sql in order, binding params by name. With wantRows, the rows of the
// last statement that answers columns become *packet. Statements that write run in one write
// transaction (unless one is open already). Answers the rows changed.
qint64 runStatements(Database& db, const QString& sql, const Params& params, bool wantRows,
                     DataPacket* packet);

// When sql is a procedure call ("exec name ..."), runs the procedure in a write transaction and
// answers true with its rows in *out. Throws ServerError for an unknown procedure.
bool runProcedureCall(AppServer& server, Database& db, const QString& serverObject, const QString& sql,
                      const Params& params, DataPacket* out);

// Reads every row of a stepped-for-the-first-time statement into a data packet; tableName is the
// table the statement reads first (for the key flags and later applies).
DataPacket readPacket(Database& db, Statement& st, const QString& tableName);

// Applies a delta to table in the open transaction; errors collected by path.
ApplyResult applyDelta(Database& db, const QString& table, const DeltaPacket& delta, int maxErrors);

} // namespace tarvik
