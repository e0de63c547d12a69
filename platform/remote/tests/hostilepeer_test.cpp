// The socket server against what a hostile or careless peer sends: texts that no statement reader
// may loop on, batches that try to end their own transaction, saves repeated after a restart or
// under a reused id, lists whose readers stall, silent connections, frames of many tiny values, and
// a server short of descriptors.
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/procedures/schemaupgrade.h"
#include "platform/data/errors.h"
#include "platform/remote/socketconnection.h"
#include "platform/remote/tests/rawclient.h"
#include "platform/remote/wire.h"
#include "platform/text/passwordcipher.h"
#include "testing/testparams.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvik;

namespace {

// A listener with options of the test's own on a test server of the given backend.
struct Listening {
    TestServer ts;
    NetServerOptions options;
    std::unique_ptr<NetServer> net;

    explicit Listening(TestBackend backend, const std::function<void(NetServerOptions&)>& tune = {})
        : ts(backend) {
        options.port = 0;
        options.frameTimeoutMs = 500;
        if (tune) tune(options);
        net = std::make_unique<NetServer>(ts.server(), options);
        net->start();
    }
    std::unique_ptr<SocketConnection> client() {
        auto c = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
        c->setAddress(S("127.0.0.1"));
        c->setPort(net->port());
        return c;
    }
    bool servesAnother() {
        try {
            return client()->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size() == 1;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return false;
        }
    }
};

QString serverError(const std::function<void()>& call) {
    try {
        call();
    } catch (const ServerError& e) {
        return e.message();
    }
    return S("<no error>");
}

QByteArray cborHead(quint8 major, quint64 n) {
    const char m = char(major << 5);
    if (n < 24) return QByteArray(1, char(m | char(n)));
    char b[4];
    qToBigEndian(quint32(n), b);
    return QByteArray(1, char(m | 26)) + QByteArray(b, 4);
}
QByteArray cborText(const char* s) {
    return cborHead(3, qstrlen(s)) + QByteArray(s);
}

// A peer on a plain blocking socket: it sends only what the network takes within a moment, so that
// nothing it has not sent waits in this process's memory.
struct BlockingPeer {
    int fd = -1;
    explicit BlockingPeer(quint16 port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        const timeval wait{0, 50 * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    }
    ~BlockingPeer() { ::close(fd); }
    // One send: all of it, or what went out before the send time-out.
    void sendSome(const QByteArray& bytes) { (void)::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }
    // The next answer's message ("" for none within 20 s).
    QString answerText() {
        const timeval wait{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        QByteArray buf;
        char part[4096];
        for (;;) {
            if (buf.size() >= wire::kHeaderSize &&
                buf.size() >= wire::kHeaderSize + qsizetype(wire::frameLength(buf.constData())))
                return wire::decodeResponse(
                           wire::decodeFrameBody(buf.mid(wire::kHeaderSize, wire::frameLength(buf.constData())),
                                                 1 << 20))
                    .message;
            const ssize_t n = ::recv(fd, part, sizeof part, 0);
            if (n <= 0) return QString();
            buf.append(part, n);
        }
    }
    bool greet() {
        sendSome(wire::encodeFrame(hello()));
        return answerText().isEmpty(); // an accepted hello carries no message
    }
};

class HostilePeer : public ::testing::TestWithParam<TestBackend> {};

// A table for the paging procedures, with one row.
void makePagedTable(TestServer& ts) {
    ts.exec(S("create table czy_probe (czydm varchar(10) primary key, mc varchar(20))"));
    ts.exec(S("insert into czy_probe values ('1', 'a')"));
}
TARVIK_ON_EVERY_BACKEND(HostilePeer);

} // namespace

TEST_P(HostilePeer, TextNoStatementReaderCanFinishIsRefusedPromptly) {
    TestServer ts(GetParam());
    makePagedTable(ts);
    auto c = ts.connectSocket();
    c->setCallTimeout(20000);
    // Digits that are no ASCII digits in a paging condition.
    for (const char* where : {"czydm = １", "czydm = 1１", "czydm = ٣", "czydm > ２ or czydm = 1"}) {
        SCOPED_TRACE(where);
        const QString sql = S("exec UP_GetRecordByPage 'czy_probe', 'czydm', 1, 10, '*', '', '%1'").arg(S(where));
        EXPECT_TRUE(serverError([&] { c->getRecords(S("dsp_tmp"), sql, {}); }).startsWith(S("分页条件")));
    }
    const QString plain = S("exec UP_GetRecordByPage 'czy_probe', 'czydm', 1, 10, '*', '', 'czydm = ''1'''");
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), plain, {}).rows.size(), 1);
    // A NUL anywhere in SQL text.
    for (const QString& sql : {QString(QChar(0)), S("select 1 as one;") + QChar(0),
                               S("select 1 as one") + QChar(0) + S("delete from czy_probe"),
                               S("delete from czy_probe where czydm = '") + QChar(0) + S("'")}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(serverError([&] { c->getRecords(S("dsp_tmp"), sql, {}); }), S("SQL 文本中不能含有空字符"));
        EXPECT_EQ(serverError([&] { c->execute(S("dsp_tmp"), sql, {}); }), S("SQL 文本中不能含有空字符"));
    }
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_probe")).toInt(), 1);
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);
}

TEST_P(HostilePeer, ABatchThatEndsItsTransactionKeepsNothing) {
    TestServer ts(GetParam());
    ts.exec(S("create table t (a varchar(10) primary key)"));
    auto c = ts.connectSocket();
    const auto statement = [](const QString& sql) { return QVariant(QVariantList{sql, QVariantList{}}); };
    for (const char* control : {"commit", "end", "rollback", "begin", "savepoint s1", "release s1",
                                "-- note\n COMMIT", "start transaction"}) {
        SCOPED_TRACE(control);
        // SQLite does not know the words at all.
        if (GetParam() == TestBackend::Sqlite && QByteArray(control).startsWith("start")) continue;
        QVariantList args{QVariantList{statement(S("insert into t values ('1')")), statement(S(control)),
                                       statement(S("insert into t values ('2')"))}};
        EXPECT_EQ(c->call(S("ExcSqlBatch"), args).toString(), S("事务中不能执行开始或结束事务的语句"));
        EXPECT_EQ(ts.scalar(S("select count(*) from t")).toInt(), 0);
        // The same inside one statement text.
        EXPECT_EQ(serverError([&] {
                      c->execute(S("dsp_tmp"),
                                 S("insert into t values ('1'); %1; insert into t values ('2')").arg(S(control)), {});
                  }),
                  S("事务中不能执行开始或结束事务的语句"));
        EXPECT_EQ(ts.scalar(S("select count(*) from t")).toInt(), 0);
    }
    QVariantList args{QVariantList{statement(S("insert into t values ('1')")),
                                   statement(S("insert into t values ('2')"))}};
    EXPECT_EQ(c->call(S("ExcSqlBatch"), args).toString(), S("1"));
    EXPECT_EQ(ts.scalar(S("select count(*) from t")).toInt(), 2);
}

TEST_P(HostilePeer, EmptyBlobsTravelInLists) {
    TestServer ts(GetParam());
    ts.exec(S("create table b (k integer primary key, v blob)"));
    ts.db().exec(S("insert into b values (1, ?1)"), {QByteArray("")});
    ts.db().exec(S("insert into b values (2, ?1)"), {QByteArray("ab")});
    auto c = ts.connectSocket();
    const DataPacket p = c->getRecords(S("dsp_tmp"), S("select k, v from b order by k"), {});
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_TRUE(p.rows[0][1].toByteArray().isEmpty());
    EXPECT_EQ(p.rows[1][1].toByteArray(), QByteArray("ab"));
}

TEST_P(HostilePeer, ASaveIdIsKeptWithTheSaveAcrossARestartAndNotReused) {
    TestServer ts(GetParam());
    ts.exec(S("create table klb (zyh varchar(20) primary key, sl int)"));
    const DataPacket p = ts.connect()->getRecords(S("dsp_klb"), S("select * from klb where 1=0"), {});
    const auto save = [&](quint16 port, const char* key) {
        wire::Request r;
        r.id = 2;
        r.op = wire::Op::ApplyUpdates;
        r.provider = S("dsp_klb");
        r.commandText = S("select * from klb");
        r.delta.fields = p.fields;
        r.delta.tableName = p.tableName;
        RowChange ch;
        ch.kind = RowChange::Insert;
        ch.newValues = {S(key), qint64(1)};
        ch.changed = {true, true};
        r.delta.changes << ch;
        r.maxErrors = 0;
        r.applyId = S("save-7f3a");
        RawClient raw(port);
        raw.sendMessage(hello());
        EXPECT_EQ(raw.answer().error, wire::ErrorKind::None);
        raw.sendMessage(wire::encodeRequest(r));
        return raw.answer();
    };
    const quint16 first = ts.net().port();
    wire::Response r = save(first, "K1");
    ASSERT_EQ(r.error, wire::ErrorKind::None) << r.message.toStdString();
    EXPECT_TRUE(wire::toApplyResult(r.result).committed);
    // The same id with other content, on the same server.
    r = save(first, "K2");
    EXPECT_EQ(r.error, wire::ErrorKind::Server);
    EXPECT_EQ(r.message, S("保存标识 save-7f3a 已用于另一次内容不同的保存"));
    {
        // A server started anew on the same database hears the repeat and the reuse.
        AppServer again(ts.databasePath());
        NetServerOptions options;
        options.port = 0;
        NetServer net(again, options);
        net.start();
        r = save(net.port(), "K1");
        ASSERT_EQ(r.error, wire::ErrorKind::None) << r.message.toStdString();
        EXPECT_TRUE(wire::toApplyResult(r.result).committed);
        r = save(net.port(), "K2");
        EXPECT_EQ(r.message, S("保存标识 save-7f3a 已用于另一次内容不同的保存"));
    }
    EXPECT_EQ(ts.scalar(S("select count(*) from klb")).toInt(), 1);
    EXPECT_EQ(ts.scalar(S("select zyh from klb")).toString(), S("K1"));
}

TEST_P(HostilePeer, ListsWhoseReadersStallHoldNoWorker) {
    Listening s(GetParam(), [](NetServerOptions& o) {
        o.workers = 4;
        o.writeStallMs = 2000;
    });
    // Far more than the sockets and the server's send queue hold; poorly compressible.
    s.ts.db().execScript(GetParam() == TestBackend::Sqlite
                             ? S("create table big as with recursive c(x) as (select 1 union all select x + 1 "
                                 "from c where x < 200000) select x, hex(randomblob(96)) as h from c")
                             : S("create table big as select x, md5(random()::text) || md5(random()::text) || "
                                 "md5(random()::text) || md5(random()::text) || md5(random()::text) || "
                                 "md5(random()::text) as h from generate_series(1, 200000) as x"));
    const QString big = S("select * from big");
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(std::make_unique<RawClient>(s.net->port()));
        stalled.back()->socket.setReadBufferSize(4096);
        stalled.back()->socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 8192);
        stalled.back()->sendMessage(hello());
        ASSERT_EQ(stalled.back()->answer().error, wire::ErrorKind::None);
        wire::Request r;
        r.id = 2;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_tmp");
        r.commandText = big;
        stalled.back()->sendMessage(wire::encodeRequest(r));
    }
    ASSERT_TRUE(eventually([&] { return s.net->runningRequests() == 4; }));
    // Served while the stalled lists still hold their connections (they are dropped only once
    // their readers have taken nothing for a while).
    EXPECT_TRUE(s.servesAnother());
    EXPECT_GE(s.net->activeConnections(), 4);
    // Then they are dropped, and their statements end.
    EXPECT_TRUE(eventually([&] { return s.net->activeConnections() == 0 && s.net->runningRequests() == 0; }));
    EXPECT_TRUE(s.servesAnother());
}

// Lists whose readers stall, of sessions that need no login, give way to other sessions once those
// wait: for a database connection (every one held by a stalled list) or for a worker (every one
// waiting for a stalled reader). The stalled sessions stay.
TEST_P(HostilePeer, ListsWhoseReadersStallGiveWayToOtherSessions) {
    const struct {
        const char* name;
        int workers, connections, stalled;
    } cases[] = {{"connections", 4, 2, 2}, {"workers", 2, 24, 6}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Listening s(GetParam(), [&](NetServerOptions& o) {
            o.workers = k.workers;
            o.writeStallMs = 10 * 60 * 1000;
            o.listYieldMs = 300;
        });
        s.ts.server().setMaxDatabaseConnections(k.connections);
        s.ts.db().execScript(GetParam() == TestBackend::Sqlite
                                 ? S("create table big as with recursive c(x) as (select 1 union all select x + 1 "
                                     "from c where x < 200000) select x, hex(randomblob(96)) as h from c")
                                 : S("create table big as select x, md5(random()::text) || md5(random()::text) || "
                                     "md5(random()::text) || md5(random()::text) || md5(random()::text) || "
                                     "md5(random()::text) as h from generate_series(1, 200000) as x"));
        std::vector<std::unique_ptr<RawClient>> stalled;
        for (int i = 0; i < k.stalled; ++i) {
            stalled.push_back(std::make_unique<RawClient>(s.net->port()));
            stalled.back()->socket.setReadBufferSize(4096);
            stalled.back()->socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 8192);
            stalled.back()->sendMessage(hello());
            ASSERT_EQ(stalled.back()->answer().error, wire::ErrorKind::None);
            wire::Request r;
            r.id = 2;
            r.op = wire::Op::GetRecords;
            r.provider = S("dsp_tmp");
            r.commandText = S("select * from big");
            stalled.back()->sendMessage(wire::encodeRequest(r));
        }
        ASSERT_TRUE(eventually([&] { return s.net->runningRequests() >= std::min({k.stalled, k.connections, k.workers}); }));
        QThread::msleep(500); // the stalled lists have waited their while
        auto fresh = s.client();
        fresh->setCallTimeout(15000);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(
                fresh->getRecords(S("dsp_tmp"), S("select count(*) as n from big"), {}).rows.value(0).value(0).toInt(),
                200000);
        EXPECT_EQ(s.net->activeConnections(), k.stalled + 1);
        // The lists that gave way end (their workers see it as they next step); those still waiting
        // for their readers are in nobody's way.
        EXPECT_TRUE(eventually([&] { return s.net->runningRequests() < k.stalled; }))
            << s.net->runningRequests() << " running";
        EXPECT_EQ(s.ts.server().callsWaitingForConnections(), 0);
    }
}

// Before its login a session reads the login form's few rows: a list of rows of its own making (a
// cross join, a recursive expression) ends early, so that its reader stalling holds no worker.
TEST_P(HostilePeer, ListsBeforeTheLoginStallNothing) {
    Listening s(GetParam(), [](NetServerOptions& o) { o.workers = 2; });
    s.ts.exec(S("create table jxsk (jxsh varchar(10), jxsjc varchar(40))"));
    s.ts.exec(GetParam() == TestBackend::Sqlite
                  ? S("insert into jxsk with recursive c(x) as (select 1 union all select x + 1 from c where x < "
                      "400) select 100000 + x, 'dealer' from c")
                  : S("insert into jxsk select 100000 + x, 'dealer' from generate_series(1, 400) as x"));
    s.ts.server().setLoginRequired(true);
    const QString cross = S("select a.jxsh, b.jxsh as b, c.jxsh as c from jxsk a, jxsk b, jxsk c");
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 8; ++i) {
        stalled.push_back(std::make_unique<RawClient>(s.net->port()));
        stalled.back()->socket.setReadBufferSize(4096);
        stalled.back()->socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 8192);
        stalled.back()->sendMessage(hello());
        ASSERT_EQ(stalled.back()->answer().error, wire::ErrorKind::None);
        wire::Request r;
        r.id = 2;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_tmp");
        r.commandText = cross;
        stalled.back()->sendMessage(wire::encodeRequest(r));
    }
    auto fresh = s.client();
    fresh->setCallTimeout(10000);
    EXPECT_EQ(fresh->getRecords(S("dsp_tmp"), S("select count(*) as n from jxsk"), {}).rows.value(0).value(0).toInt(),
              400);
    EXPECT_TRUE(eventually([&] { return s.net->runningRequests() == 0; }));
    // PostgreSQL hands over no row before its result is complete: there the time limit ends it.
    const QString ended = serverError([&] { fresh->getRecords(S("dsp_tmp"), cross, {}); });
    EXPECT_TRUE(ended == S("登录前的列表不能超过 5000 行") ||
                (GetParam() == TestBackend::Postgres && ended.contains(S("时间限制"))))
        << ended.toStdString();
    EXPECT_EQ(serverError([&] {
                  fresh->getRecords(S("dsp_tmp"),
                                    S("with recursive c(x) as (select 1 union all select x + 1 from c) "
                                      "select x from c"),
                                    {});
              }),
              S("请先登录"));
    // A count of such rows stops at a short limit.
    EXPECT_TRUE(serverError([&] {
                    fresh->getRecords(S("dsp_tmp"),
                                      S("select count(*) as n from jxsk a, jxsk b, jxsk c, jxsk d"), {});
                }).contains(S("时间限制")));
}

// Sessions that wait for another's upgrade wait holding no worker and no database connection; they
// go on as soon as the holder's session ends, and give up after a while when it does not.
TEST_P(HostilePeer, SessionsWaitingForAnUpgradeHoldNoWorkerAndNeverWaitLong) {
    setUpgradeWaitLimit(3000);
    struct Restore {
        ~Restore() { setUpgradeWaitLimit(60 * 1000); }
    } restore;
    Listening s(GetParam(), [](NetServerOptions& o) { o.workers = 2; });
    s.ts.server().setMaxDatabaseConnections(4);
    s.ts.exec(S("create table cssz (bh varchar(10), mc varchar(40))"));
    auto holder = s.client();
    holder->getRecords(S("dsp_tmp"), S("exec sys_upgrade_begin"), {});
    const auto begin = [&](RawClient& c) {
        c.sendMessage(hello());
        ASSERT_EQ(c.answer().error, wire::ErrorKind::None);
        wire::Request r;
        r.id = 2;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_tmp");
        r.commandText = S("exec sys_upgrade_begin");
        c.sendMessage(wire::encodeRequest(r));
    };
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (int i = 0; i < 8; ++i) {
        waiting.push_back(std::make_unique<RawClient>(s.net->port()));
        begin(*waiting.back());
    }
    ASSERT_TRUE(eventually([&] { return s.net->runningRequests() == 8; }));
    // Served while more sessions wait than there are workers and database connections.
    auto fresh = s.client();
    fresh->setCallTimeout(10000);
    EXPECT_EQ(fresh->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);
    // The holder goes: one of them takes the upgrade at once, the others give up after the limit.
    holder.reset();
    int began = 0, refused = 0;
    for (auto& c : waiting) {
        const wire::Response r = c->answer();
        if (r.error == wire::ErrorKind::None) ++began;
        else if (r.message == S("另一工作站正在升级数据库，请稍后再试")) ++refused;
    }
    EXPECT_EQ(began, 1);
    EXPECT_EQ(refused, 7);
    EXPECT_TRUE(s.servesAnother());
}

// Sessions that completed their handshake and say nothing more fill only their address's share;
// those that logged in are counted apart, with a share of their own.
TEST(HostilePeerConnections, SessionsOfOneAddressAreLimitedWithAndWithoutALogin) {
    Listening s(TestBackend::Sqlite, [](NetServerOptions& o) {
        o.maxConnections = 64;
        o.maxLoginWaitsPerAddress = 6;
        o.maxSessionsPerAddress = 2;
    });
    s.ts.exec(S("create table jxsk (jxsh varchar(10), jxsjc varchar(40), zt char(1)); "
                "create table czygn_jxs (bmdm varchar(10), czydm varchar(10), gndm varchar(10)); "
                "create table czy_jxs (jxsh varchar(10), fgsh varchar(10), czydm varchar(10), czymc varchar(20), "
                "czyzw varchar(20), czymm varchar(64), mmxgrq varchar(8), zt char(1)); "
                "insert into jxsk values ('100001', 'dealer', '1')"));
    s.ts.exec(S("insert into czy_jxs values ('100001', '', '0001', 'seller', '', '%1', '', '1')")
                  .arg(EncryptToHex(S("123456"))));
    s.ts.server().setLoginRequired(true);
    const QHostAddress other(S("127.0.0.2"));
    const auto greet = [&](RawClient& c) {
        c.sendMessage(hello());
        return c.answer();
    };
    const auto login = [&](RawClient& c) {
        wire::Request r;
        r.id = 3;
        r.op = wire::Op::Call;
        r.method = S("Login");
        r.args = QVariantList{S("100001"), S(""), S("seller"), S("123456"), S(""), S(""), S("")};
        c.sendMessage(wire::encodeRequest(r));
        return c.answer();
    };
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 6; ++i) {
        silent.push_back(std::make_unique<RawClient>(s.net->port(), other));
        ASSERT_EQ(greet(*silent.back()).error, wire::ErrorKind::None) << i;
    }
    RawClient refused(s.net->port(), other);
    EXPECT_EQ(greet(refused).message, S("来自本地址的未登录会话过多，请稍后再试"));
    EXPECT_TRUE(refused.closedByServer());
    // Another address is served meanwhile.
    EXPECT_TRUE(s.servesAnother());
    // A session that logs in leaves the share of those without a login, up to the logged-in share.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(login(*silent[size_t(i)]).result.toString(), S("0")) << i;
        RawClient next(s.net->port(), other);
        EXPECT_EQ(greet(next).error, wire::ErrorKind::None) << i;
    }
    EXPECT_EQ(login(*silent[2]).message, S("来自本地址的会话过多，请稍后再试"));
    EXPECT_TRUE(silent[2]->closedByServer());
}

TEST(HostilePeerConnections, SilentConnectionsOfOneAddressLeaveRoomForOthers) {
    Listening s(TestBackend::Sqlite, [](NetServerOptions& o) {
        o.maxConnections = 16;
        o.maxHandshakesPerAddress = 4;
    });
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 24; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        ASSERT_TRUE(silent.back()->bind(QHostAddress(S("127.0.0.2"))));
        silent.back()->connectToHost(QHostAddress::LocalHost, s.net->port());
        ASSERT_TRUE(silent.back()->waitForConnected(5000));
    }
    EXPECT_TRUE(eventually([&] {
        int open = 0;
        for (auto& c : silent) {
            c->waitForReadyRead(1);
            open += c->state() == QAbstractSocket::ConnectedState;
        }
        return open == 4;
    }));
    EXPECT_LE(s.net->activeConnections(), 4);
    EXPECT_TRUE(s.servesAnother());
}

TEST(HostilePeerConnections, FramesOfManyTinyValuesWaitTheirTurn) {
    // Small frames, each a call with 200,000 empty arrays: decoded, each takes tens of megabytes.
    // One at a time is decoded here; the others wait without holding a worker.
    Listening s(TestBackend::Sqlite, [](NetServerOptions& o) {
        o.workers = 4;
        o.largeRequests = 1;
    });
    constexpr qint64 kValues = 200000;
    const QByteArray message = cborHead(5, 4) + cborText("id") + cborHead(0, 2) + cborText("op") +
                               cborText("call") + cborText("method") + cborText("nosuchmethod") +
                               cborText("args") + cborHead(4, kValues) + QByteArray(kValues, '\x80');
    const QByteArray frame = wire::encodeFrame(message, 9);
    ASSERT_LT(frame.size(), 4096);
    std::vector<std::unique_ptr<RawClient>> senders;
    for (int i = 0; i < 6; ++i) {
        senders.push_back(std::make_unique<RawClient>(s.net->port()));
        senders.back()->sendMessage(hello());
        ASSERT_EQ(senders.back()->answer().error, wire::ErrorKind::None);
        senders.back()->send(frame);
    }
    EXPECT_TRUE(s.servesAnother());
    int most = 0;
    ASSERT_TRUE(eventually([&] {
        most = std::max(most, s.net->runningRequests());
        int answered = 0;
        for (auto& c : senders) {
            c->socket.waitForReadyRead(0);
            answered += c->socket.bytesAvailable() > 0;
        }
        return answered == int(senders.size());
    }));
    EXPECT_EQ(most, 1);
    for (auto& c : senders)
        EXPECT_EQ(c->answer().error, wire::ErrorKind::Server);
}

// Decoded, an empty array takes far more than its byte: a request holds at most a budget of values
// that counts each array as several, and the requests decoded at once over all connections share
// another, whatever their bytes.
TEST(HostilePeerConnections, FramesOfManyEmptyArraysAreCountedByTheirValues) {
    Listening s(TestBackend::Sqlite, [](NetServerOptions& o) {
        o.workers = 8;
        o.largeRequests = 64;
        o.decodeItems = wire::kDefaultServerMaxItems;
    });
    const auto arrays = [](qint64 n) {
        const QByteArray message = cborHead(5, 4) + cborText("id") + cborHead(0, 2) + cborText("op") +
                                   cborText("call") + cborText("method") + cborText("getdate") +
                                   cborText("args") + cborHead(4, n) + QByteArray(n, '\x80');
        return wire::encodeFrame(message, 9);
    };
    const QByteArray million = arrays(1000000);
    ASSERT_LT(million.size(), 2048);
    std::vector<std::unique_ptr<RawClient>> senders;
    for (int i = 0; i < 8; ++i) {
        senders.push_back(std::make_unique<RawClient>(s.net->port()));
        senders.back()->sendMessage(hello());
        ASSERT_EQ(senders.back()->answer().error, wire::ErrorKind::None);
        senders.back()->send(million);
    }
    for (auto& c : senders)
        EXPECT_EQ(c->answer().message, S("消息过于复杂"));
    // Each within its own budget, but one at a time within that of all connections: while a
    // request of nearly a budget's values waits (for an upgrade under way), another waits undecoded,
    // and small ones go on.
    senders.clear();
    s.ts.exec(S("create table cssz (bh varchar(10), mc varchar(40))"));
    auto holder = s.client();
    holder->getRecords(S("dsp_tmp"), S("exec sys_upgrade_begin"), {});
    const qint64 n = wire::kDefaultServerMaxItems / wire::kContainerItems - 64;
    const QByteArray waiting = wire::encodeFrame(
        cborHead(5, 5) + cborText("id") + cborHead(0, 2) + cborText("op") + cborText("getRecords") +
            cborText("provider") + cborText("dsp_tmp") + cborText("sql") + cborText("exec sys_upgrade_begin") +
            cborText("params") + cborHead(4, 1) + cborHead(4, 2) + cborText("p") + cborHead(4, n) +
            QByteArray(n, '\x80'),
        9);
    // The second is sent once the first holds its share, so that they are read in that order.
    for (const QByteArray& frame : {waiting, arrays(n)}) {
        senders.push_back(std::make_unique<RawClient>(s.net->port()));
        senders.back()->sendMessage(hello());
        ASSERT_EQ(senders.back()->answer().error, wire::ErrorKind::None);
        senders.back()->send(frame);
        if (senders.size() == 1) {
            ASSERT_TRUE(eventually([&] { return s.net->decodingItems() >= n * wire::kContainerItems; }));
        }
    }
    ASSERT_TRUE(eventually([&] { return s.net->runningRequests() == 2; }));
    EXPECT_TRUE(s.servesAnother());
    EXPECT_FALSE(senders[1]->socket.waitForReadyRead(1000));
    holder.reset();
    for (auto& c : senders)
        EXPECT_EQ(c->answer().error, wire::ErrorKind::None);
}

TEST(HostilePeerConnections, UnfinishedFramesKeepTheirReadBuffersInTheBudget) {
    constexpr qint64 kBudget = 8LL << 20;
    Listening s(TestBackend::Sqlite, [](NetServerOptions& o) { o.receiveBudget = kBudget; });
    std::vector<std::unique_ptr<BlockingPeer>> unfinished;
    for (int i = 0; i < 100; ++i) {
        unfinished.push_back(std::make_unique<BlockingPeer>(s.net->port()));
        ASSERT_TRUE(unfinished.back()->greet());
    }
    const qint64 before = procStatus("VmRSS:");
    resetPeak();
    // Each announces a 64 MiB frame and sends what the network takes within a moment (the rest is
    // never sent, so that nothing of it waits in this process).
    QByteArray chunk(600 * 1024, 'x');
    qToBigEndian(quint32(wire::kDefaultServerMaxMessage), chunk.data());
    for (auto& u : unfinished)
        u->sendSome(chunk);
    for (auto& u : unfinished)
        EXPECT_TRUE(u->answerText().startsWith(S("消息不完整")));
    const qint64 peak = procStatus("VmHWM:");
    // The budget and a little per connection (a quarter megabyte of read buffer and as much again of
    // a first chunk each would be 50 MiB here).
    if (kResidentMemoryIsTheServers) {
        EXPECT_LT(peak - before, kBudget + (12LL << 20))
            << "peak grew by " << (peak - before) / (1024 * 1024) << " MiB";
    }
    EXPECT_TRUE(s.servesAnother());
}

TEST(HostilePeerProcess, ManySessionsAndBusyWorkersStayWithinTheDescriptorLimit) {
    ServerProcess sp;
    ASSERT_TRUE(sp.start({S("--workers"), S("24")}, [] {
        const rlimit r{512, 512};
        setrlimit(RLIMIT_NOFILE, &r);
    }));
    // As many sessions as the server takes.
    std::vector<std::unique_ptr<SocketConnection>> sessions;
    for (int i = 0; i < 480; ++i) {
        auto c = sp.client();
        try {
            c->getRecords(S("dsp_tmp"), S("select 1 as one"), {});
        } catch (const ConnectionError&) {
            break;
        }
        sessions.push_back(std::move(c));
    }
    ASSERT_GE(sessions.size(), 24u);
    // Every worker busy at once, each on a database connection of its own.
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 24; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            try {
                const DataPacket p = sessions[size_t(t)]->getRecords(
                    S("dsp_tmp"),
                    S("with recursive c(x) as (select 1 union all select x + 1 from c where x < 300000) "
                      "select count(*) as n from c"),
                    {});
                if (p.rows.size() == 1) ++answered;
            } catch (const Error&) {
            }
        }));
        threads.back()->start();
    }
    for (auto& th : threads)
        th->wait();
    EXPECT_EQ(answered, 24);
    EXPECT_EQ(sp.process.state(), QProcess::Running) << sp.process.readAllStandardError().toStdString();
    sp.process.terminate();
    EXPECT_TRUE(sp.process.waitForFinished(20000));
    EXPECT_EQ(sp.process.exitStatus(), QProcess::NormalExit);
}

TEST(HostilePeerProcess, InitMakesPrivateFilesAndReplacesAStaleStore) {
    QTemporaryDir dir;
    const QString db = dir.filePath(S("dealer.db"));
    const QString store = db + S(".aftersales");
    {
        // What an earlier database left beside the new one.
        SqliteDatabase earlier(dir.filePath(S("earlier.db")), true, store);
        earlier.exec(S("create table aftersales.stale_marker (a integer)"));
    }
    QFile::remove(dir.filePath(S("earlier.db")));
    AppServer::initDatabase(db, false);
    for (const QString& file : {db, store}) {
        SCOPED_TRACE(file.toStdString());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    AppServer server(db);
    EXPECT_EQ(server.openDatabase()
                  ->scalar(S("select count(*) from aftersales.sqlite_master where name = 'stale_marker'"))
                  .toInt(),
              0);
}

TEST_P(HostilePeer, PagingReadsPassAWriterThatHoldsTheDatabase) {
    TestServer ts(GetParam());
    makePagedTable(ts);
    auto c = ts.connectSocket();
    c->setCallTimeout(8000);
    // Another program's save holds the write lock meanwhile (longer than a writer would wait).
    std::unique_ptr<Database> writer = AppServer::connectDatabase(ts.databasePath());
    writer->begin(true);
    writer->exec(S("insert into czy_probe values ('2', 'b')"));
    for (const char* sql : {"exec UP_GetRecordByPage 'czy_probe', 'czydm', 1, 10, '*', '', ''",
                            "exec SP_GetRecordByPage 'czy_probe', 'czydm', '', 1, 10, '*', ''"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(c->getRecords(S("dsp_tmp"), S(sql), {}).rows.size(), 1);
    }
    writer->rollback();
}

TEST_P(HostilePeer, AStatementStopsAtTheServersTimeLimit) {
    TestServer ts(GetParam());
    ts.server().setStatementTimeLimit(300);
    auto c = ts.connectSocket();
    const QString slow =
        GetParam() == TestBackend::Sqlite
            ? S("with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
                "select count(*) as n from c")
            : S("select count(*) as n from generate_series(1, 2000000000)");
    const QString message = serverError([&] { c->getRecords(S("dsp_tmp"), slow, {}); });
    EXPECT_TRUE(message.contains(S("时间限制"))) << message.toStdString();
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);
}

// The limit holds for every session a pooled connection serves, for lists read whole (protocol 1)
// and in parts, for counts and for writes.
TEST_P(HostilePeer, EveryStatementOfEverySessionStopsAtTheTimeLimit) {
    Listening s(GetParam());
    s.ts.server().setStatementTimeLimit(500);
    s.ts.server().setMaxDatabaseConnections(2);
    s.ts.exec(S("create table t (a integer)"));
    s.ts.exec(S("insert into t values (1)"));
    s.ts.exec(S("create table n (x integer)"));
    s.ts.exec(GetParam() == TestBackend::Sqlite
                  ? S("insert into n with recursive c(x) as (select 1 union all select x + 1 from c where x < 3000) "
                      "select x from c")
                  : S("insert into n select x from generate_series(1, 3000) as x"));
    const bool lite = GetParam() == TestBackend::Sqlite;
    const QString numbers = lite ? S("with recursive c(x) as (select 1 union all select x + 1 from c where x < "
                                     "3000) select x from c")
                                 : S("select x from generate_series(1, 3000) as x");
    const QString cross = S("select a.x as a, b.x as b, c.x as c from (%1) a, (%1) b, (%1) c").arg(numbers);
    const QString count = S("select count(*) as n from (%1) a, (%1) b, (%1) c").arg(numbers);
    const QString update =
        S("update t set a = (select count(*) from (%1) a, (%1) b, (%1) c where a.x + b.x > c.x)").arg(numbers);
    for (int session = 0; session < 4; ++session) {
        SCOPED_TRACE(session);
        auto c = s.client();
        c->setCallTimeout(60000);
        for (const QString& sql : {count, cross}) {
            const QString message = serverError([&] { c->getRecords(S("dsp_tmp"), sql, {}); });
            EXPECT_TRUE(message.contains(S("时间限制"))) << message.toStdString();
        }
        EXPECT_TRUE(serverError([&] { c->execute(S("dsp_tmp"), update, {}); }).contains(S("时间限制")));
        // A list answered whole, each of whose rows costs more than the limit: it stops at the time
        // limit however fast the server builds it, and long before its size could matter.
        RawClient old(s.net->port());
        wire::Request h = wire::decodeRequest(hello());
        h.version = 1;
        old.sendMessage(wire::encodeRequest(h));
        ASSERT_EQ(old.answer().error, wire::ErrorKind::None);
        wire::Request r;
        r.id = 2;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_tmp");
        r.commandText = S("select a.x, (select count(*) from n b, n c where b.x + c.x > a.x) as m from n a");
        old.sendMessage(wire::encodeRequest(r));
        const wire::Response whole = old.answer();
        EXPECT_TRUE(whole.message.contains(S("时间限制"))) << whole.message.toStdString();
    }
    EXPECT_EQ(s.ts.scalar(S("select a from t")).toInt(), 1);
}

// A list built whole (answered so to a peer of protocol 1, or the last of several statements) is held
// in memory: one over the server's limit is refused with a message before it fills the memory, and
// the session goes on with the next list.
TEST_P(HostilePeer, AListBuiltWholeStopsAtItsSizeLimitAndTheSessionGoesOn) {
    Listening s(GetParam());
    s.ts.server().setMaxWholeList(1 << 20);
    s.ts.db().execScript(GetParam() == TestBackend::Sqlite
                             ? S("create table big as with recursive c(x) as (select 1 union all select x + 1 "
                                 "from c where x < 20000) select x, hex(randomblob(96)) as h from c")
                             : S("create table big as select x, md5(random()::text) || md5(random()::text) || "
                                 "md5(random()::text) || md5(random()::text) || md5(random()::text) || "
                                 "md5(random()::text) as h from generate_series(1, 20000) as x"));
    const QString tooLarge = S("列表过大（超过 1 MB），请缩小查询范围后再试");
    const QString small = S("select x, h from big where x <= 1000 order by x");
    const auto isSmall = [](const DataPacket& p) {
        return p.rows.size() == 1000 && p.rows.last().value(0).toInt() == 1000 &&
               p.rows.last().value(1).toString().size() == 192;
    };
    RawClient old(s.net->port());
    wire::Request h = wire::decodeRequest(hello());
    h.version = 1;
    old.sendMessage(wire::encodeRequest(h));
    ASSERT_EQ(old.answer().error, wire::ErrorKind::None);
    qint64 id = 1;
    const auto whole = [&](const QString& sql) {
        wire::Request r;
        r.id = ++id;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_tmp");
        r.commandText = sql;
        old.sendMessage(wire::encodeRequest(r));
        return old.answer();
    };
    auto current = s.client();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const wire::Response refused = whole(S("select * from big"));
        EXPECT_EQ(refused.error, wire::ErrorKind::Server);
        EXPECT_EQ(refused.message, tooLarge);
        const wire::Response answered = whole(small);
        ASSERT_EQ(answered.error, wire::ErrorKind::None) << answered.message.toStdString();
        EXPECT_TRUE(isSmall(wire::packetOf(answered)));
        // Several statements, over a connection that reads lists in parts.
        EXPECT_EQ(serverError([&] { current->getRecords(S("dsp_tmp"), S("select 1 as one; select * from big"), {}); }),
                  tooLarge);
        EXPECT_TRUE(isSmall(current->getRecords(S("dsp_tmp"), S("select 1 as one; ") + small, {})));
        // One select in parts has no such limit.
        EXPECT_EQ(current->getRecords(S("dsp_tmp"), S("select * from big"), {}).rows.size(), 20000);
    }
}

TEST(HostilePeerProcess, APasswordInTheDatabaseUrlIsTheOneUsed) {
    const std::vector<TestBackend> backends = testBackends();
    if (std::find(backends.begin(), backends.end(), TestBackend::Postgres) == backends.end())
        GTEST_SKIP() << "no PostgreSQL";
    TestServer ts(TestBackend::Postgres);
    // A role that has to give its password over TCP (the test instance trusts everyone else), made
    // by the instance's superuser: the tests' own role is an ordinary one.
    QUrl superuser(ts.databasePath());
    superuser.setUserName(S("postgres"));
    AppServer::connectDatabase(superuser.toString())->execScript(S(R"sql(
do $$
declare
  f text := current_setting('hba_file');
  c text;
begin
  if not exists (select from pg_roles where rolname = 'tarvik_pw_probe') then
    create role tarvik_pw_probe login superuser password 'Pw-Probe-4471';
  end if;
  c := pg_read_file(f);
  if position('tarvik_pw_probe' in c) = 0 then
    execute format('copy (select unnest(string_to_array(%L, E''\n''))) to %L',
                   'host all tarvik_pw_probe 127.0.0.1/32 scram-sha-256' || E'\n' || c, f);
    perform pg_reload_conf();
  end if;
end $$)sql"));
    QUrl url(ts.databasePath());
    url.setUserName(S("tarvik_pw_probe"));
    url.setPassword(S("Wrong-Password"));
    // Once the server has read its new rules, a wrong password is refused.
    ASSERT_TRUE(eventually([&] {
        try {
            AppServer::connectDatabase(url.toString());
            return false;
        } catch (const DatabaseError&) {
            return true;
        }
    }));
    url.setPassword(S("Pw-Probe-4471"));
    QProcess server;
    server.setProgram(QStringLiteral(TARVIK_APPSERVER_EXE));
    server.setArguments({S("--db"), url.toString(), S("--port"), S("0")});
    server.start();
    ASSERT_TRUE(server.waitForStarted(10000));
    server.waitForReadyRead(20000);
    const QByteArray said = server.readLine();
    EXPECT_TRUE(said.contains("应用服务器已启动")) << said.toStdString() << server.readAllStandardError().toStdString();
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(20000));
}

// A client of the attacker's own, speaking the frames: logged in as a salesperson it reads no stored
// password through the paging procedure, finds none with its condition, and disables no operator
// through the staff save.
TEST_P(HostilePeer, ASalespersonsOwnClientReadsNoPasswordAndDisablesNoOperator) {
    TestServer ts(TestData::Demo, GetParam());
    ts.server().setLoginRequired(true);
    RawClient raw(ts.net().port());
    wire::Request greeting = wire::decodeRequest(hello());
    greeting.version = wire::kMinProtocolVersion; // lists come whole
    raw.sendMessage(wire::encodeRequest(greeting));
    ASSERT_EQ(raw.answer().error, wire::ErrorKind::None);
    qint64 id = 1;
    const auto ask = [&](wire::Request r) {
        r.id = ++id;
        raw.sendMessage(wire::encodeRequest(r));
        return raw.answer();
    };
    wire::Request login;
    login.op = wire::Op::Call;
    login.method = S("Login");
    login.args = {S("100001"), QString(), S("张伟"), S("123456"), QVariant(), QVariant(), QVariant()};
    ASSERT_EQ(ask(login).result.toString(), S("0"));
    const auto list = [&](const char* sql) {
        wire::Request r;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_tmp");
        r.commandText = S(sql);
        return ask(r);
    };

    const wire::Response all = list("exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, '*', '', ''");
    ASSERT_EQ(all.error, wire::ErrorKind::None) << all.message.toStdString();
    const DataPacket operators = wire::packetOf(all);
    const int czymm = operators.fieldIndex(S("czymm"));
    ASSERT_GE(czymm, 0);
    ASSERT_GE(operators.rows.size(), 3);
    for (const Row& r : operators.rows)
        EXPECT_TRUE(r.value(czymm).isNull());
    for (const char* oracle : {"exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, '*', '', 'czymm like ''E%'''",
                               "exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, 'czydm', 'czymm', ''"}) {
        const wire::Response r = list(oracle);
        EXPECT_EQ(r.error, wire::ErrorKind::Server) << oracle;
        EXPECT_EQ(r.message, S("语句不能使用操作员密码")) << oracle;
    }

    wire::Request save;
    save.op = wire::Op::Execute;
    save.provider = S("dsp_tmp");
    save.commandText = S("exec sp_savezyxx :doc");
    save.params = Params{{S("doc"), S(R"({"new": false, "row": {"zydm": "800002", "zygh": "YL002", "lzrq": "20240517"}})")}};
    const wire::Response refused = ask(save);
    EXPECT_EQ(refused.error, wire::ErrorKind::Server);
    // Refused as a save of the staff list, whose rights a salesperson does not hold (the rule on
    // operators, for a holder of them, is the session rules' test).
    EXPECT_TRUE(refused.message.contains(S("员工管理·新建（B070101）"))) << refused.message.toStdString();
    EXPECT_EQ(ts.scalar(S("select zt from czy_jxs where jxsh = '100001' and czydm = '800002'")).toString().trimmed(),
              S("1"));
    EXPECT_EQ(ts.scalar(S("select coalesce(lzrq, '') from zyxx where fwzh = '100001' and zydm = '800002'"))
                  .toString()
                  .trimmed(),
              QString());
}
