#include "testing/loggedinclient.h"
#include "testing/loggedintransport.h"

#include "core/formrules.h"
#include "core/login.h"
#include "core/pub.h"
#include "core/reporthost.h"
#include "core/sessionlogin.h"
#include "core/splash.h"
#include "core/update.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace tarvik::testing {

namespace {

FunctionOpener& opener() {
    static FunctionOpener o;
    return o;
}

Transport& loggedInTransport() {
    static Transport t = Transport::InProcess;
    return t;
}

void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    f.write(text.toUtf8());
}

} // namespace

void SetLoggedInTransport(Transport transport) {
    loggedInTransport() = transport;
}

void SetFunctionOpener(FunctionOpener o) {
    opener() = std::move(o);
}

bool formsOnPostgres() {
    static const bool on = qEnvironmentVariable("TARVIK_FORM_BACKEND") == QLatin1String("PostgreSQL");
    return on;
}

TestBackend defaultFormBackend() {
    return formsOnPostgres() ? TestBackend::Postgres : TestBackend::Sqlite;
}

namespace {

// The PostgreSQL run of a form test program without a PostgreSQL to run on (ctest in a build folder,
// a program run by hand) skips the whole program before any fixture is made: a skip in the fixture's
// own SetUp would leave a derived fixture's SetUp going on without a client.
class FormBackendEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (formsOnPostgres() && testBackends().size() < 2)
            GTEST_SKIP() << "TARVIK_TEST_PG is not set: the PostgreSQL run of the form tests is skipped";
    }
};

[[maybe_unused]] ::testing::Environment* const formBackendEnvironment =
    ::testing::AddGlobalTestEnvironment(new FormBackendEnvironment);

} // namespace

LoggedInClient::LoggedInClient(const LoginAs& who, TestBackend backend) : server_(TestData::Demo, backend) {
    ResetPubState();
    ForgetSessionLogin();
    // Sessions keep to the rules of a real installation: the login below goes through the server.
    server_.server().setLoginRequired(true);
    const QString bin = programDir();
    QDir().mkpath(bin);
    SetExeDir(bin);
    // Over the socket server the installation's address lists lead to the test server's port.
    const bool socket = loggedInTransport() == Transport::Socket;
    const QString port = socket ? QStringLiteral("[LJFS]\nPort=%1\n").arg(server_.net().port()) : QString();
    // The hotline server is the test server too.
    const QString hotline =
        socket ? QStringLiteral("[hotline]\naddress=127.0.0.1:%1\n").arg(server_.net().port())
               : QStringLiteral("[hotline]\naddress=127.0.0.1\n");
    writeFile(bin + QStringLiteral("/configure.ini"),
              QStringLiteral("[ip]\ncomputerserver1=127.0.0.1/\ncomputerserver2=127.0.0.1/\n"
                             "[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n") +
                  port + hotline);
    // The update check stays out of the way: no program update is offered to a test.
    writeFile(dir_.filePath(QStringLiteral("qirn.ini")), QStringLiteral("[dlxx]\nycyx=1\n"));
    SetProgramStarter([](const QString&, const QStringList&) { return false; });
    SetProgramEnder([] { ADD_FAILURE() << "the login ended the program"; });
    SetSchemaUpgradeRoutine(nullptr);
    logIn(who);
}

void LoggedInClient::logIn(const LoginAs& who) {
    dm_ = std::make_unique<Tdm>(
        QStringList{}, [this, transport = loggedInTransport()](const QString&, const QString& object) {
            return server_.connectOver(transport, object);
        });
    dm2_ = std::make_unique<Tdm2>(*dm_);
    InstallFormRules();

    dialogs_.setLenient(true); // boxes of the login are not the test's business
    auto* form = new Tloginf;
    form->Edit_jxsh->setText(who.dealer);
    form->FC_CB->setEditText(who.branch);
    form->ComboBox_czymc->setEditText(who.op);
    form->Edit_czymm->setText(who.password);
    form->Image2Click();
    TipThread::WaitForAll();
    QCoreApplication::processEvents();
    loggedIn_ = form->LoggedIn;
    if (!loggedIn_)
        ADD_FAILURE() << "login refused: " << dialogs_.texts().join(QStringLiteral(" | ")).toStdString();
    dialogs_.clear();
    dialogs_.setLenient(false);
}

void LoggedInClient::logOff() {
    TipThread::WaitForAll();
    QCoreApplication::processEvents();
    delete loginf;
    CloseSplash();
    dm2_.reset();
    dm_.reset();
}

void LoggedInClient::logInAgainAs(const LoginAs& who) {
    // As 注销 does: the client program ends and a new one logs in to the same server.
    logOff();
    ResetPubState();
    ForgetSessionLogin();
    logIn(who);
}

LoggedInClient::~LoggedInClient() {
    logOff();
    SetProgramStarter(nullptr);
    SetProgramEnder(nullptr);
    SetExeDir(QString());
    ResetPubState();
    ForgetSessionLogin();
}

QString LoggedInClient::programDir() const {
    return dir_.filePath(QStringLiteral("bin"));
}

QWidget* LoggedInClient::openFunction(const QString& functionCode) {
    if (!opener()) {
        ADD_FAILURE() << "no dispatcher installed to open " << functionCode.toStdString();
        return nullptr;
    }
    return opener()(functionCode);
}

void LoggedInTest::SetUp() {
    if (formsOnPostgres()) {
        if (backend() != TestBackend::Postgres) GTEST_SKIP() << "this test runs on SQLite only";
    }
    client_ = std::make_unique<LoggedInClient>(loginAs(), backend());
    ASSERT_TRUE(client_->loggedIn());
}

namespace {

// The print routines hand their report host to the preview they show: once every preview a test left
// open is closed, no host may remain (a host that outlives its preview is never freed).
void expectNoReportHostOutlivesItsPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("tarvik::report::ReportPreview")) w->close();
    // The previews go, then the hosts they freed on their way.
    for (int round = 0; round < 2; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<Treportf*> hosts;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* host = qobject_cast<Treportf*>(w)) hosts << host;
    if (hosts.isEmpty()) return;
    ADD_FAILURE() << hosts.size() << " report host(s) outlived their preview";
    qDeleteAll(hosts); // the next test counts its own
}

} // namespace

void LoggedInTest::TearDown() {
    if (client_) expectNoReportHostOutlivesItsPreview();
    client_.reset();
}

} // namespace tarvik::testing
