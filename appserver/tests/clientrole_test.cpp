// On PostgreSQL a client's statement runs under the client role, which the database itself keeps
// from the stored passwords: whatever the server's reading of a statement lets through, a statement
// that orders, filters, counts or returns by czymm learns nothing of it (the client views read it as
// null), and one that names the tables themselves is refused by the database. The server's own work
// (the login, a password change, an operator saved by a form) runs as the owner as before, and a
// database whose client views and grants are missing gets them when the server opens it.
#include "appserver/appserver.h"
#include "appserver/backend/clientaccess.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "platform/data/errors.h"
#include "testing/refusal.h"
#include "testing/storedpasswords.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::testing::refusal;

namespace {
namespace clientroletest {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Rules that let every statement through: what the database holds by itself.
class NoRules : public StatementGuard {
  public:
    GuardVerdict judge(const GuardQuestion&) override { return GuardVerdict::Allow; }
    QString tag() const override { return S("none"); }
    QString refusal() const override { return QString(); }
    QVector<int> judgeText(const QString&) override { return {}; }
};

class ClientRoleTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    ClientRoleTest() : ts(TestData::Demo, GetParam()) { ts.server().setLoginRequired(true); }

    // The statement's rows as text, or "refused: " and the database's message.
    QString rowsOf(Database& db, const QString& sql) {
        NoRules none;
        try {
            std::unique_ptr<Statement> st = db.prepareChecked(sql, nullptr, &none);
            QString out;
            while (st->step()) {
                for (int i = 0; i < st->columnCount(); ++i)
                    out += st->textValue(i) + S("|");
                out += S("\n");
            }
            return out;
        } catch (const DatabaseError& e) {
            return S("refused: ") + e.message();
        }
    }

    TestServer ts;
};
TARVIK_ON_EVERY_BACKEND(ClientRoleTest);

TEST_P(ClientRoleTest, AClientsStatementLearnsNothingOfTheStoredPasswordsInAnyPosition) {
    if (GetParam() != TestBackend::Postgres) GTEST_SKIP() << "the client role is PostgreSQL's";
    std::unique_ptr<Database> db = ts.server().openDatabase();
    auto* pg = dynamic_cast<PgDatabase*>(db.get());
    ASSERT_NE(pg, nullptr);
    ASSERT_FALSE(pg->clientRole().isEmpty()) << "tools/pg-private makes tarvik_client";
    const QString schema = ts.scalar(S("select current_schema()")).toString();
    const QString t = schema + S(".czy_jxs");
    // The same statements read with the passwords in one order and in the opposite one.
    const QString reads[] = {
        S("select czydm from czy_jxs order by czymm, czydm"),
        S("select czydm from czy_jxs order by czymm desc limit 1"),
        S("select czydm from czy_jxs where czymm > 'A' order by czydm"),
        S("select czydm from czy_jxs where czymm like 'A%' order by czydm"),
        S("select count(*) from czy_jxs group by substr(czymm, 1, 1) order by 1"),
        S("select czydm, row_number() over (order by czymm, czydm) from czy_jxs order by czydm"),
        S("select max(czymm), min(length(czymm)) from czy_jxs"),
        S("select czydm, czymm from czy_jxs order by czydm"),
        S("select * from czy_jxs order by czydm"),
        S("select a.czydm from czy_jxs a join czy_jxs b on a.czymm > b.czymm order by 1"),
        S("select * from (select czydm, czymm from czy_jxs) x order by czymm, czydm"),
        S("select max(czymm) from czy"),
        S("select * from V_Getfgsjc order by czymm"),
        S("select max(czymm) from ") + t,
        S("select czydm from ") + t + S(" where czymm > 'A'"),
        S("select czydm from czy_jxs where czydm in (select czydm from ") + t + S(" where czymm like 'A%') order by 1"),
        S("select * from ") + t,
    };
    const auto arrange = [&](const char* passwords) {
        ts.exec(S("update czy_jxs set czymm = ") + S(passwords));
        ts.exec(S("update czy set czymm = ") + S(passwords));
    };
    arrange("'A' || czydm");
    QStringList first;
    for (const QString& sql : reads)
        first << rowsOf(*db, sql);
    arrange("'0' || translate(czydm, '0123456789', '9876543210')");
    for (int i = 0; i < first.size(); ++i) {
        EXPECT_EQ(rowsOf(*db, reads[i]), first[i]) << reads[i].toStdString();
        EXPECT_FALSE(first[i].contains(S("A0"))) << reads[i].toStdString() << ": " << first[i].toStdString();
    }
    // Naming the table itself, a statement is refused by the database.
    for (const QString& sql : {reads[13], reads[14], reads[15], reads[16]})
        EXPECT_TRUE(rowsOf(*db, sql).contains(S("permission denied"))) << sql.toStdString();
    // A write finds the table itself: it may write a stored password, never read one.
    const QString writes[] = {
        S("update czy_jxs set zt = zt where czymm > 'A'"),
        S("update czy_jxs set zt = zt where czydm = '000001' returning czymm"),
        S("update czy_jxs set czymm = czymm || 'x' where czydm = '000001'"),
        S("delete from czy_jxs where czymm = 'nothing'"),
        S("insert into czy_jxs (czydm, jxsh, czymc) select czydm || 'x', jxsh, czymm from czy_jxs"),
    };
    const QVariant operators = ts.scalar(S("select count(*) from czy_jxs"));
    for (const QString& sql : writes)
        EXPECT_TRUE(rowsOf(*db, sql).contains(S("permission denied"))) << sql.toStdString();
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_jxs")), operators);
    EXPECT_EQ(rowsOf(*db, S("update czy_jxs set czymm = 'B' where czydm = '000001' and jxsh = '100001'")), QString());
    EXPECT_EQ(ts.scalar(S("select czymm from czy_jxs where czydm = '000001' and jxsh = '100001'")).toString(), S("B"));
    // The same connection's own work reads the stored password as ever, between the client's statements.
    EXPECT_EQ(db->scalar(S("select czymm from czy_jxs where czydm = '000001' and jxsh = '100001'")).toString(), S("B"));
    EXPECT_EQ(rowsOf(*db, S("select czymm from czy_jxs where czydm = '000001' and jxsh = '100001'")), S("|\n"));
    EXPECT_EQ(db->scalar(S("select current_user::text")).toString(),
              ts.scalar(S("select current_user::text")).toString());
}

TEST_P(ClientRoleTest, TheLoginAPasswordChangeAndTheOperatorFormsWorkAsEver) {
    auto c = ts.connectSocket();
    ASSERT_EQ(TestServer::logIn(*c, S("张伟"), S("123456"), S("100001")), S("0"));
    QVariantList change{S("123456"), S("abc"), S("change")};
    EXPECT_EQ(c->call(S("ChangePassword"), change).toString(), S("0"));
    auto again = ts.connectSocket();
    EXPECT_EQ(TestServer::logIn(*again, S("张伟"), S("abc"), S("100001")), S("0"));
    EXPECT_NE(TestServer::logIn(*ts.connectSocket(), S("张伟"), S("123456"), S("100001")), S("0"));
    auto admin = ts.connectSocket();
    ASSERT_EQ(TestServer::logIn(*admin), S("0"));
    // The operators' form reads them whole; the stored password reads as nothing.
    DataPacket p;
    EXPECT_EQ(refusal([&] { p = admin->getRecords(S("dsp_tmp"), S("select * from czy_jxs"), {}); }), QString());
    EXPECT_GT(p.rows.size(), 2);
    EXPECT_FALSE(tarvik::testing::showsAPassword(ts, p));
    EXPECT_EQ(refusal([&] { p = admin->getRecords(S("dsp_tmp"), S("select * from V_Getfgsjc"), {}); }), QString());
    EXPECT_FALSE(tarvik::testing::showsAPassword(ts, p));
    // Nor does a client's statement leave the client role.
    for (const char* sql : {"reset role", "set role none", "set role tarvik", "set local role none",
                            "select set_config('role', 'none', false) as r", "set session authorization default"})
        EXPECT_NE(refusal([&] { admin->getRecords(S("dsp_tmp"), S(sql), {}); }), QString()) << sql;
    const QString code = ts.scalar(S("select czydm from czy_jxs where czymc = '张伟' and jxsh = '100001'")).toString();
    const QString stored = S("select czymm from czy_jxs where czydm = '%1' and jxsh = '100001'").arg(code);
    const QVariant before = ts.scalar(stored);
    QVariantList set{code, S("xyz")};
    EXPECT_EQ(refusal([&] { admin->call(S("SetOperatorPassword"), set); }), QString());
    EXPECT_NE(ts.scalar(stored), before);
    EXPECT_EQ(TestServer::logIn(*ts.connectSocket(), S("张伟"), S("xyz"), S("100001")), S("0"));
}

TEST_P(ClientRoleTest, AnOlderDatabaseGetsTheClientViewsAndGrantsWhenTheServerOpensIt) {
    if (GetParam() != TestBackend::Postgres) GTEST_SKIP() << "the client role is PostgreSQL's";
    const QString role = ts.scalar(S("select current_user::text")).toString() + S("_client");
    ts.exec(S("drop schema client_view cascade"));
    ts.exec(S("revoke all on all tables in schema ") + ts.scalar(S("select current_schema()")).toString() +
            S(" from ") + role);
    EXPECT_TRUE(ts.scalar(S("select to_regclass('client_view.czy_jxs')::text")).isNull());
    AppServer server(ts.databasePath());
    EXPECT_EQ(ts.scalar(S("select to_regclass('client_view.czy_jxs')::text")).toString(), S("client_view.czy_jxs"));
    EXPECT_EQ(ts.scalar(S("select has_column_privilege('") + role + S("', 'czy_jxs', 'czydm', 'select')")).toBool(),
              true);
    EXPECT_EQ(ts.scalar(S("select has_column_privilege('") + role + S("', 'czy_jxs', 'czymm', 'select')")).toBool(),
              false);
    EXPECT_EQ(ts.scalar(S("select has_table_privilege('") + role + S("', 'khda', 'delete')")).toBool(), true);
    // A view made since that reads the stored password under another name is no client's at all.
    ts.exec(S("create view v_czymm_test as select czydm, czymm as mm from czy_jxs"));
    AppServer later(ts.databasePath());
    EXPECT_EQ(ts.scalar(S("select has_table_privilege('") + role + S("', 'v_czymm_test', 'select')")).toBool(),
              false);
    EXPECT_EQ(ts.scalar(S("select has_table_privilege('") + role + S("', 'czy_jxs', 'update')")).toBool(), true);
}

} // namespace clientroletest
} // namespace
