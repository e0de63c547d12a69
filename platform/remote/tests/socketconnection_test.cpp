// The socket transport against a real listener: handshake and access key, a server that vanishes or
// stops answering, every kind of bad message, and many clients writing one table at once.
#include "appserver/tls.h"
#include "platform/data/errors.h"
#include "platform/remote/socketconnection.h"
#include "platform/remote/tests/rawclient.h"
#include "platform/remote/wire.h"
#include "platform/testing/capturedlog.h"
#include "testing/testparams.h"

#include <QCborArray>
#include <QCborMap>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <set>

using namespace tarvik;

namespace {

class SocketServer : public ::testing::TestWithParam<TestBackend> {};
TARVIK_ON_EVERY_BACKEND(SocketServer);

} // namespace

TEST(SocketConnection, BadMessagesGetAnErrorAndEndOnlyThatSession) {
    TestServer ts;
    NetServerOptions o;
    o.port = 0;
    o.maxMessage = 64 * 1024;
    o.frameTimeoutMs = 300;
    NetServer net(ts.server(), o);
    net.start();

    // A well-behaved client stays connected through all of it.
    SocketConnection good(QString::fromLatin1(kMainServerObject));
    good.setAddress(S("127.0.0.1"));
    good.setPort(net.port());
    EXPECT_EQ(good.getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);

    QByteArray badZlib(8, '\0');
    badZlib[3] = 4 + 10; // body: raw length 100, then ten bytes that are no zlib stream
    badZlib[7] = 100;
    badZlib += QByteArray(10, 'z');
    QByteArray tooLargeRaw = wire::encodeFrame(QByteArray(100, 'a'));
    tooLargeRaw[4] = 0x10; // claims 256 MB uncompressed
    QByteArray huge(4, '\0');
    huge[0] = 0x10; // a 256 MB frame
    QByteArray truncated = wire::encodeFrame(hello());
    truncated.chop(5);

    const struct {
        const char* name;
        bool afterHello;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"oversized frame", false, huge, "消息过大"},
        {"oversized message", true, tooLargeRaw, "消息过大"},
        {"bad zlib", true, badZlib, "消息解压失败"},
        {"bad cbor", true, wire::encodeFrame(QByteArray("\xbf\x61", 2)), "消息不是有效的CBOR数据"},
        {"wrong types", true,
         wire::encodeFrame(cbor({{S("id"), 2}, {S("op"), S("execute")}, {S("provider"), 1}})),
         "请求格式错误：provider"},
        {"unknown method", true, wire::encodeFrame(cbor({{S("id"), 2}, {S("op"), S("shutdown")}})),
         "未知的请求：shutdown"},
        {"no handshake", false,
         wire::encodeFrame(
             cbor({{S("id"), 2}, {S("op"), S("call")}, {S("method"), S("x")}, {S("args"), QCborArray()}})),
         "连接未握手"},
        {"second handshake", true, wire::encodeFrame(hello()), "重复握手"},
        {"truncated", false, truncated, "消息不完整"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient raw(net.port());
        if (c.afterHello) {
            raw.sendMessage(hello());
            EXPECT_EQ(raw.answer().error, wire::ErrorKind::None);
        }
        raw.send(c.bytes);
        const wire::Response r = raw.answer();
        EXPECT_EQ(r.error, wire::ErrorKind::Protocol);
        EXPECT_TRUE(r.message.startsWith(S(c.message))) << r.message.toStdString();
        EXPECT_TRUE(raw.closedByServer());
        EXPECT_EQ(good.getRecords(S("dsp_tmp"), S("select 2 as two"), {}).rows.size(), 1);
    }
    // Every refused session has ended and let go of its connection.
    EXPECT_TRUE(eventually([&] { return net.activeConnections() == 1; }));
    good.close();
    EXPECT_TRUE(eventually([&] { return net.activeConnections() == 0; }));
}

TEST(SocketConnection, AccessKeyIsCheckedInTheHandshake) {
    TestServer ts;
    ts.exec(S("create table secret (a varchar(10)); insert into secret values ('x');"));
    ts.server().setAccessKey(S("installation-key-1"));
    const quint16 port = ts.net().port();

    for (const char* key : {"", "installation-key-2"}) {
        SCOPED_TRACE(key);
        SocketConnection c(QString::fromLatin1(kMainServerObject));
        c.setAddress(S("127.0.0.1"));
        c.setPort(port);
        c.setAccessKey(S(key));
        try {
            c.getRecords(S("dsp_tmp"), S("select * from secret"), {});
            FAIL() << "no refusal";
        } catch (const ServerError& e) {
            EXPECT_EQ(e.message(), S("访问密钥不正确"));
        }
        EXPECT_FALSE(c.connected());
    }
    SocketConnection ok(QString::fromLatin1(kMainServerObject));
    ok.setAddress(S("127.0.0.1"));
    ok.setPort(port);
    ok.setAccessKey(S("installation-key-1"));
    EXPECT_EQ(ok.getRecords(S("dsp_tmp"), S("select * from secret"), {}).rows.size(), 1);

    // An unknown server object is refused the same way.
    SocketConnection wrong(S("nosuch.rdm"));
    wrong.setAddress(S("127.0.0.1"));
    wrong.setPort(port);
    wrong.setAccessKey(S("installation-key-1"));
    EXPECT_THROW(wrong.open(), ServerError);
}

TEST(SocketConnection, OtherThanLoopbackNeedsAnAccessKey) {
    TestServer ts;
    NetServerOptions o;
    o.address = QHostAddress(QHostAddress::AnyIPv4);
    o.port = 0;
    NetServer open(ts.server(), o);
    EXPECT_THROW(open.start(), ServerError);
    ts.server().setAccessKey(S("installation-key-1"));
    // and its certificate, for the connections that arrive there
    NetServer keyed(ts.server(), o);
    EXPECT_THROW(keyed.start(), ServerError);
    QTemporaryDir dir;
    const TlsFiles files{dir.filePath(S("s.key")), dir.filePath(S("s.crt"))};
    createTlsFiles(files);
    ASSERT_TRUE(loadTlsFiles(files, &o.certificate, &o.privateKey));
    NetServer secured(ts.server(), o);
    EXPECT_NO_THROW(secured.start());
}

TEST(SocketConnection, NoServerOrASilentOneGivesConnectionError) {
    // Nobody listens on that port (taken and released).
    quint16 freePort;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    SocketConnection none(QString::fromLatin1(kMainServerObject));
    none.setAddress(S("127.0.0.1"));
    none.setPort(freePort);
    none.setConnectTimeout(2000);
    {
        CapturedLog log("tarvik.remote");
        EXPECT_THROW(none.open(), ConnectionError);
        // A support person who switches the category on sees where it went and why not.
        EXPECT_TRUE(log.contains(QStringLiteral("cannot connect to 127.0.0.1:%1:").arg(freePort)))
            << log.joined().toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("no connection to the application server")))
            << log.joined().toStdString();
    }
    EXPECT_FALSE(none.connected());

    // A server that accepts and never answers: the call ends at its timeout.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    SocketConnection c(QString::fromLatin1(kMainServerObject));
    c.setAddress(S("127.0.0.1"));
    c.setPort(silent.serverPort());
    c.setCallTimeout(300);
    EXPECT_THROW(c.open(), ConnectionError);
    EXPECT_FALSE(c.connected());
}

TEST(SocketConnection, BrokerFailsOverToTheNextAddress) {
    TestServer ts;
    const quint16 port = ts.net().port(); // listens on 127.0.0.1 only
    ServerBroker broker;
    broker.loadServerList(S("127.0.0.2/127.0.0.1/"), port);
    SocketConnection c(QString::fromLatin1(kMainServerObject));
    c.setBroker(&broker);
    QVariantList args{QString(), QString()};
    c.call(S("get_serverdate"), args);
    EXPECT_EQ(args[0].toString(), S("20240517"));
    EXPECT_EQ(c.connectedHost(), S("127.0.0.1"));
    EXPECT_TRUE(broker.entries()[0].failed);
    EXPECT_FALSE(broker.entries()[1].failed);
}

TEST(SocketConnection, KilledServerMidCallGivesConnectionError) {
    ServerProcess sp;
    ASSERT_TRUE(sp.start());
    QProcess& server = sp.process;
    auto client = sp.client();
    SocketConnection& c = *client;
    EXPECT_EQ(c.getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);

    // A statement that runs for many seconds; the server dies while it runs.
    std::unique_ptr<QThread> killer(QThread::create([&] {
        QThread::msleep(300);
        ::kill(pid_t(server.processId()), SIGKILL);
    }));
    killer->start();
    const QString slow =
        S("with recursive c(x) as (select 1 union all select x + 1 from c where x < 500000000) "
          "select count(*) from c");
    EXPECT_THROW(c.getRecords(S("dsp_tmp"), slow, {}), ConnectionError);
    EXPECT_FALSE(c.connected());
    killer->wait();
    server.waitForFinished(10000);
    // The next call tries to connect again and reports that nothing answers.
    c.setConnectTimeout(2000);
    EXPECT_THROW(c.execute(S("dsp_tmp"), S("select 1"), {}), ConnectionError);
}

TEST_P(SocketServer, ConcurrentClientsApplyToOneTableWithoutLossOrDuplicates) {
    TestServer ts(GetParam());
    ts.exec(S("create table klb (zyh varchar(12) primary key, jxsh varchar(10), sl int)"));
    const quint16 port = ts.net().port();
    constexpr int kClients = 8;
    constexpr int kRounds = 10;
    constexpr int kRows = 5;
    std::vector<QString> failures(kClients);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kClients; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            try {
                SocketConnection c(QString::fromLatin1(kMainServerObject));
                c.setAddress(S("127.0.0.1"));
                c.setPort(port);
                DataPacket p = c.getRecords(S("dsp_klb"), S("select * from klb where 1=0"), {});
                for (int round = 0; round < kRounds; ++round) {
                    DeltaPacket d;
                    d.fields = p.fields;
                    d.tableName = p.tableName;
                    for (int i = 0; i < kRows; ++i) {
                        RowChange ch;
                        ch.kind = RowChange::Insert;
                        ch.newValues = {QStringLiteral("K%1-%2-%3").arg(t).arg(round).arg(i), S("A01"),
                                        qint64(round)};
                        ch.changed = {true, true, true};
                        d.changes << ch;
                    }
                    // Each client also moves its rows of the last round on.
                    if (round > 0)
                        for (int i = 0; i < kRows; ++i) {
                            RowChange ch;
                            ch.kind = RowChange::Modify;
                            const QString key = QStringLiteral("K%1-%2-%3").arg(t).arg(round - 1).arg(i);
                            ch.oldValues = {key, S("A01"), qint64(round - 1)};
                            ch.newValues = {key, S("A01"), qint64(100 + round)};
                            ch.changed = {false, false, true};
                            d.changes << ch;
                        }
                    const ApplyResult r = c.applyUpdates(S("dsp_klb"), S("select * from klb"), d, 0);
                    if (!r.committed || r.errorCount)
                        throw ServerError(r.errors.isEmpty() ? S("not committed") : r.errors[0].message);
                }
            } catch (const std::exception& e) {
                failures[t] = QString::fromUtf8(e.what());
            }
        }));
        threads.back()->start();
    }
    for (auto& th : threads)
        th->wait();
    for (int t = 0; t < kClients; ++t)
        EXPECT_TRUE(failures[t].isEmpty()) << failures[t].toStdString();

    auto check = ts.connect();
    const DataPacket all = check->getRecords(S("dsp_tmp"), S("select zyh, sl from klb"), {});
    std::set<QString> keys;
    for (const Row& r : all.rows)
        keys.insert(r[0].toString());
    EXPECT_EQ(all.rows.size(), kClients * kRounds * kRows);
    EXPECT_EQ(keys.size(), size_t(kClients * kRounds * kRows));
    EXPECT_EQ(ts.scalar(S("select count(*) from klb where sl >= 100")).toInt(),
              kClients * (kRounds - 1) * kRows);
}

namespace {

// The rows of a list as "a,b;a,b;..." to compare lists whole.
QString rowsText(const DataPacket& p) {
    QStringList rows;
    for (const auto& row : p.rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char(';'));
}

const char* const kCountedList = "with recursive c(x) as (select 1 union all select x + 1 from c where x < :n) "
                                 "select x, x * 2 as y from c";

} // namespace

TEST_P(SocketServer, AListAskedAheadIsTheListTheCallWouldHaveGotAndAnythingElseAsksAgain) {
    TestServer ts(GetParam());
    ts.exec(S("create table ahd (a int); insert into ahd values (1);"));
    auto c = ts.connectSocket();
    const QString count = S("select count(*) as n from ahd where a >= :a");
    const Params from0{{S("a"), qint64(0)}};
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), count, from0).rows.at(0).at(0).toInt(), 1); // connected

    // Taken: the same statement and parameters.
    c->askAhead(S("dsp_tmp"), count, from0);
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), count, from0).rows.at(0).at(0).toInt(), 1);

    // A write on the connection between the two: the call sees it, not the answer asked before it.
    c->askAhead(S("dsp_tmp"), count, from0);
    c->execute(S("dsp_tmp"), S("insert into ahd values (2)"), {});
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), count, from0).rows.at(0).at(0).toInt(), 2);

    // Other parameters, another statement, two lists taken in the other order: each call gets its own.
    c->askAhead(S("dsp_tmp"), count, from0);
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), count, {{S("a"), qint64(2)}}).rows.at(0).at(0).toInt(), 1);
    const Params three{{S("n"), qint64(3)}}, five{{S("n"), qint64(5)}};
    c->askAhead(S("dsp_tmp"), S(kCountedList), three);
    c->askAhead(S("dsp_tmp"), S(kCountedList), five);
    EXPECT_EQ(rowsText(c->getRecords(S("dsp_tmp"), S(kCountedList), five)), S("1,2;2,4;3,6;4,8;5,10"));
    EXPECT_EQ(rowsText(c->getRecords(S("dsp_tmp"), S(kCountedList), three)), S("1,2;2,4;3,6"));

    // A long list in parts, taken, and one dropped before another call: every row, in order, and the
    // connection serves on with answers that belong to their calls.
    const Params many{{S("n"), qint64(60000)}};
    const QString whole = rowsText(c->getRecords(S("dsp_tmp"), S(kCountedList), many));
    c->askAhead(S("dsp_tmp"), S(kCountedList), many);
    EXPECT_EQ(rowsText(c->getRecords(S("dsp_tmp"), S(kCountedList), many)), whole);
    c->askAhead(S("dsp_tmp"), S(kCountedList), many);
    EXPECT_EQ(c->execute(S("dsp_tmp"), S("update ahd set a = a + 10"), {}), 2);
    EXPECT_EQ(rowsText(c->getRecords(S("dsp_tmp"), S(kCountedList), three)), S("1,2;2,4;3,6"));

    // A list the server refuses: the call that takes it gets the refusal it would have got; a refusal
    // nobody takes is dropped and leaves the next call its own answer.
    const QString bad = S("select nothing from no_such_table");
    QString refusal;
    try {
        c->getRecords(S("dsp_tmp"), bad, {});
    } catch (const ServerError& e) {
        refusal = e.message();
    }
    ASSERT_FALSE(refusal.isEmpty());
    c->askAhead(S("dsp_tmp"), bad, {});
    try {
        c->getRecords(S("dsp_tmp"), bad, {});
        ADD_FAILURE() << "no refusal";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), refusal);
    }
    c->askAhead(S("dsp_tmp"), bad, {});
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), count, from0).rows.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(c->connected());
}

// A call asked ahead (here the login's record, which writes a row) is made once: the call takes its
// answer, or the refusal it would have got, whatever requests come between the two; a request between
// sees what the call wrote; a call whose answer went with the connection meets that loss and is not
// made again.
TEST_P(SocketServer, ACallAskedAheadIsMadeOnceAndTheCallTakesItsAnswer) {
    TestServer ts(GetParam());
    ts.exec(S("create table czrz (bmdm varchar(20), czydm varchar(20), pcname varchar(128), zt varchar(1), "
              "dlsj varchar(30))"));
    auto c = ts.connectSocket();
    const QString count = S("select count(*) as n from czrz");
    auto rows = [&] { return c->getRecords(S("dsp_tmp"), count, {}).rows.at(0).at(0).toInt(); };
    auto record = [](const char* pc) {
        return QVariantList{S("D001"), S("演示"), S("0001"), S("管理员"), S(pc), S("1.0"), S("127.0.0.1"),
                            QString(), QVariant()};
    };
    EXPECT_EQ(rows(), 0); // connected

    // Taken by the call at once.
    QVariantList args = record("pc1");
    c->callAhead(S("czrz"), args);
    c->call(S("czrz"), args);
    EXPECT_TRUE(args.value(8).toBool());
    EXPECT_EQ(rows(), 1);

    // Requests between the two, a list and another call: each gets its own answer, the list sees the
    // row the call wrote, and the call takes the answer kept for it instead of being made again.
    args = record("pc1");
    c->callAhead(S("czrz"), args);
    EXPECT_EQ(rows(), 2);
    QVariantList date;
    c->call(S("get_serverdate"), date);
    EXPECT_FALSE(date.value(0).toString().isEmpty());
    c->call(S("czrz"), args);
    EXPECT_TRUE(args.value(8).toBool());
    EXPECT_EQ(rows(), 2);

    // An answer that refuses (the operator is logged in on another computer) is the call's too.
    args = record("pc2");
    c->callAhead(S("czrz"), args);
    EXPECT_EQ(rows(), 2);
    c->call(S("czrz"), args);
    EXPECT_FALSE(args.value(8).toBool());

    // A call the server refuses with an error: the call gets that error, after a list in between.
    QString refusal;
    QVariantList none;
    try {
        c->call(S("NoSuchMethod"), none);
    } catch (const ServerError& e) {
        refusal = e.message();
    }
    ASSERT_FALSE(refusal.isEmpty());
    c->callAhead(S("NoSuchMethod"), none);
    EXPECT_EQ(rows(), 2);
    try {
        c->call(S("NoSuchMethod"), none);
        ADD_FAILURE() << "no refusal";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), refusal);
    }

    // The connection closed with the answer on its way: the call meets the loss instead of writing a
    // second row, and the connection serves on afterwards.
    args = record("pc1");
    c->callAhead(S("czrz"), args);
    c->close();
    EXPECT_THROW(c->call(S("czrz"), args), ConnectionError);
    EXPECT_LE(rows(), 3);
    EXPECT_TRUE(c->connected());
}

// A call that only reads, asked ahead (the server's clock), leaves nothing behind for a later call: an
// answer another request dropped is asked for again, and one that went with the connection does not
// fail the call with that loss, now or at any later call.
TEST_P(SocketServer, AReadAskedAheadLeavesNoAnswerNorLossForALaterCall) {
    TestServer ts(GetParam());
    auto c = ts.connectSocket();
    auto one = [&] { return c->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.at(0).at(0).toInt(); };
    auto date = [&] {
        QVariantList args{QString(), QString()};
        c->call(S("get_serverdate"), args);
        return args.value(0).toString();
    };
    constexpr auto reads = AppServerConnection::CallEffect::Reads;
    EXPECT_EQ(one(), 1); // connected

    // Taken at once, and dropped by a request in between.
    c->callAhead(S("get_serverdate"), {QString(), QString()}, reads);
    EXPECT_FALSE(date().isEmpty());
    c->callAhead(S("get_serverdate"), {QString(), QString()}, reads);
    EXPECT_EQ(one(), 1);
    EXPECT_FALSE(date().isEmpty());

    // The connection closed with the answer on its way: the call is made again over a new one, and
    // so is every call after it.
    c->callAhead(S("get_serverdate"), {QString(), QString()}, reads);
    c->close();
    EXPECT_FALSE(date().isEmpty());
    EXPECT_EQ(one(), 1);
    EXPECT_FALSE(date().isEmpty());
    EXPECT_TRUE(c->connected());
}

TEST(SocketConnection, NothingIsAskedAheadOfAConnectionThatIsNotUp) {
    TestServer ts;
    auto c = ts.connectSocket();
    c->askAhead(S("dsp_tmp"), S("select 1 as one"), {});
    EXPECT_FALSE(c->connected());
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), S("select 2 as two"), {}).rows.at(0).at(0).toInt(), 2);
}

TEST(SocketConnection, AServerThatDiesWithAListAskedAheadGivesTheCallWhatItWouldHaveMet) {
    ServerProcess sp;
    ASSERT_TRUE(sp.start());
    auto c = sp.client();
    c->setConnectTimeout(2000);
    const Params three{{S("n"), qint64(3)}};
    EXPECT_EQ(rowsText(c->getRecords(S("dsp_tmp"), S(kCountedList), three)), S("1,2;2,4;3,6"));

    // An answer that came before the server died is the call's answer.
    c->askAhead(S("dsp_tmp"), S(kCountedList), three);
    QThread::msleep(300);
    ::kill(pid_t(sp.process.processId()), SIGKILL);
    sp.process.waitForFinished(10000);
    EXPECT_EQ(rowsText(c->getRecords(S("dsp_tmp"), S(kCountedList), three)), S("1,2;2,4;3,6"));

    // One that never came: the call meets the server that is gone, as it would have without asking ahead.
    QString asAlways;
    {
        auto other = sp.client();
        other->setConnectTimeout(2000);
        try {
            other->getRecords(S("dsp_tmp"), S(kCountedList), three);
        } catch (const ConnectionError& e) {
            asAlways = e.message();
        }
    }
    ASSERT_FALSE(asAlways.isEmpty());
    c->askAhead(S("dsp_tmp"), S(kCountedList), three);
    try {
        c->getRecords(S("dsp_tmp"), S(kCountedList), three);
        ADD_FAILURE() << "no connection error";
    } catch (const ConnectionError& e) {
        EXPECT_EQ(e.message(), asAlways);
    }
    EXPECT_FALSE(c->connected());
}
