/*
 * Drives the main window's menu commands, update timer and application-wide event handlers by
 * calling them directly, then checks what each call leaves behind. A test first shows the window,
 * then sets the state a command reads when it runs, such as the versions in dm, the brand or the
 * program folder. Expected message boxes and their answers have to be queued in dialogs_ before
 * the call that raises them. The effects are read from recorders: opened for web addresses,
 * started and startArgs for programs, programEnded for the end of the run, and openClasses() for
 * the work forms.
 */
#include "core/czlc.h"
#include "core/datam.h"
#include "core/login.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/pubconnection.h"
#include "core/publogin.h"
#include "core/sharedroutines.h"
#include "mainwindowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTimer>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Adds two things to the main window fixture: a plain work form that can be opened under the class
// name Tother, and a record of the addresses handed to the shell instead of a browser being
// started.
class MainMenu : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        registry_.add("Tother", [] {
            auto* f = new WorkForm;
            f->setObjectName("other");
            return f;
        });
        // Returning true reports the address as opened, so the commands follow their success path.
        SetShellOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override {
        // The opener holds a pointer to this test object, so it has to be removed before the
        // object goes; a later call would otherwise write into a destroyed list.
        SetShellOpener(nullptr);
        MainWindowFixture::TearDown();
    }
    QStringList opened;
};

} // namespace

// The seven commands, then the menus of the bar with their items in order.
TEST_F(MainMenu, SevenCommandsInTheirOrderThenTheMenus) {
    Tmainf& w = shown();
    const QStringList menus = {"订货处理", "市场推广", "网点管理", "通知培训", "信息管理", "财务处理"};
    QStringList captions;
    QMap<QString, QStringList> items;
    for (QAction* a : w.menuBar()->actions()) {
        captions << a->text();
        // Checks both directions at once: a caption listed in menus must carry a menu, and a
        // caption not listed, such as one of the seven commands, must have none.
        EXPECT_EQ(a->menu() != nullptr, menus.contains(a->text())) << a->text().toStdString();
        EXPECT_TRUE(a->shortcut().isEmpty());
        // Separators are recorded as "-", so the expected lists below fix their positions too.
        if (a->menu())
            for (QAction* item : a->menu()->actions())
                items[a->text()] << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    EXPECT_EQ(captions, QStringList({"行事历", "在线升级", "注销", "在线消息", "BBS论坛", "销售网站", "售后"}) + menus);
    EXPECT_EQ(items["订货处理"],
              QStringList({"运单处理", "折扣申请", "网络运营费", "客户支持费", "预测计划", "预测修改计划", "月确认计划",
                           "订单管理", "往来帐查询", "精品订货", "养护品订货", "精品库存查询", "商家退车", "保险代理",
                           "调拨处理", "质损处理", "装潢材料", "销售查询"}));
    EXPECT_EQ(items["市场推广"],
              QStringList({"发送短信", "-", "促销活动计划", "Corvel车·Velisto专区", "额度内广告计划", "终端专项推广",
                           "开业支持推广", "远程服务快车专区", "-", "广告成本分析", "广告质量评估"}));
    EXPECT_EQ(items["网点管理"], QStringList({"场地设备", "商家照片", "-", "销售网点", "销售员", "二级网点申请",
                                              "市场分析报告", "员工"}));
    EXPECT_EQ(items["通知培训"],
              QStringList({"通知公告", "函件信息", "培训申请", "培训通知", "文件下载", "项目管理"}));
    EXPECT_EQ(items["信息管理"], QStringList({"竞争品牌分析", "违规举报报告", "随车资料补办",
                                              "试乘试驾车申请", "网络运营评估"}));
    EXPECT_EQ(items["财务处理"], QStringList({"财务打款"}));
}

// The menu command asks even when the versions are equal, offering to install again; with a newer
// version the question changes, and SkipUpdateCheck suppresses it altogether.
TEST_F(MainMenu, UpdateQuestionOfTheMenu) {
    Tmainf& w = shown();
    dm->LatestVersion = dm->ProgramVersion;
    dialogs_.expectAnswer("警告", "您当前使用的版本为<1.14.0811.01>，已经是最新版本，需要重新升级吗？",
                          false);
    w.N96Click();
    EXPECT_TRUE(started.isEmpty());
    SkipUpdateCheck = true;
    dm->LatestVersion = "1.14.0901.01";
    w.N96Click(); // asks nothing
    // boxes() keeps the boxes already answered, so a count still at 1 means the second click
    // raised none.
    EXPECT_EQ(dialogs_.boxes().size(), 1);
    SkipUpdateCheck = false;
    dm->ServerWebAddress = "web.example:8080";
    dialogs_.expectAnswer("警告", "发现新版本<1.14.0901.01>,是否需要升级？", true);
    w.N96Click();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], QDir(binDir()).filePath("getpack"));
    // The fourth argument is the download address, built from ServerWebAddress with its port; the
    // sixth is the version being fetched.
    EXPECT_EQ(startArgs[0], QStringList({"整车销售经销商客户端", "login", "stbb",
                                         "http://web.example:8080/UPGRADE/QIRN_XS/tarvik.rar", "tarvik.rar",
                                         "1.14.0901.01", "tarvik"}));
    EXPECT_EQ(w.UpgradeStarted, "1");
    EXPECT_FALSE(w.isVisible()); // closed without the closing question
}

// Unlike the menu command, the timer says nothing while the versions are equal and keeps running.
// Once it has asked, a refusal stops it, so the operator is not asked again each minute. The later
// call reaches the handler directly, which works although the timer is stopped.
TEST_F(MainMenu, UpdateTimerAsksOnce) {
    Tmainf& w = shown();
    EXPECT_EQ(w.Timer2->interval(), 60000);
    dm->LatestVersion = dm->ProgramVersion;
    w.Timer2Timer(); // equal versions: silent
    EXPECT_TRUE(w.Timer2->isActive());
    dm->LatestVersion = "1.14.0901.01";
    dialogs_.expectAnswer("提示", "系统最新版本已发布，是否要更新系统？", false);
    w.Timer2Timer();
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_TRUE(started.isEmpty());
    // deployments "1" and "2" fetch from their own update host
    DeployKind = "1";
    dm->UpdateServerHost = "update.example";
    dialogs_.expectAnswer("提示", "系统最新版本已发布，是否要更新系统？", true);
    w.Timer2Timer();
    ASSERT_EQ(startArgs.size(), 1);
    EXPECT_EQ(startArgs[0][3], "http://update.example/UPGRADE/QIRN_XS/tarvik.rar");
}

// The work forms are closed even when the operator then declines to log off; only the confirmed
// question ends the program and starts the client again.
TEST_F(MainMenu, LogOff) {
    Tmainf& w = shown();
    w.showForm(w.dispatcher().OpenChildForm("Tother", false));
    dialogs_.expectAnswer("警告", "注销后将重新登录，确定？", false);
    w.N97Click();
    // Delivers pending deferred deletions at once, because no event loop runs between the click
    // and the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openClasses(), QStringList({"Tczlcf"})); // closed forms stay closed
    EXPECT_EQ(programEnded, 0);
    dialogs_.expectAnswer("警告", "注销后将重新登录，确定？", true);
    w.N97Click();
    EXPECT_EQ(programEnded, 1);
    EXPECT_EQ(started, QStringList({QDir(binDir()).filePath("tarvik")}));
}

TEST_F(MainMenu, AfterSalesClient) {
    // The after-sales client lies in "wx" beside the two-letter program folder.
    const QString root = binDir() + "/root";
    QDir().mkpath(root + "/xs");
    QDir().mkpath(root + "/wx");
    Tmainf& w = shown();
    // Moves the program folder to root/xs, so the after-sales program is looked for at
    // root/wx/servdesk, which does not exist yet.
    SetExeDir(root + "/xs");
    dialogs_.expect(ApplicationTitle(), "找不到售后系统有关程序！      ");
    w.ToWXClick();
    EXPECT_TRUE(started.isEmpty());
    QFile program(root + "/wx/servdesk");
    // An empty file is enough: the command now gets past the missing-program message and tries to
    // start it.
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    OperatorPassword = kPassword;
    ConnectMode = "1";
    // The failed start is still recorded in started and startArgs, so the successful one further
    // down is entry 1.
    startSucceeds = false;
    dialogs_.expect("警告", "售后系统程序已经损坏，请重新安装！     ");
    w.OpenChild("SHJS");
    EXPECT_TRUE(w.isVisible()); // shown again
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], root + "/wx/servdesk");
    EXPECT_EQ(startArgs[0], QStringList({"D001", "管理员", kPassword, "1", "0", "kvqt9999", "CLJS"}));
    startSucceeds = true;
    BranchCode = "F01";
    w.ToWXClick();
    EXPECT_EQ(startArgs[1], QStringList({"D001", "管理员", kPassword, "1", "0", "", ""}));
    // A single end over both attempts: the failed start left the program running.
    EXPECT_EQ(programEnded, 1);
}

TEST_F(MainMenu, ForumAndOnlineMessages) {
    Tmainf& w = shown();
    ts_.exec("insert into wx_session (fwzh, czydm, zt) values ('X', '0001', '0')");
    ts_.exec("insert into wx_session (fwzh, czydm, zt) values ('D001', '0001', '0')");
    w.BBS2Click();
    EXPECT_EQ(opened, QStringList({ServerWebUrl("/xsbbs/index.asp?dm=0001")}));
    // The operator's row of his dealer only.
    EXPECT_EQ(ts_.rows(QStringLiteral("select fwzh, czydm, zt, bbsqx from wx_session order by fwzh"), ""),
              QStringLiteral("D00100011111,X00010"));
    // without the session table nothing opens
    ts_.exec("drop table wx_session");
    w.BBS2Click();
    EXPECT_EQ(opened.size(), 1);
    // the message list opens beside the other work forms
    w.showForm(w.dispatcher().OpenChildForm("Tother", false));
    registry_.add("Tmessagef", [] {
        auto* f = new WorkForm;
        f->setObjectName("messagef");
        return f;
    });
    w.N13Click();
    EXPECT_EQ(openClasses(), QStringList({"Tczlcf", "Tother", "Tmessagef"}));
    WorkForm* messages = w.activeForm();
    w.N13Click();
    // A second click activates the message list already open instead of creating another.
    EXPECT_EQ(w.activeForm(), messages);
    EXPECT_EQ(openClasses().size(), 3);
}

TEST_F(MainMenu, SalesWebSiteOfSomeBrands) {
    ts_.exec("insert into t_copy (id, mb_threadName, cp) values (1, 'http://sales.example/gz', '广汽丰田')");
    Tmainf& w = shown();
    DealerBrand = "上海大众";
    w.nXSWZClick();
    DealerBrand = "沃尔沃"; // no address anywhere
    w.nXSWZClick();
    EXPECT_TRUE(opened.isEmpty());
    DealerBrand = "广汽丰田";
    w.nXSWZClick();
    EXPECT_EQ(opened, QStringList({"http://sales.example/gz"}));
    QFile ini(binDir() + "/System.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[default]\nurl=http://own.example/\n");
    ini.close();
    w.nXSWZClick();
    EXPECT_EQ(opened.last(), "http://own.example/");
}

TEST_F(MainMenu, ApplicationWideErrors) {
    Tmainf& w = shown();
    AppServerConnection* conn = dm->SocketConnection1;
    ASSERT_TRUE(conn->connected());
    const struct {
        const char* message;
        // Closes the main connection before the message is handled, so that being connected
        // afterwards proves a reconnect.
        bool closedBefore;
        // True for a message that is no connection error: it is shown to the operator, and the
        // connection is expected to be dropped.
        bool shown;
    } cases[] = {
        {"Socket Error # 10054", true, false},
        {"非套接字上的操作", true, false},
        {"operation aborted", false, false},
        {"Runtime error 217", false, false},
        {"RPC server unavailable", true, false},
        {"连接已断开", false, false},
        {"'x' is not a valid integer value", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.closedBefore) conn->close();
        if (!c.closedBefore && !conn->connected()) conn->open();
        // Forgets the boxes of the previous case, so the count below belongs to this message
        // alone.
        dialogs_.clear();
        if (c.shown) dialogs_.expect(ApplicationTitle(), QString::fromUtf8(c.message));
        w.ApplicationEvents1Exception(QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs_.pending(), 0);
        EXPECT_EQ(dialogs_.boxes().size(), c.shown ? 1 : 0);
        // A connection error connects again at once; any other error drops the main connection,
        // which the next data access opens again.
        EXPECT_EQ(conn->connected(), !c.shown);
    }
    conn->close();
    // Activating the application also reopens a closed main connection, without any error having
    // been raised.
    w.ApplicationEvents1Activate();
    EXPECT_TRUE(conn->connected());
}
