#include "core/datam.h"
#include "core/login.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/sharedroutines.h"
#include "core/startup.h"
#include "listreadcounter.h"
#include "loginfixture.h"
#include "platform/data/errors.h"
#include "platform/devices/fakedevices.h"
#include "platform/remote/socketconnection.h"
#include "platform/ui/workforms.h"
#include "testing/scopedfixedclock.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class MainWindow : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        SetFormRegistry(&registry_);
    }
    void TearDown() override {
        if (frame_) {
            frame_->UpgradeStarted = "1";
            delete frame_;
        }
        SetFormRegistry(nullptr);
        SetShellOpener(nullptr);
        LoginFixture::TearDown();
    }
    void loginAs(const QString& op, const QString& branch = QString()) {
        login("D001", branch, op, kPassword);
        ASSERT_TRUE(form_->LoggedIn);
    }
    Tmainf& created() {
        frame_ = new Tmainf;
        return *frame_;
    }
    Tmainf& shown() {
        created().show();
        return *frame_;
    }
    void withIni(const QString& loginSection) {
        writeIni(
            "[ip]\ncomputerserver1=127.0.0.1/\ncomputerserver2=127.0.0.1/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n"
            "[login]\n" +
            loginSection);
    }
    FormRegistry registry_;
    Tmainf* frame_ = nullptr;
};

} // namespace

TEST_F(MainWindow, CreationReadsTheDealerSwitches) {
    ts_.exec(
        "insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('D001', '', 'ZHCL', '1'), ('D001', null, "
        "'ZHCLKCS', '0'), "
        "('D001', '', 'XSHTXJ', '1'), ('D001', '', 'XSHTXCHCX', '1'), ('D001', '', 'QKTSJBC', '1'), "
        "('D001', '', 'BXFKFS', '现金'), ('D001', '', 'SPFKFS', '转账'), ('D001', '', 'SKFS', '2'), "
        "('D001', '', 'ZBIPDX', '10.0.0.5'), ('D001', 'F01', 'ZBIPDX', ''), ('D001', 'F01', 'ZHCLKCS', '1'), "
        "('D002', '', 'ZHCL', '1');"
        "insert into b_lxcb (jxsh, lxcb) values ('D001', 5.25)");
    loginAs("管理员");
    DirectSaleAllowed = true;
    created();
    EXPECT_TRUE(DecorationInContracts);
    EXPECT_FALSE(AllowZeroStockDecoration);
    EXPECT_TRUE(DirectSaleAllowed);
    EXPECT_TRUE(FreeVehicleSearch);
    EXPECT_TRUE(AllowDuplicateProspectPhone);
    EXPECT_EQ(InsurancePayMode, "现金");
    EXPECT_EQ(PlateFeePayMode, "转账");
    EXPECT_EQ(ReceiptMode, "2");
    EXPECT_DOUBLE_EQ(InterestRate, 5.25);
    EXPECT_EQ(ini().ReadString("zbip", "computerserver1"), "10.0.0.5/");
    EXPECT_EQ(ini().ReadString("zbip", "computerserver2"), "10.0.0.5/");
    EXPECT_TRUE(DesktopDir.endsWith('/'));
    EXPECT_EQ(dm->GlobalJxsk_cds->RecordCount(), 3);
    EXPECT_EQ(dm->cds_fgsjc->RecordCount(), 3);
}

// Over the socket the window asks for its creation's lists before it builds its widgets, and for the
// lists of the start of work before it fills them, and then opens them: what it reads is what it would
// have read asking for each in turn.
namespace {

QVector<Tmainf*> mainWindowsOnScreenOrNot() {
    QVector<Tmainf*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<Tmainf*>(w)) windows << m;
    return windows;
}

} // namespace

// Over the socket the main window's layout is built while the server records the login. The window the
// start then creates is that one, completed as a window created after the login (menu, switches,
// lists); it was not the run's main window, nor shown, before the record let the operator in. A record
// that refuses the login drops the layout before the refusal is told, and an automatic start then
// falls back as it always did, without a main window.
TEST_F(MainWindow, TheLayoutBuiltWhileTheServerRecordsTheLoginIsTheWindowsAndGoesWhenTheRecordRefuses) {
    ts_.exec("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('D001', '', 'ZHCL', '1'), ('D001', '', 'SKFS', '2');"
             "insert into b_lxcb (jxsh, lxcb) values ('D001', 4.75)");
    writeIni(QStringLiteral("[ip]\ncomputerserver1=127.0.0.1/\ncomputerserver2=127.0.0.1/\n[dlxx]\nwl=电信\n"
                            "[lwlx]\nlwlx=1\n[LJFS]\nPort=%1\n")
                 .arg(ts_.net().port()));
    const ConnectionFactory overSocket = [](const QString&, const QString& object) {
        return std::unique_ptr<AppServerConnection>(std::make_unique<SocketConnection>(object));
    };
    module_ = std::make_unique<Tdm>(QStringList{}, overSocket);
    InstallFormRules();
    QVector<Tmainf*> prepared;
    int boxesAtDiscard = -1;
    SetLoginMeanwhile({[&] {
                           PrepareMainWindow();
                           prepared = mainWindowsOnScreenOrNot();
                           EXPECT_EQ(mainf, nullptr);
                       },
                       [&] {
                           boxesAtDiscard = int(dialogs_.boxes().size());
                           DiscardPreparedMainWindow();
                       }});
    auto loggedInRecords = [this] {
        return ts_.rows(QStringLiteral("select count(*) from czrz where czydm = '0001' and zt = '1'")).toInt();
    };

    loginAs("管理员");
    ASSERT_EQ(prepared.size(), 1);
    EXPECT_FALSE(prepared[0]->isVisible());
    EXPECT_EQ(boxesAtDiscard, -1);
    EXPECT_EQ(loggedInRecords(), 1); // recorded once
    frame_ = CreateMainWindow();
    EXPECT_EQ(frame_, prepared[0]);
    EXPECT_EQ(mainf, frame_);
    EXPECT_FALSE(frame_->menuBar()->actions().isEmpty());
    EXPECT_TRUE(DecorationInContracts);
    EXPECT_EQ(ReceiptMode, "2");
    EXPECT_DOUBLE_EQ(InterestRate, 4.75);
    EXPECT_EQ(dm->GlobalJxsk_cds->RecordCount(), 3);
    frame_->show();
    EXPECT_EQ(frame_->StatusText(2), "操作员：管理员");
    EXPECT_EQ(mainWindowsOnScreenOrNot().size(), 1);
    frame_->UpgradeStarted = "1";
    delete frame_;
    frame_ = nullptr;

    // The operator is now logged in on another computer: the record refuses.
    ts_.exec("update czrz set pcname = 'another computer'");
    dialogs_.expectInfo("该用户已经登陆，不能再登陆，请核对。");
    const int boxesBefore = int(dialogs_.boxes().size());
    login("D001", "", "管理员", kPassword);
    EXPECT_FALSE(form_->LoggedIn);
    EXPECT_EQ(boxesAtDiscard, boxesBefore); // dropped before the refusal was told
    EXPECT_TRUE(mainWindowsOnScreenOrNot().isEmpty());
    EXPECT_EQ(MainFrame::instance(), nullptr);
    EXPECT_EQ(mainf, nullptr);
    EXPECT_EQ(loggedInRecords(), 1);
    EXPECT_EQ(dialogs_.pending(), 0);

    // The same refusal in an automatic start: the start falls back to the sales system's program.
    delete form_;
    form_ = nullptr;
    module_.reset();
    boxesAtDiscard = -1;
    prepared.clear();
    StartHooks hooks;
    hooks.connections = overSocket;
    hooks.login = [](bool automatic) { return RunLogin(automatic); };
    int windowsCreated = 0;
    hooks.createMainWindow = [&](bool) { ++windowsCreated; };
    QStringList programs;
    hooks.startProgram = [&](const QString& program, const QString&) {
        programs << program;
        return true;
    };
    dialogs_.expectInfo("该用户已经登陆，不能再登陆，请核对。");
    EXPECT_EQ(RunStartSequence({"D001", "kvqt9999", "管理员", kPassword, "1", ""}, hooks), 0);
    EXPECT_EQ(prepared.size(), 1);
    EXPECT_GE(boxesAtDiscard, 0);
    EXPECT_EQ(windowsCreated, 0);
    ASSERT_EQ(programs.size(), 1);
    EXPECT_TRUE(programs[0].endsWith("/qirn"));
    EXPECT_TRUE(mainWindowsOnScreenOrNot().isEmpty());
    EXPECT_EQ(MainFrame::instance(), nullptr);
    EXPECT_EQ(dialogs_.pending(), 0);
    SetLoginMeanwhile({});
    delete loginf;
}

// Over the socket an automatic start asks for the reads that follow each other at once: the login the
// dealer's switch, the parameters and the server's clock; the main window, as it is shown, the server's
// clock, the trees' catalogue and the visible salespeople. What each step reads is what it would have
// read in turn: a switched-off dealer still ends the program, the clock is the server's as the login
// reads it and as the window is shown (not as it was created), the trees and the salespeople are those
// read afresh.
TEST_F(MainWindow, AnAutomaticStartOverTheSocketReadsWhatItAskedForAheadAsItWouldHaveInTurn) {
    ts_.exec("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('D001', '', 'ZHCL', '1')");
    writeIni(QStringLiteral("[ip]\ncomputerserver1=127.0.0.1/\ncomputerserver2=127.0.0.1/\n[dlxx]\nwl=电信\n"
                            "[lwlx]\nlwlx=1\n[LJFS]\nPort=%1\n")
                 .arg(ts_.net().port()));
    ScopedFixedClock clock(QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15)));
    StartHooks hooks;
    hooks.connections = [](const QString&, const QString& object) {
        return std::unique_ptr<AppServerConnection>(std::make_unique<SocketConnection>(object));
    };
    hooks.login = [](bool automatic) { return RunLogin(automatic); };
    QString title, loginTime, shownDate, shownTime, salespeople, salespeopleAgain;
    QStringList trees, treesAgain;
    auto nodes = [this] {
        QStringList captions;
        for (QTreeWidget* tree : {frame_->yw_tv, frame_->bb_tv, frame_->xt_tv})
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                captions << (*it)->text(0);
        return captions;
    };
    hooks.createMainWindow = [&](bool) {
        title = dm->SystemTitle;
        loginTime = LoginServerTime.toString("yyyyMMdd HHmmss");
        frame_ = CreateMainWindow();
        QThread::msleep(50); // what the creation asked for is answered
        clock.set(QDateTime(QDate(2024, 5, 18), QTime(0, 0, 5))); // past midnight before it is shown
        frame_->show();
        shownDate = ServerDate;
        shownTime = ServerTime;
        salespeople = frame_->VisibleSalespeople;
        trees = nodes();
        // Read again, in turn.
        frame_->IniCzyGnTrees();
        treesAgain = nodes();
        QueryString("exec xszy :czymc", "s", salespeopleAgain, {{"czymc", QStringLiteral("管理员")}});
    };
    hooks.runMessageLoop = [this] {
        frame_->UpgradeStarted = "1";
        delete frame_; // before the data module goes
        frame_ = nullptr;
        return 0;
    };
    EXPECT_EQ(RunStartSequence({"D001", "kvqt9999", "管理员", kPassword, "1", ""}, hooks), 0);
    EXPECT_EQ(title, "Vornel演示");
    EXPECT_EQ(loginTime, "20240517 093015");
    EXPECT_EQ(shownDate, "2024-05-18");
    EXPECT_EQ(shownTime, "00:00:05");
    EXPECT_TRUE(DecorationInContracts);
    EXPECT_FALSE(trees.isEmpty());
    EXPECT_EQ(treesAgain, trees);
    EXPECT_EQ(salespeopleAgain, salespeople);
    delete loginf;

    // A dealer that may not log in: told, and the program ends, as always.
    dialogs_.expect("错误", "对不起，您的经销商不允许登录厂家服务器。  ");
    hooks.createMainWindow = [&](bool) { ADD_FAILURE() << "no main window"; };
    hooks.startProgram = [](const QString&, const QString&) { return true; };
    RunStartSequence({"D003", "kvqt9999", "赵六", kPassword, "1", ""}, hooks);
    EXPECT_EQ(programEnded, 1);
    EXPECT_EQ(dialogs_.pending(), 0);
    delete loginf;
}

// A contract of the month counts from its confirmation until its car is delivered: invoiced and
// inspected it still counts, delivered or cancelled it does not.
TEST_F(MainWindow, TheMonthsContractsCountUntilTheCarIsDelivered) {
    ts_.exec("insert into xsht (htbh, jxsh, fgsh, zt, qyrq, jcrq) values "
             "('H0', 'D001', '', '0', '20240502', null), ('H1', 'D001', '', '1', '20240503', null), "
             "('H2', 'D001', '', '2', '20240504', null), ('H3', 'D001', '', '3', '20240505', null), "
             "('H4', 'D001', '', '4', '20240506', '20240510'), ('H5', 'D001', '', '5', '20240507', null), "
             "('H6', 'D001', '', '2', '20240430', null)");
    loginAs("管理员");
    Tmainf& w = shown();
    EXPECT_EQ(w.MonthContractsValue->text(), "3");
    ts_.exec("update xsht set zt = '2' where htbh = 'H1'"); // invoiced, the car not delivered
    w.drtj();
    EXPECT_EQ(w.MonthContractsValue->text(), "3");
    ts_.exec("update xsht set zt = '4', jcrq = '20240517' where htbh = 'H3'");
    w.drtj();
    EXPECT_EQ(w.MonthContractsValue->text(), "2");
}

TEST_F(MainWindow, CreationAndStartOverTheSocketReadTheListsTheyAskedForAhead) {
    ts_.exec("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('D001', '', 'ZHCL', '1'), "
             "('D001', '', 'XSHTXJ', '1'), ('D001', '', 'SKFS', '2'), ('D001', '', 'ZBIPDX', '10.0.0.7'), "
             "('D001', 'F01', 'ZHCLKCS', '1'), ('D002', '', 'QKTSJBC', '1');"
             "insert into b_lxcb (jxsh, lxcb) values ('D001', 4.75), ('D002', 9);"
             "insert into jxs_gkjd (jxsh, zyh, fgsh, jqrq) values ('D001', 'G1', '', '20240517'), "
             "('D001', 'G2', '', '20240517'), ('D001', 'G3', 'F01', '20240517'), ('D002', 'G4', '', '20240517');"
             "insert into xsht (htbh, jxsh, fgsh, zt, qyrq, jcrq) values ('H1', 'D001', '', '1', '20240503', null), "
             "('H2', 'D001', '', '2', '20240401', '20240517')");
    // The client finds the server as an installation does: the address list and the port.
    writeIni(QStringLiteral("[ip]\ncomputerserver1=127.0.0.1/\ncomputerserver2=127.0.0.1/\n[dlxx]\nwl=电信\n"
                            "[lwlx]\nlwlx=1\n[LJFS]\nPort=%1\n")
                 .arg(ts_.net().port()));
    module_ = std::make_unique<Tdm>(QStringList{}, [](const QString&, const QString& object) {
        return std::unique_ptr<AppServerConnection>(std::make_unique<SocketConnection>(object));
    });
    InstallFormRules();
    loginAs("管理员");
    ASSERT_TRUE(dm->SocketConnection1->connected());
    DirectSaleAllowed = false;
    AllowDuplicateProspectPhone = false;
    created();
    EXPECT_TRUE(DecorationInContracts);
    EXPECT_FALSE(AllowZeroStockDecoration); // the outlet's row is not the dealer's
    EXPECT_TRUE(DirectSaleAllowed);
    EXPECT_FALSE(AllowDuplicateProspectPhone) << "another dealer's row";
    EXPECT_EQ(ReceiptMode, "2");
    EXPECT_DOUBLE_EQ(InterestRate, 4.75);
    EXPECT_EQ(ini().ReadString("zbip", "computerserver1"), "10.0.0.7/");
    EXPECT_EQ(dm->GlobalJxsk_cds->RecordCount(), 3);
    EXPECT_EQ(dm->cds_fgsjc->RecordCount(), 3);

    frame_->show();
    EXPECT_EQ(frame_->DayProspectsValue->text(), "2");
    EXPECT_EQ(frame_->MonthContractsValue->text(), "1");
    EXPECT_EQ(frame_->DayDeliveriesValue->text(), "1");
    // The trees and the salespeople as the same reads give them asked for in turn.
    auto nodes = [](QTreeWidget* tree) {
        QStringList captions;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            captions << (*it)->text(0);
        return captions;
    };
    const QStringList business = nodes(frame_->yw_tv), system = nodes(frame_->xt_tv), reports = nodes(frame_->bb_tv);
    EXPECT_FALSE(business.isEmpty());
    EXPECT_FALSE(system.isEmpty());
    const QString salespeople = frame_->VisibleSalespeople;
    frame_->IniCzyGnTrees();
    EXPECT_EQ(nodes(frame_->yw_tv), business);
    EXPECT_EQ(nodes(frame_->xt_tv), system);
    EXPECT_EQ(nodes(frame_->bb_tv), reports);
    QString again;
    QueryString("exec xszy :czymc", "s", again, {{"czymc", OperatorName}});
    EXPECT_EQ(salespeople, again);
    // The connection serves on: the next list is its own.
    QString rate;
    ASSERT_TRUE(QueryString("select lxcb from b_lxcb where jxsh = :jxsh", "lxcb", rate, {{"jxsh", QStringLiteral("D002")}}));
    EXPECT_EQ(rate.toDouble(), 9);
}

TEST_F(MainWindow, CreationForAnOutlet) {
    ts_.exec("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('D001', '', 'XSHTXJ', '1'), "
             "('D001', 'F01', 'ZBIPDX', ''), ('D001', 'F01', 'ZHCLKCS', '1')");
    writeIni(
        "[ip]\ncomputerserver1=127.0.0.1/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n[zbip]\ncomputerserver1=old/\n");
    loginAs("李四", "一号店");
    DirectSaleAllowed = true;
    created();
    EXPECT_FALSE(DirectSaleAllowed); // reset; the dealer's own rows do not apply to the outlet
    EXPECT_TRUE(AllowZeroStockDecoration);
    EXPECT_EQ(ini().ReadString("zbip", "computerserver1", "x"), "");
    EXPECT_EQ(ini().ReadString("zbip", "computerserver2", "x"), "");
    EXPECT_DOUBLE_EQ(InterestRate, 0); // no b_lxcb row
}

TEST_F(MainWindow, DayCountersOfTheDealerAndOfAnOutlet) {
    ts_.exec(
        "insert into jxs_gkjd (jxsh, zyh, fgsh, jqrq) values ('D001', 'G1', '', '20240517'), "
        "('D001', 'G2', '', '20240517'), ('D001', 'G3', 'F01', '20240517'), ('D001', 'G4', '', '20240516'), "
        "('D001', 'G6', null, '20240517'), ('D002', 'G5', '', '20240517');"
        "insert into xsht (htbh, jxsh, fgsh, zt, qyrq, jcrq) values "
        "('H1', 'D001', '', '1', '20240503', null), ('H2', 'D001', '', '1', '20240430', null), "
        "('H3', 'D001', '', '0', '20240510', null), ('H4', 'D001', 'F01', '1', '20240501', null), "
        "('H5', 'D001', '', '2', '20240401', '20240517'), ('H6', 'D001', 'F01', '2', '20240402', "
        "'20240517'), "
        "('H7', 'D001', null, '1', '20240505', '20240517'), ('H8', 'D002', '', '1', '20240505', '20240517')");
    loginAs("管理员");
    Tmainf& w = shown();
    EXPECT_EQ(w.Label4->text(), "本日集客数：");
    EXPECT_EQ(w.Label5->text(), "本月合同数(未交车)：");
    EXPECT_EQ(w.Label6->text(), "本日交车数：");
    EXPECT_EQ(w.DayProspectsValue->text(), "2");
    EXPECT_EQ(w.MonthContractsValue->text(), "1");
    EXPECT_EQ(w.DayDeliveriesValue->text(), "1");
    delete frame_;
    frame_ = nullptr;
    delete form_;
    form_ = nullptr;
    ts_.exec("delete from czrz");
    loginAs("李四", "一号店");
    Tmainf& o = shown();
    EXPECT_EQ(o.DayProspectsValue->text(), "1");
    EXPECT_EQ(o.MonthContractsValue->text(), "1");
    EXPECT_EQ(o.DayDeliveriesValue->text(), "1");
}

TEST_F(MainWindow, PasswordAgeReminder) {
    // The administrator changed the password on 2024-01-01: 137 days before the server date.
    const struct {
        const char* mr;
        const char* op;
        bool reminded;
    } cases[] = {{"0", "管理员", false},
                 {"200", "管理员", false},
                 {"137", "管理员", false},
                 {"136", "管理员", true},
                 {"30", "李四", true} /* never changed */};
    bool modalShown = false;
    registry_.add("Txgmmf", [&modalShown] {
        auto* d = new QDialog;
        d->setObjectName("xgmmf");
        return d;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mr) + " " + c.op);
        ts_.exec(QStringLiteral("update cssz set mc = '%1' where bh = 'MR'").arg(c.mr));
        ts_.exec("delete from czrz");
        loginAs(QString::fromUtf8(c.op), QString::fromUtf8(c.op) == "李四" ? "一号店" : "");
        if (c.reminded) {
            dialogs_.expect("警告", "您的密码已长时间没修改，请修改！");
            dialogs_.expectModal("xgmmf", [&modalShown](QDialog& d) {
                modalShown = true;
                d.reject();
            });
        }
        modalShown = false;
        shown();
        EXPECT_EQ(dialogs_.pending(), 0);
        EXPECT_EQ(modalShown, c.reminded);
        delete frame_;
        frame_ = nullptr;
        delete form_;
        form_ = nullptr;
    }
    // A value that is no whole number is an error for the application-wide handler.
    ts_.exec("update cssz set mc = 'x' where bh = 'MR'");
    ts_.exec("delete from czrz");
    loginAs("管理员");
    EXPECT_THROW(created().FormShow(), Error);
}

TEST_F(MainWindow, TrafficCounterStart) {
    FakeTrafficCounter counter;
    withIni("kltcq=1\ncomk=COM3\nklltcpl=2000\nywxtz=30000\n");
    loginAs("管理员");
    Tmainf& w = shown();
    EXPECT_EQ(counter.calls, QStringList({"FluxOpen(COM3)", "FluxStart(7,1)"}));
    EXPECT_EQ(w.CounterHandle, 7);
    EXPECT_TRUE(w.CounterFirstRead);
    EXPECT_TRUE(w.getklxx->isActive());
    EXPECT_EQ(w.getklxx->interval(), 2000);
    EXPECT_EQ(w.ywxtztime->interval(), 30000);
    EXPECT_FALSE(w.cstcq->isActive());
    // closing clears the counter while it runs
    dialogs_.expectAnswer("提示！", "您确定要退出本系统吗？", true);
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(counter.calls.last(), "FluxClearCounter(7)");
}

TEST_F(MainWindow, TrafficCounterThatDoesNotStart) {
    FakeTrafficCounter counter;
    counter.startResult = 0;
    const QString question =
        "无法检测到客流探测器，请检查探测器是否正常，电源是否打开？\n\n该电脑是否安装有客流探测器？";
    for (bool hasCounter : {false, true}) {
        SCOPED_TRACE(hasCounter);
        withIni("kltcq=1\ncomk=COM3\n");
        ts_.exec("delete from czrz");
        loginAs("管理员");
        dialogs_.expectAnswer("提示", question, hasCounter);
        Tmainf& w = shown();
        EXPECT_FALSE(w.getklxx->isActive());
        EXPECT_EQ(w.getklxx->interval(), 5000); // missing poll interval: the design value
        EXPECT_EQ(w.cstcq->isActive(), hasCounter);
        EXPECT_EQ(ini().ReadString("login", "kltcq"), hasCounter ? "1" : "0");
        if (hasCounter) {
            // the retry finds it
            counter.startResult = 1;
            w.cstcqTimer();
            EXPECT_FALSE(w.cstcq->isActive());
            EXPECT_TRUE(w.getklxx->isActive());
            EXPECT_TRUE(w.CounterFirstRead);
        }
        delete frame_;
        frame_ = nullptr;
        delete form_;
        form_ = nullptr;
    }
    // no counter on the port: nothing more, silently
    counter.handle = 0;
    counter.calls.clear();
    withIni("kltcq=1\ncomk=COM3\n");
    ts_.exec("delete from czrz");
    loginAs("管理员");
    Tmainf& w = shown();
    EXPECT_EQ(counter.calls, QStringList({"FluxOpen(COM3)"}));
    EXPECT_FALSE(w.getklxx->isActive());
    EXPECT_FALSE(w.cstcq->isActive());
}

TEST_F(MainWindow, TelephoneBoxes) {
    FakePhoneBox first;
    FakeSecondPhoneBox second;
    withIni("dhbtcq=1\ndhlyyxsj=12\n");
    loginAs("管理员");
    {
        Tmainf& w = shown();
        EXPECT_EQ(first.calls, QStringList({"BeginCard(0,20070101)", "RegisteAppMainWndHandle",
                                            "ResetCallerIDBuffer(0)"}));
        EXPECT_TRUE(w.PhoneBoxReady);
        EXPECT_TRUE(w.AwaitingCallerId);
        EXPECT_EQ(w.PhoneEvents, &first.events);
        EXPECT_EQ(w.MinRecordLength, 12);
        ASSERT_EQ(started.size(), 1);
        EXPECT_EQ(started[0], QDir(binDir()).filePath("wavechoice"));
        EXPECT_TRUE(startArgs[0].isEmpty());
        EXPECT_TRUE(second.calls.isEmpty());
    }
    // the second type, with and without a recording folder of the dealer
    first.present = false;
    for (bool folderSet : {false, true}) {
        SCOPED_TRACE(folderSet);
        delete frame_;
        frame_ = nullptr;
        if (folderSet)
            ts_.exec("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('D001', '', 'LY', ' D:\\ly\\ ')");
        Tmainf& w = shown();
        EXPECT_TRUE(w.qinuo->isActive());
        EXPECT_TRUE(w.SwindFirstTick);
        EXPECT_EQ(second.calls.mid(second.calls.size() - 2), QStringList({"SW_Init", "SW_SetType(1)"}));
        EXPECT_EQ(w.RecordingFolder, folderSet ? "D:\\ly\\" : QDir(binDir()).filePath("call") + "/");
    }
    // neither: the box is looked for again every six seconds
    second.count = 0;
    delete frame_;
    frame_ = nullptr;
    dialogs_.expect("温馨提示", "找不到Vornel电话宝，请检查连接是否正常。");
    Tmainf& w = shown();
    EXPECT_TRUE(w.csdhb->isActive());
    EXPECT_EQ(w.csdhb->interval(), 6000);
    dialogs_.expect("温馨提示", "找不到Vornel电话宝，请检查连接是否正常");
    w.csdhbTimer();
    EXPECT_TRUE(w.csdhb->isActive());
    first.present = true;
    w.csdhbTimer();
    EXPECT_FALSE(w.csdhb->isActive());
}

TEST_F(MainWindow, DevicesOffStartNothing) {
    FakeTrafficCounter counter;
    FakePhoneBox box;
    loginAs("管理员");
    Tmainf& w = shown();
    EXPECT_TRUE(counter.calls.isEmpty());
    EXPECT_TRUE(box.calls.isEmpty());
    EXPECT_FALSE(w.getklxx->isActive());
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_TRUE(w.ywxtztime->isActive());
    EXPECT_EQ(w.ywxtztime->interval(), 600000);
}

TEST_F(MainWindow, VisibleSalespeopleFollowTheStaffRecords) {
    ts_.exec("insert into zyxx (fwzh, zydm, fgsh, zymc, ssld) values ('D001', 'Z1', '', '张三', '李四'), "
             "('D001', 'Z2', '', '王五', '张三'), ('D001', 'Z3', '', '李四', '王五'), ('D001', 'Z4', '', "
             "'赵六', '孙七')");
    loginAs("李四", "一号店");
    EXPECT_EQ(shown().VisibleSalespeople, "李四,张三,王五");
    delete frame_;
    frame_ = nullptr;
    ts_.exec("delete from czrz");
    delete form_;
    form_ = nullptr;
    loginAs("管理员");
    EXPECT_EQ(shown().VisibleSalespeople, "管理员");
}

TEST_F(MainWindow, NoticesMakeTheTrayIconBlink) {
    ts_.exec("insert into tzggml (bh, zt) values ('N1', '0'), ('N2', '1'), ('N3', '1');"
             "insert into tzggnr (bh, fwzh, hzzt) values ('N1', 'D001', '0'), ('N2', 'D002', '0'), ('N3', "
             "'D001', '1')");
    loginAs("管理员");
    Tmainf& w = shown();
    EXPECT_TRUE(w.TrayBlinking()); // N3: received notices count as well
    EXPECT_EQ(w.TrayCycle->interval(), 400);
    const int before = w.TrayImageIndex;
    // The next tick comes after 400 ms, later on a busy machine.
    QElapsedTimer waited;
    waited.start();
    while (w.TrayImageIndex == before && waited.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_NE(w.TrayImageIndex, before);
}

// The start of work counts the waiting notices and the three day counters in one statement; when that
// statement fails, each is counted alone as the notice timer and the counters count them, and the
// window shows the same.
TEST_F(MainWindow, StartCountsNoticesAndDaysInOneStatementOrEachAloneWhenItFails) {
    ts_.exec("insert into tzggml (bh, zt) values ('N1', '1');"
             "insert into tzggnr (bh, fwzh, hzzt) values ('N1', 'D001', '0');"
             "insert into jxs_gkjd (jxsh, zyh, fgsh, jqrq) values ('D001', 'G1', '', '20240517'), "
             "('D001', 'G2', '', '20240517');"
             "insert into xsht (htbh, jxsh, fgsh, zt, qyrq, jcrq) values ('H1', 'D001', '', '1', '20240503', "
             "'20240517')");
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        delete frame_;
        frame_ = nullptr;
        delete form_;
        form_ = nullptr;
        ts_.exec("delete from czrz");
        std::vector<ListReadCounter*> joint;
        module_ = std::make_unique<Tdm>(QStringList{}, [&](const QString&, const QString& object) {
            auto c = std::make_unique<ListReadCounter>(
                ts_.connect(object), QRegularExpression(QStringLiteral("\\btzggml\\b.*\\bjxs_gkjd\\b")));
            c->failAll = fails;
            joint.push_back(c.get());
            return c;
        });
        loginAs("管理员");
        Tmainf& w = shown();
        EXPECT_TRUE(w.TrayBlinking());
        EXPECT_EQ(w.DayProspectsValue->text(), "2");
        EXPECT_EQ(w.MonthContractsValue->text(), "1");
        EXPECT_EQ(w.DayDeliveriesValue->text(), "1");
        int tries = 0;
        for (const ListReadCounter* c : joint)
            tries += c->reads;
        EXPECT_EQ(tries, 1);
    }
}

TEST_F(MainWindow, NoticeTimerStartsTheBlinking) {
    loginAs("管理员");
    Tmainf& w = shown();
    EXPECT_FALSE(w.TrayBlinking());
    w.ywxtztimeTimer();
    EXPECT_FALSE(w.TrayBlinking());
    ts_.exec("insert into tzggml (bh, zt) values ('N9', '2'); insert into tzggnr (bh, fwzh) values ('N9', "
             "'D001')");
    w.ywxtztimeTimer();
    EXPECT_TRUE(w.TrayBlinking());
    ts_.exec("delete from tzggnr");
    w.ywxtztimeTimer();
    EXPECT_TRUE(w.TrayBlinking()); // for the rest of the run
}

// The function trees show each caption whole (the tree scrolls sideways where the panel is
// narrower); the operator drags the panel wider, and the next start opens it at that width.
TEST_F(MainWindow, TreeCaptionsAreWholeAndTheDraggedWidthIsKept) {
    writeIni("[ip]\ncomputerserver1=127.0.0.1/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n");
    loginAs("管理员");
    Tmainf& w = shown();
    w.resize(1366, 740);
    QApplication::processEvents();
    auto* tree = w.yw_tv;
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("销售业务毛利统计分析一览表（按车型）")}));
    QApplication::processEvents();
    EXPECT_EQ(tree->textElideMode(), Qt::ElideNone);
    QTreeWidgetItem* longest = tree->topLevelItem(tree->topLevelItemCount() - 1);
    const int textWidth = tree->fontMetrics().horizontalAdvance(longest->text(0));
    EXPECT_GE(tree->header()->sectionSize(0), textWidth + tree->indentation()) << "the longest caption is cut";
    // The designed width, or the wider one the catalogue's entries need to be read whole.
    EXPECT_GE(w.pnlLeft->width(), 161);

    QSplitterHandle* handle = w.TreeSplitter->handle(1);
    ASSERT_TRUE(handle);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(120, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(120, 0));
    QApplication::processEvents();
    const int widened = w.pnlLeft->width();
    EXPECT_GT(widened, 250);
    EXPECT_EQ(ini().ReadInteger("login", "treewidth"), widened);
    w.left_btnClick();
    w.right_btnClick();
    EXPECT_EQ(w.pnlLeft->width(), widened) << "the toggle gives back the width it was dragged to";

    frame_->UpgradeStarted = "1";
    delete frame_;
    Tmainf& again = shown();
    again.resize(1366, 740);
    QApplication::processEvents();
    EXPECT_EQ(again.pnlLeft->width(), widened);
}

TEST_F(MainWindow, TreePanelTogglesAndStatusBarClicks) {
    writeIni("[ip]\ncomputerserver1=127.0.0.1/"
             "\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n[supplier]\nweb=www.vornel.example\n");
    loginAs("管理员");
    Tmainf& w = shown();
    const int openedWidth = w.pnlLeft->width(); // 161, or what the entries need to be read whole
    EXPECT_GE(openedWidth, 161);
    EXPECT_FALSE(w.left_btn->isHidden());
    EXPECT_TRUE(w.right_btn->isHidden());
    w.left_btnClick();
    EXPECT_EQ(w.pnlLeft->width(), 0);
    EXPECT_TRUE(w.left_btn->isHidden());
    EXPECT_FALSE(w.right_btn->isHidden());
    w.right_btnClick();
    EXPECT_EQ(w.pnlLeft->width(), qMax(185, openedWidth));
    EXPECT_FALSE(w.left_btn->isHidden());
    EXPECT_TRUE(w.right_btn->isHidden());

    QStringList opened;
    SetShellOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    for (int x : {5, 199, 200, 1039}) {
        w.StatusBarClickX = x;
        w.StatusBar1Click();
    }
    EXPECT_TRUE(opened.isEmpty());
    w.StatusBarClickX = 1040; // the slogan panel, and beyond its width to the right edge
    w.StatusBar1Click();
    w.StatusBarClickX = 3000;
    w.StatusBar1Click();
    EXPECT_EQ(opened, QStringList({"http://www.vornel.example", "http://www.vornel.example"}));
}

TEST_F(MainWindow, CachedBackgroundPictureIsNotFetchedAgain) {
    loginAs("管理员");
    ASSERT_EQ(dm->HeaderPictureFile, "top.jpg");
    QDir().mkpath(binDir() + "/images");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(binDir() + "/images/top.jpg", "JPG"));
    Tmainf& w = shown();
    EXPECT_EQ(w.BackgroundPicture.size(), QSize(40, 30));
    EXPECT_EQ(ini().ReadString("login", "picture", "none"), "none");
}

TEST_F(MainWindow, BackgroundPictureThatCannotBeFetched) {
    loginAs("管理员");
    dm->ServerAddress = "127.0.0.1:9"; // nothing answers there
    Tmainf& w = shown();
    EXPECT_TRUE(w.BackgroundPicture.isNull());
    EXPECT_TRUE(QDir(binDir() + "/images").exists());
    EXPECT_EQ(ini().ReadString("login", "picture", "none"), "none");
}
