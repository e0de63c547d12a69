// What a client may do through the socket server, before and after its operator logs in, on the
// demo installation: the login path only before, no stored password ever, protected tables only for
// the administration rights, no statement that changes the schema or a connection's settings.
#include "appserver/appserver.h"
#include "appserver/schema/schemaops.h"
#include "appserver/sessionrules.h"
#include "platform/data/errors.h"
#include "platform/text/passwordcipher.h"
#include "testing/refusal.h"
#include "testing/serverswitches.h"
#include "testing/storedpasswords.h"
#include "testing/testparams.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <vector>

using namespace tarvik;
using tarvik::testing::refusal;

namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Waits (without timing assertions) until cond holds or a generous limit passes.
bool eventually(const std::function<bool()>& cond) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > 20000) return false;
        QThread::msleep(20);
    }
    return true;
}

class SessionRulesTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    SessionRulesTest() : ts(TestData::Demo, GetParam()) { ts.server().setLoginRequired(true); }

    std::unique_ptr<SocketConnection> connect(const char* op = nullptr, const char* password = nullptr) {
        auto c = ts.connectSocket();
        if (op) {
            EXPECT_EQ(login(*c, op, password), S("0")) << op;
        }
        return c;
    }
    static QString login(AppServerConnection& c, const char* op, const char* password,
                         const char* dealer = "100001") {
        return TestServer::logIn(c, S(op), S(password), S(dealer));
    }
    QStringList storedPasswords() { return tarvik::testing::storedPasswords(ts); }
    bool showsAPassword(const DataPacket& p) { return tarvik::testing::showsAPassword(ts, p); }
    int tableCount() { return ts.scalar(S("select count(*) from sysobjects where xtype = 'U'")).toInt(); }

    TestServer ts;
};
TARVIK_ON_EVERY_BACKEND(SessionRulesTest);

TEST_P(SessionRulesTest, BeforeTheLoginOnlyTheLoginPathRuns) {
    auto c = connect();
    struct Case {
        const char* sql;
        bool runs;
    };
    const Case reads[] = {
        {"select jxsh from jxsk where jxsh = '100001' and zt <> '0'", true},
        {"select fgsjc from jxs_fgs where jxsh = '100001' and zt = '1'", true},
        {"select czymc from czy_jxs where jxsh = '100001' and zt = '1' order by czymc", true},
        {"select bh, mc from cssz", true},
        {"select count(*) as num from sysobjects where lower(name) = 'czy_jxs'", true},
        {"select * from jxs_gkjd", false},
        {"select * from czygn_jxs", false},
        {"select * from xsht", false},
        {"exec p_czrzqc", false},
    };
    for (const Case& k : reads) {
        const QString why = refusal([&] { c->getRecords(S("dsp_tmp"), S(k.sql), {}); });
        EXPECT_EQ(why.isEmpty(), k.runs) << k.sql << " " << why.toStdString();
    }
    // The dealer's portal account waits for the login.
    const DataPacket dealer = c->getRecords(S("dsp_tmp"), S("select sap_password from jxsk"), {});
    for (const Row& r : dealer.rows)
        EXPECT_TRUE(r.value(0).isNull());
    for (const char* write : {"update cssz set mc = 'x' where bh = '02'", "update jxsk set bz = 'x'",
                              "insert into czrz (bmdm, czydm) values ('100001', 'x')"})
        EXPECT_EQ(refusal([&] { c->execute(S("dsp_tmp"), S(write), {}); }), S("请先登录")) << write;
    struct Method {
        const char* name;
        bool runs;
    };
    for (const Method& m : {Method{"get_serverdate", true}, Method{"getdate", true}, Method{"ExcSql", false},
                            Method{"ExcSqlBatch", false}, Method{"czrz", false}, Method{"zxxx", false},
                            Method{"ChangePassword", false}, Method{"SetOperatorPassword", false}}) {
        QVariantList args{S("select 1"), QVariant(), QVariant()};
        EXPECT_EQ(refusal([&] { c->call(S(m.name), args); }).isEmpty(), m.runs) << m.name;
    }
}

// A later version stored before the login would stop every upgrade the server's own steps make.
TEST_P(SessionRulesTest, BeforeTheLoginTheUpgradeRunsOnlyTheServersOwnSteps) {
    const QString version = S("select mc from cssz where bh = 'DB'");
    const QString stored = ts.scalar(version).toString();
    auto c = connect();
    c->getRecords(S("dsp_tmp"), S("exec sys_upgrade_begin"), {});
    for (const char* later : {"1.99.9999.99", "1.14.0810.02", "1.08.1225.00"})
        EXPECT_FALSE(refusal([&] {
                         c->execute(S("dsp_tmp"), S("exec sys_upgrade_step '%1', '*'").arg(S(later)), {});
                     }).isEmpty())
            << later;
    EXPECT_EQ(ts.scalar(version).toString(), stored);
    // The server's own steps run as the login's upgrade asks (done already here).
    EXPECT_EQ(refusal([&] {
                  c->execute(S("dsp_tmp"),
                             S("exec sys_upgrade_step '%1', '*'").arg(schema::steps().last().version), {});
              }),
              QString());
    c->execute(S("dsp_tmp"), S("exec sys_upgrade_end"), {});
    EXPECT_EQ(ts.scalar(version).toString(), stored);
}

// Before the login the upgrade goes one step at a time: a step that would leave out one before it
// (which a client upgrading from the stored version runs) is refused and records nothing.
TEST_P(SessionRulesTest, BeforeTheLoginAnUpgradeStepThatSkipsStepsIsRefused) {
    ts.exec(S("create table upg_log (v varchar(20))"));
    const auto logs = [](const char* v) {
        return schema::data(S("insert into upg_log (v) values (?)"), {S(v)});
    };
    QVector<schema::Step> steps;
    for (const char* v : {"1.10.0820.01", "1.11.0106.01", "1.10.1015.01", "1.11.0214.01", "1.11.0301.01"})
        steps << schema::statements(v, {logs(v)});
    const schema::ScopedSteps standIns(steps);
    const struct {
        const char* stored;
        const char* step;
        bool runs;
    } cases[] = {
        {"", "1.10.0820.01", true},
        {"", "1.11.0106.01", false},
        {"1.10.0820.01", "1.11.0214.01", false},
        {"1.10.0820.01", "1.11.0301.01", false},
        {"1.10.0820.01", "1.11.0106.01", true},
        // The descending pair: after 1.11.0106.01 comes 1.10.1015.01, or, for a client that read
        // 1.11.0106.01 (and so never runs the earlier version), 1.11.0214.01.
        {"1.11.0106.01", "1.10.1015.01", true},
        {"1.11.0106.01", "1.11.0214.01", true},
        {"1.11.0106.01", "1.11.0301.01", false},
        {"1.10.1015.01", "1.11.0214.01", true},
        // A stored version between two of the list's.
        {"1.10.0900.01", "1.11.0106.01", true},
        {"1.10.0900.01", "1.11.0214.01", false},
    };
    auto c = connect();
    c->getRecords(S("dsp_tmp"), S("exec sys_upgrade_begin"), {});
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.stored) + " -> " + k.step);
        ts.exec(S("delete from upg_log; update cssz set mc = '%1' where bh = 'DB'").arg(S(k.stored)));
        const QString why =
            refusal([&] { c->execute(S("dsp_tmp"), S("exec sys_upgrade_step '%1', '*'").arg(S(k.step)), {}); });
        EXPECT_EQ(why.isEmpty(), k.runs) << why.toStdString();
        EXPECT_EQ(ts.scalar(S("select mc from cssz where bh = 'DB'")).toString(), S(k.runs ? k.step : k.stored));
        EXPECT_EQ(ts.scalar(S("select count(*) from upg_log")).toInt(), k.runs ? 1 : 0);
    }
    c->execute(S("dsp_tmp"), S("exec sys_upgrade_end"), {});
}

// A group of steps before the login keeps the same rules: every version one of the server's own, and
// none that leaves out an earlier step still undone; a refused group records nothing of itself.
TEST_P(SessionRulesTest, BeforeTheLoginAGroupOfUpgradeStepsThatSkipsStepsIsRefused) {
    ts.exec(S("create table upg_log (v varchar(20))"));
    QVector<schema::Step> steps;
    for (const char* v : {"1.10.0820.01", "1.11.0106.01", "1.10.1015.01", "1.11.0214.01", "1.11.0301.01"})
        steps << schema::statements(v, {schema::data(S("insert into upg_log (v) values (?)"), {S(v)})});
    const schema::ScopedSteps standIns(steps);
    const struct {
        const char* group;
        bool runs;
        const char* after;
    } cases[] = {
        {"1.11.0214.01 1.11.0301.01", false, "1.10.0820.01"},           // leaves out 1.11.0106.01
        {"1.11.0106.01 1.10.1015.01 1.11.0301.01", false, "1.10.0820.01"}, // leaves out 1.11.0214.01
        {"1.11.0106.01 1.10.1015.01 1.99.9999.99", false, "1.10.0820.01"}, // not the server's
        {"1.11.0106.01 1.10.1015.01 1.11.0214.01", true, "1.11.0214.01"},
    };
    auto c = connect();
    c->getRecords(S("dsp_tmp"), S("exec sys_upgrade_begin"), {});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.group);
        ts.exec(S("delete from upg_log; update cssz set mc = '1.10.0820.01' where bh = 'DB'"));
        const QString why =
            refusal([&] { c->execute(S("dsp_tmp"), S("exec sys_upgrade_steps '%1'").arg(S(k.group)), {}); });
        EXPECT_EQ(why.isEmpty(), k.runs) << why.toStdString();
        EXPECT_EQ(ts.scalar(S("select mc from cssz where bh = 'DB'")).toString(), S(k.after));
        EXPECT_EQ(ts.scalar(S("select count(*) from upg_log")).toInt(), k.runs ? 3 : 0);
    }
    c->execute(S("dsp_tmp"), S("exec sys_upgrade_end"), {});
}

TEST_P(SessionRulesTest, TheLoginAnswersInTheOrderOfTheLoginForm) {
    ts.exec(S("update czy_jxs set zt = '0' where czymc = '李娜'"));
    struct Case {
        const char *dealer, *op, *password, *result;
    };
    const Case cases[] = {
        {"100001", "管理员", "admin", "0"}, {"100001", "张伟", "123456", "0"},
        {"100001", "管理员", "ADMIN", "2"}, {"100001", "管理员", " admin ", "0"}, // typed values are trimmed
        {"100001", "无此人", "admin", "2"}, {"999999", "管理员", "admin", "1"},
        {"999999", "管理员", "wrong", "1"}, {"100001", "李娜", "123456", "2"}, // "0": not found by name
    };
    for (const Case& k : cases) {
        auto c = connect();
        EXPECT_EQ(login(*c, k.op, k.password, k.dealer), S(k.result)) << k.dealer << " " << k.op;
    }
    // A disabled operator found by name (the form's operator code look-up skips "0" only).
    ts.exec(S("update czy_jxs set zt = '2' where czymc = '李娜'"));
    auto c = connect();
    QVariantList args{S("100001"), QString(), S("李娜"), S("123456"), QVariant(), QVariant(), QVariant()};
    EXPECT_EQ(c->call(S("Login"), args).toString(), S("3"));
    EXPECT_EQ(args[6].toString(), S("李娜"));
    EXPECT_FALSE(args[4].toString().isEmpty()); // the operator's code for the last-login section
    EXPECT_FALSE(refusal([&] { c->getRecords(S("dsp_tmp"), S("select * from jxs_gkjd"), {}); }).isEmpty());
    // A wrong password on a logged-in session ends its login.
    auto d = connect("张伟", "123456");
    EXPECT_EQ(login(*d, "张伟", "654321"), S("2"));
    EXPECT_EQ(refusal([&] { d->getRecords(S("dsp_tmp"), S("select * from jxs_gkjd"), {}); }), S("请先登录"));
}

// Guessing a password: a few wrong ones, then each next attempt of that operator (or from that
// address) waits, the right one included, for a short while only; the right password then clears
// the operator's count.
TEST_P(SessionRulesTest, WrongPasswordsSlowTheNextAttempts) {
    const auto attempt = [&](const char* op, const char* password) {
        auto c = connect();
        try {
            return login(*c, op, password);
        } catch (const ServerError& e) {
            return e.message();
        }
    };
    const auto deferred = [](const QString& answer) { return answer.startsWith(S("密码错误次数过多")); };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attempt("张伟", "000000"), S("2")) << i;
    EXPECT_TRUE(deferred(attempt("张伟", "123456")));
    EXPECT_TRUE(deferred(attempt("张伟", "000001")));
    // Another operator of the same address goes on.
    EXPECT_EQ(attempt("李娜", "123456"), S("0"));
    ASSERT_TRUE(eventually([&] { return !deferred(attempt("张伟", "123456")); }));
    EXPECT_EQ(attempt("张伟", "000000"), S("2"));
    EXPECT_EQ(attempt("张伟", "123456"), S("0"));
    // Many operators' wrong passwords from one address slow that address.
    bool slowed = false;
    for (int i = 0; i < 12 && !slowed; ++i)
        slowed = deferred(attempt(QStringLiteral("无此人%1").arg(i).toUtf8().constData(), "wrong"));
    EXPECT_TRUE(slowed);
    EXPECT_TRUE(deferred(attempt("张伟", "123456")));
    EXPECT_TRUE(eventually([&] { return attempt("张伟", "123456") == S("0"); }));
}

TEST_P(SessionRulesTest, NoSessionReadsAStoredPassword) {
    ASSERT_FALSE(storedPasswords().isEmpty());
    auto admin = connect("管理员", "admin");
    auto sales = connect("张伟", "123456");
    struct Read {
        const char* sql;
        bool runs; // false: refused on both backends
    };
    const Read reads[] = {
        {"select * from czy_jxs", true},
        {"select czymm from czy_jxs", true},
        {"select czydm, czymm as x from czy_jxs", true},
        {"select * from V_Getfgsjc", true},
        {"select * from (select czymm from czy_jxs) t", false},
        {"select c.*, (select f.fgsjc from jxs_fgs f where f.jxsh = c.jxsh and f.fgsh = c.fgsh limit 1) as "
         "fgsjc "
         "from czy_jxs c where c.jxsh = '100001'",
         true},
        {"select czymm || '' as m from czy_jxs", false},
        {"select substr(czymm, 1, 8) as m from czy_jxs", false},
        {"select count(*) as n from czy_jxs where czymm like 'A%' or czymm like 'B%' or czymm like 'C%'",
         false},
    };
    for (AppServerConnection* c : std::initializer_list<AppServerConnection*>{admin.get(), sales.get()}) {
        for (const Read& k : reads) {
            DataPacket p;
            const QString why = refusal([&] { p = c->getRecords(S("dsp_tmp"), S(k.sql), {}); });
            EXPECT_EQ(why.isEmpty(), k.runs) << k.sql << " " << why.toStdString();
            EXPECT_FALSE(showsAPassword(p)) << k.sql;
            const int czymm = p.fieldIndex(S("czymm"));
            for (const Row& r : p.rows) {
                if (czymm >= 0) {
                    EXPECT_TRUE(r.value(czymm).isNull()) << k.sql;
                }
            }
            if (why.isEmpty() && p.fieldIndex(S("n")) >= 0) {
                EXPECT_EQ(p.rows[0][0].toInt(), 0) << k.sql;
            }
        }
    }
    // The stored value is no oracle either: comparing with it finds nothing.
    const Params byHash{{S("h"), storedPasswords().first()}};
    DataPacket p;
    if (refusal([&] {
            p = sales->getRecords(S("dsp_tmp"), S("select count(*) as n from czy_jxs where czymm = :h"),
                                  byHash);
        }).isEmpty()) {
        EXPECT_EQ(p.rows[0][0].toInt(), 0);
    }
}

TEST_P(SessionRulesTest, ASalespersonCannotTouchOperatorsRightsRolesOrParameters) {
    auto c = connect("张伟", "123456");
    const char* writes[] = {
        "update czy_jxs set czyzw = '管理员' where czymc = '张伟'",
        "insert into czy_jxs (jxsh, czydm, czymc, czymm, zt) values ('100001', '9999', '黑客', '', '1')",
        "delete from czy_jxs where czymc = '李娜'",
        "insert into czygn_jxs (bmdm, czydm, gndm) select '100001', czydm, 'S0201' from czy_jxs",
        "delete from czygn_jxs",
        "insert into t_js (jxsh, mc) values ('100001', '超级')",
        "update t_js set mc = 'x'",
        "insert into t_jsqx (jxsh, jsbh, qxdm) values ('100001', 1, 'S0201')",
        "update cssz set mc = 'x' where bh = '17'",
        "insert into klb (jxsh) select jxsh from czy_jxs where 1 = 0; delete from czygn_jxs",
    };
    const int rights = ts.scalar(S("select count(*) from czygn_jxs")).toInt();
    for (const char* sql : writes) {
        EXPECT_FALSE(refusal([&] { c->execute(S("dsp_tmp"), S(sql), {}); }).isEmpty()) << sql;
        QVariantList args{S(sql)};
        EXPECT_NE(c->call(S("ExcSql"), args).toString(), S("1")) << sql;
    }
    EXPECT_EQ(ts.scalar(S("select count(*) from czygn_jxs")).toInt(), rights);
    EXPECT_EQ(ts.scalar(S("select czyzw from czy_jxs where czymc = '张伟'")).toString().trimmed(),
              S("销售顾问"));
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_jxs where czymc = '黑客'")).toInt(), 0);
    QVariantList reset{S("0001"), S("x")};
    EXPECT_FALSE(refusal([&] { c->call(S("SetOperatorPassword"), reset); }).isEmpty());
    // Ordinary business rows stay writable (his prospects' own columns).
    EXPECT_EQ(c->execute(S("dsp_tmp"), S("update jxs_gkjd set khdw = khdw where zyh = 'G261200001'"), {}), 1);
}

TEST_P(SessionRulesTest, NoStatementChangesTheSchemaOrTheConnection) {
    auto admin = connect("管理员", "admin");
    const int tables = tableCount();
    const char* statements[] = {
        "create table x (a integer)",
        "create temp table x (a integer)",
        "create view vx as select 1 as a",
        "drop table jxs_gkjd",
        "alter table czy_jxs add column x integer",
        "create index ix on jxsk (bz)",
        "attach database 'other.db' as other",
        "pragma foreign_keys = on",
        "pragma writable_schema = on",
        "set datestyle = 'German'",
        "set role postgres",
        "select set_config('search_path', 'x', false)",
    };
    for (const char* sql : statements) {
        EXPECT_FALSE(refusal([&] { admin->execute(S("dsp_tmp"), S(sql), {}); }).isEmpty()) << sql;
        EXPECT_FALSE(refusal([&] { admin->getRecords(S("dsp_tmp"), S(sql), {}); }).isEmpty()) << sql;
    }
    EXPECT_EQ(tableCount(), tables);
    EXPECT_TRUE(ts.scalar(S("select 1 from sysobjects where lower(name) = 'jxs_gkjd'")).isValid());
}

// SQLite's counters of the autoincrement keys among them: one set to its highest value would make
// every later insert into those tables fail as if the disk were full.
TEST_P(SessionRulesTest, NoSessionWritesACatalogue) {
    const QString catalogue = S("select count(*) from sys_objects");
    const int objects = ts.scalar(catalogue).toInt();
    const char* statements[] = {
        "update sqlite_sequence set seq = 9223372036854775807",
        "insert into sqlite_sequence (name, seq) values ('zxjd_jxs', 9223372036854775807)",
        "delete from sqlite_sequence",
        "update sys_objects set name = 'x'",
        "delete from sys_objects",
        "insert into sys_connection_objects (name, type, tbl, sql, seq) values ('x', 'view', 'x', "
        "'create view x as select 1', 1)",
        "delete from sys_applied",
    };
    for (const char* op : {static_cast<const char*>(nullptr), "管理员"}) {
        auto c = op ? connect(op, "admin") : connect();
        for (const char* sql : statements) {
            EXPECT_FALSE(refusal([&] { c->execute(S("dsp_tmp"), S(sql), {}); }).isEmpty()) << sql;
            QVariantList args{S(sql), QVariant(), QVariant()};
            if (op) {
                EXPECT_NE(c->call(S("ExcSql"), args).toString(), S("1")) << sql;
            }
        }
    }
    auto admin = connect("管理员", "admin");
    // A change log to a catalogue is refused like a statement.
    if (GetParam() == TestBackend::Sqlite) {
        ts.exec(S("insert into zxjd_jxs (jxsh) values ('100001')"));
        const DataPacket seq = admin->getRecords(S("dsp_tmp"), S("select * from sqlite_sequence"), {});
        ASSERT_FALSE(seq.rows.isEmpty());
        DeltaPacket d;
        d.fields = seq.fields;
        RowChange ch;
        ch.kind = RowChange::Modify;
        ch.oldValues = seq.rows.first();
        ch.newValues = seq.rows.first();
        ch.newValues[seq.fieldIndex(S("seq"))] = QVariant(std::numeric_limits<qint64>::max());
        d.changes << ch;
        EXPECT_FALSE(refusal([&] {
                         admin->applyUpdates(S("dsp_tmp"), S("select * from sqlite_sequence"), d, 0);
                     }).isEmpty());
    }
    EXPECT_EQ(ts.scalar(catalogue).toInt(), objects);
    // The counters still count: inserts into an autoincrement table go on.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(admin->execute(S("dsp_tmp"), S("insert into zxjd_jxs (jxsh) values ('100001')"), {}), 1);
}

// A VACUUM asks SQLite's authorizer nothing; it rewrites the database, or writes a copy of it (the
// stored passwords with it) wherever it is told.
TEST_P(SessionRulesTest, NoSessionVacuumsTheDatabase) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(S("copy.db"));
    const QString statements[] = {S("vacuum"), S("VACUUM main"), S("/* x */ -- y\n vacuum"),
                                  S("vacuum into '%1'").arg(copy), S("vacuum main into '%1'").arg(copy)};
    for (const char* op : {static_cast<const char*>(nullptr), "管理员"}) {
        auto c = op ? connect(op, "admin") : connect();
        for (const QString& sql : statements) {
            // Refused by the rules, not by the transaction it happens to be run in.
            const QString judged = S("不允许执行该语句（vacuum）");
            EXPECT_EQ(refusal([&] { c->execute(S("dsp_tmp"), sql, {}); }), judged) << sql.toStdString();
            EXPECT_EQ(refusal([&] { c->getRecords(S("dsp_tmp"), sql, {}); }), judged) << sql.toStdString();
            if (op) {
                QVariantList args{QVariantList{QVariantList{sql}}};
                EXPECT_EQ(c->call(S("ExcSqlBatch"), args).toString(), judged) << sql.toStdString();
            }
        }
    }
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_P(SessionRulesTest, ASettingChangedOnAPooledConnectionIsGoneForTheNextSession) {
    if (GetParam() != TestBackend::Postgres) GTEST_SKIP() << "SQLite connections keep no session settings";
    std::atomic<bool> cancel{false};
    {
        std::unique_ptr<Database> db = ts.server().acquireDatabase(cancel);
        db->execScript(
            S("set datestyle = 'German'; set statement_timeout = 4321; create temp table leftover (a int)"));
        ts.server().releaseDatabase(std::move(db));
    }
    std::unique_ptr<Database> db = ts.server().acquireDatabase(cancel);
    EXPECT_EQ(db->scalar(S("select current_setting('datestyle')")).toString(), S("ISO, YMD"));
    // The server's own limit again, not the one the session set.
    EXPECT_EQ(db->scalar(S("select current_setting('statement_timeout')")).toString(), S("10min"));
    EXPECT_TRUE(db->scalar(S("select to_regclass('leftover')")).isNull());
    ts.server().releaseDatabase(std::move(db));
    // The connection still finds the store's tables and the clock.
    auto c = connect("管理员", "admin");
    EXPECT_EQ(c->getRecords(S("dsp_tmp"), S("select sys_date() as d"), {}).rows[0][0].toString(),
              S("20240517"));
}

TEST_P(SessionRulesTest, TheAdministratorDoesWhatTheAdministrationFormsDo) {
    auto c = connect("管理员", "admin");
    const char* statements[] = {
        "update czy_jxs set zt = '0' where jxsh = '100001' and czymc = '李娜'",
        "update czy_jxs set zt = '1' where jxsh = '100001' and czymc = '李娜'",
        "insert into czygn_jxs (bmdm, czydm, gndm) select jxsh, czydm, 'S0206' from czy_jxs where czymc = "
        "'张伟'",
        "delete from czygn_jxs where gndm = 'S0206'",
        "insert into t_js (jxsh, mc, memo) values ('100001', '测试角色', '')",
        "insert into t_jsqx (jxsh, jsbh, qxdm) select jxsh, bh, 'S0101' from t_js where mc = '测试角色'",
        "delete from t_jsqx where qxdm = 'S0101'",
        "delete from t_js where mc = '测试角色'",
        "update cssz set mc = mc where bh = '17'",
    };
    for (const char* sql : statements)
        EXPECT_EQ(refusal([&] { c->execute(S("dsp_tmp"), S(sql), {}); }), QString()) << sql;
    // The operator list's rows come back and save with their stored password read as null.
    const QString sql = S("select * from czy_jxs where jxsh = '100001' and czymc = '张伟'");
    const DataPacket rows = c->getRecords(S("dsp_tmp"), sql, {});
    ASSERT_EQ(rows.rows.size(), 1);
    DeltaPacket d;
    d.fields = rows.fields;
    RowChange ch;
    ch.kind = RowChange::Modify;
    ch.oldValues = rows.rows[0];
    ch.newValues = rows.rows[0];
    ch.changed.fill(false, rows.fields.size());
    const int yhje = rows.fieldIndex(S("yhje"));
    ch.newValues[yhje] = 1234.0;
    ch.changed[yhje] = true;
    d.changes << ch;
    QStringList audit;
    std::mutex auditMutex;
    ts.server().setAuditLog([&](const QString& line) {
        std::lock_guard lock(auditMutex);
        audit << line;
    });
    const ApplyResult r = c->applyUpdates(S("dsp_czygl"), sql, d, 0);
    ts.server().setAuditLog(nullptr);
    EXPECT_EQ(audit.size(), 1);
    EXPECT_TRUE(audit.value(0).contains(S("100001/000001(管理员)"))) << audit.value(0).toStdString();
    EXPECT_TRUE(audit.value(0).contains(S("czy_jxs"))) << audit.value(0).toStdString();
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_EQ(ts.scalar(S("select yhje from czy_jxs where czymc = '张伟'")).toDouble(), 1234.0);
    // The initial password, stored by the server in its cipher form; never an empty one.
    const QVariant code = ts.scalar(S("select czydm from czy_jxs where czymc = '张伟'"));
    ts.exec(S("delete from cssz where bh = '17'"));
    QVariantList reset{code, QString()};
    EXPECT_FALSE(refusal([&] { c->call(S("SetOperatorPassword"), reset); }).isEmpty());
    ts.exec(S("insert into cssz (bh, mc) values ('17', ' 888888 ')"));
    const QString initial = c->call(S("SetOperatorPassword"), reset).toString();
    EXPECT_EQ(initial, S("888888"));
    EXPECT_EQ(ts.scalar(S("select czymm from czy_jxs where czymc = '张伟'")).toString().trimmed(),
              EncryptToHex(initial));
    // The last administrator stays, whatever the statement.
    for (const char* sql :
         {"delete from czy_jxs where czymc = '管理员'",
          "update czy_jxs set czymc = '前管理员', czyzw = '销售顾问' where czymc = '管理员'",
          "update czy_jxs set jxsh = '999999' where czymc = '管理员'"})
        EXPECT_FALSE(refusal([&] { c->execute(S("dsp_tmp"), S(sql), {}); }).isEmpty()) << sql;
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_jxs where czymc = '管理员' and jxsh = '100001'")).toInt(),
              1);
}

TEST_P(SessionRulesTest, ADeltaWritesOnlyTheTableItsProviderReads) {
    auto c = connect("管理员", "admin");
    const DataPacket klb = c->getRecords(S("dsp_klb"), S("select * from klb where 1 = 0"), {});
    auto insertOf = [](const DataPacket& p, const QString& table) {
        DeltaPacket d;
        d.fields = p.fields;
        d.tableName = table;
        RowChange ch;
        ch.kind = RowChange::Insert;
        ch.newValues = Row(p.fields.size());
        ch.changed.fill(false, p.fields.size());
        d.changes << ch;
        return d;
    };
    const int operators = ts.scalar(S("select count(*) from czy_jxs")).toInt();
    // A delta naming another table than the provider's statement reads.
    EXPECT_FALSE(refusal([&] {
                     c->applyUpdates(S("dsp_klb"), S("select * from klb where 1 = 0"),
                                     insertOf(klb, S("czy_jxs")), 0);
                 }).isEmpty());
    // A delta none of whose fields the table has.
    DataPacket foreign;
    foreign.fields.push_back(FieldDef{});
    foreign.fields[0].name = S("no_such_column");
    EXPECT_FALSE(refusal([&] {
                     c->applyUpdates(S("dsp_klb"), S("select * from klb where 1 = 0"),
                                     insertOf(foreign, QString()), 0);
                 }).isEmpty());
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_jxs")).toInt(), operators);
    // A salesperson's delta on the operators is refused like a statement.
    auto sales = connect("张伟", "123456");
    const DataPacket ops = sales->getRecords(S("dsp_czygl"), S("select * from czy_jxs where 1 = 0"), {});
    EXPECT_FALSE(refusal([&] {
                     sales->applyUpdates(S("dsp_czygl"), S("select * from czy_jxs where 1 = 0"),
                                         insertOf(ops, S("czy_jxs")), 0);
                 }).isEmpty());
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_jxs")).toInt(), operators);
}

TEST_P(SessionRulesTest, TheOwnPasswordIsChangedOnTheServer) {
    auto c = connect("张伟", "123456");
    struct Case {
        const char *old, *fresh, *mode, *answer;
    };
    const Case cases[] = {
        {"wrong", "", "check", "1"},      {"123456", "", "check", "0"}, {"wrong", "abc", "change", "1"},
        {"123456", "abc", "change", "0"}, {"abc", "", "check", "0"},
    };
    for (const Case& k : cases) {
        QVariantList args{S(k.old), S(k.fresh), S(k.mode)};
        EXPECT_EQ(c->call(S("ChangePassword"), args).toString(), S(k.answer)) << k.old << " " << k.mode;
    }
    EXPECT_EQ(ts.scalar(S("select mmxgrq from czy_jxs where czymc = '张伟'")).toString(), S("20240517"));
    auto again = connect();
    EXPECT_EQ(login(*again, "张伟", "abc"), S("0"));
}

TEST_P(SessionRulesTest, NoConditionReadsAStoredPasswordThroughASubqueryOrAView) {
    auto sales = connect("张伟", "123456");
    // Every stored password matches '%': a statement that runs finds none.
    const char* oracles[] = {
        "select x.czydm, x.czymm from (select czydm, czymm from czy_jxs) x where x.czymm like '%'",
        "with x as (select czydm, czymm from czy_jxs) select czydm, czymm from x where czymm like '%'",
        "select czydm, czymm from V_Getfgsjc where czymm like '%'",
        "select * from V_Getfgsjc where czymm like '%'",
        "select czydm from V_Getfgsjc where czymm like '%'",
        "select czydm, czymm from czy_jxs order by czymm",
    };
    for (const char* sql : oracles) {
        DataPacket p;
        const QString why = refusal([&] { p = sales->getRecords(S("dsp_tmp"), S(sql), {}); });
        EXPECT_EQ(why, S("语句不能使用操作员密码")) << sql;
        EXPECT_FALSE(showsAPassword(p)) << sql;
    }
    // A view's other columns read as a table's do, whatever the view holds besides.
    const char* reads[] = {
        "select czydm, czymc from V_Getfgsjc where jxsh = '100001' and czymc = '张伟'",
        "select count(*) as n from V_Getfgsjc where jxsh = '100001' and czymc = '张伟'",
        "select v.czymc, 'czymm' as label from V_Getfgsjc v where v.jxsh = '100001' and v.czymc = '张伟'",
    };
    for (const char* sql : reads) {
        DataPacket p;
        EXPECT_EQ(refusal([&] { p = sales->getRecords(S("dsp_tmp"), S(sql), {}); }), QString()) << sql;
        ASSERT_EQ(p.rows.size(), 1) << sql;
        EXPECT_NE(p.rows[0][0].toString(), S("0")) << sql;
    }
}

// A stored password is compared, joined or grouped in no statement shape, on either backend: a join
// by like-named columns (which SQLite's authorizer is never asked about), duplicates removed, groups,
// compounds, windows, an order by a result column's place, a name given to the column in a subquery
// or a common table expression. Each is refused, for the administrator too, and a write that would
// have used one leaves the data as it was; %1 stands for 张伟's own stored password.
TEST_P(SessionRulesTest, NoStatementShapeComparesJoinsOrGroupsAStoredPassword) {
    const QString own = ts.scalar(S("select czymm from czy_jxs where jxsh = '100001' and czymc = '张伟'"))
                            .toString()
                            .trimmed();
    ASSERT_FALSE(own.isEmpty());
    const char* shapes[] = {
        "select count(*) as n from czy_jxs a natural join czy_jxs b",
        "select a.czydm from czy_jxs a natural join (select czydm, jxsh, '%1' as czymm from czy_jxs) g",
        "select * from czy_jxs natural join (select '%1' as czymm) g",
        "select c.czydm, g.hit from czy_jxs c natural left join (select '%1' as czymm, 1 as hit) g",
        "select c.czydm from czy_jxs c join (select '%1' as czymm) g using (czymm)",
        "select a.czydm from czy_jxs a join czy_jxs b using (czymm) where a.czydm <> b.czydm",
        "select a.czydm from czy_jxs a join czy_jxs b using (jxsh, czymm)",
        "select a.czydm from czy a join (select '%1' as czymm) g using (czymm)",
        "select * from V_Getfgsjc natural join (select '%1' as czymm) g",
        "select 1 as n from V_Getfgsjc natural join (select '%1' as czymm) g",
        "select v.czydm from V_Getfgsjc v join (select '%1' as czymm) g using (czymm)",
        "select distinct czymm from czy_jxs",
        "select distinct jxsh, czymm from czy_jxs",
        "select * from (select distinct jxsh, czymm from czy_jxs) s",
        "select count(distinct czymm) as n from czy_jxs",
        "select count(*) as n from czy_jxs group by czymm",
        "select czydm, czymm from czy_jxs order by 2",
        "select czydm, czymm from czy_jxs order by czydm, 2 desc",
        "select czymm from czy_jxs union select '%1'",
        "select czymm from czy_jxs intersect select '%1'",
        "select * from (select czymm from czy_jxs except select '%1') s",
        "select czydm, count(*) over (partition by czymm) as n from czy_jxs",
        "select czydm, rank() over (order by czymm) as r from czy_jxs",
        "select pw from (select czymm as pw from czy_jxs) s where pw = '%1'",
        "select * from (select czydm, czymm pw from czy_jxs) s where pw = '%1'",
        "select x.czydm from (select czydm, czymm as p from czy_jxs) x where x.p like '%'",
        "with x(a, b, c) as (select czydm, jxsh, czymm from czy_jxs) select c from x where c = '%1'",
        "with x as (select * from czy_jxs) select czydm from x where czymm = '%1'",
        "select count(*) as n from czy_jxs where (czydm, czymm) = ('000002', '%1')",
        "select count(*) as n from jxs_fgs where '%1' in (select czymm from czy_jxs)",
        "select czydm, case when czymm = '%1' then 1 else 0 end as hit from czy_jxs",
        "select czydm from czy_jxs where czymm = '%1' or czymm is null",
    };
    // Writes whose rows would depend on a stored password.
    const char* writes[] = {
        "update jxs_gkjd set khdw = khdw where zyh in (select g.zyh from jxs_gkjd g, czy_jxs c natural join "
        "(select '%1' as czymm) p)",
        "delete from jxs_gkjd where exists (select 1 from czy_jxs c join (select '%1' as czymm) p using "
        "(czymm))",
    };
    const QString prospects = S("select count(*) from jxs_gkjd");
    const int before = ts.scalar(prospects).toInt();
    for (const char* who : {"张伟", "管理员"}) {
        SCOPED_TRACE(who);
        auto c = connect(who, std::strcmp(who, "张伟") == 0 ? "123456" : "admin");
        for (const char* shape : shapes) {
            const QString sql = S(shape).arg(own);
            DataPacket p;
            EXPECT_EQ(refusal([&] { p = c->getRecords(S("dsp_tmp"), sql, {}); }), S("语句不能使用操作员密码"))
                << shape;
            EXPECT_FALSE(showsAPassword(p)) << shape;
            const QString page =
                S("exec UP_GetRecordByPage 'jxs_fgs', 'fgsh', 1, 10, '*', '', 'fgsh in (%1)'")
                    .arg(S(shape).arg(own).replace(S("'"), S("''")));
            EXPECT_FALSE(refusal([&] { c->getRecords(S("dsp_tmp"), page, {}); }).isEmpty()) << shape;
        }
        // The administrator holds every right: his writes are refused for the password alone (张伟's
        // may be refused for a right first).
        const bool administrator = std::strcmp(who, "管理员") == 0;
        for (const char* write : writes) {
            const QString sql = S(write).arg(own);
            const auto refused = [&](const QString& why) {
                if (administrator) {
                    EXPECT_EQ(why, S("语句不能使用操作员密码")) << write;
                } else {
                    EXPECT_FALSE(why.isEmpty() || why == S("1")) << write;
                }
            };
            refused(refusal([&] { c->execute(S("dsp_tmp"), sql, {}); }));
            QVariantList args{sql};
            refused(c->call(S("ExcSql"), args).toString());
            QVariantList batch{QVariantList{QVariantList{sql}}};
            refused(c->call(S("ExcSqlBatch"), batch).toString());
        }
    }
    EXPECT_EQ(ts.scalar(prospects).toInt(), before);
    // A table of the operators' shape takes no copy of their rows (SQLite copies such rows whole, its
    // authorizer unasked).
    ts.exec(S("create table czy_copy as select * from czy_jxs where 0 = 1"));
    auto admin = connect("管理员", "admin");
    const QString copied =
        refusal([&] { admin->execute(S("dsp_tmp"), S("insert into czy_copy select * from czy_jxs"), {}); });
    EXPECT_FALSE(copied.isEmpty());
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_copy")).toInt(), 0);
    // The operators' other columns are joined and grouped as any table's.
    auto sales = connect("张伟", "123456");
    for (const char* sql :
         {"select a.czydm from czy_jxs a join czy_jxs b using (czydm, jxsh)",
          "select distinct czyzw from czy_jxs", "select czyzw, count(*) as n from czy_jxs group by czyzw",
          "select c.czymc, f.fgsjc from czy_jxs c natural join jxs_fgs f"}) {
        EXPECT_EQ(refusal([&] { sales->getRecords(S("dsp_tmp"), S(sql), {}); }), QString()) << sql;
    }
}

// A REPLACE (REPLACE, INSERT OR REPLACE, UPDATE OR REPLACE) deletes the row in its way and writes every
// column of it anew, an upsert updates the columns it sets: each is judged as the delete, insert and
// update it can be. 张伟 holds neither the used-car stock's right (B090502, its price) nor the
// follow-ups' confirmation (B090307); his own dealer's rows stay as they are.
TEST_P(SessionRulesTest, AReplaceOrUpsertIsJudgedAsTheDeleteAndUpdateItCanBe) {
    ts.exec(S("insert into esc_clkc (jxsh, dph, zt, pgj) values ('100001', 'VREPLACE000000001', '1', 100)"));
    const bool sqlite = GetParam() == TestBackend::Sqlite;
    struct Case {
        const char* sql;
        const char* right; // the right the refusal names
        bool sqliteOnly;   // PostgreSQL knows no REPLACE: it refuses the statement's syntax
    };
    const Case cases[] = {
        {"replace into esc_clkc (jxsh, dph, zt, pgj) values ('100001', 'VREPLACE000000001', '1', 1)",
         "B090502", true},
        {"insert or replace into esc_clkc (jxsh, dph, zt, pgj) select jxsh, dph, zt, 1 from esc_clkc where "
         "dph = "
         "'VREPLACE000000001'",
         "B090502", true},
        {"with x as (select 1) REPLACE into main.esc_clkc (jxsh, dph, pgj) values ('100001', "
         "'VREPLACE000000001', 1)",
         "B090502", true},
        {"insert or replace into esc_jxs_gkjdnr (jxsh, zyh, ss, bh, qrr, qrsj) values ('100001', "
         "'G261200001', "
         "'XS', 1, '张伟', '20261225100000')",
         "B090307", true},
        {"update or replace esc_jxs_gkjdnr set bh = 1 where jxsh = '100001' and zyh = 'G261200001' and bh = "
         "2",
         "B090307", true},
        {"insert into esc_clkc (jxsh, dph) values ('100001', 'VREPLACE000000001') on conflict (jxsh, dph) do "
         "update set pgj = 1",
         "B090502", false},
        {"insert into esc_jxs_gkjdnr (jxsh, zyh, ss, bh) values ('100001', 'G261200001', 'XS', 1) on "
         "conflict "
         "(zyh, jxsh, bh, ss) do update set qrr = '张伟'",
         "B090307", false},
    };
    const QString stock = S("select jxsh, dph, zt, pgj from esc_clkc where dph = 'VREPLACE000000001'");
    const QString followUps =
        S("select bh, qrr, qrsj, gjnr from esc_jxs_gkjdnr where zyh = 'G261200001' order by bh");
    const QString stockBefore = ts.rows(stock), followUpsBefore = ts.rows(followUps);
    ASSERT_EQ(stockBefore, S("100001|VREPLACE000000001|1|100"));
    auto zhang = connect("张伟", "123456");
    for (const Case& c : cases) {
        const QString why = refusal([&] { zhang->execute(S("dsp_tmp"), S(c.sql), {}); });
        if (sqlite || !c.sqliteOnly) {
            // Refused for the right it needs, or before, for a write no client makes (the stock's and
            // the follow-ups' rows and their numbers are written by their procedures).
            EXPECT_TRUE(why.contains(S(c.right)) || why.startsWith(S("对不起，您没有该功能的操作权限：新增")) ||
                        why.startsWith(S("对不起，您没有该功能的操作权限：修改")))
                << c.sql << ": " << why.toStdString();
        } else {
            EXPECT_FALSE(why.isEmpty()) << c.sql;
        }
        QVariantList args{S(c.sql)};
        EXPECT_NE(zhang->call(S("ExcSql"), args).toString(), S("1")) << c.sql;
        EXPECT_EQ(ts.rows(stock), stockBefore) << c.sql;
        EXPECT_EQ(ts.rows(followUps), followUpsBefore) << c.sql;
    }
    // A showroom visit is everyone's to insert and change (the traffic counter writes it) and only
    // 删除's to delete: a REPLACE that would remove one in its way is refused for the delete, which
    // 张伟 does not hold; an insert that leaves a visit in its way alone is his.
    ts.exec(S("insert into klb (zyh, jxsh, memo) values ('K261299991', '100001', '原来的')"));
    const QString visit = S("select zyh, memo from klb where zyh = 'K261299991'");
    if (sqlite) {
        const QString why = refusal([&] {
            zhang->execute(S("dsp_tmp"),
                           S("replace into klb (zyh, jxsh, memo) values ('K261299991', '100001', '换掉')"), {});
        });
        EXPECT_TRUE(why.contains(S("B010107"))) << why.toStdString();
        EXPECT_EQ(ts.rows(visit), S("K261299991|原来的"));
        EXPECT_EQ(refusal([&] {
                      zhang->execute(S("dsp_tmp"),
                                     S("insert or ignore into klb (zyh, jxsh, memo) values ('K261299991', "
                                       "'100001', 'x')"),
                                     {});
                  }),
                  QString());
        EXPECT_EQ(ts.rows(visit), S("K261299991|原来的"));
    }
}

// A change log's values as read find the row by every other column, never by a stored password: a
// change or delete whose old values name a guess goes the same way whether the guess is right or not.
TEST_P(SessionRulesTest, AChangeLogFindsNoRowByAStoredPassword) {
    ts.exec(
        S("insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, czyzw, zt) values ('800011', '100001', '', "
          "'甲', 'E16655EC649730A3', '销售顾问', '1');"
          "insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, czyzw, zt) values ('800012', '100001', '', "
          "'乙', 'E16655EC649730A3', '销售顾问', '1')"));
    auto admin = connect("管理员", "admin");
    const QString sql =
        S("select * from czy_jxs where jxsh = '100001' and czydm in ('800011', '800012') order by czydm");
    const DataPacket rows = admin->getRecords(S("dsp_czygl"), sql, {});
    ASSERT_EQ(rows.rows.size(), 2);
    const int czymm = rows.fieldIndex(S("czymm")), czyqx = rows.fieldIndex(S("czyqx"));
    ASSERT_GE(czymm, 0);
    const QString guesses[] = {S("E16655EC649730A3"), S("0000000000000000")};
    const QString operators[] = {S("800011"), S("800012")};
    for (int i = 0; i < 2; ++i) {
        for (const RowChange::Kind kind : {RowChange::Modify, RowChange::Delete}) {
            const QString one =
                S("select * from czy_jxs where jxsh = '100001' and czydm = '%1'").arg(operators[i]);
            const DataPacket now = admin->getRecords(S("dsp_czygl"), one, {});
            ASSERT_EQ(now.rows.size(), 1);
            DeltaPacket d;
            d.tableName = S("czy_jxs");
            d.fields = now.fields;
            RowChange ch;
            ch.kind = kind;
            ch.oldValues = now.rows[0];
            ch.oldValues[czymm] = guesses[i];
            if (kind == RowChange::Modify) {
                ch.newValues = ch.oldValues;
                ch.changed.fill(false, now.fields.size());
                ch.newValues[czyqx] = S("改");
                ch.changed[czyqx] = true;
            }
            d.changes << ch;
            const ApplyResult r = admin->applyUpdates(S("dsp_czygl"), one, d, 0);
            EXPECT_TRUE(r.committed) << guesses[i].toStdString() << " "
                                     << (r.errors.isEmpty() ? QString() : r.errors[0].message).toStdString();
        }
    }
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_jxs where czydm in ('800011', '800012')")).toInt(), 0);
}

// SQLite would read the hidden column as null inside the subquery and write that null as the
// password; PostgreSQL refuses such a statement, and so does SQLite now. Even the administrator,
// who may write the operators, copies no password from one operator to another by statement.
TEST_P(SessionRulesTest, NoStatementCopiesOrEmptiesAStoredPasswordThroughASubquery) {
    const QString stored = S("select czymm from czy_jxs where jxsh = '100001' and czymc = '李娜'");
    const QString before = ts.scalar(stored).toString();
    ASSERT_FALSE(before.trimmed().isEmpty());
    auto admin = connect("管理员", "admin");
    const char* copies[] = {
        "update czy_jxs set czymm = (select czymm from czy_jxs where czymc = '张伟') where czymc = '李娜'",
        "update czy_jxs set czymm = (select max(c.czymm) from czy_jxs c where c.czymc = '张伟') "
        "where czymc = '李娜'",
        "update czy_jxs set czymm = czymm || '' where czymc = '李娜'",
        "update czy_jxs set zt = zt where czymc = '李娜' and czymm is null",
        "insert into czy_jxs (jxsh, czydm, czymc, czymm, zt) select jxsh, '9998', '复制', czymm, '1' "
        "from czy_jxs where czymc = '张伟'",
    };
    for (const char* sql : copies) {
        EXPECT_EQ(refusal([&] { admin->execute(S("dsp_tmp"), S(sql), {}); }), S("语句不能使用操作员密码"))
            << sql;
        QVariantList args{S(sql)};
        EXPECT_EQ(admin->call(S("ExcSql"), args).toString(), S("语句不能使用操作员密码")) << sql;
    }
    EXPECT_EQ(ts.scalar(stored).toString(), before);
    EXPECT_EQ(ts.scalar(S("select count(*) from czy_jxs where czymc = '复制'")).toInt(), 0);
    auto lina = connect();
    EXPECT_EQ(login(*lina, "李娜", ""), S("2"));
    EXPECT_EQ(login(*lina, "李娜", "123456"), S("0"));
    // The operators' other columns are written as any table's.
    EXPECT_EQ(admin->execute(S("dsp_tmp"),
                             S("update czy_jxs set czyzw = (select czyzw from czy_jxs where czymc = '张伟') "
                               "where czymc = '李娜'"),
                             {}),
              1);
}

// The operator forms never store an empty password (a new operator and a changed password need
// one, the reset needs an initial password): an operator row written without one lets no one in
// with an empty password, nor with any other.
TEST_P(SessionRulesTest, AnOperatorWithoutAStoredPasswordLogsInWithNone) {
    ts.exec(S("update czy_jxs set czymm = '' where jxsh = '100001' and czymc = '李娜'"));
    ts.exec(
        S("insert into czy_jxs (czydm, jxsh, fgsh, czymc, czyzw, czyqx, zt) values ('800009', '100001', '', "
          "'王芳', '销售顾问', '1111111111111111111111111111', '1')"));
    ts.exec(S("insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, czyzw, czyqx, zt) values ('800010', "
              "'100001', '', '赵磊', '   ', '销售顾问', '1111111111111111111111111111', '1')"));
    for (const char* who : {"李娜", "王芳", "赵磊"}) {
        for (const char* password : {"", " ", "123456"}) {
            auto c = connect();
            EXPECT_EQ(login(*c, who, password), S("2")) << who << " [" << password << "]";
            EXPECT_FALSE(
                refusal([&] { c->getRecords(S("dsp_tmp"), S("select * from jxs_gkjd"), {}); }).isEmpty());
        }
        ts.server().loginThrottle().clear();
    }
    // The operator list's reset gives one a password again.
    auto admin = connect("管理员", "admin");
    QVariantList reset{S("800009"), S("654321")};
    EXPECT_EQ(admin->call(S("SetOperatorPassword"), reset).toString(), S("654321"));
    EXPECT_EQ(login(*connect(), "王芳", "654321"), S("0"));
}

TEST_P(SessionRulesTest, NoServerCodeOfAnyServerObjectReadsAStoredPassword) {
    ASSERT_FALSE(storedPasswords().isEmpty());
    const char* objects[] = {kMainServerObject, kAfterSalesServerObject, kAccessoryServerObject,
                             kVersionServerObject};
    // The paging procedures name the object, its columns and the condition: they read as the
    // caller's own statement would.
    const char* pages[] = {
        "exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, '*', '', ''",
        "exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, 'czydm, czymm', '', ''",
        "exec UP_GetRecordByPage 'V_Getfgsjc', 'czydm', 1, 10, '*', '', ''",
        "exec SP_GetRecordByPage 'czy_jxs', 'czydm', '', 1, 10, '*', ''",
        "exec SP_GetRecordByPage 'V_Getfgsjc', 'czydm', '', 1, 10, 'czydm, czymm', ''",
    };
    const char* oracles[] = {
        "exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, '*', '', 'czymm like ''E%'''",
        "exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, 'czydm', '', 'czymm = ''E16655EC649730A3'''",
        "exec UP_GetRecordByPage 'V_Getfgsjc', 'czydm', 1, 10, 'czydm', '', 'czymm like ''C%'''",
        "exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, 'czydm', 'czymm', ''",
        "exec UP_GetRecordByPage 'czy_jxs', 'czymm', 1, 10, 'czydm', '', ''",
        "exec SP_GetRecordByPage 'czy_jxs', 'czydm', 'czymm desc', 1, 10, 'czydm', ''",
        "exec SP_GetRecordByPage 'V_Getfgsjc', 'czydm', '', 1, 10, 'czydm', 'czymm like ''E%'''",
    };
    for (const char* object : objects) {
        SCOPED_TRACE(object);
        for (const char* who : {"张伟", "管理员"}) {
            SCOPED_TRACE(who);
            auto c = ts.connectSocket(S(object));
            ASSERT_EQ(login(*c, who, std::strcmp(who, "张伟") == 0 ? "123456" : "admin"), S("0"));
            for (const char* sql : pages) {
                DataPacket p;
                EXPECT_EQ(refusal([&] { p = c->getRecords(S("dsp_tmp"), S(sql), {}); }), QString()) << sql;
                EXPECT_GE(p.rows.size(), 3) << sql;
                EXPECT_FALSE(showsAPassword(p)) << sql;
                const int czymm = p.fieldIndex(S("czymm"));
                EXPECT_GE(czymm, 0) << sql;
                for (const Row& r : p.rows)
                    EXPECT_TRUE(r.value(czymm).isNull()) << sql;
            }
            for (const char* sql : oracles)
                EXPECT_EQ(refusal([&] { c->getRecords(S("dsp_tmp"), S(sql), {}); }), S("语句不能使用操作员密码"))
                    << sql;
            // Paging over other tables and the operators' other columns still works.
            const DataPacket named = c->getRecords(
                S("dsp_tmp"), S("exec UP_GetRecordByPage 'czy_jxs', 'czydm', 1, 10, 'czydm, czymc', '', "
                                "'czymc like ''张%'''"),
                {});
            ASSERT_EQ(named.rows.size(), 1);
            EXPECT_EQ(named.rows[0][1].toString().trimmed(), S("张伟"));
        }
    }
    // The hotline object runs no procedures at all.
    auto hotline = ts.connectSocket(S(kHotlineServerObject));
    ASSERT_EQ(login(*hotline, "张伟", "123456"), S("0"));
    EXPECT_FALSE(refusal([&] { hotline->getRecords(S("dsp_tmp"), S(pages[0]), {}); }).isEmpty());
}

namespace {

// A staff save as the staff editor sends it: the row's columns and, with leaving, a leaving date.
Params staffSave(const char* code, const char* number, const char* leaving, const char* mobile = nullptr) {
    QString row = QStringLiteral(R"({"zydm": "%1", "zygh": "%2", "lzrq": "%3")")
                      .arg(QString::fromUtf8(code), QString::fromUtf8(number), QString::fromUtf8(leaving));
    if (mobile) row += QStringLiteral(R"(, "sj": "%1")").arg(QString::fromUtf8(mobile));
    return Params{{QStringLiteral("doc"), QStringLiteral(R"({"new": false, "row": %1}})").arg(row)}};
}

} // namespace

TEST_P(SessionRulesTest, AStaffSaveChangesAnOperatorOnlyForThoseWhoMayKeepOperators) {
    const QString save = S("exec sp_savezyxx :doc");
    const auto state = [this](const char* code) {
        return ts.scalar(S("select zt from czy_jxs where jxsh = '100001' and czydm = '%1'").arg(S(code)))
            .toString()
            .trimmed();
    };
    const auto leaving = [this](const char* code) {
        return ts.scalar(S("select coalesce(lzrq, '') from zyxx where fwzh = '100001' and zydm = '%1'")
                             .arg(S(code)))
            .toString()
            .trimmed();
    };
    // A salesperson keeping the staff list (新建 and 打开 of 员工管理) but not the operators.
    ts.exec(S("insert into czygn_jxs (bmdm, czydm, gndm) values ('100001', '800001', 'B070101'), ('100001', "
              "'800001', 'B070102')"));
    auto sales = connect("张伟", "123456");
    // He disables no operator through the staff save: not another one, and not the administrator
    // through a staff row of the administrator's code.
    sales->execute(S("dsp_tmp"),
                   S("insert into zyxx (fwzh, zydm, zbbz, ZYGH, zymc, zt) values ('100001', '000001', '2', "
                     "'YL000', '管理员', '1')"),
                   {});
    for (const char* code : {"800002", "000001"}) {
        SCOPED_TRACE(code);
        const QString why = refusal([&] { sales->execute(S("dsp_tmp"), save, staffSave(code, "", "20240517")); });
        EXPECT_FALSE(why.isEmpty());
        if (std::strcmp(code, "800002") == 0) {
            EXPECT_TRUE(why.contains(S("需要操作员管理的权限"))) << why.toStdString();
        }
        EXPECT_EQ(state(code), S("1"));
        EXPECT_EQ(leaving(code), QString()); // the whole save changed nothing
    }
    // Nor enables one the administrator disabled, by saving the staff row without a leaving date.
    ts.exec(S("update czy_jxs set zt = '0' where jxsh = '100001' and czydm = '800002'"));
    EXPECT_FALSE(refusal([&] {
                     sales->execute(S("dsp_tmp"), save, staffSave("800002", "YL002", "", "13900000002"));
                 }).isEmpty());
    EXPECT_EQ(state("800002"), S("0"));
    ts.exec(S("update czy_jxs set zt = '1' where jxsh = '100001' and czydm = '800002'"));
    // A save that leaves the operator as it is, and one of staff without an account, go through.
    EXPECT_EQ(refusal([&] {
                  sales->execute(S("dsp_tmp"), save, staffSave("800002", "YL002", "", "13900000002"));
              }),
              QString());
    EXPECT_EQ(refusal([&] { sales->execute(S("dsp_tmp"), save, staffSave("800003", "YL003", "20240517")); }),
              QString());
    EXPECT_EQ(leaving("800003"), S("20240517"));
    EXPECT_EQ(ts.scalar(S("select sj from zyxx where fwzh = '100001' and zydm = '800002'")).toString().trimmed(),
              S("13900000002"));
    EXPECT_EQ(state("800002"), S("1"));
    // The administrator's staff editor disables a leaving operator, as does a holder of the operator
    // list's right.
    auto admin = connect("管理员", "admin");
    EXPECT_EQ(refusal([&] { admin->execute(S("dsp_tmp"), save, staffSave("800002", "YL002", "20240517")); }),
              QString());
    EXPECT_EQ(state("800002"), S("0"));
    EXPECT_EQ(leaving("800002"), S("20240517"));
    ts.exec(S("insert into czygn_jxs (bmdm, czydm, gndm) values ('100001', '800001', 'S0201')"));
    auto keeper = connect("张伟", "123456");
    ts.exec(S("update zyxx set lzrq = '', zt = '1' where fwzh = '100001' and zydm = '800003'"));
    ts.exec(S("insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, czyzw, zt) values ('800003', '100001', "
              "'', '王芳', '', '销售顾问', '1')"));
    EXPECT_EQ(refusal([&] { keeper->execute(S("dsp_tmp"), save, staffSave("800003", "YL003", "20240517")); }),
              QString());
    EXPECT_EQ(state("800003"), S("0"));
}

TEST_P(SessionRulesTest, AStaffChangeLogChangesNoOperatorWithoutTheRight) {
    auto sales = connect("张伟", "123456");
    const QString sql = S("select * from zyxx where fwzh = '100001' and zydm = '800002'");
    const DataPacket rows = sales->getRecords(S("dsp_tmp"), sql, {});
    ASSERT_EQ(rows.rows.size(), 1);
    const auto change = [&](const char* field, const QVariant& value) {
        DeltaPacket d;
        d.fields = rows.fields;
        RowChange ch;
        ch.kind = RowChange::Modify;
        ch.oldValues = rows.rows[0];
        ch.newValues = rows.rows[0];
        ch.changed.fill(false, rows.fields.size());
        const int f = rows.fieldIndex(S(field));
        ch.newValues[f] = value;
        ch.changed[f] = true;
        d.changes << ch;
        return d;
    };
    // The staff table's triggers would disable, rename or move the operator of the same code.
    for (const char* field : {"zt", "zymc", "zw", "fgsh"}) {
        ApplyResult r;
        const QString why = refusal([&] { r = sales->applyUpdates(S("dsp_tmp"), sql, change(field, S("0")), 0); });
        EXPECT_EQ(why, S("没有修改 czy_jxs 的权限")) << field;
        EXPECT_FALSE(r.committed) << field;
    }
    EXPECT_EQ(ts.scalar(S("select zt || czymc || czyzw from czy_jxs where jxsh = '100001' and czydm = '800002'"))
                  .toString(),
              S("1李娜销售经理"));
    // A staff column no operator follows is the salesperson's to change; the administrator changes all.
    EXPECT_TRUE(sales->applyUpdates(S("dsp_tmp"), sql, change("sj", S("13900000002")), 0).committed);
    auto admin = connect("管理员", "admin");
    EXPECT_TRUE(admin->applyUpdates(S("dsp_tmp"), sql, change("zt", S("0")), 0).committed);
    EXPECT_EQ(ts.scalar(S("select zt from czy_jxs where jxsh = '100001' and czydm = '800002'")).toString().trimmed(),
              S("0"));
}

TEST_P(SessionRulesTest, TheLastEnabledAdministratorOfADealerIsNeverDisabled) {
    auto admin = connect("管理员", "admin");
    const auto enabledAdministrators = [this] {
        return ts
            .scalar(S("select count(*) from czy_jxs where jxsh = '100001' and zt = '1' and (czymc = '管理员' or "
                      "czyzw = '管理员')"))
            .toInt();
    };
    const auto enabled = [this] {
        return ts.scalar(S("select count(*) from czy_jxs where jxsh = '100001' and zt = '1'")).toInt();
    };
    const int before = enabled();
    for (const char* sql : {"update czy_jxs set zt = '0'", "update czy_jxs set zt = '0' where jxsh = '100001' and czymc = '管理员'",
                            "update czy_jxs set zt = '2' where jxsh = '100001' and czydm = '000001'"}) {
        EXPECT_FALSE(refusal([&] { admin->execute(S("dsp_tmp"), S(sql), {}); }).isEmpty()) << sql;
        EXPECT_EQ(enabled(), before) << sql; // the statement as a whole changed nothing
    }
    // The operator list's save of the state is refused the same way.
    const QString list = S("select * from czy_jxs where jxsh = '100001' and czydm = '000001'");
    const DataPacket rows = admin->getRecords(S("dsp_czygl"), list, {});
    ASSERT_EQ(rows.rows.size(), 1);
    DeltaPacket d;
    d.fields = rows.fields;
    RowChange ch;
    ch.kind = RowChange::Modify;
    ch.oldValues = rows.rows[0];
    ch.newValues = rows.rows[0];
    ch.changed.fill(false, rows.fields.size());
    const int zt = rows.fieldIndex(S("zt"));
    ch.newValues[zt] = S("0");
    ch.changed[zt] = true;
    d.changes << ch;
    ApplyResult r;
    const QString why = refusal([&] { r = admin->applyUpdates(S("dsp_czygl"), list, d, 0); });
    EXPECT_TRUE(!why.isEmpty() || !r.committed || r.errorCount > 0);
    EXPECT_EQ(enabledAdministrators(), 1);
    // So is the staff save of a staff row of the administrator's code.
    ts.exec(S("insert into zyxx (fwzh, zydm, zbbz, ZYGH, zymc, zt) values ('100001', '000001', '2', 'YL000', "
              "'管理员', '1')"));
    EXPECT_FALSE(refusal([&] {
                     admin->execute(S("dsp_tmp"), S("exec sp_savezyxx :doc"), staffSave("000001", "YL000", "20240517"));
                 }).isEmpty());
    EXPECT_EQ(enabledAdministrators(), 1);
    EXPECT_EQ(ts.scalar(S("select coalesce(lzrq, '') from zyxx where zydm = '000001'")).toString().trimmed(), QString());
    // With a second administrator either may go, but not the last one enabled: not disabled, not
    // deleted while a disabled one is left, not made a salesperson.
    ts.exec(S("insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, czyzw, zt) values ('000002', '100001', '', "
              "'店长', '', '管理员', '1')"));
    EXPECT_EQ(refusal([&] {
                  admin->execute(S("dsp_tmp"), S("update czy_jxs set zt = '0' where jxsh = '100001' and czydm = '000001'"), {});
              }),
              QString());
    for (const char* sql : {"update czy_jxs set zt = '0' where jxsh = '100001' and czydm = '000002'",
                            "delete from czy_jxs where jxsh = '100001' and czydm = '000002'",
                            "update czy_jxs set czyzw = '销售顾问' where jxsh = '100001' and czydm = '000002'",
                            "update czy_jxs set jxsh = '999999' where jxsh = '100001' and czydm = '000002'"}) {
        EXPECT_FALSE(refusal([&] { admin->execute(S("dsp_tmp"), S(sql), {}); }).isEmpty()) << sql;
        EXPECT_EQ(enabledAdministrators(), 1) << sql;
    }
    // Enabling again, and changes that keep an enabled administrator, stay open.
    for (const char* sql : {"update czy_jxs set zt = '1' where jxsh = '100001' and czydm = '000001'",
                            "update czy_jxs set zt = '0' where jxsh = '100001' and czydm = '000002'",
                            "update czy_jxs set yhje = 1 where jxsh = '100001' and czydm = '000001'"})
        EXPECT_EQ(refusal([&] { admin->execute(S("dsp_tmp"), S(sql), {}); }), QString()) << sql;
    EXPECT_EQ(enabledAdministrators(), 1);
}

} // namespace

// Statements for PostgreSQL are judged on a schema copy once per text and rules; the same text is
// judged anew under other rules (before the login, without and with the operators' right), and a
// refusal or a hidden column is the same the second time as the first.
TEST(SessionRuleJudgements, TheSameTextIsJudgedByTheRulesItComesUnder) {
    const QString update = S("update czy_jxs set zt = '0' where czymc = '李娜'");
    const QString passwords = S("select czymm, czydm from czy_jxs");
    const QString misuse = S("select czydm from czy_jxs where czymm = 'x'");
    SessionRules rules;
    const auto outcome = [&rules](const QString& sql) {
        try {
            const QVector<int> hidden = rules.judgeText(sql);
            QStringList cols;
            for (int c : hidden)
                cols << QString::number(c);
            return S("hidden:") + cols.join(QLatin1Char(','));
        } catch (const Error& e) {
            return S("refused:") + e.message();
        }
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        rules.logOut();
        EXPECT_EQ(outcome(update), S("refused:请先登录"));
        EXPECT_EQ(rules.refusal(), S("请先登录"));
        EXPECT_EQ(outcome(passwords), S("hidden:0"));
        SessionOperator salesperson;
        salesperson.name = S("张伟");
        rules.logIn(salesperson);
        EXPECT_EQ(outcome(update), S("refused:没有修改 czy_jxs 的权限"));
        EXPECT_EQ(outcome(misuse), S("refused:语句不能使用操作员密码"));
        EXPECT_EQ(outcome(S("select nosuchcolumn from czy_jxs")).left(9), S("refused:n"));
        SessionOperator keeper = salesperson;
        keeper.rights << S("S0201");
        rules.logIn(keeper);
        EXPECT_EQ(outcome(update), S("hidden:"));
        EXPECT_EQ(outcome(passwords), S("hidden:0"));
    }
}

// A process that finds the schema copy's image loads the copy the first process built: the same
// catalogues, on which the same statements are judged the same. An image that is not whole is
// never trusted: the copy is built again and the image stored anew.
TEST(SessionRuleJudgements, TheSchemaCopyLoadedFromItsImageJudgesAsTheBuiltOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = dir.filePath(S("schemacopy.image"));
    const QString before = SchemaCopyImage::path();
    struct Restore {
        QString path;
        ~Restore() {
            ServerTestSwitches::keepSchemaCopyImage(path);
            ServerTestSwitches::remakeSchemaCopy(nullptr);
        }
    } restore{before};
    ServerTestSwitches::keepSchemaCopyImage(image);
    const QStringList sample{
        S("select czymm, czydm from czy_jxs"),
        S("select czydm from czy_jxs where czymm = 'x'"),
        S("select a.czydm from czy_jxs a join czy_jxs b using (czymm)"),
        S("update czy_jxs set zt = '0' where czymc = '李娜'"),
        S("select nosuchcolumn from czy_jxs"),
        S("select count(*) from sys_connection_objects"),
        S("create table t (a int)"),
        S("select jxsh, fgsh from jxs_fgs order by jxsh"),
    };
    const auto judgements = [&sample] {
        SessionRules rules;
        SessionOperator salesperson;
        salesperson.name = S("张伟");
        rules.logIn(salesperson);
        QStringList out;
        for (const QString& sql : sample) {
            try {
                QStringList cols;
                for (int c : rules.judgeText(sql))
                    cols << QString::number(c);
                out << S("hidden:") + cols.join(QLatin1Char(','));
            } catch (const Error& e) {
                out << S("refused:") + e.message();
            }
        }
        return out;
    };
    bool loaded = true;
    const QStringList built = ServerTestSwitches::remakeSchemaCopy(&loaded);
    EXPECT_FALSE(loaded);
    ASSERT_TRUE(QFileInfo::exists(image));
    const qint64 imageSize = QFileInfo(image).size();
    ASSERT_GT(built.size(), 100);
    const QStringList judgedOnBuilt = judgements();
    EXPECT_TRUE(judgedOnBuilt.contains(S("refused:语句不能使用操作员密码")));
    EXPECT_TRUE(judgedOnBuilt.contains(S("hidden:0")));

    EXPECT_EQ(ServerTestSwitches::remakeSchemaCopy(&loaded), built);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(judgements(), judgedOnBuilt);

    // Cut short, then changed in one byte: each is built again and stored whole.
    for (const auto& spoil : std::vector<std::function<void(QByteArray&)>>{
             [](QByteArray& b) { b.truncate(b.size() / 2); },
             [](QByteArray& b) { b[b.size() - 100] = char(b[b.size() - 100] ^ 0x5a); }}) {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        spoil(bytes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(ServerTestSwitches::remakeSchemaCopy(&loaded), built);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(QFileInfo(image).size(), imageSize);
        EXPECT_EQ(judgements(), judgedOnBuilt);
        EXPECT_EQ(ServerTestSwitches::remakeSchemaCopy(&loaded), built);
        EXPECT_TRUE(loaded);
    }
}

namespace {

// The accessory centre's products, kits and sales are written by the centre alone: every client
// session reads them, with their column names as the centre spells them, and writes none of them.
TEST_P(SessionRulesTest, TheAccessoryCentreViewsAreReadOnlyForEverySession) {
    auto c = connect("管理员", "admin");
    const int sales = ts.scalar(S("select count(*) from V_BoutiqueSales")).toInt();
    ASSERT_GT(sales, 0);
    const char* writes[] = {
        "insert into V_BoutiqueSales (\"销售单号\", \"商品编号\") values ('XS9', 'P9')",
        "delete from V_BoutiqueSales",
        "update V_BoutiqueSales set \"对账单号\" = 'x'",
        "insert into V_ProductKit_TryStation (\"站别ID\", \"套件名称\") values ('100001', 'x')",
        "delete from V_ProductKit_TryStation",
        "update V_ProductDocument_TryStation set \"销售价\" = 1",
        "delete from v_productdocument_trystation",
    };
    for (const char* sql : writes) {
        EXPECT_FALSE(refusal([&] { c->execute(S("dsp_tmp"), S(sql), {}); }).isEmpty()) << sql;
        QVariantList args{S(sql)};
        EXPECT_NE(c->call(S("ExcSql"), args).toString(), S("1")) << sql;
    }
    // A change log of the sales list is refused too.
    const QString select = S("select * from V_BoutiqueSales");
    const DataPacket p = c->getRecords(S("dsp_tmp"), select, {});
    ASSERT_FALSE(p.rows.isEmpty());
    DeltaPacket d;
    d.fields = p.fields;
    d.tableName = S("V_BoutiqueSales");
    RowChange del;
    del.kind = RowChange::Delete;
    del.oldValues = p.rows.first();
    d.changes << del;
    EXPECT_FALSE(refusal([&] { c->applyUpdates(S("dsp_tmp"), select, d, 0); }).isEmpty());
    EXPECT_EQ(ts.scalar(S("select count(*) from V_BoutiqueSales")).toInt(), sales);
    EXPECT_EQ(ts.scalar(S("select count(*) from V_BoutiqueSales where \"对账单号\" = 'x'")).toInt(), 0);
    // The station column reads under its own name.
    const DataPacket kits = c->getRecords(S("dsp_tmp"), S("select * from V_ProductKit_TryStation"), {});
    QStringList names;
    for (const FieldDef& f : kits.fields)
        names << f.name;
    EXPECT_TRUE(names.contains(S("站别ID"))) << names.join(u',').toStdString();
    const DataPacket products = c->getRecords(S("dsp_tmp"), S("select * from V_ProductDocument_TryStation"), {});
    names.clear();
    for (const FieldDef& f : products.fields)
        names << f.name;
    EXPECT_TRUE(names.contains(S("站别ID"))) << names.join(u',').toStdString();
}

} // namespace
