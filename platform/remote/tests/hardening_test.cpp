// The socket server facing a hostile peer and heavy load: hostile frames before and after the
// handshake, memory under frames that inflate or never finish, connection floods, key guessing,
// forged log lines, clients that vanish mid-statement, and transactions left open; requests sent
// ahead of their answers, and the receive budget of clients that leave right after their answers.
#include "platform/data/errors.h"
#include "platform/remote/socketconnection.h"
#include "platform/remote/tests/rawclient.h"
#include "platform/remote/wire.h"
#include "testing/testparams.h"
#include "buildpaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>

using namespace tarvik;

namespace {

QByteArray head(quint8 major, quint64 n) {
    QByteArray out;
    const char m = char(major << 5);
    if (n < 24) return QByteArray(1, char(m | char(n)));
    if (n <= 0xffff) {
        out.append(char(m | 25));
        out.append(char(n >> 8)).append(char(n));
        return out;
    }
    out.append(char(m | 26));
    char b[4];
    qToBigEndian(quint32(n), b);
    return out.append(b, 4);
}
QByteArray text(const char* s) {
    return head(3, qstrlen(s)) + QByteArray(s);
}

// A "call" whose argument list is the given CBOR bytes.
QByteArray callWithArgs(const QByteArray& args) {
    return head(5, 4) + text("id") + head(0, 2) + text("op") + text("call") + text("method") + text("zxxx") +
           text("args") + args;
}

// A data packet nested depth levels deep through a DataSet field.
QByteArray nestedPacket(int depth) {
    const QByteArray level = head(5, 2) + text("fields") + head(4, 1) + head(5, 2) + text("n") + text("d") +
                             text("t") + text("dataset") + text("rows") + head(4, 1) + head(4, 1);
    QByteArray out;
    out.reserve(level.size() * depth + 32);
    for (int i = 0; i < depth; ++i)
        out += level;
    return out + head(5, 2) + text("fields") + head(4, 0) + text("rows") + head(4, 0);
}

// A packet argument: our tag and the packet's bytes.
QByteArray packetArg(const QByteArray& packet) {
    return head(4, 1) + QByteArray("\xd9\x69\x79", 3) + head(2, quint64(packet.size())) + packet;
}

// A server for these tests, with short time-outs.
struct Served {
    TestServer ts;
    NetServerOptions options;
    std::unique_ptr<NetServer> net;
    std::mutex logMutex;
    QStringList log;

    explicit Served(const std::function<void(NetServerOptions&)>& tune = {}) {
        options.port = 0;
        options.frameTimeoutMs = 500;
        options.log = [this](const QString& line) {
            std::lock_guard lock(logMutex);
            log << line;
        };
        if (tune) tune(options);
        net = std::make_unique<NetServer>(ts.server(), options);
        net->start();
    }
    std::unique_ptr<SocketConnection> client(const char* key = "") {
        auto c = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
        c->setAddress(S("127.0.0.1"));
        c->setPort(net->port());
        c->setAccessKey(S(key));
        return c;
    }
    // Another client is served as usual.
    bool servesAnother(const char* key = "") {
        try {
            return client(key)->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size() == 1;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return false;
        }
    }
    QStringList lines() {
        std::lock_guard lock(logMutex);
        return log;
    }
};

// Sends one message (framed here) and gives the answer's error text, "" for a good answer.
QString answerTo(quint16 port, const QByteArray& message, bool greet) {
    RawClient raw(port);
    if (greet) {
        raw.sendMessage(hello());
        EXPECT_EQ(raw.answer().error, wire::ErrorKind::None);
    }
    raw.sendMessage(message);
    const wire::Response r = raw.answer();
    EXPECT_TRUE(raw.closedByServer());
    return r.id < 0 ? S("<closed>") : r.message;
}

class HardeningOnBackends : public ::testing::TestWithParam<TestBackend> {};
TARVIK_ON_EVERY_BACKEND(HardeningOnBackends);

} // namespace

TEST(Hardening, DeeplyNestedValuesAreRefusedBeforeTheyAreDecoded) {
    Served s;
    const quint16 port = s.net->port();
    const QByteArray deepArrays = callWithArgs(head(4, 1) + QByteArray(300000, '\x81') + head(0, 0));
    const QByteArray deepPacket = callWithArgs(packetArg(nestedPacket(300000)));
    const struct {
        const char* name;
        QByteArray message;
        bool greet;
        const char* answer;
    } cases[] = {
        // Before the handshake nothing but a small hello is read.
        {"nested arrays before hello", deepArrays, false, "消息过大"},
        {"nested packet before hello", deepPacket, false, "消息过大"},
        {"small call before hello", callWithArgs(head(4, 0)), false, "连接未握手"},
        {"nested hello", head(5, 2) + text("id") + QByteArray(5000, '\x81') + head(0, 0), false, "消息过大"},
        {"nested arrays", deepArrays, true, "消息过于复杂"},
        {"nested packet", deepPacket, true, "消息过于复杂"},
        {"nested tags", callWithArgs(head(4, 1) + QByteArray(3000, '\xc6') + head(0, 0)), true,
         "消息过于复杂"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString answer = answerTo(port, c.message, c.greet);
        EXPECT_TRUE(answer.startsWith(S(c.answer))) << answer.toStdString();
        EXPECT_TRUE(s.servesAnother());
    }
    // The decoders stop at a sane depth on their own too.
    const QByteArray deep = nestedPacket(100000);
    EXPECT_THROW(DataPacket::fromCbor(deep), DataSetError);
    EXPECT_NO_THROW(DataPacket::fromCbor(nestedPacket(8)));
}

TEST(Hardening, InflatingAndUnfinishedFramesStayWithinAMemoryBound) {
    // Bound: the server holds at most two large requests at once (each its raw message, at most
    // 64 MiB) and a receive budget; the attacks below must not raise this process's peak by more
    // than 300 MiB, and memory goes back afterwards.
    constexpr qint64 kBound = 300LL * 1024 * 1024;
    Served s([](NetServerOptions& o) { o.receiveBudget = 32LL * 1024 * 1024; });
    const quint16 port = s.net->port();
    // 64 MiB of tiny values from a frame of about 65 KB.
    QByteArray bomb;
    {
        const qint64 values = wire::kDefaultServerMaxMessage - 64;
        QByteArray message = head(5, 4) + text("id") + head(0, 2) + text("op") + text("call") +
                             text("method") + text("zxxx") + text("args") + head(4, values);
        message += QByteArray(values, '\0');
        bomb = wire::encodeFrame(message, 9);
    }
    ASSERT_LT(bomb.size(), 100 * 1024);

    const qint64 before = procStatus("VmRSS:");
    resetPeak();
    // Before the handshake it is refused unread; after it, two at once are refused after counting.
    {
        RawClient early(port);
        early.send(bomb);
        EXPECT_TRUE(early.answer().message.startsWith(S("消息过大")));
    }
    std::vector<std::unique_ptr<QThread>> attackers;
    std::atomic<int> refused{0};
    for (int i = 0; i < 2; ++i) {
        attackers.emplace_back(QThread::create([&] {
            RawClient raw(port);
            raw.sendMessage(hello());
            raw.answer();
            raw.send(bomb);
            if (raw.answer().message.startsWith(S("消息过于复杂"))) ++refused;
        }));
        attackers.back()->start();
    }
    // Sixteen frames that announce 64 MiB each and never finish.
    std::vector<std::unique_ptr<RawClient>> unfinished;
    for (int i = 0; i < 16; ++i) {
        unfinished.push_back(std::make_unique<RawClient>(port));
        unfinished.back()->sendMessage(hello());
        unfinished.back()->answer();
        QByteArray start(4, '\0');
        qToBigEndian(quint32(wire::kDefaultServerMaxMessage), start.data());
        unfinished.back()->send(start + QByteArray(256 * 1024, 'x'));
    }
    for (auto& t : attackers)
        t->wait();
    EXPECT_EQ(refused, 2);
    for (auto& u : unfinished)
        EXPECT_TRUE(u->answer().message.startsWith(S("消息不完整")));
    unfinished.clear();
    const qint64 peak = procStatus("VmHWM:");
    EXPECT_LT(peak - before, kBound) << "peak grew by " << (peak - before) / (1024 * 1024) << " MiB";
    EXPECT_TRUE(eventually([&] { return procStatus("VmRSS:") - before < 64LL * 1024 * 1024; }));
    EXPECT_TRUE(s.servesAnother());
}

TEST(Hardening, ConnectionCapAndTimeOutsKeepTheServerServing) {
    // Time-outs long enough that a busy machine still finishes a handshake and a first list in them.
    Served s([](NetServerOptions& o) {
        o.maxConnections = 8;
        o.handshakeTimeoutMs = 1500;
        o.idleTimeoutMs = 3000;
    });
    const quint16 port = s.net->port();
    // Eight connections that say nothing fill the server; the ninth hears why it is refused.
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 8; ++i)
        silent.push_back(std::make_unique<RawClient>(port));
    EXPECT_TRUE(eventually([&] { return s.net->activeConnections() == 8; }));
    auto refused = s.client();
    try {
        refused->getRecords(S("dsp_tmp"), S("select 1"), {});
        ADD_FAILURE() << "no refusal";
    } catch (const ConnectionError& e) {
        EXPECT_EQ(e.message(), S("应用服务器连接数已满，请稍后再试"));
    }
    // A silent handshake times out, and the server accepts again.
    for (auto& c : silent)
        EXPECT_TRUE(c->closedByServer());
    EXPECT_TRUE(eventually([&] { return s.net->activeConnections() == 0; }));
    auto c = s.client();
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);
    // An idle session is closed; the client notices and goes on over a new connection.
    EXPECT_TRUE(eventually([&] { return s.net->activeConnections() == 0; }));
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), S("select 2 as two"), {}).rows.size(), 1);
}

// A client that sends its requests without waiting for the answers between them gets each answer
// whole and in the order of its requests, as the answers of one worker after another reach it.
TEST(Hardening, RequestsSentAheadOfTheirAnswersAreAnsweredInTheirOrder) {
    Served s;
    RawClient raw(s.net->port());
    raw.sendMessage(hello());
    ASSERT_EQ(raw.answer().error, wire::ErrorKind::None);
    constexpr int kAhead = 40;
    QByteArray frames;
    for (int i = 0; i < kAhead; ++i) {
        wire::Request r;
        r.id = 2 + i;
        r.op = i % 2 ? wire::Op::Call : wire::Op::GetRecords;
        if (r.op == wire::Op::Call) {
            r.method = S("get_serverdate");
        } else {
            r.provider = S("dsp_tmp");
            r.commandText = S("select :n as n");
            r.params = {{S("n"), qint64(i)}};
        }
        frames += wire::encodeFrame(wire::encodeRequest(r));
    }
    raw.send(frames);
    // Read frame by frame: one read may bring several answers.
    wire::FrameReader answers(1 << 24);
    for (int i = 0; i < kAhead; ++i) {
        QByteArray body;
        while (!answers.next(&body)) {
            ASSERT_TRUE(raw.socket.waitForReadyRead(20000)) << "answer " << i << " did not come";
            const QByteArray bytes = raw.socket.readAll();
            answers.feed(bytes.constData(), bytes.size());
        }
        const wire::Response a = wire::decodeResponse(wire::decodeFrameBody(body, 1 << 24));
        ASSERT_EQ(a.id, 2 + i);
        EXPECT_EQ(a.error, wire::ErrorKind::None) << a.message.toStdString();
    }
}

// The receive budget a request holds goes back when its client leaves at once after the answer,
// before the server has turned to its connection again: later large requests are read as ever.
TEST(Hardening, ClientsThatLeaveRightAfterTheirAnswersGiveTheirReceiveBudgetBack) {
    constexpr qint64 kBudget = 1024 * 1024;
    Served s([](NetServerOptions& o) { o.receiveBudget = kBudget; });
    // Each request holds about 15 KB of the budget while it runs: together far more than all of it.
    const QString filler(15000, QLatin1Char('x'));
    for (int i = 0; i < 120; ++i) {
        auto c = s.client();
        c->setCallTimeout(20000);
        EXPECT_EQ(c->getRecords(S("dsp_tmp"), S("select length(:p) as n"), {{S("p"), filler}}).rows.size(), 1);
    }
    // A request of near a third of the budget (its reading chunk takes a quarter besides) is read
    // once nothing else holds the budget.
    auto last = s.client();
    last->setCallTimeout(20000);
    const QString large(300000, QLatin1Char('y'));
    const DataPacket p = last->getRecords(S("dsp_tmp"), S("select length(:p) as n"), {{S("p"), large}});
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows[0][0].toLongLong(), large.size());
}

TEST(Hardening, RunningOutOfFileDescriptorsDoesNotStopTheServer) {
    // A separate server process with few descriptors, flooded with more connections than it has.
    ServerProcess sp;
    ASSERT_TRUE(sp.start({S("--max-connections"), S("1000")}, [] {
        const rlimit r{192, 192};
        setrlimit(RLIMIT_NOFILE, &r);
    }));
    QProcess& server = sp.process;
    const quint16 port = sp.port;

    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 400; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        flood.back()->connectToHost(QHostAddress::LocalHost, port);
        flood.back()->waitForConnected(2000);
    }
    // Refused ones hear why; the server stays up.
    int told = 0;
    for (auto& f : flood) {
        f->waitForReadyRead(20);
        if (f->readAll().size() > 0) ++told;
    }
    EXPECT_GT(told, 0);
    EXPECT_EQ(server.state(), QProcess::Running);
    flood.clear();
    auto client = sp.client();
    SocketConnection& c = *client;
    EXPECT_TRUE(eventually([&] {
        try {
            return c.getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size() == 1;
        } catch (const Error&) {
            c.close();
            return false;
        }
    }));
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(20000));
}

TEST(Hardening, RepeatedWrongKeysAreSlowedDownPerAddress) {
    // Waits long enough that none runs out while the test is still trying, however slow the machine.
    Served s([](NetServerOptions& o) {
        o.freeKeyFailures = 3;
        o.keyWaitMs = 20000;
    });
    s.ts.server().setAccessKey(S("installation-key-1"));
    const quint16 port = s.net->port();
    int checked = 0, throttled = 0;
    for (int i = 0; i < 30; ++i) {
        RawClient raw(port);
        raw.sendMessage(hello("installation-key-x"));
        const QString m = raw.answer().message;
        if (m == S("访问密钥不正确")) ++checked;
        if (m == S("访问密钥错误次数过多，请稍后再试")) ++throttled;
    }
    // Only the free tries are checked at all.
    EXPECT_EQ(checked, 3);
    EXPECT_EQ(checked + throttled, 30);
    // Meanwhile even the right key waits from that address; another address is not held up.
    {
        RawClient raw(port);
        raw.sendMessage(hello("installation-key-1"));
        EXPECT_EQ(raw.answer().message, S("访问密钥错误次数过多，请稍后再试"));
    }
    RawClient other(port, QHostAddress(S("127.0.0.3")));
    other.sendMessage(hello("installation-key-1"));
    EXPECT_EQ(other.answer().error, wire::ErrorKind::None);
}

TEST(Hardening, PeerTextIsLoggedEscapedAndCut) {
    Served s;
    const QString forged = S("x\n2026-01-01 应用服务器已停止\r\x1b[31m") + QString(2000, QLatin1Char('y'));
    answerTo(s.net->port(), cbor({{S("id"), 2}, {S("op"), forged}}), true);
    answerTo(s.net->port(), cbor({{S("id"), 2}, {S("op"), forged}}), false);
    bool sawIt = false;
    for (const QString& line : s.lines()) {
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')) ||
                     line.contains(QChar(0x1b)))
            << line.toStdString();
        EXPECT_LE(line.size(), 301);
        sawIt = sawIt || line.contains(S("x\\n2026"));
    }
    EXPECT_TRUE(sawIt);
}

TEST_P(HardeningOnBackends, ATransactionNeverOutlivesItsRequest) {
    TestServer ts(GetParam());
    ts.exec(S("create table t (a integer)"));
    for (Transport transport : {Transport::InProcess, Transport::Socket}) {
        SCOPED_TRACE(transportName(transport));
        auto c = ts.connectOver(transport);
        for (const char* sql : {"begin", "begin transaction", "start transaction"}) {
            SCOPED_TRACE(sql);
            if (GetParam() == TestBackend::Sqlite && QByteArray(sql).startsWith("start")) continue;
            // SQLite leaves the transaction open, so the call fails; on PostgreSQL the statement runs
            // inside the call's own transaction and ends with it.
            QString message;
            try {
                c->execute(S("dsp_tmp"), S(sql), {});
            } catch (const ServerError& e) {
                message = e.message();
            }
            if (GetParam() == TestBackend::Sqlite) {
                EXPECT_EQ(message, S("事务必须在同一请求内结束，未结束的事务已回滚"));
            }
            // Nothing of it stays, and nobody waits for a lock it held.
            EXPECT_EQ(ts.scalar(S("select count(*) from t")).toInt(), 0);
            auto other = ts.connectOver(transport);
            EXPECT_EQ(other->execute(S("dsp_tmp"), S("insert into t values (2)"), {}), 1);
            EXPECT_EQ(other->execute(S("dsp_tmp"), S("delete from t"), {}), 1);
        }
    }
}

TEST_P(HardeningOnBackends, AStatementStopsWhenItsClientGoesAway) {
    TestServer ts(GetParam());
    ts.exec(S("create table t (a integer)"));
    auto c = ts.connectSocket();
    c->setCallTimeout(500);
    // Writes rows for far longer than the client waits.
    const QString slow = S(
        "insert into t with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
        "select x from c");
    EXPECT_THROW(c->execute(S("dsp_tmp"), slow, {}), ConnectionError);
    EXPECT_TRUE(eventually([&] { return ts.net().runningRequests() == 0; }));
    EXPECT_EQ(ts.scalar(S("select count(*) from t")).toInt(), 0);
    // The connection went back to work.
    c->setCallTimeout(20000);
    EXPECT_EQ(c->execute(S("dsp_tmp"), S("insert into t values (1)"), {}), 1);
}

TEST(Hardening, TerminationStopsARunningStatementPromptly) {
    ServerProcess sp;
    ASSERT_TRUE(sp.start());
    QProcess& server = sp.process;
    auto client = sp.client();
    SocketConnection& c = *client;
    c.execute(S("dsp_tmp"), S("create table t (a integer)"), {});
    std::unique_ptr<QThread> stopper(QThread::create([&] {
        QThread::msleep(500);
        ::kill(pid_t(server.processId()), SIGTERM);
    }));
    stopper->start();
    const QString slow = S(
        "insert into t with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
        "select x from c");
    EXPECT_THROW(c.execute(S("dsp_tmp"), slow, {}), Error);
    stopper->wait();
    // Well before the statement could have finished on its own.
    EXPECT_TRUE(server.waitForFinished(15000));
    EXPECT_EQ(server.exitCode(), 0);
    AppServer after(sp.db);
    EXPECT_EQ(after.openDatabase()->scalar(S("select count(*) from t")).toInt(), 0);
}

TEST(Hardening, TerminationStopsTheServerWhileSessionsWaitForAnUpgrade) {
    ServerProcess sp;
    ASSERT_TRUE(sp.start());
    QProcess& server = sp.process;
    auto holder = sp.client();
    holder->execute(S("dsp_tmp"), S("create table cssz (bh varchar(10), mc varchar(40))"), {});
    holder->getRecords(S("dsp_tmp"), S("exec sys_upgrade_begin"), {});
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (int i = 0; i < 24; ++i) {
        waiting.push_back(std::make_unique<RawClient>(sp.port));
        waiting.back()->sendMessage(hello());
        ASSERT_EQ(waiting.back()->answer().error, wire::ErrorKind::None);
        wire::Request r;
        r.id = 2;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_tmp");
        r.commandText = S("exec sys_upgrade_begin");
        waiting.back()->sendMessage(wire::encodeRequest(r));
    }
    QThread::msleep(300);
    ::kill(pid_t(server.processId()), SIGTERM);
    // Well within the grace period a service manager gives it, however long they would wait.
    EXPECT_TRUE(server.waitForFinished(15000));
    EXPECT_EQ(server.exitCode(), 0);
}

TEST(Hardening, AnInterruptedInitLeavesNothingInTheWay) {
    QTemporaryDir dir;
    const QString db = dir.filePath(S("new.db"));
    QProcess init;
    init.setProgram(QStringLiteral(TARVIK_APPSERVER_EXE));
    init.setArguments({S("--db"), db, S("--init"), S("--demo")});
    init.start();
    ASSERT_TRUE(init.waitForStarted(10000));
    // Killed while it builds (the file it builds in has appeared).
    const QString building = QStringLiteral("%1.init-%2").arg(db).arg(init.processId());
    EXPECT_TRUE(eventually([&] { return QFileInfo::exists(building) || init.state() != QProcess::Running; }));
    ::kill(pid_t(init.processId()), SIGKILL);
    init.waitForFinished(10000);
    EXPECT_FALSE(QFileInfo::exists(db));
    // The next run is not refused, and clears what the killed one left.
    QProcess again;
    again.start(QStringLiteral(TARVIK_APPSERVER_EXE), {S("--db"), db, S("--init")});
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(db));
    EXPECT_TRUE(QDir(dir.path()).entryList({S("*.init-*")}, QDir::Files).isEmpty());
}

TEST_P(HardeningOnBackends, IdleClientsShareAFewDatabaseConnections) {
    TestServer ts(GetParam());
    ts.server().setMaxDatabaseConnections(6);
    // The server's own count, and on PostgreSQL the database's: a backend whose connection was
    // closed is listed until it has exited, so that count is given a moment to settle.
    const auto serverConnections = [&] {
        const int own = ts.server().openDatabaseConnections();
        if (GetParam() != TestBackend::Postgres) return own;
        const auto listed = [&] {
            return ts.scalar(S("select count(*) from pg_stat_activity where datname = current_database()"))
                       .toInt() -
                   1;
        };
        QDeadlineTimer settle(3000);
        int n = listed();
        while (n > 6 && !settle.hasExpired()) {
            QThread::msleep(50);
            n = listed();
        }
        return std::max(own, n);
    };
    std::vector<std::unique_ptr<SocketConnection>> clients;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(ts.connectSocket());
        ASSERT_EQ(clients.back()->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);
    }
    EXPECT_LE(serverConnections(), 6);
    // Many at once wait their turn for a connection.
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<int> done{0};
    for (int t = 0; t < 32; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            if (clients[size_t(t)]->getRecords(S("dsp_tmp"), S("select 2 as two"), {}).rows.size() == 1)
                ++done;
        }));
        threads.back()->start();
    }
    for (auto& th : threads)
        th->wait();
    EXPECT_EQ(done, 32);
    EXPECT_LE(serverConnections(), 6);
}

TEST_P(HardeningOnBackends, ManyWritersAtOnceAllSave) {
    TestServer ts(GetParam());
    ts.exec(S("create table klb (zyh varchar(20) primary key, sl int)"));
    const DataPacket p = ts.connect()->getRecords(S("dsp_klb"), S("select * from klb where 1=0"), {});
    constexpr int kWriters = 64, kSaves = 3, kRows = 300;
    std::vector<QString> failures(kWriters);
    std::vector<std::unique_ptr<QThread>> threads;
    const quint16 port = ts.net().port();
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back(QThread::create([&, w] {
            try {
                SocketConnection c(QString::fromLatin1(kMainServerObject));
                c.setAddress(S("127.0.0.1"));
                c.setPort(port);
                for (int s = 0; s < kSaves; ++s) {
                    DeltaPacket d;
                    d.fields = p.fields;
                    d.tableName = p.tableName;
                    for (int i = 0; i < kRows; ++i) {
                        RowChange ch;
                        ch.kind = RowChange::Insert;
                        ch.newValues = {QStringLiteral("W%1-%2-%3").arg(w).arg(s).arg(i), qint64(i)};
                        ch.changed = {true, true};
                        d.changes << ch;
                    }
                    const ApplyResult r = c.applyUpdates(S("dsp_klb"), S("select * from klb"), d, 0);
                    if (!r.committed) throw ServerError(r.errors.value(0).message);
                }
            } catch (const std::exception& e) {
                failures[size_t(w)] = QString::fromUtf8(e.what());
            }
        }));
        threads.back()->start();
    }
    for (auto& th : threads)
        th->wait();
    for (const QString& f : failures)
        EXPECT_TRUE(f.isEmpty()) << f.toStdString();
    EXPECT_EQ(ts.scalar(S("select count(*) from klb")).toInt(), kWriters * kSaves * kRows);
}

TEST(Hardening, TheDatabasePasswordStaysOutOfSight) {
    const std::vector<TestBackend> backends = testBackends();
    if (std::find(backends.begin(), backends.end(), TestBackend::Postgres) == backends.end())
        GTEST_SKIP() << "no PostgreSQL";
    TestServer ts(TestBackend::Postgres);
    QUrl url(ts.databasePath());
    url.setPassword(S("Pw-In-Url-7731"));
    QTemporaryDir dir;
    QFile file(dir.filePath(S("db.pw")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Pw-From-File-5519\n");
    file.close();
    QProcess server;
    server.setProgram(QStringLiteral(TARVIK_APPSERVER_EXE));
    server.setArguments(
        {S("--db"), url.toString(), S("--db-password-file"), file.fileName(), S("--port"), S("0")});
    server.start();
    ASSERT_TRUE(server.waitForStarted(10000));
    ASSERT_TRUE(server.waitForReadyRead(20000));
    QByteArray seen = server.readLine();
    EXPECT_TRUE(seen.contains("应用服务器已启动")) << seen.toStdString();
    // Other local users read a process's arguments.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(server.processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    seen += cmdline.readAll();
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(20000));
    seen += server.readAll() + server.readAllStandardError();
    EXPECT_FALSE(seen.contains("Pw-")) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QUrl(ts.databasePath()).host().toUtf8()));
}

TEST(Hardening, RunHandsTheClientArgumentsOverWithoutShowingThem) {
    // The hand-over at the top of ./run, followed by what a long-lived script would show.
    QFile run(QStringLiteral(TARVIK_SOURCE_DIR "/run"));
    ASSERT_TRUE(run.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(run.readAll());
    const qsizetype from = text.indexOf(S("set -euo pipefail"));
    const qsizetype to = text.indexOf(S("cd \"$(dirname \"$0\")\""));
    ASSERT_TRUE(from >= 0 && to > from);
    QTemporaryDir dir;
    QFile script(dir.filePath(S("handover")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/usr/bin/env bash\n" + text.mid(from, to - from) +
                  "tr '\\0' ' ' </proc/$$/cmdline; echo\nprintf '[%s]' \"${CLIENT_ARGS[@]}\"\n")
                     .toUtf8());
    script.close();
    QProcess p;
    p.start(S("bash"), {script.fileName(), S("100001"), S("kvqt9999"), S("管理员"), S("Pw-Auto 4411"), S(""),
                        S("CLJS")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(out.size(), 2) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(out[0].contains(S("Pw-Auto"))) << out[0].toStdString();
    EXPECT_EQ(out[1], S("[100001][kvqt9999][管理员][Pw-Auto 4411][][CLJS]"));
}

TEST(RunScript, BuildsWithTheJobsItIsGivenLikeTheTestCommand) {
    // ./run's build step, with a cmake that only tells how it was called: TARVIK_JOBS caps the
    // parallel jobs as it does for ./test (a 2-core machine would otherwise be asked for nproc).
    QFile run(QStringLiteral(TARVIK_SOURCE_DIR "/run"));
    ASSERT_TRUE(run.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(run.readAll());
    const qsizetype from = text.indexOf(S("BUILD_DIR="));
    const qsizetype build = text.indexOf(S("cmake --build"), from);
    ASSERT_TRUE(from >= 0 && build > from);
    const qsizetype to = text.indexOf(QLatin1Char('\n'), build);
    QTemporaryDir dir;
    QFile stub(dir.filePath(S("cmake")));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\necho \"cmake $*\"\n");
    stub.close();
    stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    QFile script(dir.filePath(S("buildstep")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/usr/bin/env bash\nset -euo pipefail\n" + text.mid(from, to - from) + "\n").toUtf8());
    script.close();
    const auto buildLine = [&](const QString& jobs) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("PATH"), dir.path() + S(":") + env.value(S("PATH")));
        if (jobs.isEmpty()) env.remove(S("TARVIK_JOBS"));
        else env.insert(S("TARVIK_JOBS"), jobs);
        p.setProcessEnvironment(env);
        p.start(S("bash"), {script.fileName()});
        p.waitForFinished(20000);
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            if (line.startsWith(S("cmake --build"))) return line;
        return QString();
    };
    EXPECT_TRUE(buildLine(S("2")).contains(S(" -j 2 "))) << buildLine(S("2")).toStdString();
    const QString unset = buildLine(QString());
    EXPECT_TRUE(QRegularExpression(S(" -j [1-9][0-9]* ")).match(unset).hasMatch()) << unset.toStdString();
}
