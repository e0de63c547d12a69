/*
 * Writes small configure.ini files into the fixture's temporary program folder, builds a data
 * module over each and checks which addresses, ports and message boxes result. The file has to
 * exist before the module is constructed, because construction reads it and fills the broker.
 * Dialogs are scripted ahead of the call that raises them. Later tests call the on-demand connect
 * routines and the settings form, which also write back to the same file, so they read it again to
 * see what was saved.
 */
#include "core/configure.h"
#include "core/ljfs.h"
#include "core/pubconnection.h"
#include "coretestfixture.h"
#include "platform/remote/socketconnection.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/win/inifile.h"

#include "platform/ui/dbcontrols.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Keeps order and blank entries, so one list comparison checks the count, the sequence and empty
// addresses together.
QStringList addresses(const ServerBroker& broker) {
    QStringList out;
    for (const BrokerEntry& e : broker.entries())
        out << e.address;
    return out;
}

class ConfigureTest : public CoreFixture {};

} // namespace

// No writeIni call comes first, so the fixture's fresh bin folder holds no configure.ini.
TEST_F(ConfigureTest, MissingFileEndsTheStart) {
    dialogs_.expectInfo(QStringLiteral("  找不到配置文件，系统无法运行！"));
    Tdm dm({}, inProcess());
    EXPECT_TRUE(dm.StartupAborted());
    // Asserted, not just expected, because the next line indexes the first box.
    ASSERT_EQ(dialogs_.boxes().size(), 1);
    EXPECT_EQ(dialogs_.boxes()[0].icon, MsgIcon::Information);
}

TEST_F(ConfigureTest, AddressListFormsBecomeBrokerEntries) {
    // A slash ends an address; it does not merely separate two. "A/B" therefore yields only A, as
    // the tail has no closing slash, while "A//B/" keeps the empty piece in the middle as an entry
    // of its own.
    const struct {
        const char* list;
        QStringList expected;
    } cases[] = {
        {"A/B/", {"A", "B"}},
        {"A/B", {"A"}},
        {"A//B/", {"A", "", "B"}},
        {"10.0.0.1/host.example/", {"10.0.0.1", "host.example"}},
    };
    for (const auto& c : cases) {
        // Mode lwlx=1 reads the address lists, and wl=电信 picks computerserver1.
        writeIni(QStringLiteral("[ip]\ncomputerserver1=%1\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n").arg(c.list));
        Tdm dm({}, inProcess());
        EXPECT_FALSE(dm.StartupAborted()) << c.list;
        EXPECT_EQ(addresses(dm.SimpleObjectBroker1), c.expected) << c.list;
        for (const BrokerEntry& e : dm.SimpleObjectBroker1.entries())
            EXPECT_EQ(e.port, 211);
        EXPECT_TRUE(dm.SimpleObjectBroker1.loadBalanced());
    }
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
}

// Without arguments the ini's wl decides: 电信 takes the first list, anything else, even an empty
// value, the second. With arguments the fifth one decides: "1" takes the first list, "2" or an
// empty value the second. The wl values in those rows point at the opposite list, so a start that
// still followed the ini would fail.
TEST_F(ConfigureTest, LineChoiceByStartMode) {
    const QStringList autoArgs{"D001", "kvqt9999", "op", "pw", "", ""};
    const struct {
        const char* line;    // [dlxx] wl
        QStringList args;    // command line
        const char* carrier; // argument 5
        const char* expected;
    } cases[] = {
        {"电信", {}, "", "first"},        {"网通", {}, "", "second"},        {"", {}, "", "second"},
        {"网通", autoArgs, "1", "first"}, {"电信", autoArgs, "2", "second"}, {"电信", autoArgs, "", "second"},
    };
    for (const auto& c : cases) {
        writeIni(QStringLiteral("[ip]\ncomputerserver1=first/\ncomputerserver2=second/\n[dlxx]\nwl=%1\n"
                                "[lwlx]\nlwlx=1\n")
                     .arg(QString::fromUtf8(c.line)));
        QStringList args = c.args;
        // The fifth argument has index 4. The interactive rows have an empty list, which must not
        // be indexed.
        if (!args.isEmpty()) args[4] = QString::fromUtf8(c.carrier);
        Tdm dm(args, inProcess());
        EXPECT_EQ(addresses(dm.SimpleObjectBroker1), QStringList{c.expected}) << c.line << " " << c.carrier;
    }
}

TEST_F(ConfigureTest, EmptyChosenListStopsOnlyTheInteractiveStart) {
    // wl=网通 asks for computerserver2, which is absent. The filled computerserver1 is not used in
    // its place.
    writeIni(QStringLiteral("[ip]\ncomputerserver1=A/\n[dlxx]\nwl=网通\n[lwlx]\nlwlx=1\n"));
    dialogs_.expectInfo(QStringLiteral(" 配置文件中无服务器IP地址，无法连接到服务器 ！"));
    {
        Tdm dm({}, inProcess());
        EXPECT_TRUE(dm.StartupAborted());
    }
    // Automatic start: no message; the broker stays empty and the login cannot connect.
    Tdm dm({"D001", "", "op", "pw", "2", ""}, inProcess());
    EXPECT_FALSE(dm.StartupAborted());
    EXPECT_TRUE(dm.SimpleObjectBroker1.entries().isEmpty());
    // Still the one box from the interactive start above.
    EXPECT_EQ(dialogs_.boxes().size(), 1);
}

TEST_F(ConfigureTest, PortFromLjfs) {
    // A missing section or a value that is not a number gives 211. The section name is matched
    // without regard to case, and blanks around the number are ignored.
    const struct {
        const char* section;
        int expected;
    } cases[] = {{"", 211},
                 {"[LJFS]\nPort=abc\n", 211},
                 {"[LJFS]\nPort=3050\n", 3050},
                 {"[ljfs]\nport= 4000 \n", 4000}};
    for (const auto& c : cases) {
        writeIni(QStringLiteral("[ip]\ncomputerserver1=127.0.0.1/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n") +
                 QString::fromUtf8(c.section));
        // ServerPort is global and SetUp runs once per test, not once per pass, so this keeps one
        // case's port out of the next.
        ResetPubState();
        Tdm dm({}); // socket connections: nothing connects while the module is created
        EXPECT_EQ(ServerPort, c.expected) << c.section;
        auto* main = qobject_cast<SocketConnection*>(dm.SocketConnection1);
        auto* afterSales = qobject_cast<SocketConnection*>(dm.main_sktcnt);
        ASSERT_TRUE(main && afterSales);
        EXPECT_EQ(main->port(), c.expected);
        EXPECT_EQ(afterSales->port(), c.expected);
        EXPECT_EQ(main->broker(), &dm.SimpleObjectBroker1);
        EXPECT_EQ(dm.SimpleObjectBroker1.entries().value(0).port, c.expected); // entries carry the configured port
    }
}

TEST_F(ConfigureTest, DynamicHostNameAndUnknownMode) {
    // Mode 2 takes a single host name, which needs no closing slash, unlike the lists.
    writeIni(QStringLiteral("[lwlx]\nlwlx=2\n[dns]\ndns=server.example.net\n"));
    {
        Tdm dm({}, inProcess());
        EXPECT_EQ(addresses(dm.SimpleObjectBroker1), QStringList{"server.example.net"});
        EXPECT_EQ(ConnectMode, "2");
        EXPECT_EQ(DdnsHost, "server.example.net");
    }
    // An unknown mode ignores the filled [ip] list and leaves the broker empty, yet the start goes
    // on.
    writeIni(QStringLiteral("[lwlx]\nlwlx=9\n[ip]\ncomputerserver1=A/\n"));
    Tdm dm({}, inProcess());
    EXPECT_FALSE(dm.StartupAborted());
    EXPECT_TRUE(dm.SimpleObjectBroker1.entries().isEmpty());
}

TEST_F(ConfigureTest, ProxyModeUnreachableShowsOnceAndLeavesNoAddress) {
    // Mode 3 asks the proxy at dlip for the server address. A failed request shows one message but
    // does not abort the start.
    writeIni(QStringLiteral("[lwlx]\nlwlx=3\n[dlip]\ndlip=127.0.0.1:1\npcid=PC01\n"));
    dialogs_.expectInfo(QStringLiteral("获取代理服务器IP失败，请联系系统管理员。"));
    Tdm dm({}, inProcess());
    EXPECT_FALSE(dm.StartupAborted());
    EXPECT_TRUE(dm.SimpleObjectBroker1.entries().isEmpty());
    EXPECT_FALSE(dm.SimpleObjectBroker1.loadBalanced());
    EXPECT_EQ(dialogs_.boxes().size(), 1);
}

TEST_F(ConfigureTest, ProxyModeTakesTheAnsweredAddress) {
    QTcpServer http;
    ASSERT_TRUE(http.listen(QHostAddress::LocalHost));
    QByteArray request;
    // Server and client share the test's thread, so this answer can only go out while the module's
    // constructor is processing events.
    QObject::connect(&http, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = http.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, [s, &request] {
            request += s->readAll();
            // A request may arrive in pieces; the blank line marks the end of its headers.
            if (!request.contains("\r\n\r\n")) return;
            // The nine bytes are eight characters of address and a trailing space, which must not
            // reach the broker entry.
            s->write("HTTP/1.0 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\n10.1.2.3 ");
            s->disconnectFromHost();
        });
    });
    writeIni(
        QStringLiteral("[lwlx]\nlwlx=3\n[dlip]\ndlip=127.0.0.1:%1\npcid=PC 01&x\n").arg(http.serverPort()));
    Tdm dm({}, inProcess());
    // The blank and the ampersand in pcid must be escaped as %20 and %26, or the ampersand would
    // start a second query parameter.
    EXPECT_TRUE(request.startsWith("GET /GetIP/GetServerIP.asp?PC_ID=PC%2001%26x ")) << request.constData();
    EXPECT_EQ(addresses(dm.SimpleObjectBroker1), QStringList{"10.1.2.3"});
    EXPECT_TRUE(dm.SimpleObjectBroker1.loadBalanced());
}

TEST_F(ConfigureTest, AfterSalesFallsBackToTheMainListsAndKeepsThem) {
    writeIni(
        QStringLiteral("[ip]\ncomputerserver1=A/B/\ncomputerserver2=C/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n"));
    // module() writes its default ini only when none exists, so the file above stays in use.
    module();
    EXPECT_TRUE(ConnectAfterSalesServer());
    EXPECT_EQ(addresses(module_->main_sob), (QStringList{"A", "B"}));
    EXPECT_TRUE(module_->main_sktcnt->connected());
    IniFile ini(ConfigFilePath());
    EXPECT_EQ(ini.ReadString("wxip", "computerserver1"), "A/B/");
    // Both lists are copied into the new section, although only the first was used to connect.
    EXPECT_EQ(ini.ReadString("wxip", "computerserver2"), "C/");
    // The head-office lists work the same way.
    EXPECT_TRUE(ConnectHeadOfficeServer());
    // The object was loaded before the head-office call wrote its section.
    ini.Reload();
    EXPECT_EQ(ini.ReadString("zbip", "computerserver1"), "A/B/");
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
}

TEST_F(ConfigureTest, OnDemandRoutinesReportTheirFailures) {
    writeIni(QStringLiteral("[ip]\ncomputerserver1=A/\n[dlxx]\nwl=网通\n[lwlx]\nlwlx=1\n"
                            "[zbip]\ncomputerserver2=127.0.0.1/\n"));
    dialogs_.expectInfo(QStringLiteral(" 配置文件中无售后服务器IP地址，无法连接到服务器 ！"));
    // The argument "1" picks the first list for the start, but the on-demand routines follow wl=网通
    // and need the second. After-sales finds none, neither its own nor in [ip]; the head office
    // has one to try.
    Tdm dm({"D001", "", "op", "pw", "1", ""}); // socket connections
    EXPECT_FALSE(ConnectAfterSalesServer());
    // Nobody listens on the head-office address.
    dialogs_.expectInfo(QStringLiteral("连接总部服务器失败，请联系系统管理员。"));
    EXPECT_FALSE(ConnectHeadOfficeServer());
    EXPECT_FALSE(dm.zb_sktcnt->connected());
    // The routine goes back to the file on each call, so removing it under a live module is
    // noticed.
    QFile::remove(ConfigFilePath());
    dialogs_.expectInfo(QStringLiteral("  找不到配置文件，系统无法运行！"));
    EXPECT_FALSE(ConnectAfterSalesServer());
}

TEST_F(ConfigureTest, ReconnectServer) {
    module();
    EXPECT_TRUE(ReconnectServer());
    EXPECT_TRUE(module_->SocketConnection1->connected());
    // ReconnectServer is given no module, so the first is destroyed before another takes its
    // place.
    module_.reset();
    writeIni(QStringLiteral("[lwlx]\nlwlx=9\n"));
    Tdm dm({}); // a socket connection without any address
    dialogs_.expectWarning(QStringLiteral("无法连接到服务器，请检查网络是否正常！"));
    EXPECT_FALSE(ReconnectServer());
    EXPECT_TRUE(dm.SimpleObjectBroker1.loadBalanced());
}

TEST_F(ConfigureTest, SettingsFormChecksAndSaves) {
    // There is no [lwlx] section, so the form has to fall back to a default mode.
    writeIni(QStringLiteral("[ip]\ncomputerserver1=127.0.0.1/\n[dlxx]\nwl=网通\n[port]\nport=8080\n"));
    module();
    Tljfs_f form;
    EXPECT_EQ(form.windowTitle(), "服务器连接方式设置");
    EXPECT_TRUE(form.ip_rb->isChecked()); // no mode saved: address lists
    EXPECT_TRUE(form.wt_ck->isChecked());
    EXPECT_FALSE(form.dx_ck->isChecked());
    EXPECT_EQ(form.port_edt->text(), "8080");
    // The two line boxes exclude each other: ticking one clears the other.
    form.dx_ck->setChecked(true);
    EXPECT_FALSE(form.wt_ck->isChecked());

    // The second sales list is required even though the first line is now ticked.
    dialogs_.expectWarning(QStringLiteral("销售网通IP不能为空！"));
    EXPECT_TRUE(clickButton(&form, QStringLiteral("确定（&O）")));
    EXPECT_NE(form.result(), QDialog::Accepted);

    form.ip1_edt->setText(QStringLiteral("127.0.0.1"));
    form.ip2_edt->setText(QStringLiteral(" 10.0.0.2/ "));
    form.zbip1_edt->setText(QStringLiteral("10.0.0.3/10.0.0.4"));
    form.port_edt->setText(QString());
    form.OkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    IniFile ini(ConfigFilePath());
    EXPECT_EQ(ini.ReadString("ip", "computerserver1"), "127.0.0.1/");
    EXPECT_EQ(ini.ReadString("ip", "computerserver2"), "10.0.0.2/");
    EXPECT_EQ(ini.ReadString("zbip", "computerserver1"), "10.0.0.3/10.0.0.4/");
    EXPECT_EQ(ini.ReadString("wxip", "computerserver1"), ""); // empty stays empty
    EXPECT_EQ(ini.ReadString("dlxx", "wl"), "电信");
    EXPECT_EQ(ini.ReadString("lwlx", "lwlx"), "1");
    EXPECT_EQ(ini.ReadString("port", "port"), "80");
    // The running module has taken over the saved choice: this address is in the list of the newly
    // ticked line.
    EXPECT_EQ(addresses(module_->SimpleObjectBroker1), QStringList{"127.0.0.1"});
}
