#pragma once

#include "appserver/appserver.h"
#include "appserver/netserver.h"
#include "platform/remote/appserverconnection.h"
#include "platform/remote/socketconnection.h"
#include "testing/scopedfixedclock.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarvik {

// The database a test server runs on.
enum class TestBackend { Sqlite, Postgres };
// SQLite always; PostgreSQL as well when TARVIK_TEST_PG names a server (a connection URL).
std::vector<TestBackend> testBackends();
std::string backendName(TestBackend b);
inline void PrintTo(TestBackend b, std::ostream* os) {
    *os << backendName(b);
}

// What the database holds besides the base schema: the test program's own fixture (see
// setTemplateBuilder), or the demo installation that `appserver --demo` creates.
enum class TestData { Fixture, Demo };

// How a test reaches the server.
enum class Transport { InProcess, Socket };
std::string transportName(Transport t);
inline void PrintTo(Transport t, std::ostream* os) {
    *os << transportName(t);
}

// An application server on a fresh database for one test. The database (server tables, base schema,
// and whatever the template builder adds) is built once per test program into a template and copied
// for each test: a file for SQLite; for PostgreSQL a database of the program's own on the server that
// TARVIK_TEST_PG names, dropped when the test (or, for the template, the program) ends. The server
// clock stands at `now` while it lives.
//
//   TestServer ts;                                 // or TestServer ts(GetParam()) in a TEST_P
//   ts.exec("create table t (a varchar(10) primary key)");
//   auto conn = ts.connect();                      // "qirn_server.rdm", in process
//   auto sock = ts.connectSocket();                // the same over a loopback socket
//   DataPacket p = conn->getRecords("dsp_tmp", "select * from t", {});
class TestServer {
  public:
    static QDateTime defaultNow(); // 2024-05-17 09:30:15
    explicit TestServer(const QDateTime& now = defaultNow());
    explicit TestServer(TestBackend backend, const QDateTime& now = defaultNow());
    explicit TestServer(TestData data, TestBackend backend = TestBackend::Sqlite,
                        const QDateTime& now = defaultNow());
    ~TestServer();

    TestBackend backend() const { return backend_; }
    // Sessions need no login here unless a test asks for it (server().setLoginRequired(true)).
    AppServer& server() { return *server_; }
    // The SQLite file, or the PostgreSQL URL.
    const QString& databasePath() const { return path_; }
    ScopedFixedClock& clock() { return clock_; }

    // A connection to a server object of this server.
    std::unique_ptr<InProcessConnection>
    connect(const QString& serverObject = QString::fromLatin1(kMainServerObject));
    // Logs a connection's session in as an operator of the demo dealer (server method "Login");
    // answers the server's result ("0": logged in).
    static QString logIn(AppServerConnection& connection, const QString& op = QStringLiteral("管理员"),
                         const QString& password = QStringLiteral("admin"),
                         const QString& dealer = QStringLiteral("100001"));
    // Adds an operator of the demo dealer under code and name, copied from the operator copyOf (his
    // password, outlet and position), who holds every right of the catalogue and every declared write
    // right but those given: the operator who may do everything but one action.
    void addOperatorWithEveryRightBut(const QString& code, const QString& name, const QString& copyOf,
                                      const QStringList& without);
    // A connection over TCP on loopback; the listener starts on first use.
    std::unique_ptr<SocketConnection>
    connectSocket(const QString& serverObject = QString::fromLatin1(kMainServerObject));
    std::unique_ptr<AppServerConnection>
    connectOver(Transport transport, const QString& serverObject = QString::fromLatin1(kMainServerObject));
    // The listener (started on a free loopback port on first use).
    NetServer& net();

    // A connection of the test's own for setting up rows and checking results. Scripts are written
    // as for SQLite and translated for the backend (see SchemaInstaller::translate); on PostgreSQL a
    // trigger that refuses a write ("... begin select raise(abort, 'why'); end") becomes a trigger
    // function raising the same words, which "drop trigger name" drops again.
    Database& db();
    void exec(const QString& sqlScript);
    QVariant scalar(const QString& sql, const QVariantList& positional = {});
    // A query's rows as one text for comparing, the same on both backends: each row's values joined by
    // columnSeparator, the rows by rowSeparator. Numbers are written as numbers (a numeric(18,2) of
    // 31500 reads "31500" where "||" writes "31500.00" on PostgreSQL and "31500.0" for SQLite's real),
    // text without the blanks PostgreSQL pads a char(n) with, a blob in hex, null as empty. Without an
    // order by the backends return rows in orders of their own.
    //   ts.rows("select bh, zt from jxs_qxk where dph = ? order by bh", {vin}, ":", ",")  // "1:0,2:1"
    QString rows(const QString& sql, const QVariantList& positional = {},
                 const QString& columnSeparator = QStringLiteral("|"),
                 const QString& rowSeparator = QStringLiteral(","));
    QString rows(const QString& sql, const QString& columnSeparator,
                 const QString& rowSeparator = QStringLiteral(",")) {
        return rows(sql, {}, columnSeparator, rowSeparator);
    }

    // Adds a step to the template (a small fixture shared by the program's tests). Call before the
    // first TestServer of the program is created.
    static void setTemplateBuilder(std::function<void(Database&)> builder);
    // Leaves the base schema out of the template (tests of the server's own mechanics, which
    // make their own tables). Call before the first TestServer of the program is created.
    static void setBaseSchema(bool on);

  private:
    static QString templatePath(TestBackend backend, TestData data, const QDateTime& now);
    TestBackend backend_;
    QTemporaryDir dir_;
    ScopedFixedClock clock_;
    QString path_;
    QString pgName_;
    std::unique_ptr<AppServer> server_;
    std::unique_ptr<NetServer> net_;
    std::unique_ptr<Database> db_;
};

} // namespace tarvik
