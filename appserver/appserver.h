#pragma once

#include "appserver/applyregistry.h"
#include "appserver/loginthrottle.h"
#include "appserver/backend/database.h"
#include "appserver/databasepool.h"
#include "appserver/procedures/registry.h"
#include "appserver/serverobject.h"
#include "appserver/sessionrules.h"
#include "platform/remote/serversession.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarvik {

class AppServer;
class ServerTestSwitches;

// A session refused for its access key.
class AccessDenied : public ServerError {
  public:
    using ServerError::ServerError;
};

// The shortest installation access key accepted.
inline constexpr int kMinAccessKeyLength = 16;

// The application server on one database: an SQLite file or a PostgreSQL database. Every session gets a
// connection of its own; sessions may run on different threads at once. Sessions must not outlive the server.
class AppServer : public ServerHost {
  public:
    // Uses an existing database (see initDatabase): a file path or a PostgreSQL URL, with the
    // PostgreSQL password apart from it when given. Throws DatabaseError when it cannot be opened.
    explicit AppServer(const QString& databasePath, const QString& databasePassword = QString());
    ~AppServer() override;

    // Throws ServerError for an unknown object name, AccessDenied for a wrong access key when one is
    // configured (admitSession). Defined in session.cpp, with the session it makes: the sessions
    // stand on the server, the server includes nothing of them.
    std::unique_ptr<ServerSession> openSession(const QString& serverObjectName,
                                               const QString& accessKey = QString()) override;
    // The object a session may be opened on; throws as openSession does.
    const ServerObjectDef& admitSession(const QString& serverObjectName, const QString& accessKey) const;

    const QString& databasePath() const { return path_; }
    // A new connection to the database.
    std::unique_ptr<Database> openDatabase() const;

    // Connections shared by the sessions: a session holds one only while a call runs, so that idle
    // clients hold none. At most maxDatabaseConnections are open at once; a call waits for one
    // (cancel, when set while it waits, makes it throw). Every connection shares the server's write
    // gate, so that saves wait their turn.
    // With store, a connection of that store's pool.
    std::unique_ptr<Database> acquireDatabase(const std::atomic<bool>& cancel, ObjectStore* store = nullptr);
    void releaseDatabase(std::unique_ptr<Database> db, ObjectStore* store = nullptr);
    void setMaxDatabaseConnections(int n);
    // A statement that runs longer than this is stopped and its call fails (0: no limit).
    void setStatementTimeLimit(int ms) { statementTimeLimitMs_ = std::max(0, ms); }
    int statementTimeLimit() const { return statementTimeLimitMs_; }
    static constexpr int kDefaultStatementTimeLimitMs = 10 * 60 * 1000;
    // Bytes the rows of a list built whole for a client may take as read (a list answered whole to a
    // peer of protocol 1, the rows of several statements or of a procedure), and its answer: a larger
    // one is refused with a message, and the session goes on.
    void setMaxWholeList(qint64 bytes) { maxWholeListBytes_ = std::max<qint64>(1, bytes); }
    qint64 maxWholeList() const { return maxWholeListBytes_; }
    static constexpr qint64 kDefaultMaxWholeListBytes = 256LL * 1024 * 1024;
    int maxDatabaseConnections() const;
    // Connections open now (idle in the pool or in use).
    int openDatabaseConnections() const;
    // Opens one more connection of the dealer database for the calls to come, set up as a call finds
    // it, while fewer than n are open (and fewer than maxDatabaseConnections); false when that many
    // are open. Throws DatabaseError when it cannot be opened.
    bool openSpareConnection(int n);
    // Calls waiting for a connection of a pool now (all are in use).
    int callsWaitingForConnections() const;

    // An installation access key; empty (the default) accepts every session. Throws ServerError
    // for a key shorter than kMinAccessKeyLength characters.
    void setAccessKey(const QString& key);
    bool hasAccessKey() const { return !accessKey_.isEmpty(); }

    // Whether sessions must log in and keep to the session rules (see sessionrules.h). On by default
    // for a dealer database (one with operators); a database of the server's own tables only has
    // no operators to log in.
    void setLoginRequired(bool on) { loginRequired_ = on; }
    bool loginRequired() const { return loginRequired_; }
    // Whether the sessions' writes are held to the declared function rights (writerights.h): on for
    // every server. Only the tests of the database's own rules (another dealer's rows, stale rows),
    // which write through every path a client has, turn it off for the sessions that begin after, by
    // their switches (ServerTestSwitches, testing/serverswitches.h); no option, setting, environment or message reaches it.
    bool writeRightsHeld() const { return writeRightsHeld_; }
    // The server's log of logins, log-offs and writes to protected data (none by default).
    void setAuditLog(std::function<void(const QString&)> log) { auditLog_ = std::move(log); }
    void audit(const QString& line) const {
        if (auditLog_) auditLog_(line);
    }

    // Committed applies by their client's id (see ServerSession::applyUpdatesOnce).
    ApplyRegistry& applies() { return applies_; }
    // Wrong passwords of the method Login, by operator and by address.
    LoginThrottle& loginThrottle() { return loginThrottle_; }

    // Configuration: call before sessions are opened.
    ProcedureRegistry& procedures() { return procedures_; }
    const ProcedureRegistry& procedures() const { return procedures_; }
    // Null for an unknown name (case-insensitive).
    const ServerObjectDef* object(const QString& name) const;
    void addProvider(const QString& object, const QString& provider, const QString& table);
    void addMethod(const QString& object, const QString& method, ServerMethod fn);
    void setStore(const QString& object, std::shared_ptr<ObjectStore> store);

    // Creates a new database with the server's own tables and the base schema: a new SQLite file,
    // or an empty PostgreSQL database (which must exist). Throws ServerError when the file exists
    // already or the PostgreSQL database holds the server's tables already.
    // Without withSchema only the server's own tables (tests of the server's mechanics).
    // A new SQLite file is built under a temporary name beside it and moved into place only when
    // complete, so that an interrupted run leaves nothing that the next one refuses.
    // With withDemo the demo data is added before the database is moved into place.
    static void initDatabase(const QString& path, bool withSchema = true, bool withDemo = false,
                             const QString& password = QString());
    // Adds the demo data to an initialised database; false when there is no demo script.
    static bool installDemo(const QString& path, const QString& password = QString());
    // A new connection to a database (file path or PostgreSQL URL).
    static std::unique_ptr<Database> connectDatabase(const QString& path, bool create = false,
                                                     const QString& password = QString());

  private:
    friend class ServerTestSwitches;
    void setWriteRightsHeld(bool on) { writeRightsHeld_ = on; }
    ServerObjectDef& objectRef(const QString& name);
    // A borrowed connection with the server's statement time limit (given back when that fails).
    std::unique_ptr<Database> limited(DatabasePool& pool, std::unique_ptr<Database> db) const;
    QString path_;
    QString password_;
    QString accessKey_;
    std::atomic<bool> loginRequired_{true};
    std::atomic<bool> writeRightsHeld_{true};
    std::function<void(const QString&)> auditLog_;
    DatabasePool pool_;
    std::atomic<int> statementTimeLimitMs_{kDefaultStatementTimeLimitMs};
    std::atomic<qint64> maxWholeListBytes_{kDefaultMaxWholeListBytes};
    ProcedureRegistry procedures_;
    ApplyRegistry applies_;
    LoginThrottle loginThrottle_;
    std::map<QString, std::unique_ptr<ServerObjectDef>> objects_; // lower-case name; stable addresses
};

// The built-in methods of the server objects (methods.cpp).
void registerBuiltinMethods(AppServer& server);
// Methods of the after-sales server object beyond the generic ones (aftersales.cpp):
//   GetDdh (dealer number, unused text)  the next accessory order number "yymm" + five digits, per
//                                        station and month; the caller puts "M" in front
void registerAfterSalesMethods(AppServer& server);

} // namespace tarvik
