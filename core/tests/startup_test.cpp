/*
 * Runs the program's start from the command line to the end of the message loop, with every
 * outward step replaced by a hook that records its call. The login hook returns an outcome chosen
 * by the test, and the records then show which way the sequence went: main window, sales program,
 * or a quiet end. A run that reaches the message loop returns the loop's value, and one that stops
 * earlier returns 0.
 */
#include "core/startup.h"
#include "coretestfixture.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class StartupTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        writeIni(QStringLiteral(
            "[ip]\ncomputerserver1=A/\ncomputerserver2=B/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n"));
    }

    // Hooks that record what the start sequence did.
    StartHooks hooks(LoginOutcome outcome) {
        StartHooks h;
        h.connections = inProcess();
        // The outcome is captured by value because the parameter is gone by the time the login is
        // called. The recorders are reached through this, so the hooks must not outlive the test.
        h.login = [this, outcome](bool automatic) {
            loginCalls << automatic;
            // Both data modules have to exist before the login is asked for.
            EXPECT_NE(dm, nullptr);
            EXPECT_NE(dm2, nullptr);
            return outcome;
        };
        h.createMainWindow = [this](bool hidden) { mainWindows << hidden; };
        h.runMessageLoop = [this] {
            ++loops;
            // Any value other than 0 would serve; it shows that the loop's result becomes the
            // result of the whole run.
            return 7;
        };
        h.startProgram = [this](const QString& program, const QString& dir) {
            started << program;
            startDirs << dir;
            // Read when the hook is called, so a test may change it up to the moment it starts the
            // run.
            return startSucceeds;
        };
        return h;
    }

    QList<bool> loginCalls, mainWindows;
    QStringList started, startDirs;
    int loops = 0;
    bool startSucceeds = true;
};

} // namespace

// The order is dealer, branch, operator, password, carrier, function. Four arguments leave mode
// "0" and empty fields, five or six give mode "1", and spaces around a value are dropped. With
// kvqt9999 as the second argument the branch stays empty.
TEST_F(StartupTest, CommandLineCases) {
    const struct {
        QStringList args;
        const char* mode;
        const char* dealer;
        const char* branch;
        const char* carrier;
        const char* function;
    } cases[] = {
        {{"D001", "一号店", "张三", "pw"}, "0", "", "", "", ""}, // four: ignored
        {{" D001 ", "一号店", "张三", "pw", "1"}, "1", "D001", "一号店", "1", ""},
        {{"D001", "kvqt9999", "张三", "pw", "2", "CLJS"}, "1", "D001", "", "2", "CLJS"},
        {{"D001", " kvqt9999 ", "张三", " pw ", "", " XSHT "}, "1", "D001", "", "", "XSHT"},
    };
    for (const auto& c : cases) {
        Tdm dm(c.args, inProcess());
        EXPECT_EQ(dm.StartMode, c.mode) << c.args.join(',').toStdString();
        EXPECT_EQ(dm.AutoLoginDealerCode, QString::fromUtf8(c.dealer));
        EXPECT_EQ(dm.AutoLoginBranch, QString::fromUtf8(c.branch));
        EXPECT_EQ(dm.AutoLoginCarrier, QString::fromUtf8(c.carrier));
        EXPECT_EQ(dm.StartFunctionCode, QString::fromUtf8(c.function));
        if (c.args.size() > 4) {
            EXPECT_EQ(dm.AutoLoginOperator, "张三");
            EXPECT_EQ(dm.AutoLoginPassword, "pw");
        }
    }
    // Codes are matched in exact case, and one without a target gives an empty text.
    EXPECT_EQ(StartFunctionTarget("CLJS"), "YSCL");
    EXPECT_EQ(StartFunctionTarget("XSHT"), "");
    EXPECT_EQ(StartFunctionTarget("cljs"), "");
}

TEST_F(StartupTest, ModuleVersionsAndTitle) {
    Tdm& dm = module();
    // The program and the database carry separate version numbers, which need not be equal.
    EXPECT_EQ(dm.ProgramVersion, "1.14.0811.01");
    EXPECT_EQ(dm.DatabaseVersion, "1.14.0814.01");
    EXPECT_TRUE(dm.cds_phone->Active());
}

TEST_F(StartupTest, AutomaticLoginSucceedsAndShowsTheMainWindow) {
    LoginOutcome ok;
    ok.LoggedIn = true;
    ok.BackgroundUpdate = true; // not looked at in this mode
    EXPECT_EQ(RunStartSequence({"D001", "kvqt9999", "op", "pw", "1", "CLJS"}, hooks(ok)), 7);
    EXPECT_EQ(loginCalls, QList<bool>{true});
    // False means a visible window, although the outcome above reports a background update.
    EXPECT_EQ(mainWindows, QList<bool>{false});
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(dm, nullptr); // the modules end with the run
}

// A failed automatic login starts the sales program in its place, with no message and without
// entering the loop.
TEST_F(StartupTest, FailedAutomaticLoginHandsOverToTheSalesProgram) {
    EXPECT_EQ(RunStartSequence({"D001", "", "op", "pw", "1", ""}, hooks({})), 0);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], ParentSystemDirectory() + "/qirn");
    EXPECT_EQ(startDirs[0], dir_.path());
    EXPECT_TRUE(mainWindows.isEmpty());
    EXPECT_EQ(loops, 0);
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
}

TEST_F(StartupTest, MissingSalesProgramIsReportedOnce) {
    // Has to be set before the run, as the hook reads it when the sales program is to be started.
    startSucceeds = false;
    dialogs_.expect(QStringLiteral("警告"), QStringLiteral("运行失败，您未安装销售系统或者该系统已经损坏！"));
    EXPECT_EQ(RunStartSequence({"D001", "", "op", "pw", "1", ""}, hooks({})), 0);
    ASSERT_EQ(dialogs_.boxes().size(), 1);
    EXPECT_EQ(dialogs_.boxes()[0].icon, MsgIcon::Warning);
}

// The UpgradeStarted mark holds back the hand-over that a failed automatic login would otherwise
// make.
TEST_F(StartupTest, FailedLoginAfterAnUpdateStartedStartsNothing) {
    LoginOutcome upgrading;
    upgrading.UpgradeStarted = QStringLiteral("1");
    EXPECT_EQ(RunStartSequence({"D001", "", "op", "pw", "1", ""}, hooks(upgrading)), 0);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(StartupTest, InteractiveStart) {
    // Cancelled login: the program ends quietly.
    EXPECT_EQ(RunStartSequence({"D001", "", "op", "pw"}, hooks({})), 0);
    // Four arguments do not count as an automatic login, so the hook is called with false, and a
    // failure here does not start the sales program.
    EXPECT_EQ(loginCalls, QList<bool>{false});
    EXPECT_TRUE(mainWindows.isEmpty());
    EXPECT_TRUE(started.isEmpty());
    // A login that started the background update hides the main window.
    LoginOutcome background;
    background.LoggedIn = true;
    background.BackgroundUpdate = true;
    EXPECT_EQ(RunStartSequence({}, hooks(background)), 7);
    // One entry covers both runs, because the cancelled login above added none.
    EXPECT_EQ(mainWindows, QList<bool>{true});
}

TEST_F(StartupTest, MissingConfigurationEndsBeforeTheLogin) {
    // Removed after the set-up has run, so the missing file is the one thing that differs from the
    // other starts.
    QFile::remove(binDir() + "/configure.ini");
    dialogs_.expectInfo(QStringLiteral("  找不到配置文件，系统无法运行！"));
    EXPECT_EQ(RunStartSequence({}, hooks({})), 0);
    EXPECT_TRUE(loginCalls.isEmpty());
}
