// What a server keeps between the requests of its sessions on a pooled connection: the descriptions
// of tables, the statements it keeps prepared, the connection's settings. None of them may go stale
// when the schema changes (a step of a schema upgrade, DDL the server runs, another process), and
// nothing a session changed in the connection's settings reaches the next session.
#include "appserver/appserver.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/netserver.h"
#include "platform/data/errors.h"
#include "platform/remote/socketconnection.h"
#include "platform/text/utf8.h"
#include "testing/testparams.h"
#include "testing/testserver.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace tarvik;

namespace {

// The fields of a packet as "name" or "name*" for a key column, joined by ",".
QString keptFieldsOf(const DataPacket& p) {
    QStringList out;
    for (const FieldDef& f : p.fields)
        out << (f.inKey ? f.name + QLatin1Char('*') : f.name);
    return out.join(QLatin1Char(','));
}

class KeptSessionsTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    KeptSessionsTest() : ts(GetParam()) {
        ts.exec(tarvik::S("create table kd (a varchar(10) not null primary key, b int);"
                          "insert into kd values ('1', 10); insert into kd values ('2', 20)"));
    }
    bool postgres() const { return GetParam() == TestBackend::Postgres; }
    DataPacket open(AppServerConnection& c, const char* sql = "select * from kd order by a") {
        return c.getRecords(tarvik::S("dsp_tmp"), tarvik::S(sql), {});
    }
    // A listener of the test's server ready at its start (NetServerOptions::readyAtStart) with
    // workers threads, and a client of it.
    struct ReadyServer {
        std::unique_ptr<NetServer> net;
        std::unique_ptr<SocketConnection> client;
    };
    ReadyServer startReady(int workers) {
        NetServerOptions o;
        o.port = 0;
        o.workers = workers;
        o.readyAtStart = true;
        ReadyServer r;
        r.net = std::make_unique<NetServer>(ts.server(), o);
        r.net->start();
        r.client = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
        r.client->setAddress(tarvik::S("127.0.0.1"));
        r.client->setPort(r.net->port());
        return r;
    }
    TestServer ts;
};

} // namespace

// A step of a schema upgrade adds a column and moves the key while sessions keep opening the list:
// one opened before the step's transaction ends reads the table as it was, and the next one sees
// the new column and the new key, never a description kept from before.
TEST_P(KeptSessionsTest, AListOpenedAfterASchemaStepSeesItsNewColumnAndKey) {
    auto c = ts.connectSocket();
    EXPECT_EQ(keptFieldsOf(open(*c)), tarvik::S("a*,b"));
    std::atomic<bool> cancel{false};
    std::unique_ptr<Database> step = ts.server().acquireDatabase(cancel);
    {
        Transaction txn(*step, true);
        step->execScript(
            postgres()
                ? tarvik::S("alter table kd add column c varchar(5) not null default 'x';"
                            "alter table kd drop constraint kd_pkey; alter table kd add primary key (b, c)")
                : tarvik::S("create table kd_new (a varchar(10) not null, b int not null, c varchar(5) not "
                            "null default 'x', primary key (b, c));"
                            "insert into kd_new (a, b) select a, b from kd; drop table kd;"
                            "alter table kd_new rename to kd"));
        // Another connection reads the table's description meanwhile, as it stood before the step
        // (a list waits for the step's lock on PostgreSQL; the catalogue does not).
        QStringList before;
        for (const ColumnInfo& col : ts.db().columns(tarvik::S("kd")))
            before << (col.keyOrder > 0 ? col.name + QLatin1Char('*') : col.name);
        EXPECT_EQ(before.join(QLatin1Char(',')), tarvik::S("a*,b"));
        txn.commit();
    }
    ts.server().releaseDatabase(std::move(step));
    for (int i = 0; i < 3; ++i) {
        const DataPacket p = open(*c);
        EXPECT_EQ(keptFieldsOf(p), tarvik::S("a,b*,c*"));
        ASSERT_EQ(p.rows.size(), 2);
        EXPECT_EQ(p.rows[1][2].toString(), tarvik::S("x"));
    }
}

// The same for a change the server itself makes outside a transaction, on the connection the
// list was opened on and on another.
TEST_P(KeptSessionsTest, AListOpenedAfterTheServerAltersItsTableSeesTheChange) {
    auto c = ts.connectSocket();
    EXPECT_EQ(keptFieldsOf(open(*c)), tarvik::S("a*,b"));
    c->execute(tarvik::S("dsp_tmp"), tarvik::S("alter table kd add column d int"), {});
    EXPECT_EQ(keptFieldsOf(open(*c)), tarvik::S("a*,b,d"));
    ts.db().execScript(tarvik::S("alter table kd add column e int"));
    EXPECT_EQ(keptFieldsOf(open(*c)), tarvik::S("a*,b,d,e"));
}

// Another process adds a column under a statement the server keeps prepared: the list opens with it,
// as it opened before the server kept statements, and a save writes the new column.
TEST_P(KeptSessionsTest, AKeptStatementFollowsAColumnAnotherProcessAdds) {
    if (!postgres()) GTEST_SKIP() << "SQLite prepares a statement again by itself";
    auto c = ts.connectSocket();
    const char* sql = "select * from kd where a = '1'";
    EXPECT_EQ(keptFieldsOf(open(*c, sql)), tarvik::S("a*,b"));
    // A client of the database's own, outside this process.
    PGconn* outside = PQconnectdb(ts.databasePath().toUtf8().constData());
    ASSERT_EQ(PQstatus(outside), CONNECTION_OK) << PQerrorMessage(outside);
    PGresult* r = PQexec(outside, "alter table kd add column f int default 7");
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(outside);
    PQclear(r);
    PQfinish(outside);
    for (int i = 0; i < 3; ++i) {
        const DataPacket p = open(*c, sql);
        EXPECT_EQ(keptFieldsOf(p), tarvik::S("a*,b,f"));
        ASSERT_EQ(p.rows.size(), 1);
        EXPECT_EQ(p.rows[0][2].toInt(), 7);
    }
    // A statement that does not stream is prepared again at once.
    EXPECT_EQ(c->execute(tarvik::S("dsp_tmp"), tarvik::S("update kd set b = b where a = '1'"), {}), 1);
    PGconn* again = PQconnectdb(ts.databasePath().toUtf8().constData());
    PQclear(PQexec(again, "alter table kd add column g int default 8"));
    PQfinish(again);
    EXPECT_EQ(c->execute(tarvik::S("dsp_tmp"), tarvik::S("update kd set b = b where a = '1'"), {}), 1);
}

// Texts that differ only in the names of their parameters are one statement to the database
// ("$1" for ":a" and for ":b"): each keeps its own names, so that each binds its own values.
TEST_P(KeptSessionsTest, StatementsThatDifferOnlyInTheirParametersNamesBindTheirOwnValues) {
    auto c = ts.connectSocket();
    c->execute(tarvik::S("dsp_tmp"),
               tarvik::S("insert into kd (a, b) values (:a0, :b0); insert into kd (a, b) values (:a1, :b1)"),
               {{tarvik::S("a0"), tarvik::S("3")},
                {tarvik::S("b0"), 30},
                {tarvik::S("a1"), tarvik::S("4")},
                {tarvik::S("b1"), 40}});
    EXPECT_EQ(ts.rows(tarvik::S("select a, b from kd order by a")), tarvik::S("1|10,2|20,3|30,4|40"));
    for (const char* name : {"x", "y"}) {
        const QString sql = tarvik::S("select b from kd where a = :") + QString::fromLatin1(name);
        const DataPacket p = c->getRecords(
            tarvik::S("dsp_tmp"), sql, {{QString::fromLatin1(name), tarvik::S(name[0] == 'x' ? "1" : "2")}});
        ASSERT_EQ(p.rows.size(), 1) << name;
        EXPECT_EQ(p.rows[0][0].toInt(), name[0] == 'x' ? 10 : 20);
    }
}

// What a session changes in its connection's settings is gone for the next session on the same
// pooled connection, whichever statement changed it; the server's own settings stay.
TEST_P(KeptSessionsTest, ASettingASessionChangedIsGoneForTheNextSession) {
    if (!postgres()) GTEST_SKIP() << "SQLite connections keep no session settings";
    ts.server().setStatementTimeLimit(600000);
    auto c = ts.connectSocket();
    const struct {
        const char* change;
        const char* check;
        const char* expected;
    } cases[] = {
        {"select set_config('datestyle', 'German', false) as x", "select current_setting('datestyle') as v",
         "ISO, YMD"},
        {"set statement_timeout = 4321", "select current_setting('statement_timeout') as v", "10min"},
        {"set search_path = public", "select current_setting('search_path') as v", nullptr},
        {"create temp table leftover (a int)", "select coalesce(to_regclass('leftover')::text, 'none') as v",
         "none"},
        {"prepare leftover_plan as select 1",
         "select count(*)::text as v from pg_prepared_statements where "
         "name = 'leftover_plan'",
         "0"},
        {"select set_config('tarvik.clock', '20000101000000', false) as x", "select sys_date() as v",
         "20240517"},
    };
    const QString searchPath = open(*c, "select current_setting('search_path') as v").rows[0][0].toString();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.change);
        if (QByteArray(k.change).startsWith("select"))
            open(*c, k.change);
        else
            c->execute(tarvik::S("dsp_tmp"), tarvik::S(k.change), {});
        const QString v = open(*c, k.check).rows[0][0].toString();
        EXPECT_EQ(v, k.expected ? tarvik::S(k.expected) : searchPath);
        // And the list of the table opens as before.
        EXPECT_EQ(keptFieldsOf(open(*c)), tarvik::S("a*,b"));
    }
}

// A list opened again on a connection its pool kept goes to the database once: its statement stays
// prepared and described, the table's description is kept, the connection needs no reset.
TEST_P(KeptSessionsTest, AListOpenedAgainGoesToTheDatabaseOnce) {
    if (!postgres()) GTEST_SKIP() << "SQLite has no round trips";
    auto c = ts.connectSocket();
    open(*c);
    open(*c);
    const qint64 before = PgDatabase::roundTrips();
    const DataPacket p = open(*c);
    EXPECT_EQ(PgDatabase::roundTrips() - before, 1);
    EXPECT_EQ(keptFieldsOf(p), tarvik::S("a*,b"));
    // A list of another table on the same connection reads its description and is kept as well.
    ts.exec(tarvik::S("create table kd2 (k int primary key, v varchar(5))"));
    open(*c, "select * from kd2");
    const qint64 again = PgDatabase::roundTrips();
    EXPECT_EQ(keptFieldsOf(open(*c, "select * from kd2")), tarvik::S("k*,v"));
    EXPECT_EQ(PgDatabase::roundTrips() - again, 1);
}

// A server ready at its start has a connection of its database for each worker before its first
// request (as many as its pool allows). On PostgreSQL the first list on such a connection goes to
// the database twice, its statement prepared and described in one round trip and run in another:
// the table's description was read ahead with every other's, and the connection's clock set as it
// was opened.
TEST_P(KeptSessionsTest, AServerReadyAtItsStartServesItsFirstListOnAConnectionSetUpAhead) {
    ts.server().setMaxDatabaseConnections(4);
    ReadyServer ready = startReady(3);
    EXPECT_EQ(ts.server().openDatabaseConnections(), 3);
    const qint64 before = PgDatabase::roundTrips();
    const DataPacket p = open(*ready.client);
    if (postgres()) {
        EXPECT_EQ(PgDatabase::roundTrips() - before, 2);
    }
    EXPECT_EQ(keptFieldsOf(p), tarvik::S("a*,b"));
    ASSERT_EQ(p.rows.size(), 2);
    // The server clock as the connection was opened, and as it moves on afterwards.
    EXPECT_EQ(open(*ready.client, "select sys_date() as d").rows[0][0].toString(), tarvik::S("20240517"));
    ts.clock().set(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    EXPECT_EQ(open(*ready.client, "select sys_date() as d").rows[0][0].toString(), tarvik::S("20240601"));
    // A connection opened now has the clock from its opening on: its first statement is one round trip.
    std::unique_ptr<Database> fresh = ts.server().openDatabase();
    const qint64 opened = PgDatabase::roundTrips();
    EXPECT_EQ(fresh->scalar(tarvik::S("select sys_date()")).toString(), tarvik::S("20240601"));
    if (postgres()) {
        EXPECT_EQ(PgDatabase::roundTrips() - opened, 1);
    }
    // More workers than the pool allows connections: as many as it allows.
    ReadyServer more = startReady(8);
    EXPECT_EQ(ts.server().openDatabaseConnections(), 4);
}

// The descriptions a ready server read ahead are read anew once its schema changes: a column added
// and a table renamed by a session show in the next lists, with the renamed table's key.
TEST_P(KeptSessionsTest, DescriptionsReadAheadAtTheStartFollowTheSchema) {
    ReadyServer ready = startReady(2);
    EXPECT_EQ(keptFieldsOf(open(*ready.client)), tarvik::S("a*,b"));
    ready.client->execute(tarvik::S("dsp_tmp"), tarvik::S("alter table kd add column d int"), {});
    EXPECT_EQ(keptFieldsOf(open(*ready.client)), tarvik::S("a*,b,d"));
    ready.client->execute(tarvik::S("dsp_tmp"), tarvik::S("alter table kd rename to kd_moved"), {});
    EXPECT_EQ(keptFieldsOf(open(*ready.client, "select * from kd_moved order by a")), tarvik::S("a*,b,d"));
    ready.client->execute(tarvik::S("dsp_tmp"), tarvik::S("create table kd (k int primary key)"), {});
    EXPECT_EQ(keptFieldsOf(open(*ready.client, "select * from kd")), tarvik::S("k*"));
}

TARVIK_ON_EVERY_BACKEND(KeptSessionsTest);
