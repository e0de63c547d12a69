#pragma once

#include "appserver/appserver.h"
#include "appserver/procedures/waitandretry.h"
#include "appserver/statementrows.h"

#include <QDeadlineTimer>
#include <atomic>
#include <functional>
#include <optional>

namespace tarvik {

// The pool of threads that runs a server's requests, for a request that waits for another
// session instead of working: lend() lets the pool run another request in the thread's place
// (false when too many wait already: the request must not wait), reclaim() takes the place back.
class WorkerLender {
  public:
    virtual ~WorkerLender() = default;
    virtual bool lend() = 0;
    virtual void reclaim() = 0;
};
// The lender of the calling thread's pool (null: the thread belongs to none), set by the pool's
// worker while it runs a request.
void setCurrentWorkerLender(WorkerLender* lender);
// Lends the calling thread's place in its pool while it lives.
class WorkerAway {
  public:
    WorkerAway();
    ~WorkerAway();
    // False when the pool had no room for one more waiting request.
    bool allowed() const { return allowed_; }
    WorkerAway(const WorkerAway&) = delete;
    WorkerAway& operator=(const WorkerAway&) = delete;

  private:
    WorkerLender* lender_;
    bool allowed_ = true;
};

// One client's session of a server object. Each call borrows a database connection from the
// server's pool and gives it back at its end; a transaction never outlives the call that began it
// (one left open is rolled back and the call fails).
class AppSession : public ServerSession {
  public:
    AppSession(AppServer& server, const ServerObjectDef& object);
    ~AppSession() override;

    DataPacket getRecords(const QString& provider, const QString& commandText, const Params& params) override;
    void streamRecords(const QString& provider, const QString& commandText, const Params& params,
                       RecordStream& out) override;
    void getRecordsInto(const QString& provider, const QString& commandText, const Params& params,
                        RowSink& sink) override;
    qint64 execute(const QString& provider, const QString& commandText, const Params& params) override;
    ApplyResult applyUpdates(const QString& provider, const QString& commandText, const DeltaPacket& delta,
                             int maxErrors) override;
    ApplyResult applyUpdatesOnce(const QString& applyId, const QString& provider, const QString& commandText,
                                 const DeltaPacket& delta, int maxErrors) override;
    QVector<ApplyResult> applyUpdatesBatch(const QVector<ApplyItem>& items, const QString& applyId) override;
    QVariant call(const QString& method, QVariantList& args) override;
    void interrupt() override;
    void setPeer(const QString& peer) override { peer_ = peer; }
    bool loggedIn() const override { return !server_.loginRequired() || rules_.loggedIn(); }

  private:
    // Runs one call on a borrowed connection: of the object's store, or of the dealer database. A
    // call that must wait for another session (WaitAndRetry) waits holding no connection. On the
    // dealer database the call's writes are held to the session's dealer (backend/dealerscope.h),
    // unless heldToDealer is false (the login, which may make the session another dealer's).
    template <class F> auto run(F f, bool onDealerDatabase = false, bool heldToDealer = true);
    template <class F> auto runOnce(F& f, bool onDealerDatabase, bool heldToDealer);
    QString commandFor(Database& db, const QString& provider, const QString& commandText) const;
    // The statement text as the object's store runs it, with the values it adds to params.
    QString scopedFor(const Database& db, const QString& sql, Params& params) const;
    // A list: a procedure's rows or those of several statements come whole; one plain select is
    // handed to steps(db, statement, table) to be read as it is stepped, and answers nothing.
    template <class Steps>
    std::optional<DataPacket> listOrSteps(const QString& provider, const QString& commandText,
                                          const Params& params, Steps steps);
    // The table a delta is written to: its own, the provider's, or the command text's first table.
    QString tableFor(const QString& provider, const QString& commandText, const DeltaPacket& delta) const;
    // The rules a client's statements are prepared under; null when the server asks for none.
    StatementGuard* guard();
    // What a change log writes of a table of the dealer database, for judging its statements.
    struct ChangeLogShape {
        QString table;
        QStringList updated; // the columns its updated rows write
        bool inserts, deletes;
    };
    // Refuses a change log this session may not write (its table and its details' tables); adds the
    // shapes of those on the dealer database to shapes.
    void checkDelta(const QString& table, const DeltaPacket& delta, QVector<ChangeLogShape>* shapes) const;
    // Refuses the shapes' statements as the session's own statements would be (the tables'
    // triggers write others), on the connection the change logs are then written on.
    void judgeChangeLogs(Database& db, const QVector<ChangeLogShape>& shapes);
    // A line in the server's log for a statement that wrote protected data.
    void auditWrite(const QString& what) const;
    // Runs a call of the client; what it throws is logged under tarvik.server (serverlog.h) with the
    // session's operator and the call (call() names it, asked only when the log is on), and goes on.
    template <class Name, class F> auto logged(Name call, F f);
    QString who() const; // the operator for the logs, "未登录" before the login
    // Before the login (on a server that asks for one) a client's statements run for at most
    // kTimeBeforeLoginMs and its lists hold at most kRowsBeforeLogin rows: the login form reads a few
    // small tables, and a list of rows of its own making (a cross join) would tie the server up.
    static constexpr int kTimeBeforeLoginMs = 3000;
    static constexpr qint64 kRowsBeforeLogin = 5000;
    bool beforeLogin() const { return server_.loginRequired() && !rules_.loggedIn(); }
    void limitBeforeLogin(Database& db) const;
    void rebuildDerivedTable(Database& db, const QString& table);
    // Throws ServerError when a list of the session before its login holds more rows than that.
    void checkRowsBeforeLogin(qint64 rows) const;
    // The dealer of the session's login; empty before it.
    QString loggedInDealer() const { return rules_.loggedIn() ? rules_.op().dealer : QString(); }
    // The dealer whose rows the session's writes are held to: its login's on a server that asks for
    // logins; empty (none) before the login and on a server that asks for none.
    QString writeDealer() const { return server_.loginRequired() ? loggedInDealer().trimmed() : QString(); }

    AppServer& server_;
    const ServerObjectDef& object_;
    SessionRules rules_;
    std::unique_ptr<StatementGuard> storeGuard_; // the store's rules for this session, when it has one
    QString peer_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_; // guards db_ against interrupt() from another thread
    Database* db_ = nullptr;
};

// When sql is a procedure call ("exec name ..."), runs the procedure in a write transaction (a read
// one for a procedure that only reads) and answers true with its rows in *out. Throws ServerError
// for an unknown procedure, and for one that rules (when given) do not let the session run; the
// procedure applies those rules where it reads what the caller names or writes a protected table.
// Inside a transaction already open (a batch's) the procedure runs in it.
// dealer is the logged-in operator's dealer; session identifies the calling session across its calls.
bool runProcedureCall(AppServer& server, Database& db, const QString& serverObject, const QString& sql,
                      const Params& params, DataPacket* out, SessionRules* rules = nullptr,
                      const QString& dealer = QString(), const void* session = nullptr);

// A line in the server's log: who (the session's operator), from where, what.
void auditLine(const AppServer& server, const SessionRules& rules, const QString& peer, const QString& what);
// auditLine for a client statement that wrote protected data; nothing for any other.
void auditProtectedWrite(const AppServer& server, const SessionRules& rules, const QString& peer,
                         const QString& sql);

// Applies a delta to table in one transaction; errors collected by path.
ApplyResult applyDelta(Database& db, const QString& table, const DeltaPacket& delta, int maxErrors);

// A delta and the table it is written to.
struct DeltaTarget {
    QString table;
    const DeltaPacket* delta = nullptr;
    int maxErrors = 0;
};
// Applies several deltas in one transaction, in order: when one has more rejected rows than its
// maxErrors allows, the transaction is rolled back and every result says committed = false;
// otherwise all are committed, after beforeCommit (when given) has written what belongs to the
// same transaction. One result per target.
QVector<ApplyResult> applyDeltas(Database& db, const QVector<DeltaTarget>& targets,
                                 const std::function<void(const QVector<ApplyResult>&)>& beforeCommit = {});

} // namespace tarvik
