/*
 * Carries out a client's calls on a server object: lists, statements, saves and named methods.
 * Each such call goes through logged(), which records a failure, and then run(), which borrows a
 * connection, repeats a call that had to wait and refuses a transaction left open. Statement text
 * is tried as a procedure call first, and otherwise is scoped by the object's store and prepared
 * under guard(). Saves are resolved to tables and checked before a connection is borrowed, then
 * judged and applied on it. rules_ carries the session's login and rights through all of this,
 * while cancelled_ and db_ let another thread stop the call under way.
 */
#include "appserver/session.h"

#include "appserver/backend/dealerscope.h"
#include "appserver/procedures/schemaupgrade.h"
#include "appserver/serverlog.h"
#include "appserver/sqltext.h"
#include "appserver/statementrows.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <utility>

namespace tarvik {

std::unique_ptr<ServerSession> AppServer::openSession(const QString& serverObjectName,
                                                      const QString& accessKey) {
    // The session keeps a reference to the definition it is given, so that definition must outlive
    // the session.
    return std::make_unique<AppSession>(*this, admitSession(serverObjectName, accessKey));
}

// rules_ is declared before storeGuard_ in the class, so it is fully built when guardFor()
// receives it here. Swapping the two members would hand the store an object not yet constructed.
AppSession::AppSession(AppServer& server, const ServerObjectDef& object)
    : server_(server), object_(object), storeGuard_(object.store ? object.store->guardFor(rules_) : nullptr) {
    rules_.setWriteRightsHeld(server.writeRightsHeld());
}

// The address of rules_ stands for the session: the calls below pass the same pointer to
// runProcedureCall() as session. It is still valid here, because members are destroyed only after
// the destructor's body has run.
AppSession::~AppSession() {
    // An upgrade the session began is over when it goes (its client was killed or cut off).
    releaseUpgradeGates(&rules_);
    // A session that never logged in leaves no line.
    if (rules_.loggedIn()) auditLine(server_, rules_, peer_, QStringLiteral("退出"));
}

namespace {

// op() is asked only once loggedIn() has answered true, an order loggedInDealer() keeps as well.
QString operatorOf(const SessionRules& rules) {
    return rules.loggedIn() ? rules.op().describe() : QStringLiteral("未登录");
}

} // namespace

void auditLine(const AppServer& server, const SessionRules& rules, const QString& peer, const QString& what) {
    const QString who = operatorOf(rules);
    QString line = what;
    // Line breaks and tabs become single blanks, so a statement written over several lines stays
    // one line of the log.
    line.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // The three values go into one arg() call, which fills the markers in a single pass. With
    // chained calls, a "%2" or "%3" inside a value filled in earlier would be taken for a marker.
    // The text is cut to 300 characters.
    server.audit(QStringLiteral("审计：%1 %2 %3")
                     .arg(peer.isEmpty() ? QStringLiteral("本机") : peer, who, line.trimmed().left(300)));
}

void auditProtectedWrite(const AppServer& server, const SessionRules& rules, const QString& peer,
                         const QString& sql) {
    const QStringList tables = protectedTablesWritten(sql);
    if (tables.isEmpty()) return;
    // The statement goes in together with the table names for the same reason: text such as like
    // '%1' in it stays as written.
    auditLine(server, rules, peer, QStringLiteral("修改 %1：%2").arg(tables.join(QLatin1Char(',')), sql));
}

// For an object with a store, the store's guard takes the place of rules_ for statements. Callers
// that run procedures use the answer only as a yes or no and pass rules_ itself, since procedures
// are judged by the session's rules.
StatementGuard* AppSession::guard() {
    if (!server_.loginRequired()) return nullptr;
    return storeGuard_ ? storeGuard_.get() : &rules_;
}

void AppSession::auditWrite(const QString& what) const {
    auditProtectedWrite(server_, rules_, peer_, what);
}

QString AppSession::who() const {
    return operatorOf(rules_);
}

// A bare throw passes on the same exception object, so callers still see its original type. f may
// return nothing, as it does for streamRecords(). Exceptions of other types pass through without a
// line.
template <class Name, class F> auto AppSession::logged(Name call, F f) {
    try {
        return f();
    } catch (const Error& e) {
        if (lcServer().isWarningEnabled()) LogRefusedCall(who(), call(), e.message());
        throw;
    } catch (const std::exception& e) {
        // what() is a plain byte string, read here in the system's local encoding, while Error
        // brings a message that needs no conversion.
        if (lcServer().isWarningEnabled()) LogRefusedCall(who(), call(), QString::fromLocal8Bit(e.what()));
        throw;
    }
}

// The flag is set before the lock is taken. A call that has already published db_ is interrupted
// here; one that has not finds the flag when it publishes its connection in runOnce(). No method
// here clears the flag, so later calls of the session find it set too.
void AppSession::interrupt() {
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    if (db_) db_->interrupt();
}

namespace {
// One pointer per thread, so a worker sets and reads its own lender without a lock.
thread_local WorkerLender* t_lender = nullptr;
} // namespace

void setCurrentWorkerLender(WorkerLender* lender) {
    t_lender = lender;
}

// A thread that belongs to no pool has no place to lend, and allowed_ keeps its initial true: such
// a thread may wait.
WorkerAway::WorkerAway() : lender_(t_lender) {
    if (lender_) allowed_ = lender_->lend();
}

// Only a place that was really lent is taken back; after a refused lend() there is nothing to
// reclaim.
WorkerAway::~WorkerAway() {
    if (lender_ && allowed_) lender_->reclaim();
}

// f may run several times, once for each attempt, so whatever it builds up must be local to it or
// bear repeating. The callers below create their packets and parameter copies inside f for that
// reason.
template <class F> auto AppSession::run(F f, bool onDealerDatabase, bool heldToDealer) {
    std::optional<QDeadlineTimer> deadline;
    for (;;) {
        try {
            return runOnce(f, onDealerDatabase, heldToDealer);
        } catch (const WaitAndRetry& w) {
            // The deadline is set at the first wait and kept through later ones, so the limit
            // covers the whole call. With a limit of 5000 ms and a first wait of 3000 ms, at most
            // 2000 ms remain for the next.
            if (!deadline) deadline.emplace(w.limitMs());
            // runOnce() has unwound by now and given its connection back, so other sessions can
            // use it during the wait. away lives to the end of this handler, which means the
            // thread has its place in the pool again before the next attempt starts.
            const WorkerAway away;
            if (!away.allowed() || deadline->hasExpired()) throw ServerError(w.message());
            if (!w.wait(cancelled_, *deadline)) {
                // A wait that fails was either cancelled or ran out of time. The flag tells which,
                // and the second case reports the reason the wait itself carries.
                if (cancelled_) throw ServerError(QStringLiteral("操作已取消"));
                throw ServerError(w.message());
            }
        }
    }
}

// One attempt on one connection. A null store stands for the dealer database, and the same value
// must go to acquireDatabase() and releaseDatabase(), so that the connection returns to where it
// came from.
template <class F> auto AppSession::runOnce(F& f, bool onDealerDatabase, bool heldToDealer) {
    ObjectStore* store = onDealerDatabase ? nullptr : object_.store.get();
    std::unique_ptr<Database> db = server_.acquireDatabase(cancelled_, store);
    // A store of its own keeps its dealer's rows by its own rules; the pool clears the dealer again.
    if (!store) {
        // The Release object that hands the connection back does not exist yet, so a failure here
        // must do so by hand.
        try {
            db->setSessionDealer(heldToDealer ? writeDealer() : QString());
        } catch (...) {
            server_.releaseDatabase(std::move(db), store);
            throw;
        }
    }
    {
        // Publishing db_ and testing the flag under the lock closes the gap with interrupt():
        // either interrupt() finds db_ set, or this test finds cancelled_ set. Testing before
        // publishing could miss a cancel that falls between the two.
        std::lock_guard lock(mutex_);
        db_ = db.get();
        if (cancelled_) db->interrupt();
    }
    // Runs on return and on a throw alike. db_ is cleared under the lock before the connection
    // goes back; otherwise a late interrupt() could stop a statement of the session that borrows
    // it next.
    struct Release {
        AppSession& s;
        std::unique_ptr<Database>& db;
        ObjectStore* store;
        ~Release() {
            {
                std::lock_guard lock(s.mutex_);
                s.db_ = nullptr;
            }
            s.server_.releaseDatabase(std::move(db), store);
        }
    } release{*this, db, store};
    auto timeLimited = [&] {
        try {
            return f(*db);
        } catch (const DatabaseError&) {
            // Only a database error that comes with the time limit reached is reworded; any other
            // goes on unchanged. The limit is in milliseconds: 3000 is shown as 3 and 2500 as 2.5.
            if (!db->timeLimitReached()) throw;
            throw ServerError(QStringLiteral("语句执行超过了 %1 秒的时间限制，已停止")
                                  .arg(db->statementTimeLimit() / 1000.0, 0, 'g', 3));
        }
    };
    // The result is held in a variable until the transaction check has passed, so f must return a
    // value and cannot be void.
    auto result = timeLimited();
    // A client's text can hold a "begin" without its end. Handing the connection back like that
    // would leave the transaction to the next borrower, so it is undone and the result dropped.
    if (db->inTransaction()) {
        db->rollback();
        throw ServerError(QStringLiteral("事务必须在同一请求内结束，未结束的事务已回滚"));
    }
    return result;
}

// The store may put values of its own into params. Callers therefore pass a copy, and must bind
// that same copy with the text returned here, or markers and values no longer match.
QString AppSession::scopedFor(const Database& db, const QString& sql, Params& params) const {
    return object_.store ? object_.store->scopedStatement(rules_, db, sql, params) : sql;
}

QString AppSession::commandFor(Database& db, const QString& provider, const QString& commandText) const {
    // One character that is not white space is enough for the text to be used as sent. Empty or
    // blank text falls back to the provider's table: a provider bound to a table orders reads
    // "select * from" that table, with its name quoted by the backend.
    if (std::any_of(commandText.cbegin(), commandText.cend(), [](QChar c) { return !c.isSpace(); }))
        return commandText;
    const QString table = object_.providerTables.value(provider.toLower());
    if (table.isEmpty()) throw ServerError(QStringLiteral("提供者 %1 没有命令文本").arg(provider));
    return QStringLiteral("select * from ") + db.quoteIdentifier(table);
}

// False means the text is no procedure call and nothing has been done, so the caller goes on to
// run it as a statement. With null rules, neither the rights check nor the check before login
// takes place. out is written without a test and must not be null.
bool runProcedureCall(AppServer& server, Database& db, const QString& serverObject, const QString& sql,
                      const Params& params, DataPacket* out, SessionRules* rules, const QString& dealer,
                      const void* session) {
    QString name;
    QVariantList args;
    if (!parseProcedureCall(sql, params, &name, &args)) return false;
    // Throwing, where false would let the caller send the "exec" text to the store as an ordinary
    // statement.
    if (const ServerObjectDef* def = server.object(serverObject); def && def->store)
        throw ServerError(QStringLiteral("服务器对象 %1 没有存储过程").arg(def->name));
    // Rights are checked before the name is looked up, so a call the rules refuse never gets as
    // far as the message about an unknown procedure.
    if (rules) rules->checkProcedure(name, args, server.procedures().numberedTable(name, args));
    if (rules && !rules->loggedIn()) checkUpgradeBeforeLogin(name, args);
    const Procedure* proc = server.procedures().find(name);
    if (!proc) throw ServerError(QStringLiteral("存储过程 %1 不存在").arg(name));
    // The schema upgrade's work is the server's own, for every dealer alike.
    const DealerScopeLifted lifted(db, server.procedures().forAllDealers(name));
    // Stays empty inside a transaction already open, whose owner then decides about the commit.
    // Declared after lifted, it is also destroyed before it, so the transaction is over by the
    // time the lifting ends.
    std::optional<Transaction> txn;
    if (!db.inTransaction()) txn.emplace(db, !server.procedures().readsOnly(name));
    ProcedureContext ctx{db, serverObject, dealer, session, rules, &server.procedures()};
    std::optional<DataPacket> result = (*proc)(ctx, args);
    // The commit comes before *out is filled, so a commit that fails leaves the caller's packet
    // untouched. A procedure that returns no rows yields an empty packet.
    if (txn) txn->commit();
    *out = result ? std::move(*result) : DataPacket();
    return true;
}

void AppSession::rebuildDerivedTable(Database& db, const QString& table) {
    // A table the server derives from others is rebuilt before it is read, in a transaction of its
    // own (the server's doing, whatever the session may run itself).
    if (object_.store) return;
    const QString procedure = server_.procedures().derivedTableProcedure(table);
    if (procedure.isEmpty()) return;
    DataPacket unused;
    // Null rules keep the rebuild from being judged as the client's own call. The dealer and the
    // session pointer are still passed, as for any other procedure.
    runProcedureCall(server_, db, object_.name, QStringLiteral("exec ") + procedure, {}, &unused, nullptr,
                     loggedInDealer(), &rules_);
}

DataPacket AppSession::getRecords(const QString& provider, const QString& commandText, const Params& params) {
    return logged([&] { return CallForLog(QStringLiteral("getRecords"), provider, commandText); },
                  [&] {
                      // The table a list reads is rebuilt first, then the text is tried as a
                      // procedure call, and only then run as statements. The time limit before
                      // login is set after the procedure branch, so it is not applied to
                      // procedures here.
                      DataPacket result = run([&](Database& db) {
                          const QString sql = commandFor(db, provider, commandText);
                          DataPacket packet;
                          rebuildDerivedTable(db, firstTableOf(sql));
                          if (runProcedureCall(server_, db, object_.name, sql, params, &packet,
                                               guard() ? &rules_ : nullptr, loggedInDealer(), &rules_))
                              return packet;
                          limitBeforeLogin(db);
                          Params values = params;
                          runStatements(db, scopedFor(db, sql, values), values, true, &packet, guard(),
                                        server_.maxWholeList());
                          // The list is complete by now, so the row limit is checked once on the
                          // total. The streaming variants count as rows pass.
                          checkRowsBeforeLogin(packet.rows.size());
                          return packet;
                      });
                      // Reached only when run() has succeeded, and outside it, so a call that was
                      // repeated after a wait gives one line at most. The text is the client's
                      // own, not the scoped one.
                      auditWrite(commandText);
                      return result;
                  });
}

// The statement of sql when it is one select that writes nothing, prepared and bound: such a list is
// handed on as it is stepped. Null for anything else (several statements, a write), which runs as a
// whole first.
static std::unique_ptr<Statement> singleSelect(Database& db, const QString& sql, const Params& params,
                                               StatementGuard* guard) {
    QString rest;
    std::unique_ptr<Statement> st = db.prepareChecked(sql, &rest, guard);
    // "select 1; select 2" leaves the second statement in rest and is turned down, while "select
    // 1;" leaves nothing and passes. No columns means the statement yields no list. A statement
    // turned down here has not been stepped, so the caller can run the whole text afresh without
    // doing anything twice.
    if (!st || st->columnCount() == 0 || !st->readOnly() || !isBlankSql(rest) || db.inTransaction())
        return {};
    bindParams(*st, params);
    return st;
}

template <class Steps>
std::optional<DataPacket> AppSession::listOrSteps(const QString& provider, const QString& commandText,
                                                  const Params& params, Steps steps) {
    // An empty optional tells the caller that steps() has already delivered the rows; a packet has
    // still to be passed on.
    return run([&](Database& db) -> std::optional<DataPacket> {
        const QString sql = commandFor(db, provider, commandText);
        DataPacket whole;
        const QString table = firstTableOf(sql);
        rebuildDerivedTable(db, table);
        if (runProcedureCall(server_, db, object_.name, sql, params, &whole, guard() ? &rules_ : nullptr,
                             loggedInDealer(), &rules_))
            return whole;
        limitBeforeLogin(db);
        Params values = params;
        const QString scoped = scopedFor(db, sql, values);
        if (std::unique_ptr<Statement> st = singleSelect(db, scoped, values, guard())) {
            try {
                steps(db, *st, table);
            } catch (const StatementOutdated&) {
                // Found at its first step, before anything was sent: prepared again, it runs.
                st.reset();
                // scoped and values are used again as they are. Scoping a second time would add
                // the store's values twice. A second StatementOutdated is not caught and ends the
                // call.
                std::unique_ptr<Statement> again = singleSelect(db, scoped, values, guard());
                if (!again) throw;
                steps(db, *again, table);
            }
            // No audit line is needed on this path, because singleSelect() accepts only statements
            // that write nothing.
            return std::nullopt;
        }
        runStatements(db, scoped, values, true, &whole, guard(), server_.maxWholeList());
        auditWrite(sql);
        return whole;
    });
}

namespace {

// The parts of a list, refused once they hold more than a number of rows.
class CappedStream : public RecordStream {
  public:
    // Both arguments are kept as references, so the stream and the check must outlive this object.
    // streamRecords() holds the check in a local variable for that.
    CappedStream(RecordStream& out, const std::function<void(qint64)>& check) : out_(out), check_(check) {}
    void part(RecordPart&& p) override {
        // Counted before the part is passed on, so the part that crosses the limit is not sent,
        // though earlier ones have been. With a limit of 5000 and parts of 2000 rows, two go out
        // and the third, making 6000, throws.
        rows_ += p.count;
        check_(rows_);
        out_.part(std::move(p));
    }

  private:
    RecordStream& out_;
    const std::function<void(qint64)>& check_;
    qint64 rows_ = 0;
};

// The same for a sink (which is then handed rows one at a time).
class CappedSink : public RowSink {
  public:
    CappedSink(RowSink& sink, const std::function<void(qint64)>& check) : sink_(sink), check_(check) {}
    void begin(const QVector<FieldDef>& fields, const QString& tableName) override {
        sink_.begin(fields, tableName);
    }
    void append(Row&& row) override {
        // With a limit of 5000, row 5001 throws here before it reaches the sink.
        check_(++rows_);
        sink_.append(std::move(row));
    }
    void settle(int column, const FieldDef& def) override { sink_.settle(column, def); }
    void end() override { sink_.end(); }

  private:
    RowSink& sink_;
    const std::function<void(qint64)>& check_;
    qint64 rows_ = 0;
};

} // namespace

void AppSession::limitBeforeLogin(Database& db) const {
    if (!beforeLogin()) return;
    const int limit = server_.statementTimeLimit();
    // A server limit of zero or less counts as none. With the limit of 3000 ms before login, a
    // server limit of 0 or 10000 gives 3000, and one of 1000 stays 1000.
    db.setStatementTimeLimit(limit > 0 ? std::min(limit, kTimeBeforeLoginMs) : kTimeBeforeLoginMs);
}

void AppSession::checkRowsBeforeLogin(qint64 rows) const {
    // Exactly 5000 rows still pass.
    if (beforeLogin() && rows > kRowsBeforeLogin)
        throw ServerError(QStringLiteral("登录前的列表不能超过 %1 行").arg(kRowsBeforeLogin));
}

void AppSession::streamRecords(const QString& provider, const QString& commandText, const Params& params,
                               RecordStream& out) {
    return logged(
        [&] { return CallForLog(QStringLiteral("streamRecords"), provider, commandText); },
        [&] {
            const std::function<void(qint64)> check = [this](qint64 rows) { checkRowsBeforeLogin(rows); };
            CappedStream capped(out, check);
            // Both ways of delivery write to this one target, rows as they are stepped and a
            // packet that came whole, so the limit before login holds for either.
            RecordStream& to = beforeLogin() ? static_cast<RecordStream&>(capped) : out;
            std::optional<DataPacket> whole = listOrSteps(
                provider, commandText, params,
                [&](Database& db, Statement& st, const QString& table) { streamRows(db, st, table, to); });
            if (whole) streamPacket(*whole, to);
        });
}

void AppSession::getRecordsInto(const QString& provider, const QString& commandText, const Params& params,
                                RowSink& sink) {
    return logged(
        [&] { return CallForLog(QStringLiteral("getRecords"), provider, commandText); },
        [&] {
            const std::function<void(qint64)> check = [this](qint64 rows) { checkRowsBeforeLogin(rows); };
            CappedSink capped(sink, check);
            RowSink& to = beforeLogin() ? static_cast<RowSink&>(capped) : sink;
            std::optional<DataPacket> whole = listOrSteps(
                provider, commandText, params,
                [&](Database& db, Statement& st, const QString& table) { fillRows(db, st, table, to); });
            // The packet is not needed afterwards, so it is moved and its rows need not be copied
            // here.
            if (whole) feedPacket(std::move(*whole), to);
        });
}

qint64 AppSession::execute(const QString& provider, const QString& commandText, const Params& params) {
    return logged([&] { return CallForLog(QStringLiteral("execute"), provider, commandText); },
                  [&] {
                      // A procedure call answers -1, as it has no row count to give. Other text
                      // answers what runStatements() returns, with no packet to collect rows in.
                      const qint64 n = run([&](Database& db) -> qint64 {
                          const QString sql = commandFor(db, provider, commandText);
                          DataPacket unused;
                          if (runProcedureCall(server_, db, object_.name, sql, params, &unused,
                                               guard() ? &rules_ : nullptr, loggedInDealer(), &rules_))
                              return -1;
                          limitBeforeLogin(db);
                          Params values = params;
                          return runStatements(db, scopedFor(db, sql, values), values, false, nullptr,
                                               guard());
                      });
                      auditWrite(commandText);
                      return n;
                  });
}

QString AppSession::tableFor(const QString& provider, const QString& commandText,
                             const DeltaPacket& delta) const {
    // The provider's table, else the table its command text reads; the table a delta names must
    // be that one.
    QString table = object_.providerTables.value(provider.toLower());
    // Say the provider is bound to orders: a delta naming ORDERS passes, one naming stock is
    // refused, and one naming nothing is written to orders. The delta's own name decides only when
    // neither the provider nor the command text gives a table.
    if (table.isEmpty()) table = firstTableOf(commandText);
    if (table.isEmpty()) {
        table = delta.tableName;
    } else if (!delta.tableName.isEmpty() && delta.tableName.compare(table, Qt::CaseInsensitive) != 0) {
        throw ServerError(
            QStringLiteral("数据包的表 %1 与提供者的表 %2 不符").arg(delta.tableName.left(64), table));
    }
    if (table.isEmpty()) throw ServerError(QStringLiteral("无法确定要更新的表"));
    // The name may come straight from the client's packet, so it must be a plain identifier before
    // it is used as a table.
    if (!isPlainIdentifier(table)) throw ServerError(QStringLiteral("无效的名称：%1").arg(table));
    return table;
}

void AppSession::checkDelta(const QString& table, const DeltaPacket& delta,
                            QVector<ChangeLogShape>* shapes) const {
    // What a store of its own takes is judged whether or not the server asks for logins.
    if (object_.store) object_.store->checkWrite(rules_, table, delta);
    if (!server_.loginRequired()) return;
    rules_.checkWrite(table);
    // The dealer database's triggers write other tables (the staff table's keep the operators in
    // step): the statements its rows come to are judged as the session's own would be.
    if (!object_.store) {
        // One flag per field, combined over all modified rows. If one row changes field 0 and
        // another field 2, the shape lists both columns, and a single check covers every update of
        // this delta. Inserted and deleted rows only set their own flags.
        QVector<bool> written(delta.fields.size(), false);
        ChangeLogShape shape{table, {}, false, false};
        for (const RowChange& ch : delta.changes) {
            shape.inserts = shape.inserts || ch.kind == RowChange::Insert;
            shape.deletes = shape.deletes || ch.kind == RowChange::Delete;
            if (ch.kind != RowChange::Modify) continue;
            // A field the change does not mark counts as written.
            for (int f = 0; f < written.size(); ++f)
                written[f] = written[f] || f >= ch.changed.size() || ch.changed[f];
        }
        for (int f = 0; f < written.size(); ++f)
            if (written[f]) shape.updated << delta.fields[f].name;
        shapes->push_back(std::move(shape));
    }
    // Details are checked by the same method at any depth. A detail that names no table takes the
    // name of the field it is nested in, and one without changes is skipped, as it writes nothing.
    for (const RowChange& ch : delta.changes)
        for (const NestedDelta& nd : ch.details) {
            if (!nd.delta || nd.delta->changes.isEmpty()) continue;
            QString detail = nd.delta->tableName;
            if (detail.isEmpty() && nd.fieldIndex >= 0 && nd.fieldIndex < delta.fields.size())
                detail = delta.fields[nd.fieldIndex].name;
            checkDelta(detail, *nd.delta, shapes);
        }
}

// shapes is empty when the object has a store or the server asks for no login, and then nothing is
// judged. It needs the connection, so it runs inside run(), ahead of applyDeltas().
void AppSession::judgeChangeLogs(Database& db, const QVector<ChangeLogShape>& shapes) {
    for (const ChangeLogShape& s : shapes)
        rules_.checkChangeLogStatements(db, s.table, s.updated, s.inserts, s.deletes);
}

ApplyResult AppSession::applyUpdates(const QString& provider, const QString& commandText,
                                     const DeltaPacket& delta, int maxErrors) {
    // One item gives one result, so first() has something to return. The empty id means the save
    // is not recorded.
    return applyUpdatesBatch({ApplyItem{provider, commandText, delta, maxErrors}}, QString()).first();
}

ApplyResult AppSession::applyUpdatesOnce(const QString& applyId, const QString& provider,
                                         const QString& commandText, const DeltaPacket& delta,
                                         int maxErrors) {
    // Without an id a repeat cannot be recognised, so the save is simply applied.
    if (applyId.isEmpty()) return applyUpdates(provider, commandText, delta, maxErrors);
    return applyUpdatesBatch({ApplyItem{provider, commandText, delta, maxErrors}}, applyId).first();
}

namespace {

// What a save asks for, so that a repeat of it is told apart from another save under the same id.
QByteArray saveDigest(const QVector<ApplyItem>& items) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QByteArray& part) {
        // Each part is preceded by its length. Without it, "ab" followed by "c" would give the
        // same digest as "a" followed by "bc".
        const qint64 n = part.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
        hash.addData(part);
    };
    // The order of the items and their error limits count as well: the same rows with another
    // maxErrors are another save.
    for (const ApplyItem& item : items) {
        add(item.provider.toUtf8());
        add(item.commandText.toUtf8());
        add(item.delta.toCbor());
        add(QByteArray::number(item.maxErrors));
    }
    return hash.result().toHex();
}

// A save named for the log: the tables (or procedures, providers) of its change logs.
QString applyCall(const QVector<ApplyItem>& items) {
    QStringList names;
    for (const ApplyItem& item : items)
        names << CallForLog(QString(), item.provider, item.commandText, item.delta.tableName).trimmed();
    return QStringLiteral("applyUpdates ") + names.join(QStringLiteral(", "));
}

} // namespace

QVector<ApplyResult> AppSession::applyUpdatesBatch(const QVector<ApplyItem>& items, const QString& applyId) {
    return logged([&] { return applyCall(items); },
                  [&] {
                      // The targets point into items rather than copying the deltas, so items must
                      // stay unchanged until the save is done.
                      QVector<DeltaTarget> targets;
                      QVector<ChangeLogShape> shapes;
                      // Every item is resolved and checked before a connection is borrowed, so one
                      // that is refused here stops the whole batch before anything is written.
                      for (const ApplyItem& item : items) {
                          targets << DeltaTarget{tableFor(item.provider, item.commandText, item.delta),
                                                 &item.delta, item.maxErrors};
                          checkDelta(targets.last().table, item.delta, &shapes);
                      }
                      // Committed changes of protected tables are lines of the server's log; refused rows are
                      // logged under tarvik.server.
                      const auto audited = [&](QVector<ApplyResult> results) {
                          for (int i = 0; i < results.size() && i < targets.size(); ++i) {
                              if (results[i].committed && !protectedTableRight(targets[i].table).isEmpty())
                                  auditLine(server_, rules_, peer_,
                                            QStringLiteral("修改 %1：%2 行")
                                                .arg(targets[i].table)
                                                .arg(targets[i].delta->changes.size()));
                              // Refused rows come back as results, not as exceptions, so logged()
                              // would not see them.
                              if (lcServer().isWarningEnabled())
                                  for (const RowError& e : results[i].errors)
                                      LogRefusedCall(who(),
                                                     QStringLiteral("applyUpdates ") + targets[i].table,
                                                     QStringLiteral("row refused: ") + e.message);
                          }
                          return results;
                      };
                      // The save rules of the tables written run in the save's transaction (a store of its
                      // own has none).
                      const auto applySaveRules = [&](Database& db, const QVector<ApplyResult>& results) {
                          if (object_.store) return;
                          const QString dealer = loggedInDealer();
                          // A named std::function, because the lambda calls itself for nested
                          // details. Each table's rule runs before those of its details, and
                          // details find their table the same way as in checkDelta().
                          std::function<void(const QString&, const DeltaPacket&)> visit =
                              [&](const QString& table, const DeltaPacket& delta) {
                                  if (const SaveRule* rule = server_.procedures().saveRule(table))
                                      (*rule)(db, dealer, delta);
                                  for (const RowChange& ch : delta.changes)
                                      for (const NestedDelta& nd : ch.details) {
                                          if (!nd.delta || nd.delta->changes.isEmpty()) continue;
                                          QString detail = nd.delta->tableName;
                                          if (detail.isEmpty() && nd.fieldIndex >= 0 &&
                                              nd.fieldIndex < delta.fields.size())
                                              detail = delta.fields[nd.fieldIndex].name;
                                          visit(detail, *nd.delta);
                                      }
                              };
                          for (int i = 0; i < targets.size() && i < results.size(); ++i)
                              if (results[i].errors.isEmpty()) visit(targets[i].table, *targets[i].delta);
                      };
                      if (applyId.isEmpty())
                          return audited(run([&](Database& db) {
                              // Judged on the connection that then writes, and before the first
                              // row is applied.
                              judgeChangeLogs(db, shapes);
                              return applyDeltas(db, targets, [&](const QVector<ApplyResult>& results) {
                                  applySaveRules(db, results);
                              });
                          }));
                      // The id is recorded in the save's own transaction: a repeat finds it even after a
                      // restart.
                      const QByteArray digest = saveDigest(items);
                      ApplyRegistry& applies = server_.applies();
                      return audited(applies.once(applyId, digest, cancelled_, [&] {
                          return run([&](Database& db) {
                              judgeChangeLogs(db, shapes);
                              // The table of recorded ids must be there before recorded() looks
                              // into it. It belongs to the database being written, hence the
                              // store.
                              applies.ensureTable(db, object_.store.get());
                              // A save already recorded answers with its stored results and writes
                              // no rows again.
                              if (std::optional<QVector<ApplyResult>> prior =
                                      ApplyRegistry::recorded(db, applyId, digest))
                                  return *prior;
                              // The id is recorded last, after the save rules and just before the
                              // commit. A save that is rolled back leaves no id behind, so the
                              // client can send it again under the same one.
                              return applyDeltas(db, targets, [&](const QVector<ApplyResult>& results) {
                                  applySaveRules(db, results);
                                  ApplyRegistry::record(db, applyId, digest, results);
                              });
                          });
                      }));
                  });
}

QVariant AppSession::call(const QString& method, QVariantList& args) {
    return logged(
        [&] { return QStringLiteral("call ") + method.left(64); },
        [&] {
            // The keys are lower case, so a method is found whatever letter case the client uses.
            auto it = object_.methods.constFind(method.toLower());
            if (it == object_.methods.constEnd())
                throw ServerError(QStringLiteral("服务器对象 %1 没有方法 %2").arg(object_.name, method));
            if (server_.loginRequired()) rules_.checkMethod(method);
            // Methods run on the dealer database (the login reads its operators), statements a method runs
            // under the dealer's rules.
            return run(
                [&](Database& db) {
                    MethodContext ctx{
                        server_, db, object_.name, rules_, server_.loginRequired() ? &rules_ : nullptr,
                        peer_};
                    // args is the caller's own list, so changes a method makes reach the caller. A
                    // method repeated after a wait sees the list as its last attempt left it.
                    return it.value()(ctx, args);
                },
                true, method.compare(QLatin1String("login"), Qt::CaseInsensitive) != 0);
        });
}

} // namespace tarvik
