/*
 * Checks how a client connection opens, closes, reports errors and shares data between sessions.
 * The parameterised tests start a TestServer on the parameter's backend and ask it for connections
 * over the parameter's transport, so one set of expectations covers each pairing. The server is
 * declared before its connections and is therefore destroyed after them. One plain test constructs
 * InProcessConnection directly to reach failures of open().
 */
#include "platform/data/errors.h"
#include "platform/remote/appserverconnection.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {
using tarvik::S;
class Connection : public ::testing::TestWithParam<ServerParam> {};
TARVIK_ON_EVERY_SERVER(Connection);

} // namespace

TEST_P(Connection, OpensOnFirstUseAndCloses) {
    TestServer ts(GetParam().backend);
    auto conn = ts.connectOver(GetParam().transport);
    QSignalSpy spy(conn.get(), &AppServerConnection::connectedChanged);
    EXPECT_FALSE(conn->connected());
    // The call writes its result back into this list, so slot 0 starts empty and holds the date
    // afterwards.
    QVariantList args{QString(), QString()};
    conn->call(S("get_serverdate"), args);
    EXPECT_TRUE(conn->connected());
    EXPECT_EQ(args[0].toString(), S("20240517"));
    conn->close();
    EXPECT_FALSE(conn->connected());
    // Counted before the reconnect below, so just one open and one close are expected; ASSERT
    // stops the test before a short list is indexed.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].toBool(), true);
    EXPECT_EQ(spy[1][0].toBool(), false);
    // The next call connects again.
    EXPECT_EQ(conn->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);
    EXPECT_TRUE(conn->connected());
}

TEST_P(Connection, ServerRefusalsArriveAsServerError) {
    TestServer ts(GetParam().backend);
    auto conn = ts.connectOver(GetParam().transport);
    try {
        conn->execute(S("dsp_tmp"), S("insert into nosuch values (1)"), {});
        // Reached only if execute() did not throw; it ends the test there.
        FAIL();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), byBackend(GetParam().backend, "no such table: nosuch",
                                         "relation \"nosuch\" does not exist"));
    }
    EXPECT_TRUE(conn->connected()); // a refused statement leaves the session usable
    EXPECT_EQ(conn->execute(S("dsp_tmp"), S("create table t (a int)"), {}), 0);
    QVariantList args;
    EXPECT_THROW(conn->call(S("NoSuchMethod"), args), ServerError);
    EXPECT_TRUE(conn->connected());
}

TEST(InProcessConnection, WrongObjectOrNoServer) {
    TestServer ts;

    // A server that lacks the named object gives ServerError, while a null server gives
    // ConnectionError.
    InProcessConnection wrongObject(&ts.server(), S("nosuch.rdm"));
    EXPECT_THROW(wrongObject.open(), ServerError);
    EXPECT_FALSE(wrongObject.connected());
    InProcessConnection noServer(nullptr, S("qirn_server.rdm"));
    EXPECT_THROW(noServer.open(), ConnectionError);
}

TEST_P(Connection, SessionsSeeEachOthersCommittedWork) {
    TestServer ts(GetParam().backend);
    ts.exec(S("create table jxsk (jxsh varchar(10) primary key, jxsjc varchar(40))"));
    auto a = ts.connectOver(GetParam().transport);
    // The second session uses a different server object, yet must read the row the first one
    // inserted.
    auto b = ts.connectOver(GetParam().transport, QString::fromLatin1(kAfterSalesServerObject));
    EXPECT_EQ(a->execute(S("dsp_tmp"), S("insert into jxsk values (:h, :c)"),
                         {{S("h"), S("A01")}, {S("c"), S("一号店")}}),
              1);
    DataPacket p =
        b->getRecords(S("tmp3_dsp"), S("select jxsjc from jxsk where jxsh = :h"), {{S("h"), S("A01")}});
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows[0][0].toString(), S("一号店"));
}
