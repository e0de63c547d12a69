#include "platform/remote/serverbroker.h"
#include "platform/win/inifile.h"
#include "platform/text/utf8.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// A fake network: the addresses that answer, and every attempt in order ("address:port").
struct Net {
    QStringList up;
    QStringList attempts;
    std::function<bool(const QString&, int)> connector() {
        return [this](const QString& a, int port) {
            attempts << a + QLatin1Char(':') + QString::number(port);
            return up.contains(a, Qt::CaseInsensitive);
        };
    }
};

} // namespace

TEST(AddressList, PiecesBeforeEachSlash) {
    const struct {
        const char* list;
        QStringList expected;
    } cases[] = {
        {"A/B/", {S("A"), S("B")}},
        {"A/B", {S("A")}},
        {"A", {}},
        {"", {}},
        {"/B/", {S(""), S("B")}},
        {"10.0.0.5/server2.local/", {S("10.0.0.5"), S("server2.local")}},
        {"A//B/", {S("A"), S(""), S("B")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseAddressList(S(c.list)), c.expected) << c.list;
}

TEST(AddressList, PortIs211UnlessAnInteger) {
    EXPECT_EQ(parseServerPort(S("3000")), 3000);
    EXPECT_EQ(parseServerPort(S("")), 211);
    EXPECT_EQ(parseServerPort(S("abc")), 211);
    EXPECT_EQ(parseServerPort(S("21a")), 211);
    EXPECT_EQ(parseServerPort(S("2.5")), 211);

    QTemporaryDir dir;
    const QString path = dir.filePath(S("configure.ini"));
    IniFile ini(path);
    EXPECT_EQ(serverPortFromIni(ini), 211); // missing
    ini.WriteString(S("LJFS"), S("Port"), S("letters"));
    EXPECT_EQ(serverPortFromIni(IniFile(path)), 211);
    ini.WriteString(S("ljfs"), S("port"), S("8211"));
    EXPECT_EQ(serverPortFromIni(IniFile(path)), 8211);
}

TEST(AddressList, IpAddressOrHostName) {
    const struct {
        const char* address;
        bool ip;
    } cases[] = {
        {"192.168.1.10", true}, {"10.0.0.1:8080", true},   {"1.2.3", false}, {"1.2.3.4.5", false},
        {"server1", false},     {"db.example.com", false}, {"", false},      {"1.2.3.4abc", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isIpAddressForm(S(c.address)), c.ip) << c.address;
}

TEST(ServerBroker, FailoverAndFailedEntrySkip) {
    ServerBroker broker;
    broker.loadServerList(S("A/B/C/"));
    Net net;
    net.up = {S("B"), S("C")};

    // First entry when load balancing is off; A fails, B takes over.
    EXPECT_EQ(connectThroughBroker(&broker, QString(), 211, net.connector()), 1);
    EXPECT_EQ(net.attempts, (QStringList{S("A:211"), S("B:211")}));
    EXPECT_TRUE(broker.entries()[0].failed);

    // The failed entry is skipped on the next open, though it answers again by now.
    net.up << S("A");
    net.attempts.clear();
    EXPECT_EQ(connectThroughBroker(&broker, QString(), 211, net.connector()), 1);
    EXPECT_EQ(net.attempts, (QStringList{S("B:211")}));

    // Until a connection to its address succeeds: here one set directly.
    net.attempts.clear();
    EXPECT_EQ(connectThroughBroker(&broker, S("a"), 999, net.connector()), -1);
    EXPECT_EQ(net.attempts, (QStringList{S("a:211")})); // the entry's port, not the connection's own
    EXPECT_FALSE(broker.entries()[0].failed);
    net.attempts.clear();
    EXPECT_EQ(connectThroughBroker(&broker, QString(), 211, net.connector()), 0);
}

TEST(ServerBroker, DirectAddressFirstThenEntries) {
    ServerBroker broker;
    broker.loadServerList(S("A/B/"), 211);
    Net net;
    net.up = {S("B")};
    // Not in the broker: the connection's own port; when it fails, the broker's entries follow.
    EXPECT_EQ(connectThroughBroker(&broker, S("X"), 3000, net.connector()), 1);
    EXPECT_EQ(net.attempts, (QStringList{S("X:3000"), S("A:211"), S("B:211")}));
    // Without a broker only the direct address is tried.
    net.attempts.clear();
    EXPECT_EQ(connectThroughBroker(nullptr, S("X"), 3000, net.connector()), -2);
    EXPECT_EQ(net.attempts, (QStringList{S("X:3000")}));
}

TEST(ServerBroker, EmptyAddressesDisabledEntriesAndNoneLeft) {
    ServerBroker broker;
    broker.loadServerList(S("/A/B/"));
    broker.entries()[1].enabled = false;
    Net net;
    net.up = {S("A"), S("B")};
    EXPECT_EQ(connectThroughBroker(&broker, QString(), 211, net.connector()), 2);
    EXPECT_EQ(net.attempts, (QStringList{S("B:211")})); // "" never connects, A is disabled
    EXPECT_TRUE(broker.entries()[0].failed);

    // Nothing answers: the open fails, and the next open tries every entry again.
    net.up.clear();
    net.attempts.clear();
    EXPECT_EQ(connectThroughBroker(&broker, QString(), 211, net.connector()), -2);
    EXPECT_EQ(net.attempts, (QStringList{S("B:211")}));
    for (const BrokerEntry& e : broker.entries())
        EXPECT_FALSE(e.failed) << e.address.toStdString();
    ServerBroker empty;
    EXPECT_EQ(connectThroughBroker(&empty, QString(), 211, net.connector()), -2);
}

TEST(ServerBroker, LoadBalancingPicksAmongUsableEntries) {
    ServerBroker broker;
    broker.loadServerList(S("A/B/C/D/"));
    broker.setLoadBalanced(true);
    broker.entries()[1].enabled = false;
    broker.entries()[2].failed = true;
    QVector<int> asked;
    broker.setRandom([&](int n) {
        asked << n;
        return n - 1;
    });
    EXPECT_EQ(broker.pick(), 3); // last of A and D
    EXPECT_EQ(asked, QVector<int>{2});
    broker.setLoadBalanced(false);
    EXPECT_EQ(broker.pick(), 0);

    // The real random source spreads over every usable entry.
    ServerBroker spread;
    spread.loadServerList(S("A/B/C/"));
    spread.setLoadBalanced(true);
    QSet<int> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(spread.pick());
    EXPECT_EQ(seen, (QSet<int>{0, 1, 2}));
}
