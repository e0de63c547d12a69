#pragma once

// The logged-in client that form tests of every subsystem start from: an in-process application
// server on a copy of the demo database, the data modules on it, a real login through the login
// form (dealer "100001", the administrator unless told otherwise), scripted dialogs, and the seam
// through which the main window's dispatcher opens functions.
//
//   class ProspectListTest : public tarvik::testing::LoggedInTest {};
//   TEST_F(ProspectListTest, Search) {
//       auto* form = new Tgkjdf;                     // or client().openFunction("GKJD")
//       dialogs().expectInfo("...");
//       ...
//       EXPECT_EQ(client().server().scalar("select count(*) from jxs_gkjd").toInt(), 1);
//   }

#include "core/datam.h"
#include "core/datam2.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "testing/testparams.h"
#include "testing/testserver.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tarvik::testing {

struct LoginAs {
    QString dealer = QStringLiteral("100001");
    QString branch; // outlet short name; empty: the dealer itself
    QString op = QStringLiteral("管理员");
    QString password = QStringLiteral("admin");
};

// Opens a function by its code ("GKJD", ...) the way the main window does; the main window's
// dispatcher installs itself here. Answers the work or entry form it opened (nullptr: none).
using FunctionOpener = std::function<QWidget*(const QString& functionCode)>;
void SetFunctionOpener(FunctionOpener opener);

// The backend that logged-in clients run on unless a test says otherwise. Every form test program is
// run twice by CTest: as it stands (SQLite), and a second time with TARVIK_FORM_BACKEND=PostgreSQL
// (tests named "...@PostgreSQL"), whose clients run on the PostgreSQL that TARVIK_TEST_PG names and
// whose tests skip when it names none. A test that must stay on SQLite derives from OnSqlite
// (loggedintransport.h); the tests of both backends in one run (OnBackend) run in the first only.
TestBackend defaultFormBackend();
// True in the second run of a form test program.
bool formsOnPostgres();

class LoggedInClient {
  public:
    // Logs in; a refused login fails the running test (see loggedIn()).
    explicit LoggedInClient(const LoginAs& who = LoginAs(), TestBackend backend = defaultFormBackend());
    ~LoggedInClient();
    LoggedInClient(const LoggedInClient&) = delete;
    LoggedInClient& operator=(const LoggedInClient&) = delete;

    bool loggedIn() const { return loggedIn_; }
    TestServer& server() { return server_; }
    ScriptedDialogs& dialogs() { return dialogs_; }
    Tdm& dm() { return *dm_; }
    Tdm2& dm2() { return *dm2_; }
    QString programDir() const; // where "configure.ini" and "System.ini" lie

    // Opens a function through the installed dispatcher; fails the test when none is installed.
    QWidget* openFunction(const QString& functionCode);

    // Logs off and logs in again as another operator on the same server, as 注销 does (the data
    // modules are made anew; forms of the earlier login must be closed first).
    void logInAgainAs(const LoginAs& who);

  private:
    void logIn(const LoginAs& who);
    void logOff();
    QTemporaryDir dir_;
    TestServer server_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<Tdm2> dm2_;
    bool loggedIn_ = false;
};

// A test fixture holding one logged-in client per test.
class LoggedInTest : public ::testing::Test {
  protected:
    // Who logs in; override for another operator.
    virtual LoginAs loginAs() const { return LoginAs(); }
    // The server's backend: that of the program's run (defaultFormBackend); see OnBackend and OnSqlite
    // in loggedintransport.h for tests that choose their own.
    virtual TestBackend backend() const { return defaultFormBackend(); }
    void SetUp() override;
    void TearDown() override;

    LoggedInClient& client() { return *client_; }
    ScriptedDialogs& dialogs() { return client_->dialogs(); }

  private:
    std::unique_ptr<LoggedInClient> client_;
};

// The login of an operator of the demo dealer, at the dealer itself.
inline LoginAs DemoOperator(const QString& op, const QString& password) {
    LoginAs who;
    who.op = op;
    who.password = password;
    return who;
}

// The fixture logged in as the sales manager 李娜.
template <class Fixture> class AsManager : public Fixture {
  protected:
    LoginAs loginAs() const override { return DemoOperator(QStringLiteral("李娜"), QStringLiteral("123456")); }
};

} // namespace tarvik::testing
