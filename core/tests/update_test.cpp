/*
 * Exercises the program update: comparing versions, asking the version server, and deciding at
 * login or on request whether to fetch a new package. A test first writes the parameters and files
 * the decision depends on, then logs in or clicks, and checks the dialogs, the login state and the
 * recorded program starts. Parameter LX selects the way: 1 asks the version server and starts
 * getpack, 2 works with a shared folder through bundleopen and bundlefetch, and the tests without
 * LX take the type 3 path.
 */
#include "core/datam.h"
#include "loginfixture.h"

#include <QDir>
#include <QFile>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class UpdateTest : public LoginFixture {
  protected:
    // An update program beside the client.
    void installProgram(const char* name) {
        // The file only has to exist and be executable; its content is a bare shell line. The
        // tests check recorded starts and do not depend on what it does.
        QFile f(binDir() + "/" + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    void setParameter(const QString& bh, const QString& mc) {
        // Deleting first lets a test set the same parameter again, as the loop over modes does,
        // without leaving two rows for one bh.
        ts_.exec(QString("delete from cssz where bh = '%1'; insert into cssz (bh, mc) values ('%1', '%2')")
                     .arg(bh, mc));
    }
    QString exePath(const char* name) const { return binDir() + "/" + QLatin1String(name); }
    // The dealer's shared update folder (parameter GXSJ, written with `separator` at its end),
    // holding the package when asked.
    QString sharedFolder(const char* separator, bool withPackage) {
        const QString shared = dir_.path() + "/share";
        QDir().mkpath(shared);
        if (withPackage) {
            QFile pkg(shared + "/tarvik.rar");
            // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
            // returns a string.
            EXPECT_TRUE(pkg.open(QIODevice::WriteOnly));
            pkg.write("package");
        }
        // The row belongs to dealer D001 with an empty branch, matching the login the tests use.
        // The separator goes only into the parameter; the returned path has none.
        ts_.exec(QString("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('D001', '', 'GXSJ', '%1%2')")
                     .arg(shared, QLatin1String(separator)));
        return shared;
    }
};

} // namespace

TEST(UpdateRules, VersionsCompareAsPlainText) {
    const struct {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"1.14.0810.02", "1.14.0810.01", true},
        {"1.14.0810.01", "1.14.0810.01", false},
        {"1.14.0809.01", "1.14.0810.01", false},
        {"", "1.14.0810.01", false},
        {"2", "10", true}, // text, not numbers
        {"1.14.0810.01", "", true},
    };
    // Text order decides, so "2" is newer than "10" because the first characters already differ.
    // Versions therefore need zero-padded parts of equal width to sort properly.
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
    EXPECT_EQ(PackageAddress("upd.example"), "http://upd.example/UPGRADE/QIRN_XS/tarvik.rar");
}

TEST_F(UpdateTest, VersionThreadReadsTheVersionServer) {
    // The second row is a decoy for another product: 9.99 sorts above 1.14 as text, so picking the
    // wrong row or the highest version would show up.
    ts_.exec(
        "insert into T_BBH (cp, xt, bbh) values ('单机版', 'xs', '1.14.0901.01'), ('网络版', 'xs', '9.99')");
    form();
    TipThread::Start("127.0.0.1");
    TipThread::WaitForAll();
    QCoreApplication::processEvents(); // the version reaches the data module on this thread
    EXPECT_EQ(dm->LatestVersion, "1.14.0901.01");

    // No version row: nothing changes, silently.
    ts_.exec("delete from T_BBH");
    TipThread::Start("127.0.0.1");
    TipThread::WaitForAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(dm->LatestVersion, "1.14.0901.01");
}

TEST_F(UpdateTest, TypeOneInformsAndStartsGetPack) {
    setParameter("LX", "1");
    setParameter("GX", "upd.example");
    installProgram("getpack");
    form();
    // Set by hand before the login, in place of an answer from the version server.
    dm->LatestVersion = "1.14.0901.01";
    dialogs_.expectInfo("系统已升级到【1.14.0901.01】版本，点【确定】后自动更新系统！");
    login("D001", "", "管理员", kPassword);
    TipThread::WaitForAll();
    EXPECT_FALSE(form_->LoggedIn);
    EXPECT_EQ(form_->UpgradeStarted, "1");
    ASSERT_EQ(started, QStringList{exePath("getpack")});
    // The program reads its arguments by position: the download address is fourth and the version
    // sixth, which later tests rely on when they index the list.
    EXPECT_EQ(startArgs[0], QStringList({"整车销售经销商客户端", "login", "stbb",
                                         "http://upd.example/UPGRADE/QIRN_XS/tarvik.rar", "tarvik.rar",
                                         "1.14.0901.01", "tarvik"}));
    // The login was abandoned for the update, so it must not have left an entry in czrz.
    EXPECT_EQ(ts_.scalar("select count(*) from czrz").toInt(), 0);
    EXPECT_EQ(loadingf, nullptr);
}

TEST_F(UpdateTest, TypeOneDecisions) {
    // mode goes into parameter 19, getpack says whether the update program is installed, and skip
    // switches the update check off in qirn.ini. boxes lists the exact dialogs expected, in order.
    const struct {
        const char* name;
        const char* mode;
        bool getpack;
        bool skip;
        bool loggedIn;
        QStringList boxes;
    } cases[] = {
        {"ask, answer No", "0", true, false, true, {"系统已升级到【1.14.0901.01】版本，是否要更新系统？"}},
        {"reinstall",
         "2",
         true,
         false,
         false,
         {"系统已升级到【1.14.0901.01】版本，请下载新系统重新安装后再使用！"}},
        {"getpack missing", "1", false, false, false, {"升级程序已损坏，请下载安装程序重新进行安装。"}},
        {"other mode", "5", true, false, true, {}},
        {"update check switched off", "1", true, true, true, {}},
    };
    setParameter("LX", "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setParameter("19", c.mode);
        // Programs installed by an earlier case would otherwise still be there, and the case with
        // getpack missing would not test that.
        QFile::remove(exePath("getpack"));
        if (c.getpack) installProgram("getpack");
        QFile qirnIni(dir_.path() + "/qirn.ini");
        ASSERT_TRUE(qirnIni.open(QIODevice::WriteOnly | QIODevice::Truncate));
        qirnIni.write(c.skip ? "[dlxx]\nycyx=1\n" : "");
        qirnIni.close();
        ts_.exec("delete from czrz");
        dialogs_.setLenient(true);
        if (QString::fromUtf8(c.name) == "ask, answer No") dialogs_.answer(mbNo);
        form();
        // Reset for each case, so that a login that stops early cannot pass on the value left by
        // the case before.
        form_->LoggedIn = false;
        dm->LatestVersion = "1.14.0901.01";
        login("D001", "", "管理员", kPassword);
        TipThread::WaitForAll();
        EXPECT_EQ(form_->LoggedIn, c.loggedIn);
        EXPECT_EQ(dialogs_.texts(), c.boxes);
        // Holds in all five cases: the user declines, must reinstall, lacks the program, has an
        // unknown mode or has switched the check off.
        EXPECT_TRUE(started.isEmpty());
        dialogs_.clear();
    }
}

TEST_F(UpdateTest, TypeThreeWithTheCurrentVersionOffersNothing) {
    // Equal to the program's own version, and an equal version is not newer, so neither a dialog
    // nor a start may follow even though getpack is installed.
    setParameter("03", "1.14.0811.01");
    installProgram("getpack");
    login("D001", "", "管理员", kPassword);
    EXPECT_TRUE(form_->LoggedIn);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(UpdateTest, TypeThreeNewerVersionUsesTheServerWebAddress) {
    setParameter("03", "1.14.0902.01");
    installProgram("getpack");
    dialogs_.expectInfo("系统已升级到【1.14.0902.01】版本，点【确定】后自动更新系统！");
    login("D001", "", "管理员", kPassword);
    EXPECT_FALSE(form_->LoggedIn);
    ASSERT_EQ(startArgs.size(), 1);
    // Parameter GX is not set here; the address is built from the server's own web address
    // instead.
    EXPECT_EQ(startArgs[0][3], "http://" + dm->ServerWebAddress + "/UPGRADE/QIRN_XS/tarvik.rar");
}

TEST_F(UpdateTest, TypeTwoSharedFolderWithThePackageOpensItWithoutDownload) {
    setParameter("LX", "2");
    setParameter("03", "1.14.0902.01");
    // The parameter ends in a backslash here and in a slash in the tests below; both forms must
    // lead to the same folder.
    const QString shared = sharedFolder("\\", true);
    dialogs_.expectInfo("系统已升级到【1.14.0902.01】版本，点【确定】后自动更新系统！");
    login("D001", "", "管理员", kPassword);
    TipThread::WaitForAll();
    EXPECT_FALSE(form_->LoggedIn);
    EXPECT_EQ(programEnded, 1);
    ASSERT_EQ(started, QStringList{exePath("bundleopen")});
    EXPECT_EQ(startArgs[0], QStringList({"tarvik.rar", exePath("tarvik")}));
    // The package was copied from the share to the program's folder, where bundleopen expects it
    // by its bare name.
    EXPECT_TRUE(QFile::exists(binDir() + "/tarvik.rar"));
}

// The login reads its parameters in one read; a schema upgrade during it that publishes a newer
// shared version is seen by the update decision after it.
TEST_F(UpdateTest, TheUpdateDecisionSeesTheParametersTheSchemaUpgradeChanged) {
    setParameter("LX", "2");
    setParameter("03", "1.14.0811.01"); // the program's own version: nothing to fetch before the upgrade
    setParameter("DB", "1.14.0101.01");  // an older database: the login upgrades it
    const QString shared = sharedFolder("/", true);
    // Raises the shared version in the middle of the login. A decision based on the values read at
    // its start would compare 0811 with 0811 and offer nothing.
    SetSchemaUpgradeRoutine([this] {
        ++upgrades;
        ts_.exec("update cssz set mc = '1.14.0902.01' where bh = '03'");
    });
    dialogs_.expectInfo("系统已升级到【1.14.0902.01】版本，点【确定】后自动更新系统！");
    login("D001", "", "管理员", kPassword);
    TipThread::WaitForAll();
    EXPECT_EQ(upgrades, 1);
    EXPECT_FALSE(form_->LoggedIn);
    EXPECT_EQ(programEnded, 1);
    EXPECT_EQ(started, QStringList{exePath("bundleopen")});
}

TEST_F(UpdateTest, TypeTwoWithoutSharedPackageDownloadsInTheBackground) {
    setParameter("LX", "2");
    setParameter("03", "1.14.0902.01");
    setParameter("GX", "upd.example");
    const QString shared = sharedFolder("/", false);
    dialogs_.expectInfo("系统已升级到【1.14.0902.01】版本，点【确定】后自动更新系统！");
    login("D001", "", "管理员", kPassword);
    TipThread::WaitForAll();
    // Unlike the other update paths, the login succeeds: the user works on while bundlefetch runs
    // and the timer waits for the package.
    EXPECT_TRUE(form_->LoggedIn);
    EXPECT_TRUE(form_->BackgroundUpdate);
    EXPECT_TRUE(form_->xtsj_tim->isActive());
    ASSERT_EQ(started, QStringList{exePath("bundlefetch")});
    EXPECT_EQ(startArgs[0],
              QStringList({"整车销售经销商客户端", "http://upd.example/UPGRADE/QIRN_XS/tarvik.rar",
                           "tarvik.rar", "1.14.0902.01", exePath("tarvik")}));

    // The download has left the package: it is published to the shared folder and opened.
    QFile pkg(binDir() + "/tarvik.rar");
    ASSERT_TRUE(pkg.open(QIODevice::WriteOnly));
    pkg.write("package");
    pkg.close();
    // Sets the shared version back, so that finding 0902 again below proves that the timer handler
    // published it.
    ts_.exec("update cssz set mc = '1.14.0811.01' where bh = '03'");
    // Called directly instead of waiting for the timer, which keeps the test independent of the
    // interval.
    form_->xtsj_timTimer();
    EXPECT_FALSE(form_->xtsj_tim->isActive());
    EXPECT_TRUE(QFile::exists(shared + "/tarvik.rar"));
    EXPECT_EQ(ts_.scalar("select mc from cssz where bh = '03'").toString(), "1.14.0902.01");
    EXPECT_EQ(started.last(), exePath("bundleopen"));
    EXPECT_EQ(programEnded, 1);
}

TEST_F(UpdateTest, ForcedUpgradeWhenCurrentStillAsks) {
    setParameter("GX", "upd.example");
    setParameter("LX", "1");
    Tloginf& f = form();
    // Type 1 asks the version server; it knows the program's own version.
    ts_.exec("insert into T_BBH (cp, xt, bbh) values ('单机版', 'xs', '1.14.0811.01')");
    // Even the current version may be installed again here, but only after a question; the last
    // argument is the answer given, here yes.
    dialogs_.expectAnswer("警告", "您当前使用的版本为<1.14.0811.01>，已经是最新版本，需要重新升级吗？", true);
    f.Image7Click();
    ASSERT_EQ(started, QStringList{exePath("getpack")});
    EXPECT_EQ(startArgs[0][5], "1.14.0811.01");
    // The login path sets this mark to 1 when it starts the update, but an upgrade asked for by
    // hand leaves it empty.
    EXPECT_TRUE(f.UpgradeStarted.isEmpty());

    ts_.exec("update T_BBH set bbh = '1.14.0901.01'");
    dialogs_.expectAnswer("警告", "发现新版本<1.14.0901.01>,是否需要升级？", false);
    f.Image7Click();
    // Still the one start from the first click: answering no must start nothing.
    EXPECT_EQ(started.size(), 1);

    // A missing update program is reported and the form stays.
    startSucceeds = false;
    dialogs_.expectAnswer("警告", "发现新版本<1.14.0901.01>,是否需要升级？", true);
    dialogs_.expectInfo("升级程序已损坏，请下载安装程序重新进行安装。");
    f.Image7Click();
}
