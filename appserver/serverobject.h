#pragma once

// A server object as the server hosts it: its providers, its methods and the store its statements
// reach; what a method sees of its call; the names of the objects; which databases are PostgreSQL's.
#include "appserver/backend/database.h"
#include "appserver/databasepool.h"
#include "platform/data/params.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace tarvik {

class AppServer;
class SessionRules;
struct DeltaPacket;

// What a server method sees of the session that calls it.
struct MethodContext {
    AppServer& server;
    Database& db;
    QString serverObject;
    SessionRules& rules;   // who the session is and what it may do
    StatementGuard* guard; // the rules a client's statement is prepared under; null when none
    QString peer;          // where the session comes from
};

// A named method of a server object. Arguments passed by reference are changed in place.
using ServerMethod = std::function<QVariant(MethodContext&, QVariantList& args)>;

// A database of its own behind a server object (the hotline store): the object's statements and
// saves reach that store only, under rules of its own; its methods (the login) run on the dealer
// database, where operators and rights stand. A store runs no procedures.
class ObjectStore {
  public:
    explicit ObjectStore(DatabasePool::Opener open) : pool(std::move(open)) {}
    virtual ~ObjectStore() = default;
    DatabasePool pool;
    // The rules the statements of a session (logged in through session) are prepared under.
    virtual std::unique_ptr<StatementGuard> guardFor(const SessionRules& session) const = 0;
    // Throws ServerError for a change log the session may not write to table.
    virtual void checkWrite(const SessionRules& session, const QString& table, const DeltaPacket& delta) const = 0;
    // The text a session's statement runs as on db, with the values it binds put before params (a
    // store that shows a session only its dealer's rows wraps it). Throws ServerError for a text it
    // cannot run so. Default: as sent.
    virtual QString scopedStatement(const SessionRules& session, const Database& db, const QString& sql,
                                    Params& params) const {
        (void)session, (void)db, (void)params;
        return sql;
    }
};

// One server object: its providers bound to a fixed table (any provider name accepts command text;
// the table is used when the command text is empty and for applies), its methods, and the store its
// statements reach (null: the dealer database).
struct ServerObjectDef {
    QString name;
    QHash<QString, QString> providerTables; // lower-case provider name -> table
    QHash<QString, ServerMethod> methods;   // lower-case method name -> method
    std::shared_ptr<ObjectStore> store;
};

// Server object names.
inline constexpr const char* kMainServerObject = "qirn_server.rdm";
inline constexpr const char* kAfterSalesServerObject = "QirnServer.QIRNRemoteServer";
inline constexpr const char* kAccessoryServerObject = "QirnShServer.QirnShRemoteServer";
inline constexpr const char* kVersionServerObject = "jxs_jbbServer.bbData";
inline constexpr const char* kHotlineServerObject = "QJVServer.QJVRemoteServer";

// True for a PostgreSQL connection URL ("postgresql://…", "postgres://…"); anything else names an
// SQLite database file.
bool isPostgresUrl(const QString& database);

} // namespace tarvik
