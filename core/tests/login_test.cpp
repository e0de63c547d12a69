#include "core/pub.h"
#include "core/publogin.h"
#include "core/pubsales.h"
#include "core/sharedroutines.h"
#include "loginfixture.h"
#include "listreadcounter.h"
#include "platform/testing/ui/widgetfinders.h"

#include <QFile>
#include <QLineEdit>
#include <sys/inotify.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class LoginTest : public LoginFixture {};

// Counts the times a file in a folder is put in place (a save writes a new file and renames it over
// the old one), from construction until replaced() is asked.
class FileReplacements {
  public:
    FileReplacements(const QString& folder, const QString& name) : name_(name.toUtf8()) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileReplacements() {
        if (fd_ >= 0) close(fd_);
    }
    int replaced() {
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        while (fd_ >= 0 && (n = read(fd_, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len && name_ == e->name) ++count_;
                p += sizeof(inotify_event) + e->len;
            }
        return count_;
    }

  private:
    int fd_ = -1;
    QByteArray name_;
    int count_ = 0;
};

} // namespace

// Every refusal of the log-in action, in the order the checks run: the first failing check speaks,
// and only it.
TEST_F(LoginTest, ChecksRunInOrderWithTheirOwnMessages) {
    const struct {
        const char* name;
        const char* dealer;
        const char* branch;
        const char* op;
        QString password;
        const char* caption;
        const char* text;
    } cases[] = {
        {"dealer and operator empty", "", "", "", kPassword, "警告", "经销商号不能为空！"},
        {"blank dealer", "  ", "", "管理员", kPassword, "警告", "经销商号不能为空！"},
        {"operator empty", "D001", "", " ", kPassword, "警告", "用户名不能为空，请检查！"},
        {"unknown outlet", "D001", "九号店", "李四", kPassword, "提示",
         " 该网点不存在或者未启用，请联系系统管理员！"},
        {"disabled outlet", "D001", "二号店", "李四", kPassword, "提示",
         " 该网点不存在或者未启用，请联系系统管理员！"},
        {"unknown dealer", "D009", "", "管理员", kPassword, "提示",
         " 该经销商不存在或者未启用，请联系总部系统管理员！"},
        {"disabled dealer", "D002", "", "管理员", kPassword, "提示",
         " 该经销商不存在或者未启用，请联系总部系统管理员！"},
        {"dealer switched off", "D003", "", "赵六", kPassword, "错误",
         "对不起，您的经销商不允许登录厂家服务器。  "},
        {"wrong password", "D001", "", "管理员", "wrong", "警告", "您输入的密码不正确，请重新输入！"},
        {"empty password", "D001", "", "管理员", "", "警告", "您输入的密码不正确，请重新输入！"},
        {"operator of another outlet", "D001", "一号店", "管理员", kPassword, "警告",
         "您输入的密码不正确，请重新输入！"},
        {"unknown operator", "D001", "", "无名", kPassword, "警告", "您输入的密码不正确，请重新输入！"},
        // An operator in state "0" is not found by the code lookup, so the password check speaks.
        {"operator state 0", "D001", "", "王五", kPassword, "警告", "您输入的密码不正确，请重新输入！"},
        {"disabled operator", "D001", "", "张三", kPassword, "警告",
         "用户名【张三】已被禁用，请与管理员联系！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.expect(QString::fromUtf8(c.caption), QString::fromUtf8(c.text));
        login(QString::fromUtf8(c.dealer), QString::fromUtf8(c.branch), QString::fromUtf8(c.op), c.password);
        EXPECT_EQ(dialogs_.pending(), 0);
        EXPECT_EQ(dialogs_.boxes().size(), 1);
        EXPECT_FALSE(form_->LoggedIn);
        EXPECT_EQ(loadingf, nullptr); // the splash form is gone after every refusal
        EXPECT_EQ(programEnded, QString::fromUtf8(c.name) == QLatin1String("dealer switched off") ? 1 : 0);
        dialogs_.clear();
        programEnded = 0;
    }
    // Nothing was recorded on the server.
    EXPECT_EQ(ts_.scalar("select count(*) from czrz").toInt(), 0);
}

// The cipher turns an empty password into an empty text: an operator row written without a password
// (or whose password was emptied) would let anyone in with nothing typed.
TEST_F(LoginTest, AnEmptyStoredPasswordLetsNoOneInWithAnEmptyOne) {
    for (const char* stored : {"''", "null"}) {
        SCOPED_TRACE(stored);
        ts_.exec(QStringLiteral("update czy_jxs set czymm = %1 where jxsh = 'D001' and czymc = '管理员'")
                     .arg(QString::fromLatin1(stored)));
        ts_.server().loginThrottle().clear();
        dialogs_.expectWarning("您输入的密码不正确，请重新输入！");
        login("D001", "", "管理员", "");
        EXPECT_FALSE(form_->LoggedIn);
        EXPECT_EQ(dialogs_.pending(), 0);
        dialogs_.clear();
    }
    EXPECT_EQ(ts_.scalar("select count(*) from czrz").toInt(), 0);
}

TEST_F(LoginTest, RefusalKeepsTheInteractiveFormForAnotherTry) {
    dialogs_.expectWarning("您输入的密码不正确，请重新输入！");
    login("D001", "", "管理员", "wrong");
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(form_->Edit_czymm->text().isEmpty()); // cleared for the next try

    form_->Edit_czymm->setText(kPassword);
    form_->Image2Click();
    EXPECT_TRUE(form_->LoggedIn);
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(LoginTest, SuccessfulLoginWritesTheLoginState) {
    login("d001", "", " 管理员 ", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    EXPECT_EQ(DealerCode, "D001"); // the dealer number is shown and taken in capitals
    EXPECT_EQ(DealerShortName, "演示经销商");
    EXPECT_EQ(DealerProvince, "浙江");
    EXPECT_EQ(DealerDistrict, "西湖区");
    EXPECT_EQ(DealerBrand, "上海大众");
    EXPECT_EQ(StationKind, "特约");
    EXPECT_EQ(ServiceStationNo, "S001");
    EXPECT_EQ(OperatorCode, "0001");
    EXPECT_EQ(OperatorName, "管理员");
    EXPECT_EQ(OperatorPosition, "管理员");
    EXPECT_EQ(OperatorRights, "1111");
    EXPECT_EQ(PasswordChangedDate, "20240101");
    EXPECT_EQ(BranchCode, "");
    EXPECT_DOUBLE_EQ(CarDiscountLimit, 100);
    EXPECT_DOUBLE_EQ(MonthDiscountLimit, 200);
    EXPECT_EQ(LoginServerTime, TestServer::defaultNow());
    EXPECT_EQ(DeployKind, "3");
    EXPECT_EQ(dm->SystemTitle, "Vornel演示");
    EXPECT_EQ(dm->UpdateMode, "1");
    EXPECT_EQ(form_->OrderEntryMode, "1");
    EXPECT_EQ(dm->HeaderPicturePath, "pic/head/top.jpg");
    EXPECT_EQ(dm->HeaderPictureFile, "top.jpg");
    EXPECT_EQ(form_->LoginDatabaseVersion, "1.14.0814.01");
    EXPECT_EQ(ApplicationTitle(), "Vornel演示--经销商客户端");
    EXPECT_FALSE(PcName.isEmpty());
    EXPECT_TRUE(InternetIp.isEmpty());
    EXPECT_FALSE(dm->ServerAddress.isEmpty());
    EXPECT_EQ(dm->ServerWebAddress, dm->ServerAddress);
    // The login is recorded through czrz.
    EXPECT_EQ(
        ts_.scalar("select count(*) from czrz where bmdm = 'D001' and czydm = '0001' and zt = '1'").toInt(),
        1);
    EXPECT_EQ(ts_.scalar("select bbh from czrz").toString(), dm->ProgramVersion);
}

TEST_F(LoginTest, OutletOperatorTakesTheOutletFromItsRow) {
    login("D001", "一号店", "李四", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    EXPECT_EQ(BranchCode, "F01");
    EXPECT_EQ(BranchShortName, "一号店");
    EXPECT_EQ(BranchName, "第一分店");
    EXPECT_EQ(BranchKind, "其它分店");
    EXPECT_EQ(ServiceBranchCode, "FC1");
    EXPECT_EQ(BranchFilterSql, " and fgsh like '%F01%' ");
    EXPECT_EQ(MakeBranchFilterSql("F'1", "其它分店"), " and fgsh like '%F''1%' ");
    EXPECT_EQ(MakeBranchFilterSql("F03", "4S店"), " and coalesce(fgsh,'')='' ");
}

// A refused try with an outlet leaves nothing of that outlet behind for a try without one.
TEST_F(LoginTest, OutletOfAnEarlierTryDoesNotLinger) {
    dialogs_.expectWarning("您输入的密码不正确，请重新输入！");
    login("D001", "一号店", "李四", "wrong");
    EXPECT_EQ(BranchCode, "F01");
    login("D001", "", "管理员", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    EXPECT_EQ(BranchCode, "");
    EXPECT_EQ(BranchFilterSql, "");
}

// The stored database version decides whether the schema upgrade runs, before the password check.
TEST_F(LoginTest, UpgradeRunsWhenTheDatabaseIsOlder) {
    const struct {
        const char* name;
        const char* sql;
        bool upgrades;
    } cases[] = {
        {"empty", "update cssz set mc = '' where bh = 'DB'", true},
        {"missing", "delete from cssz where bh = 'DB'", true},
        {"lower", "update cssz set mc = '1.14.0813.01' where bh = 'DB'", true},
        {"equal", "update cssz set mc = '1.14.0814.01' where bh = 'DB'", false},
        {"higher", "update cssz set mc = '1.14.0814.01' where bh = 'DB'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ts_.exec("delete from cssz where bh = 'DB'; insert into cssz (bh, mc) values ('DB', 'x')");
        ts_.exec(QString::fromUtf8(c.sql));
        ts_.exec("delete from czrz");
        upgrades = 0;
        ts_.server().loginThrottle().clear(); // each case is a first wrong password, not a guess
        // A wrong password: the upgrade has run (or not) before the password is looked at.
        dialogs_.expectWarning("您输入的密码不正确，请重新输入！");
        login("D001", "", "管理员", "wrong");
        EXPECT_EQ(upgrades, c.upgrades ? 1 : 0);
        EXPECT_EQ(dialogs_.pending(), 0);
        dialogs_.clear();
    }
}

TEST_F(LoginTest, LastLoginIsWrittenWithoutThePassword) {
    dialogs_.expectWarning("您输入的密码不正确，请重新输入！");
    login("D001", "一号店", "李四", "wrong-" + kPassword);
    {
        const IniFile f = ini();
        EXPECT_EQ(f.ReadString("login", "jxsh"), "D001");
        EXPECT_EQ(f.ReadString("login", "fgsjc"), "一号店");
        EXPECT_EQ(f.ReadString("login", "czydm"), "0101");
        EXPECT_EQ(f.ReadString("login", "czymc"), "李四");
        EXPECT_FALSE(f.ReadString("login", "time").isEmpty());
    }
    login("D001", "", "管理员", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    const IniFile f = ini();
    EXPECT_EQ(f.ReadString("login", "fgsjc"), "");
    EXPECT_EQ(f.ReadString("login", "czydm"), "0001");
    QFile file(f.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains(kPassword));
    EXPECT_FALSE(text.contains(EncryptToHex(kPassword)));
    EXPECT_FALSE(text.contains("czymm", Qt::CaseInsensitive));
}

// Each save of configure.ini is synced to disk, which a person waits for at every start: a login puts
// its last login there with one save, and showing the form again with the same web port saves nothing.
TEST_F(LoginTest, LoginSavesConfigureIniOnce) {
    writeIni("[ip]\ncomputerserver1=127.0.0.1/\ncomputerserver2=127.0.0.1/\n[port]\nport=80\n");
    Tloginf& f = form();
    FileReplacements saves(binDir(), "configure.ini");
    f.FormShow();
    EXPECT_EQ(saves.replaced(), 0);
    login("D001", "一号店", "李四", kPassword);
    ASSERT_TRUE(f.LoggedIn);
    EXPECT_EQ(saves.replaced(), 1);
    EXPECT_EQ(ini().ReadString("login", "czymc"), "李四");
    EXPECT_EQ(ini().ReadString("login", "fgsjc"), "一号店");
    EXPECT_EQ(ini().ReadString("login", "czydm"), "0101");
    EXPECT_EQ(ini().ReadString("port", "port"), "80");
    EXPECT_EQ(ini().ReadString("ip", "computerserver2"), "127.0.0.1/");
}

// The login reads the parameter table once and takes its values row by row as they are stored: the
// code trimmed, the title and the attachment user as they stand, the later row of a code over the
// earlier one.
TEST_F(LoginTest, LoginReadsTheParameterTableOnceRowByRow) {
    std::vector<ListReadCounter*> counters;
    module_ = std::make_unique<Tdm>(QStringList{}, [this, &counters](const QString&, const QString& object) {
        auto c = std::make_unique<ListReadCounter>(ts_.connect(object));
        counters.push_back(c.get());
        return c;
    });
    ts_.exec("delete from cssz where bh in ('02', '19', '06', 'DB')");
    ts_.exec("insert into cssz (bh, mc) values ('02', ' 演示 标题 '), (' 19 ', ' 2 '), ('19', ' 3 '), "
             "('06', ' ftp用户 '), ('DB', '1.14.0814.01')");
    login("D001", "", "管理员", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    EXPECT_EQ(upgrades, 0);
    int reads = 0;
    for (const ListReadCounter* c : counters)
        reads += c->reads;
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(dm->SystemTitle, " 演示 标题 ");
    EXPECT_EQ(dm->UpdateMode, "3");
    EXPECT_EQ(dm->FtpUser, " ftp用户 ");
}

// An automatic start has no form: its last login is its one save.
TEST_F(LoginTest, AutomaticLoginSavesConfigureIniOnce) {
    module({"d001", "kvqt9999", "管理员", kPassword, "1", "CLJS"});
    FileReplacements saves(binDir(), "configure.ini");
    EXPECT_TRUE(RunLogin(true).LoggedIn);
    EXPECT_EQ(saves.replaced(), 1);
    EXPECT_EQ(ini().ReadString("login", "czydm"), "0001");
}

TEST_F(LoginTest, FormShowFillsTheLastLogin) {
    writeIni("[ip]\ncomputerserver1=127.0.0.1/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n"
             "[login]\njxsh= D001 \nfgsjc=一号店\nczymc=李四\n");
    ts_.exec("insert into cssz (bh, mc) values ('DK', '8080')");
    ts_.exec("delete from cssz where bh = 'DK' and mc = '80'");
    Tloginf& f = form();
    f.Edit_czymm->setText("left over");
    f.FormShow();
    EXPECT_EQ(f.Edit_jxsh->text(), "D001");
    EXPECT_EQ(f.FC_CB->currentText(), "一号店");
    EXPECT_EQ(f.ComboBox_czymc->currentText(), "李四");
    EXPECT_TRUE(f.Edit_czymm->text().isEmpty());
    EXPECT_EQ(ini().ReadString("port", "port"), "8080");

    // The web port becomes part of the web address.
    f.Edit_czymm->setText(kPassword);
    f.Image2Click();
    ASSERT_TRUE(f.LoggedIn);
    EXPECT_EQ(dm->ServerWebAddress, dm->ServerAddress + ":8080");
}

// Showing the form puts the last login in its fields at once; the parameters and the web port are
// asked of the server on the first turn of the message loop after it, once the form is on the
// screen, so that the form does not wait for the connection to appear.
TEST_F(LoginTest, ShowingTheFormAsksTheServerOnlyOnceItIsShown) {
    writeIni("[ip]\ncomputerserver1=127.0.0.1/\n[login]\njxsh=D001\nczymc=李四\n");
    ts_.exec("insert into cssz (bh, mc) values ('DK', '8080')");
    ts_.exec("delete from cssz where bh = 'DK' and mc = '80'");
    Tloginf& f = form();
    f.show();
    EXPECT_EQ(f.Edit_jxsh->text(), "D001");
    EXPECT_EQ(f.ComboBox_czymc->currentText(), "李四");
    EXPECT_TRUE(ini().ReadString("port", "port").isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ini().ReadString("port", "port"), "8080");
    EXPECT_EQ(dm->WebPort, "8080");
}

// A log-in action that comes before the message loop turned asks for the web port first, and the
// form asks no second time after it.
TEST_F(LoginTest, LoginBeforeTheFormAskedTheServerTakesTheWebPort) {
    writeIni("[ip]\ncomputerserver1=127.0.0.1/\n[login]\njxsh=D001\nczymc=李四\nfgsjc=一号店\n");
    ts_.exec("insert into cssz (bh, mc) values ('DK', '8080')");
    ts_.exec("delete from cssz where bh = 'DK' and mc = '80'");
    Tloginf& f = form();
    f.show();
    f.Edit_czymm->setText(kPassword);
    f.Image2Click();
    ASSERT_TRUE(f.LoggedIn);
    EXPECT_EQ(dm->ServerWebAddress, dm->ServerAddress + ":8080");
    FileReplacements saves(binDir(), "configure.ini");
    QCoreApplication::processEvents();
    EXPECT_EQ(saves.replaced(), 0);
}

TEST_F(LoginTest, DropDownListsCheckTheDealerAndListActiveEntries) {
    Tloginf& f = form();
    dialogs_.expectWarning("经销商号不能为空！");
    EXPECT_FALSE(f.FC_CBDropDown());
    f.Edit_jxsh->setText("D002");
    dialogs_.expectInfo(" 该经销商不存在，请核对后重试！");
    EXPECT_FALSE(f.ComboBox_czymcDropDown());

    f.Edit_jxsh->setText("D001");
    ASSERT_TRUE(f.FC_CBDropDown());
    QStringList outlets;
    for (int i = 0; i < f.FC_CB->count(); ++i)
        outlets << f.FC_CB->itemText(i);
    EXPECT_EQ(outlets, QStringList({"", "一号店", "三号店"}));

    ASSERT_TRUE(f.ComboBox_czymcDropDown());
    QStringList ops;
    for (int i = 0; i < f.ComboBox_czymc->count(); ++i)
        ops << f.ComboBox_czymc->itemText(i);
    EXPECT_EQ(ops, QStringList({"", "管理员"})); // the dealer's own active operators

    f.FC_CB->setEditText("一号店");
    ASSERT_TRUE(f.ComboBox_czymcDropDown());
    EXPECT_EQ(f.ComboBox_czymc->count(), 2);
    EXPECT_EQ(f.ComboBox_czymc->itemText(1), "李四");
}

TEST_F(LoginTest, OperatorLoggedInElsewhereIsRefused) {
    ts_.exec("insert into czrz (bmdm, czydm, czymc, pcname, zt) values ('D001', '0001', '管理员', "
             "'OTHER-PC', '1')");
    dialogs_.expectInfo("该用户已经登陆，不能再登陆，请核对。");
    login("D001", "", "管理员", kPassword);
    EXPECT_FALSE(form_->LoggedIn);
    EXPECT_FALSE(form_->isVisible()); // an abort: the form closes
    EXPECT_EQ(loadingf, nullptr);
}

TEST_F(LoginTest, CancelClosesWithoutLoggingIn) {
    Tloginf& f = form();
    bool closed = false;
    QObject::connect(&f, &Tloginf::formClosed, [&] { closed = true; });
    f.Image3Click();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(f.LoggedIn);
}

// Automatic start: six arguments log in without the form.
TEST_F(LoginTest, AutomaticLoginFromTheCommandLine) {
    module({"d001", "kvqt9999", "管理员", kPassword, "1", "CLJS"});
    const LoginOutcome outcome = RunLogin(true);
    EXPECT_TRUE(outcome.LoggedIn);
    ASSERT_NE(loginf, nullptr);
    EXPECT_FALSE(loginf->isVisible());
    EXPECT_EQ(DealerCode, "D001");
    EXPECT_EQ(BranchCode, "");
    EXPECT_EQ(dm->StartFunctionCode, "CLJS");
}

// An automatic start logs in without building the form's controls; a form shown after a refused
// automatic login has them, holding what it was given (the dealer number in capitals, the password
// cleared by the refusal), and a login typed into them works.
TEST_F(LoginTest, AutomaticLoginBuildsTheControlsOnlyWhenTheFormIsShown) {
    module({"d001", "kvqt9999", "管理员", "wrong", "1", ""});
    dialogs_.expectWarning("您输入的密码不正确，请重新输入！");
    EXPECT_FALSE(RunLogin(true).LoggedIn);
    ASSERT_NE(loginf, nullptr);
    EXPECT_EQ(loginf->Edit_jxsh, nullptr);
    EXPECT_EQ(ini().ReadString("login", "jxsh"), "D001"); // the last login, as before
    loginf->show();
    ASSERT_NE(loginf->Edit_jxsh, nullptr);
    EXPECT_EQ(loginf->Edit_jxsh->text(), "D001");
    EXPECT_EQ(loginf->FC_CB->currentText(), "");
    EXPECT_EQ(loginf->ComboBox_czymc->currentText(), "管理员");
    EXPECT_EQ(loginf->Edit_czymm->text(), "");
    loginf->Edit_czymm->setText(kPassword);
    loginf->Image2Click();
    EXPECT_TRUE(loginf->LoggedIn);
    EXPECT_EQ(OperatorCode, "0001");
    EXPECT_EQ(dialogs_.pending(), 0);
}

TEST_F(LoginTest, AutomaticLoginRefusedHandsOverToTheSalesProgram) {
    StartHooks hooks;
    hooks.connections = inProcess();
    hooks.login = [](bool automatic) { return RunLogin(automatic); };
    bool mainWindow = false;
    hooks.createMainWindow = [&](bool) { mainWindow = true; };
    hooks.runMessageLoop = [] { return 0; };
    QStringList programs;
    hooks.startProgram = [&](const QString& program, const QString&) {
        programs << program;
        return false;
    };
    dialogs_.expectWarning("您输入的密码不正确，请重新输入！");
    dialogs_.expect("警告", "运行失败，您未安装销售系统或者该系统已经损坏！");
    RunStartSequence({"D001", "kvqt9999", "管理员", "wrong", "1", ""}, hooks);
    EXPECT_FALSE(mainWindow);
    ASSERT_EQ(programs.size(), 1);
    EXPECT_TRUE(programs[0].endsWith("/qirn"));
    EXPECT_EQ(dialogs_.pending(), 0);
}

TEST_F(LoginTest, AutomaticLoginAcceptedOpensTheMainWindow) {
    StartHooks hooks;
    hooks.connections = inProcess();
    hooks.login = [](bool automatic) { return RunLogin(automatic); };
    bool mainWindow = false;
    hooks.createMainWindow = [&](bool) { mainWindow = true; };
    hooks.runMessageLoop = [] { return 0; };
    hooks.startProgram = [](const QString&, const QString&) { return true; };
    RunStartSequence({"D001", "一号店", "李四", kPassword, "2", "CLJS"}, hooks);
    EXPECT_TRUE(mainWindow);
    EXPECT_EQ(BranchCode, "F01");
}
