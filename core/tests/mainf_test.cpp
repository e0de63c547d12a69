#include "appserver/schemainstaller.h"
#include "core/about.h"
#include "core/czlc.h"
#include "core/lxwm.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/pubdevices.h"
#include "core/serverlists.h"
#include "loginfixture.h"
#include "listreadcounter.h"
#include "subsystemcodes.h"

#include <QDir>
#include <QLabel>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class MainfTest : public LoginFixture {
  protected:
    void TearDown() override {
        if (frame_) {
            frame_->UpgradeStarted = "1"; // closes without the question
            delete frame_;
        }
        LoginFixture::TearDown();
    }
    Tmainf& frame() {
        frame_ = new Tmainf;
        return *frame_;
    }
    Tmainf* frame_ = nullptr;
};

} // namespace

TEST_F(MainfTest, CaptionAndStatusTextsAfterLogin) {
    login("D001", "", "管理员", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    ASSERT_NE(loadingf, nullptr); // the main window takes the splash form over
    Tmainf& w = frame();
    EXPECT_EQ(w.windowTitle(), "整车销售经销商端");
    w.show();
    EXPECT_EQ(w.windowTitle(), "【Vornel演示】");
    EXPECT_EQ(w.StatusText(0), "  【D001】演示经销商");
    EXPECT_EQ(w.StatusText(1), ""); // no outlet
    EXPECT_EQ(w.StatusText(2), "操作员：管理员");
    EXPECT_EQ(w.StatusText(3), "2024年5月17日");
    EXPECT_EQ(w.StatusText(4), "系统版本号:1.14.0811.01");
    EXPECT_EQ(w.StatusText(5), "数据库版本号:1.14.0814.01");
    EXPECT_EQ(w.StatusText(6), "Vornel的软件  Vornel的服务");
    EXPECT_EQ(ServerDate, "2024-05-17");
    EXPECT_EQ(ServerTime, "09:30:15");
    EXPECT_EQ(ServerDateCompact, "20240517");
    EXPECT_EQ(loadingf, nullptr); // closed by the start of work
    const int widths[] = {200, 200, 120, 120, 200, 200};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w.StatusPanels[i]->width(), widths[i]);
    EXPECT_EQ(w.StartFunction, "");
}

// A run with simulated devices has the counter and the telephone boxes on (no box answers here, so
// the telephone box says so) and leaves configure.ini as it was: a later run without them starts
// with the devices off.
TEST_F(MainfTest, SimulatedDevicesAreOnForTheirRunOnly) {
    login("D001", "", "管理员", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    IniFile ini(ConfigFilePath());
    ini.WriteString(QStringLiteral("login"), QStringLiteral("kltcq"), QStringLiteral("0"));
    ini.WriteString(QStringLiteral("login"), QStringLiteral("dhbtcq"), QStringLiteral("0"));
    qputenv("TARVIK_SIMULATED_DEVICES", "1");
    dialogs_.expect("温馨提示", "找不到Vornel电话宝，请检查连接是否正常。");
    {
        Tmainf& w = frame();
        w.show();
        EXPECT_TRUE(CounterEnabled);
        EXPECT_TRUE(PhoneBoxEnabled);
        w.UpgradeStarted = "1";
        delete frame_;
        frame_ = nullptr;
    }
    qunsetenv("TARVIK_SIMULATED_DEVICES");
    EXPECT_EQ(ini.ReadString(QStringLiteral("login"), QStringLiteral("kltcq")), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("login"), QStringLiteral("dhbtcq")), QStringLiteral("0"));
    Tmainf& w = frame();
    w.show();
    EXPECT_FALSE(CounterEnabled);
    EXPECT_FALSE(PhoneBoxEnabled);
    EXPECT_EQ(dialogs_.pending(), 0);
}

TEST_F(MainfTest, OutletPanelAndStartTip) {
    ts_.exec("insert into cssz (bh, mc) values ('TS', ' 今天请检查库存 ')");
    login("D001", "一号店", "李四", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    dialogs_.expect("温馨提示", "今天请检查库存");
    Tmainf& w = frame();
    w.show();
    EXPECT_EQ(w.StatusText(1), "【F01】一号店");
    EXPECT_EQ(w.StatusText(2), "操作员：李四");
}

TEST_F(MainfTest, StartCodeOfTheCommandLine) {
    const struct {
        const char* code;
        const char* function;
    } cases[] = {{"CLJS", "YSCL"}, {"XSHT", ""}, {"", ""}};
    tarvik::testing::addSubsystemCodesOfTheCoreTests();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        delete frame_;
        frame_ = nullptr;
        module_.reset();
        delete loginf;
        ts_.exec("delete from czrz");
        module({"D001", "kvqt9999", "管理员", kPassword, "1", QString::fromUtf8(c.code)});
        ASSERT_TRUE(RunLogin(true).LoggedIn);
        Tmainf& w = frame();
        if (*c.function) dialogs_.expectInfo("该功能尚未提供。"); // the pre-receipts are not built yet
        w.show();
        EXPECT_EQ(w.StartFunction, QString::fromUtf8(c.function));
        EXPECT_EQ(w.CurrentFunctionCode, QString::fromUtf8(c.function));
        w.UpgradeStarted = "1";
    }
}

// An automatic start reads the parameter table once for its login and its main window's start of
// work together, and the start of work shows what the table holds; a schema upgrade during the login
// that changes the table is seen by the start of work, from the one read after it.
TEST_F(MainfTest, AutomaticStartReadsTheParametersOnceForTheLoginAndTheStartOfWork) {
    ts_.exec("insert into cssz (bh, mc) values ('TS', ' 今天请检查库存 '), ('01', ' 演示公司 '), ('IC', ' 1 ')");
    for (const bool upgrade : {false, true}) {
        SCOPED_TRACE(upgrade);
        ts_.exec("delete from czrz");
        ts_.exec("delete from cssz where bh = 'DB'");
        if (!upgrade) ts_.exec("insert into cssz (bh, mc) values ('DB', '1.14.0814.01')"); // up to date
        SetSchemaUpgradeRoutine([this] {
            ++upgrades;
            ts_.exec("update cssz set mc = '升级后公司' where bh = '01'");
        });
        std::vector<ListReadCounter*> counters;
        StartHooks hooks;
        hooks.connections = [this, &counters](const QString&, const QString& object) {
            auto c = std::make_unique<ListReadCounter>(ts_.connect(object));
            counters.push_back(c.get());
            return c;
        };
        hooks.login = [](bool automatic) { return RunLogin(automatic); };
        hooks.createMainWindow = [this](bool) { frame().show(); };
        int reads = -1;
        hooks.runMessageLoop = [&] {
            reads = 0;
            for (const ListReadCounter* c : counters)
                reads += c->reads;
            frame_->UpgradeStarted = "1";
            delete frame_; // before the data module goes
            frame_ = nullptr;
            return 0;
        };
        dialogs_.expect("温馨提示", "今天请检查库存");
        upgrades = 0;
        RunStartSequence({"D001", "kvqt9999", "管理员", kPassword, "1", ""}, hooks);
        EXPECT_EQ(upgrades, upgrade ? 1 : 0);
        EXPECT_EQ(reads, upgrade ? 2 : 1);
        EXPECT_EQ(SiteCompanyName, upgrade ? "升级后公司" : "演示公司");
        EXPECT_EQ(ICCardParameter, "1");
        EXPECT_EQ(dialogs_.pending(), 0);
        delete loginf;
    }
}

TEST_F(MainfTest, ClosingAsksFirst) {
    login("D001", "", "管理员", kPassword);
    Tmainf& w = frame();
    w.show();
    dialogs_.expectAnswer("提示！", "您确定要退出本系统吗？", false);
    EXPECT_FALSE(w.FormCloseQuery());
    dialogs_.expectAnswer("提示！", "您确定要退出本系统吗？", true);
    EXPECT_TRUE(w.FormCloseQuery());
    w.UpgradeStarted = "1";
    EXPECT_TRUE(w.FormCloseQuery()); // after an update was started: no question
}

TEST_F(MainfTest, ChineseDateText) {
    EXPECT_EQ(ChineseDateText("2024-01-05"), "2024年1月5日");
    EXPECT_EQ(ChineseDateText("2024-12-31"), "2024年12月31日");
    EXPECT_EQ(ChineseDateText(""), "");
}

// Renders the login form and the empty main frame into the build folder (login_form.png,
// main_frame.png) so that their Chinese captions can be looked at.
TEST_F(MainfTest, ScreenshotsOfLoginAndMainFrame) {
    Tloginf& f = form();
    f.Edit_jxsh->setText("D001");
    f.ComboBox_czymc->setEditText("管理员");
    f.Edit_czymm->setText(kPassword);
    const QString dir = QCoreApplication::applicationDirPath();
    const QPixmap loginShot = f.grab();
    EXPECT_FALSE(loginShot.isNull());
    EXPECT_TRUE(loginShot.save(QDir(dir).filePath("login_form.png")));

    f.Image2Click();
    ASSERT_TRUE(f.LoggedIn);
    Tmainf& w = frame();
    w.resize(1400, 760);
    OpenNavigationPicture(w);
    w.show();
    w.yw_tv->topLevelItem(0)->setExpanded(true);
    QCoreApplication::processEvents();
    const QPixmap mainShot = w.grab();
    EXPECT_FALSE(mainShot.isNull());
    EXPECT_TRUE(mainShot.save(QDir(dir).filePath("main_frame.png")));
}

TEST_F(MainfTest, AboutBoxAndContactForm) {
    writeIni("[ip]\ncomputerserver1=127.0.0.1/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n"
             "[supplier]\nweb=www.vornel.example\nemail=service@vornel.example\ntel=400-000-0000\n");
    login("D001", "", "管理员", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    dm->LatestVersion = "1.14.0901.01";
    Taboutf* box = ShowAboutBox(nullptr);
    EXPECT_EQ(box->windowTitle(), "Vornel演示");
    EXPECT_EQ(box->title_lb->text(), "Vornel演示");
    EXPECT_EQ(box->version_lb->text(), "1.14.0901.01");
    EXPECT_EQ(box->dbversion_lb->text(), "1.14.0814.01");
    QStringList opened;
    SetShellOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    box->web_lb->click();
    box->email_lb->click();
    box->OkClick();
    EXPECT_EQ(opened, QStringList({"http://www.vornel.example", "mailto:service@vornel.example"}));

    Tlxwm_f contact;
    EXPECT_EQ(contact.windowTitle(), "联系我们");
    contact.web_lb->click();
    EXPECT_EQ(opened.last(), "http://www.vornel.example");
    SetShellOpener(nullptr);
}

// The demo installation's administrator gets the three trees; the main window with them and the
// navigation picture is rendered into the build folder (demo_main_window.png).
TEST_F(MainfTest, DemoAdministratorSeesTheThreeTrees) {
    ASSERT_GT(SchemaInstaller::installDemo(ts_.db()), 0);
    login("100001", "", "管理员", "admin");
    ASSERT_TRUE(form_->LoggedIn);
    Tmainf& w = frame();
    w.resize(1400, 760);
    OpenNavigationPicture(w);
    w.show();
    for (QTreeWidget* tree : {w.yw_tv, w.bb_tv, w.xt_tv})
        EXPECT_GT(tree->topLevelItemCount(), 2) << tree->objectName().toStdString();
    EXPECT_TRUE(w.StatusText(0).startsWith("  【100001】"));
    w.yw_tv->topLevelItem(1)->setExpanded(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("demo_main_window.png")));
}
