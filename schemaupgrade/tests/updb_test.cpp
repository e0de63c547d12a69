// The upgrade driver against the real server, with small stand-in steps: which steps run and in
// which order, what each records, what a failure leaves, the batch steps' guards and log lines.
#include "schemaupgrade/updb.h"

#include "appserver/schema/catalogue.h"
#include "appserver/schema/schemaops.h"
#include "core/datam.h"
#include "core/localmachine.h"
#include "core/login.h"
#include "core/pub.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/win/system.h"
#include "testing/testparams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;
namespace sc = tarvik::schema;

namespace {

// Each stand-in step writes its version into upg_log, so a test sees what ran and in which order.
sc::Op logs(const char* version) {
    return sc::data(QStringLiteral("insert into upg_log (v) values (?)"), {QString::fromLatin1(version)});
}

// The catalogue's lines of one table: its own line and the column lines under it, at most `lines` in all.
QString tableShape(Database& db, const char* table, int lines) {
    QStringList out;
    for (const QString& line : sc::catalogue(db))
        if (line.startsWith(QLatin1String("table ") + QLatin1String(table)) ||
            (!out.isEmpty() && line.startsWith("  ") && out.size() < lines))
            out << line;
    return out.join('\n');
}

QVector<sc::Step> standInSteps() {
    QVector<sc::Step> s;
    s << sc::statements("1.08.1225.01", {logs("1.08.1225.01")});
    s << sc::statementsStoring("1.09.0302.01", "1.09.0408.01", {logs("1.09.0302.01")});
    s << sc::statements("1.10.0820.01", {logs("1.10.0820.01")});
    s << sc::statements("1.11.0106.01", {logs("1.11.0106.01")});
    s << sc::statements("1.10.1015.01", {logs("1.10.1015.01")});
    s << sc::statements("1.11.0214.01", {logs("1.11.0214.01")});
    s << sc::statements("1.14.0814.01", {logs("1.14.0814.01")});
    return s;
}

class UpgradeTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ResetPubState();
        SetExeDir(dir_.path());
        QFile ini(dir_.path() + "/configure.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[ip]\ncomputerserver1=127.0.0.1/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n");
        ini.close();
        module_ = std::make_unique<Tdm>(QStringList{}, [this](const QString&, const QString& object) {
            return std::unique_ptr<AppServerConnection>(ts_.connect(object));
        });
        ts_.exec("create table upg_log (n integer primary key autoincrement, v varchar(20));");
    }
    void TearDown() override {
        module_.reset();
        SetExeDir(QString());
    }

    void setVersion(const QString& v) { ts_.db().exec("update cssz set mc = ? where bh = 'DB'", {v}); }
    QString dbVersion() { return ts_.scalar("select mc from cssz where bh = 'DB'").toString(); }
    QStringList ran() {
        QStringList out;
        auto st = ts_.db().prepare("select v from upg_log order by n");
        while (st->step())
            out << st->textValue(0);
        return out;
    }
    QString log() {
        QFile f(ErrorLogPath(QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void upgrade(const QString& from) { UpgradeDatabaseFrom(from, *dm->cds_tmp); }

    QTemporaryDir dir_;
    TestServer ts_{GetParam()};
    tarvik::testing::ScriptedDialogs dialogs_; // the upgrade shows nothing: any box fails the test
    std::unique_ptr<Tdm> module_;
};

TEST(UpgradeVersions, TheListInItsOrder) {
    const QStringList& v = UpgradeVersions();
    ASSERT_EQ(v.size(), 441);
    EXPECT_EQ(v.first(), "1.08.1225.01");
    EXPECT_EQ(v.last(), "1.14.0814.01");
    EXPECT_EQ(v.last(), QString::fromLatin1(sc::kCurrentVersion));
    EXPECT_EQ(v.indexOf("1.14.0106.01"), 200);
    int descending = 0;
    for (int i = 1; i < v.size(); ++i) {
        EXPECT_EQ(v[i].size(), 12) << v[i].toStdString();
        if (v[i] < v[i - 1]) {
            ++descending;
            EXPECT_EQ(v[i - 1], "1.11.0106.01");
            EXPECT_EQ(v[i], "1.10.1015.01");
        }
    }
    EXPECT_EQ(descending, 1);
    EXPECT_EQ(QSet<QString>(v.begin(), v.end()).size(), v.size());
    EXPECT_FALSE(IsBatchStep("1.14.0106.01"));
    EXPECT_TRUE(IsBatchStep("1.14.0106.02"));
    EXPECT_TRUE(IsBatchStep("1.14.0810.01"));
    EXPECT_TRUE(IsBatchStep("1.14.0811.01"));
    EXPECT_TRUE(IsBatchStep("1.14.0812.01"));
    EXPECT_TRUE(IsBatchStep("1.14.0813.01"));
    EXPECT_TRUE(IsBatchStep("1.14.0814.01"));
    EXPECT_FALSE(IsBatchStep("1.08.1225.01"));
}

// The server knows a step for versions of the client's list only, in the same order.
TEST(UpgradeVersions, TheServerStepsFollowTheList) {
    const QStringList& v = UpgradeVersions();
    qsizetype last = -1;
    for (const sc::Step& s : sc::steps()) {
        const qsizetype i = v.indexOf(s.version);
        ASSERT_GE(i, 0) << s.version.toStdString();
        EXPECT_GT(i, last) << s.version.toStdString();
        EXPECT_EQ(s.batch, IsBatchStep(s.version)) << s.version.toStdString();
        last = i;
    }
}

TEST_P(UpgradeTest, RunsTheStepsAboveTheStoredVersionInListOrder) {
    sc::ScopedSteps steps(standInSteps());
    const struct {
        const char* stored;
        QStringList ran;
        const char* after;
    } cases[] = {
        {"",
         {"1.08.1225.01", "1.09.0302.01", "1.10.0820.01", "1.11.0106.01", "1.10.1015.01", "1.11.0214.01",
          "1.14.0814.01"},
         "1.14.0814.01"},
        // The step tested as 1.09.0302.01 records 1.09.0408.01, which then skips it.
        {"1.09.0408.01",
         {"1.10.0820.01", "1.11.0106.01", "1.10.1015.01", "1.11.0214.01", "1.14.0814.01"},
         "1.14.0814.01"},
        // The one descending pair: 1.11.0106.01 runs before 1.10.1015.01.
        {"1.10.0820.01", {"1.11.0106.01", "1.10.1015.01", "1.11.0214.01", "1.14.0814.01"}, "1.14.0814.01"},
        // A database that stopped after 1.11.0106.01 never runs 1.10.1015.01.
        {"1.11.0106.01", {"1.11.0214.01", "1.14.0814.01"}, "1.14.0814.01"},
        // Equal to a list version: that step is done.
        {"1.11.0214.01", {"1.14.0814.01"}, "1.14.0814.01"},
        {"1.14.0814.01", {}, "1.14.0814.01"},
        {"1.15.0101.01", {}, "1.15.0101.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ts_.exec("delete from upg_log");
        setVersion(c.stored);
        upgrade(c.stored);
        EXPECT_TRUE(UpgradeOk);
        EXPECT_EQ(ran(), c.ran);
        EXPECT_EQ(dbVersion(), c.after);
    }
    EXPECT_EQ(log(), QString()); // statement steps log nothing
}

// The steps commit without waiting for the disk; the pooled connections they ran on wait again for the
// next session.
TEST_P(UpgradeTest, TheStepsLeaveThePooledConnectionsWaitingForTheDisk) {
    sc::ScopedSteps steps(standInSteps());
    setVersion("1.10.0820.01");
    upgrade("1.10.0820.01");
    ASSERT_TRUE(UpgradeOk);
    auto conn = ts_.connect();
    const bool lite = GetParam() == TestBackend::Sqlite;
    // PostgreSQL: the level the server's configuration sets, whatever it is, not one the session set.
    const DataPacket p = conn->getRecords(
        QStringLiteral("dsp_tmp"),
        lite ? QStringLiteral("pragma synchronous")
             : QStringLiteral("select source from pg_settings where name = 'synchronous_commit'"),
        {});
    ASSERT_EQ(p.rows.size(), 1);
    if (lite)
        EXPECT_EQ(p.rows[0][0].toString(), QStringLiteral("2"));
    else
        EXPECT_NE(p.rows[0][0].toString(), QStringLiteral("session"));
}

TEST_P(UpgradeTest, WithoutAVersionRowEveryStepRunsAndNothingIsRecorded) {
    sc::ScopedSteps steps(standInSteps());
    ts_.exec("delete from cssz where bh = 'DB'");
    upgrade("");
    EXPECT_TRUE(UpgradeOk);
    EXPECT_EQ(ran().size(), 7);
    EXPECT_TRUE(ts_.scalar("select mc from cssz where bh = 'DB'").isNull());
}

TEST_P(UpgradeTest, AFailingStepUndoesItselfAndStopsTheRest) {
    QVector<sc::Step> s = standInSteps();
    // 1.11.0106.01 writes its line, then fails.
    s[3].pieces << sc::Piece{{}, {sc::data("insert into no_such_table (a) values (1)")}};
    {
        sc::ScopedSteps steps(s);
        setVersion("1.10.0820.01");
        upgrade("1.10.0820.01");
        EXPECT_FALSE(UpgradeOk);
        EXPECT_EQ(ran(), QStringList());        // its first statement is undone as well
        EXPECT_EQ(dbVersion(), "1.10.0820.01"); // the last completed step
        EXPECT_EQ(log(), QString());
    }
    // Mended, the next login runs it from its first statement.
    sc::ScopedSteps steps(standInSteps());
    upgrade(dbVersion());
    EXPECT_TRUE(UpgradeOk);
    EXPECT_EQ(ran(), (QStringList{"1.11.0106.01", "1.10.1015.01", "1.11.0214.01", "1.14.0814.01"}));
}

// Batch steps: guarded pieces, an empty batch, the log lines of a failure.
TEST_P(UpgradeTest, BatchStepsKeepThePiecesTheirChecksAllow) {
    sc::Step b;
    b.version = b.stores = "1.14.0106.02";
    b.batch = true;
    b.pieces << sc::Piece{{sc::CheckKind::Table, "UPG_LOG", {}, false}, {logs("table missing")}};
    b.pieces << sc::Piece{{sc::CheckKind::Column, "upg_log", "V", true}, {logs("column present")}};
    b.pieces << sc::Piece{{sc::CheckKind::Procedure, "SP_GETDDH", {}, false}, {logs("procedure missing")}};
    b.pieces << sc::Piece{{sc::CheckKind::PrimaryKey, "pk_UPG_LOG", {}, true}, {logs("key present")}};
    b.pieces << sc::Piece{{}, {logs("unguarded")}};
    sc::Step allSkipped;
    allSkipped.version = allSkipped.stores = "1.14.0106.03";
    allSkipped.batch = true;
    allSkipped.pieces << sc::Piece{{sc::CheckKind::View, "VIEW_CLKC", {}, false}, {logs("view missing")}};
    sc::Step failing;
    failing.version = failing.stores = "1.14.0106.04";
    failing.batch = true;
    failing.pieces << sc::Piece{{}, {sc::data("insert into no_such_table (a) values (1)")}};

    ts_.exec("insert into sys_objects (name, xtype, parent) values ('PK_upg_log', 'PK', 'upg_log')");
    sc::ScopedSteps steps({b, allSkipped, failing});
    setVersion("1.14.0106.01");
    upgrade("1.14.0106.01");
    EXPECT_EQ(ran(), (QStringList{"column present", "key present", "unguarded"}));
    EXPECT_FALSE(UpgradeOk);
    EXPECT_EQ(dbVersion(), "1.14.0106.03"); // the all-skipped step recorded itself
    const QStringList lines = log().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("no_such_table")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" : 1")) << lines[1].toStdString(); // the batch as composed
}

TEST_P(UpgradeTest, ACheckThatCannotBeAnsweredFailsTheStep) {
    sc::Step b;
    b.version = b.stores = "1.14.0106.02";
    b.batch = true;
    b.pieces << sc::Piece{{sc::CheckKind::Table, "upg_x", {}, false}, {logs("created")}};
    sc::ScopedSteps steps({b});
    setVersion("1.14.0106.01");
    ts_.exec("drop view sysobjects");
    upgrade("1.14.0106.01");
    EXPECT_FALSE(UpgradeOk);
    EXPECT_EQ(ran(), QStringList());
    EXPECT_EQ(dbVersion(), "1.14.0106.01");
    EXPECT_FALSE(log().isEmpty());
}

TEST_P(UpgradeTest, ExistenceChecksIgnoreCase) {
    ts_.exec("insert into sys_objects (name, xtype) values ('Wx_Test', 'P'), ('f_Test', 'FN')");
    UpgradeScratch bound(*dm->cds_tmp);
    EXPECT_TRUE(TableExists("XSHT"));
    EXPECT_FALSE(TableExists("view_clkc"));
    EXPECT_TRUE(ViewExists("VIEW_CLKC"));
    EXPECT_FALSE(ViewExists("xsht"));
    EXPECT_TRUE(ColumnExists("XSHT", "DPH"));
    EXPECT_FALSE(ColumnExists("xsht", "no_such_column"));
    EXPECT_TRUE(ProcedureExists("WX_TEST"));
    EXPECT_FALSE(ProcedureExists("f_test"));
    EXPECT_TRUE(FunctionExists("F_TEST"));
    EXPECT_TRUE(PrimaryKeyExists("pk_khda"));
    EXPECT_FALSE(PrimaryKeyExists("PK_xsht")); // contracts have no key
    EXPECT_FALSE(IsSqlServer2000());
}

TEST_P(UpgradeTest, DropDefaultsMatchTheExactColumn) {
    ts_.exec("create table upg_d (zt varchar(1) default '0', xszt varchar(1) default '1', qt varchar(1));");
    ts_.exec("insert into sys_objects (name, xtype, parent, col) values "
             "('DF_upg_d_zt', 'D', 'upg_d', 'zt'), ('DF_upg_d_xszt', 'D', 'upg_d', 'xszt')");
    sc::Step b;
    b.version = b.stores = "1.14.0106.02";
    b.batch = true;
    sc::ScopedSteps steps({b});
    setVersion("1.14.0106.01");
    UpgradeScratch bound(*dm->cds_tmp);
    EXPECT_EQ(BuildDropDefaults("upg_d", "qt"), QString());
    const QString drops = BuildDropDefaults("UPG_D", "ZT");
    EXPECT_EQ(drops, "  dropdefault:UPG_D.zt"); // not xszt, whose name also ends in zt
    UpgradeOk = true;
    RunUpgradeStep(drops, "1.14.0106.02");
    EXPECT_TRUE(UpgradeOk);
    ts_.exec("insert into upg_d (qt) values ('x')");
    EXPECT_TRUE(ts_.scalar("select zt from upg_d").isNull());
    EXPECT_EQ(ts_.scalar("select xszt from upg_d").toString(), "1");
    EXPECT_EQ(ts_.scalar("select count(*) from sys_objects where xtype = 'D' and parent = 'upg_d'").toInt(),
              1);
    EXPECT_EQ(dbVersion(), "1.14.0106.02");
}

TEST_P(UpgradeTest, ABatchStepDropsAColumnsDefaultBeforeChangingIt) {
    ts_.exec("create table upg_d (n integer primary key, xszt varchar(1) default '1');");
    ts_.exec(
        "insert into sys_objects (name, xtype, parent, col) values ('DF_upg_d_xszt', 'D', 'upg_d', 'xszt')");
    sc::Step b;
    b.version = b.stores = "1.14.0106.02";
    b.batch = true;
    b.pieces << sc::dropDefaultsPiece("upg_d", "XSZT");
    b.pieces << sc::Piece{{}, {sc::alterColumn("upg_d", sc::col("xszt", "varchar(10)"))}};
    sc::ScopedSteps steps({b});
    setVersion("1.14.0106.01");
    upgrade("1.14.0106.01");
    EXPECT_TRUE(UpgradeOk);
    ts_.exec("insert into upg_d (n) values (1)");
    EXPECT_TRUE(ts_.scalar("select xszt from upg_d").isNull());
    ts_.exec("update upg_d set xszt = '0123456789'");
    EXPECT_EQ(ts_.scalar("select count(*) from sys_objects where parent = 'upg_d'").toInt(), 0);
    EXPECT_EQ(dbVersion(), sc::kCurrentVersion); // the versions without a step record themselves
}

// A step that changes several columns of a table at once: its rows, index, trigger and numbering
// stay, whether the table is empty, small or large.
TEST_P(UpgradeTest, AChangedTableKeepsItsRowsIndexTriggerAndNumbering) {
    const bool lite = GetParam() == TestBackend::Sqlite;
    for (const int rows : {0, 3, 2600}) {
        SCOPED_TRACE(rows);
        ts_.exec("drop table if exists upg_r; delete from upg_log; delete from sys_objects where parent = "
                 "'upg_r'");
        sc::apply(ts_.db(), sc::createTable("upg_r", {sc::col("n", "identity"), sc::col("a", "varchar(10)"),
                                                      sc::col("b", "int")}));
        ts_.exec("create index ix_upg_r_a on upg_r (a)");
        if (lite)
            ts_.exec("create trigger tr_upg_r after insert on upg_r begin insert into upg_log (v) values "
                     "(new.a); end");
        if (rows > 0) {
            ts_.db().exec(
                QStringLiteral("with recursive k(i) as (select 1 union all select i + 1 from k where i < "
                               "?) insert into upg_r (a, b) select 'r' || i, i from k"),
                {rows});
            // The last number is used up: a row added later does not take it again.
            ts_.db().exec(QStringLiteral("delete from upg_r where n = ?"), {rows});
            ts_.exec("delete from upg_log");
        }
        sc::Step st =
            sc::statements("1.14.0106.02", {sc::addColumn("upg_r", sc::col("c", "varchar(4)", false, "'x'")),
                                            sc::alterColumn("upg_r", sc::col("a", "varchar(20)")),
                                            sc::setDefault("upg_r", "b", "7")});
        sc::ScopedSteps steps({st});
        setVersion("1.14.0106.01");
        upgrade("1.14.0106.01");
        ASSERT_TRUE(UpgradeOk);
        const int kept = std::max(rows - 1, 0);
        EXPECT_EQ(ts_.scalar("select count(*) from upg_r where c = 'x' and a = 'r' || b").toInt(), kept);
        EXPECT_EQ(ts_.scalar("select coalesce(sum(b), 0) from upg_r").toLongLong(),
                  qint64(kept) * (kept + 1) / 2);
        ts_.exec("insert into upg_r (a) values ('01234567890123456789')");
        EXPECT_EQ(ts_.scalar("select n from upg_r where a = '01234567890123456789' and b = 7").toInt(),
                  rows + 1);
        EXPECT_EQ(
            ts_.scalar("select count(*) from sys_objects where parent = 'upg_r' and xtype = 'D'").toInt(), 2);
        EXPECT_EQ(
            ts_.scalar(byBackend(GetParam(), "select count(*) from sqlite_master where name = 'ix_upg_r_a'",
                                 "select count(*) from pg_indexes where indexname = 'ix_upg_r_a'"))
                .toInt(),
            1);
        if (lite) {
            EXPECT_EQ(ran(), QStringList{"01234567890123456789"});
        }
    }
}

// Column changes that leave a table's columns as they stand (the type or default it already has)
// copy no rows; columns added beside them go into a large table in place. The table ends the same
// whatever its size, rows and all.
TEST_P(UpgradeTest, ColumnChangesThatChangeNothingCopyNoRows) {
    const bool lite = GetParam() == TestBackend::Sqlite;
    QStringList shapes;
    for (const int rows : {3, 2600}) {
        SCOPED_TRACE(rows);
        ts_.exec("drop table if exists upg_w; delete from sys_objects where parent = 'upg_w'");
        sc::apply(ts_.db(), sc::createTable("upg_w", {sc::col("a", "varchar(10)", false, "'1'"),
                                                      sc::col("b", "int", true)}));
        ts_.db().exec(QStringLiteral("with recursive k(i) as (select 1 union all select i + 1 from k where i < "
                                     "?) insert into upg_w (a, b) select 'r' || i, i from k"),
                      {rows});
        const QString root = QStringLiteral("select rootpage from sqlite_master where name = 'upg_w'");
        const QVariant rootBefore = lite ? ts_.scalar(root) : QVariant();
        sc::ScopedSteps steps({sc::statements(
            "1.14.0106.02", {sc::alterColumn("upg_w", sc::col("a", "varchar(10)")),
                             sc::setDefault("upg_w", "a", "'1'"), sc::alterColumn("upg_w", sc::col("b", "int", true)),
                             sc::addColumn("upg_w", sc::col("c", "varchar(4)", false, "'x'"))})});
        setVersion("1.14.0106.01");
        upgrade("1.14.0106.01");
        ASSERT_TRUE(UpgradeOk);
        EXPECT_EQ(ts_.scalar("select count(*) from upg_w where c = 'x' and a = 'r' || b").toInt(), rows);
        if (lite && rows > 2000) {
            EXPECT_EQ(ts_.scalar(root), rootBefore);
        }
        QStringList shape;
        for (const QString& line : sc::catalogue(ts_.db()))
            if (line.startsWith("table upg_w") || (!shape.isEmpty() && line.startsWith("  ") &&
                                                   shape.size() < 4))
                shape << line;
        shapes << shape.join('\n');
    }
    EXPECT_EQ(shapes[0], shapes[1]);
    EXPECT_TRUE(shapes[0].endsWith("default 'x'") || shapes[0].endsWith("default 'x'::character varying"))
        << shapes[0].toStdString();
}

// A key dropped in one step and made again two steps later, a statement independent of keys between
// them: on SQLite the three run in the first one's call and build the table once; the later calls find
// them done. A key that cannot be built then takes the whole run back to the version before it (on
// PostgreSQL, which builds no table, each step stays its own).
TEST_P(UpgradeTest, AKeyDroppedAndMadeAgainIsBuiltOnce) {
    const bool lite = GetParam() == TestBackend::Sqlite;
    for (const bool buildable : {true, false}) {
        SCOPED_TRACE(buildable);
        ts_.exec("drop table if exists upg_k; delete from upg_log; delete from sys_objects where parent = "
                 "'upg_k'");
        sc::apply(ts_.db(), sc::createTable("upg_k", {sc::col("a", "varchar(10)", true), sc::col("b", "varchar(10)")},
                                            {"a"}));
        ts_.exec("insert into upg_k (a) values ('r1'), ('r2'), ('r3')");
        const auto batch = [](const char* version, QVector<sc::Op> ops) {
            sc::Step s = sc::statements(version, std::move(ops));
            s.batch = true;
            return s;
        };
        sc::ScopedSteps steps(
            {batch("1.14.0106.02", {sc::replacePrimaryKey("upg_k", {})}),
             batch("1.14.0106.03",
                   {sc::independentOfKeys(sc::data("update upg_k set b = '1' where b is null or b <> '1'")),
                    sc::independentOfKeys(logs("1.14.0106.03"))}),
             batch("1.14.0106.04", {sc::replacePrimaryKey("upg_k", buildable ? QStringList{"a", "b"}
                                                                              : QStringList{"b"})}),
             batch("1.14.0107.01", {logs("1.14.0107.01")})});
        setVersion("1.14.0106.01");
        upgrade("1.14.0106.01");
        if (buildable) {
            EXPECT_TRUE(UpgradeOk);
            EXPECT_EQ(ran(), (QStringList{"1.14.0106.03", "1.14.0107.01"}));
            EXPECT_EQ(dbVersion(), sc::kCurrentVersion);
            EXPECT_EQ(ts_.scalar("select count(*) from upg_k where b = '1'").toInt(), 3);
            ts_.exec("insert into upg_k (a, b) values ('r1', '2')");
            EXPECT_ANY_THROW(ts_.exec("insert into upg_k (a, b) values ('r1', '1')"));
            continue;
        }
        EXPECT_FALSE(UpgradeOk);
        EXPECT_EQ(dbVersion(), lite ? "1.14.0106.01" : "1.14.0106.03");
        EXPECT_EQ(ran(), lite ? QStringList() : QStringList{"1.14.0106.03"});
        EXPECT_EQ(ts_.scalar("select count(*) from upg_k where b is null").toInt(), lite ? 3 : 0);
        if (lite) {
            EXPECT_ANY_THROW(ts_.exec("insert into upg_k (a) values ('r1')"));
        }
    }
}

// A large table's columns added together and its key changed over the columns it has are written
// into its definition on SQLite (its rows stay where they are): the table then reads, keys and checks
// as one built by SQLite's own statements, in this connection and in another, and the database stays
// sound. What SQLite refuses on a table with rows is still refused, and the step leaves it as it was.
TEST_P(UpgradeTest, ALargeTablesAddedColumnsAndNewKeyKeepItsRowsAndChecks) {
    const bool lite = GetParam() == TestBackend::Sqlite;
    const auto fill = [&](int rows) {
        ts_.exec("drop table if exists upg_d; delete from sys_objects where parent = 'upg_d'");
        sc::apply(ts_.db(), sc::createTable("upg_d", {sc::col("a", "varchar(10)", true), sc::col("b", "int")}, {"a"}));
        ts_.exec("create index ix_upg_d_b on upg_d (b)");
        ts_.db().exec(QStringLiteral("with recursive k(i) as (select 1 union all select i + 1 from k where i < "
                                     "?) insert into upg_d (a, b) select 'r' || i, i from k"),
                      {rows});
    };
    const QString root = QStringLiteral("select rootpage from sqlite_master where name = 'upg_d'");
    const auto step = [](QVector<sc::Op> ops) { return sc::statements("1.14.0106.02", std::move(ops)); };
    const auto adds = step({sc::addColumn("upg_d", sc::col("c", "varchar(4)", false, "'x'")),
                            sc::addColumn("upg_d", sc::col("d", "int", true, "0")),
                            sc::addColumn("upg_d", sc::col("e", "numeric(18,2)"))});
    const auto newKey = step({sc::replacePrimaryKey("upg_d", {"a", "d"})});
    const auto shape = [&] { return tableShape(ts_.db(), "upg_d", 6); };

    // The same steps on a small table, which SQLite builds anew, give the shape to reach.
    fill(3);
    for (const sc::Step& s : {adds, newKey}) {
        sc::ScopedSteps steps({s});
        setVersion("1.14.0106.01");
        upgrade("1.14.0106.01");
        ASSERT_TRUE(UpgradeOk);
    }
    const QString built = shape();

    fill(2600);
    const QVariant rootBefore = lite ? ts_.scalar(root) : QVariant();
    for (const sc::Step& s : {adds, newKey}) {
        sc::ScopedSteps steps({s});
        setVersion("1.14.0106.01");
        upgrade("1.14.0106.01");
        ASSERT_TRUE(UpgradeOk);
    }
    EXPECT_EQ(shape(), built);
    if (lite) {
        EXPECT_EQ(ts_.scalar(root), rootBefore);
        EXPECT_EQ(ts_.scalar("pragma integrity_check").toString(), "ok");
    }
    EXPECT_EQ(ts_.scalar("select count(*) from upg_d where c = 'x' and d = 0 and e is null and a = 'r' || b").toInt(),
              2600);
    EXPECT_EQ(ts_.scalar("select count(*) from upg_d where b between 10 and 19").toInt(), 10);
    // The key is the new one, in this test's connection (open since before the steps) and in the
    // server's that ran them.
    ts_.exec("insert into upg_d (a, b, d) values ('r1', 1, 1)");
    EXPECT_ANY_THROW(ts_.exec("insert into upg_d (a, b, d) values ('r1', 1, 1)"));
    EXPECT_ANY_THROW(ts_.exec("insert into upg_d (a, b) values ('r2', 2)"));
    {
        UpgradeScratch bound(*dm->cds_tmp);
        EXPECT_EQ(CheckCount("select count(*) as num from upg_d where a = 'r1' and c = 'x'", {}), 2);
    }

    // A key the rows break, a column that needs a value the rows lack: refused, nothing changed.
    const auto refused = [&](const char* what, const char* prepare, const sc::Step& s) {
        SCOPED_TRACE(what);
        fill(2600);
        ts_.exec(prepare);
        const QString before = shape();
        sc::ScopedSteps steps({s});
        setVersion("1.14.0106.01");
        upgrade("1.14.0106.01");
        EXPECT_FALSE(UpgradeOk);
        EXPECT_EQ(dbVersion(), "1.14.0106.01");
        EXPECT_EQ(shape(), before);
        EXPECT_ANY_THROW(ts_.exec("insert into upg_d (a, b) values ('r3', 5)"));
        ts_.exec("insert into upg_d (a, b) values ('r9999', 1)");
        EXPECT_EQ(ts_.scalar("select count(*) from upg_d").toInt(), 2601);
        if (lite) {
            EXPECT_EQ(ts_.scalar("pragma integrity_check").toString(), "ok");
        }
    };
    refused("a key the rows share", "update upg_d set b = 1 where a in ('r1', 'r2')",
            step({sc::replacePrimaryKey("upg_d", {"b"})}));
    refused("a new key column holding nulls", "update upg_d set b = null where a = 'r7'",
            step({sc::replacePrimaryKey("upg_d", {"a", "b"})}));
    refused("a required column without a value", "select 1",
            step({sc::addColumn("upg_d", sc::col("c", "varchar(4)", false, "'x'")),
                  sc::addColumn("upg_d", sc::col("f", "int", true))}));
}

// A large table's new key over its columns, a column added and a type widened, all in one step: on
// SQLite written into its definition together (its rows stay where they are, the key's index is built
// from them), the table ending as a small one built anew does; a type that changes how values are
// stored still builds it anew, and a key the rows break is refused with nothing changed.
TEST_P(UpgradeTest, ALargeTablesKeyColumnsAndTypesChangedTogetherKeepItsRows) {
    const bool lite = GetParam() == TestBackend::Sqlite;
    const auto fill = [&](int rows) {
        ts_.exec("drop table if exists upg_e; delete from sys_objects where parent = 'upg_e'");
        sc::apply(ts_.db(), sc::createTable("upg_e", {sc::col("a", "varchar(10)", true), sc::col("b", "int"),
                                                      sc::col("y", "varchar(20)")},
                                            {"a"}));
        ts_.db().exec(QStringLiteral("with recursive k(i) as (select 1 union all select i + 1 from k where i < "
                                     "?) insert into upg_e (a, b, y) select 'r' || i, i % 1000, cast(i as varchar(20)) from k"),
                      {rows});
    };
    const auto shape = [&] { return tableShape(ts_.db(), "upg_e", 5); };
    const QString root = QStringLiteral("select rootpage from sqlite_master where name = 'upg_e'");
    const struct {
        const char* what;
        const char* type; // y's new type
        bool inPlace;
    } cases[] = {{"a type of the same kind", "varchar(40)", true}, {"a type of another kind", "int", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (!lite && !k.inPlace) continue; // PostgreSQL changes such a type only with a conversion
        const sc::Step step = sc::statements(
            "1.14.0106.02", {sc::addColumn("upg_e", sc::col("c", "varchar(4)", false, "'x'")),
                             sc::alterColumn("upg_e", sc::col("y", k.type)), sc::replacePrimaryKey("upg_e", {"b", "a"})});
        QString built;
        for (const int rows : {3, 2600}) {
            fill(rows);
            const QVariant rootBefore = lite ? ts_.scalar(root) : QVariant();
            sc::ScopedSteps steps({step});
            setVersion("1.14.0106.01");
            upgrade("1.14.0106.01");
            ASSERT_TRUE(UpgradeOk);
            if (rows == 3) {
                built = shape();
                continue;
            }
            EXPECT_EQ(shape(), built);
            if (lite) {
                EXPECT_EQ(ts_.scalar(root) == rootBefore, k.inPlace);
                EXPECT_EQ(ts_.scalar("pragma integrity_check").toString(), "ok");
            }
            EXPECT_EQ(
                ts_.scalar("select count(*) from upg_e where c = 'x' and cast(y as varchar(20)) = substr(a, 2)").toInt(),
                2600);
            EXPECT_EQ(ts_.scalar("select count(*) from upg_e where b = 7").toInt(), 3);
            ts_.exec("insert into upg_e (a, b) values ('r1', 2)");
            EXPECT_ANY_THROW(ts_.exec("insert into upg_e (a, b) values ('r1', 1)"));
        }
    }
    // Two rows that share the new key: refused, the table as it was.
    fill(2600);
    const QString before = shape();
    sc::ScopedSteps steps({sc::statements("1.14.0106.02", {sc::addColumn("upg_e", sc::col("c", "varchar(4)", false, "'x'")),
                                                           sc::replacePrimaryKey("upg_e", {"b"})})});
    setVersion("1.14.0106.01");
    upgrade("1.14.0106.01");
    EXPECT_FALSE(UpgradeOk);
    EXPECT_EQ(dbVersion(), "1.14.0106.01");
    EXPECT_EQ(shape(), before);
    EXPECT_ANY_THROW(ts_.exec("insert into upg_e (a, b) values ('r3', 5)"));
    if (lite) {
        EXPECT_EQ(ts_.scalar("pragma integrity_check").toString(), "ok");
    }
}

// A batch step of the given pieces.
sc::Step batchStep(const char* version, QVector<sc::Piece> pieces) {
    sc::Step s;
    s.version = s.stores = QString::fromLatin1(version);
    s.batch = true;
    s.pieces = std::move(pieces);
    return s;
}

// A group of batch steps in one call: each step's checks see what the steps before it in the group
// made, on a large table whose added columns are held over the steps (SQLite), on a table a step of
// the group makes, and on a key; the login's upgrade runs them so, each recording its version.
TEST_P(UpgradeTest, AGroupOfStepsAnswersEachStepsChecksAfterTheStepsBeforeIt) {
    const auto fill = [&] {
        ts_.exec("drop table if exists upg_g; drop table if exists upg_n; delete from upg_log; "
                 "delete from sys_objects where parent in ('upg_n', 'upg_g')");
        ts_.exec("create table upg_g (a varchar(10) not null, b int)");
        ts_.db().exec(QStringLiteral("with recursive k(i) as (select 1 union all select i + 1 from k where i < "
                                     "2600) insert into upg_g (a, b) select 'r' || i, i from k"));
    };
    fill();
    const auto guard = [](sc::CheckKind check, const char* name, const char* column, bool want) {
        return sc::Guard{check, QString::fromLatin1(name), QString::fromLatin1(column), want};
    };
    using K = sc::CheckKind;
    const QVector<sc::Step> group{
        batchStep("1.14.0106.02",
                  {{guard(K::Column, "upg_g", "c", false), {sc::addColumn("upg_g", sc::col("c", "varchar(4)", false, "'x'"))}},
                   {guard(K::Table, "upg_n", "", false), {sc::createTable("upg_n", {sc::col("k", "varchar(10)")})}}}),
        batchStep("1.14.0106.03",
                  {{guard(K::Column, "UPG_G", "C", true), {logs("c present")}},
                   {guard(K::Column, "upg_g", "c", false), {logs("c missing")}},
                   {guard(K::Table, "upg_n", "", false), {logs("upg_n missing")}},
                   {guard(K::Column, "upg_n", "k", true), {sc::addColumn("upg_n", sc::col("m", "int"))}},
                   {{}, {sc::addColumn("upg_g", sc::col("d", "int", true, "0"))}}}),
        batchStep("1.14.0106.04",
                  {{guard(K::Column, "upg_g", "d", true), {logs("d present")}},
                   {guard(K::Column, "upg_n", "m", true), {logs("m present")}},
                   {guard(K::PrimaryKey, "PK_upg_n", "", false), {sc::replacePrimaryKey("upg_n", {"k"})}}}),
        batchStep("1.14.0107.01", {{guard(K::PrimaryKey, "PK_upg_n", "", true), {logs("key present")}},
                                   {{}, {sc::data("insert into upg_n (k, m) select a, b from upg_g where b <= 3")}}}),
    };
    {
        sc::ScopedSteps steps(group);
        setVersion("1.14.0106.01");
        auto conn = ts_.connect();
        conn->execute("dsp_tmp", "exec sys_upgrade_steps '1.14.0106.02 1.14.0106.03 1.14.0106.04 1.14.0107.01'", {});
        EXPECT_EQ(ran(), (QStringList{"c present", "d present", "m present", "key present"}));
        EXPECT_EQ(dbVersion(), "1.14.0107.01");
        EXPECT_EQ(ts_.scalar("select count(*) from upg_g where c = 'x' and d = 0 and a = 'r' || b").toInt(), 2600);
        EXPECT_EQ(ts_.scalar("select count(*) from upg_n where k like 'r%' and m between 1 and 3").toInt(), 3);
        EXPECT_ANY_THROW(ts_.exec("insert into upg_n (k) values ('r1')"));
        if (GetParam() == TestBackend::Sqlite) {
            EXPECT_EQ(ts_.scalar("pragma integrity_check").toString(), "ok");
        }
        // Run again, the group finds its steps done.
        conn->execute("dsp_tmp", "exec sys_upgrade_steps '1.14.0106.02 1.14.0106.03 1.14.0106.04 1.14.0107.01'", {});
        EXPECT_EQ(ran().size(), 4);
    }
    // The login's upgrade, from the start, takes the group the same way.
    fill();
    sc::ScopedSteps steps(group);
    setVersion("1.14.0106.01");
    upgrade("1.14.0106.01");
    EXPECT_TRUE(UpgradeOk);
    EXPECT_EQ(ran(), (QStringList{"c present", "d present", "m present", "key present"}));
    EXPECT_EQ(dbVersion(), sc::kCurrentVersion);
    EXPECT_EQ(log(), QString());
}

// Key changes of a large table held over a statement independent of keys that reads a column added
// before them: the column changes are made for the statement and the key changes stay held (unless a
// held change touches a column of a held key, which makes them all in their order); on SQLite all of
// it goes into the table's definition, its rows where they are. Either way the table ends as a small
// one built anew does.
TEST_P(UpgradeTest, AStatementBetweenHeldKeyChangesFindsTheColumnsAddedBeforeIt) {
    const bool lite = GetParam() == TestBackend::Sqlite;
    const auto fill = [&](int rows) {
        ts_.exec("drop table if exists upg_s; delete from upg_log; delete from sys_objects where parent = 'upg_s'");
        sc::apply(ts_.db(), sc::createTable("upg_s", {sc::col("dph", "varchar(17)", true), sc::col("v", "int")}, {"dph"}));
        ts_.db().exec(QStringLiteral("with recursive k(i) as (select 1 union all select i + 1 from k where i < "
                                     "?) insert into upg_s (dph, v) select 'r' || i, i from k"),
                      {rows});
    };
    const auto shape = [&] { return tableShape(ts_.db(), "upg_s", 5); };
    const QString root = QStringLiteral("select rootpage from sqlite_master where name = 'upg_s'");
    const auto step = [](const char* version, QVector<sc::Op> ops) {
        return batchStep(version, {{{}, std::move(ops)}});
    };
    const struct {
        const char* what;
        QStringList key;        // of 1.14.0106.03
        sc::Op keyColumnChange; // of 1.14.0106.04, before the statement
    } cases[] = {
        {"no held change of a key column", {}, sc::alterColumn("upg_s", sc::col("dph", "varchar(20)", true))},
        {"a held change of a key column", {"dph", "v"}, sc::alterColumn("upg_s", sc::col("dph", "varchar(20)", true))},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        sc::ScopedSteps steps(
            {step("1.14.0106.02", {sc::addColumn("upg_s", sc::col("bh", "varchar(50)", true, "'1'"))}),
             step("1.14.0106.03", {sc::replacePrimaryKey("upg_s", k.key)}),
             step("1.14.0106.04",
                  {k.keyColumnChange, sc::independentOfKeys(sc::data("update upg_s set bh = '1' where bh is null or bh <> '1'")),
                   sc::independentOfKeys(sc::data("insert into upg_log (v) select bh from upg_s where dph = 'r2'"))}),
             step("1.14.0106.05", {sc::replacePrimaryKey("upg_s", {"dph", "bh"})}),
             step("1.14.0107.01", {sc::addColumn("upg_s", sc::col("f", "varchar(10)"))})});
        QString built;
        for (const int rows : {3, 2600}) {
            fill(rows);
            const QVariant rootBefore = lite ? ts_.scalar(root) : QVariant();
            setVersion("1.14.0106.01");
            upgrade("1.14.0106.01");
            ASSERT_TRUE(UpgradeOk);
            EXPECT_EQ(ran(), QStringList{"1"});
            EXPECT_EQ(ts_.scalar("select count(*) from upg_s where bh = '1' and f is null and dph = 'r' || v").toInt(), rows);
            ts_.exec("insert into upg_s (dph, bh, v) values ('r1', '2', 0)");
            EXPECT_ANY_THROW(ts_.exec("insert into upg_s (dph, bh, v) values ('r1', '1', 0)"));
            if (rows == 3) {
                built = shape();
                continue;
            }
            EXPECT_EQ(shape(), built);
            if (lite) {
                EXPECT_EQ(ts_.scalar(root), rootBefore);
                EXPECT_EQ(ts_.scalar("pragma integrity_check").toString(), "ok");
            }
        }
    }
}

// A group that fails halfway, in a statement of a later step or in a column change of an earlier step
// held until the end: nothing of the group stays and the failure names the step it failed in. The
// login's upgrade then runs the steps one by one: those before the failing one are recorded, and the
// failing one is logged as a step alone is.
TEST_P(UpgradeTest, AGroupThatFailsHalfwayLeavesNothingAndNamesTheFailingStep) {
    const bool lite = GetParam() == TestBackend::Sqlite;
    const struct {
        const char* what;
        sc::Op first;    // of 1.14.0106.02
        sc::Op third;    // of 1.14.0106.04
        const char* failing;
        const char* recorded; // by the login's upgrade, one step at a time
    } cases[] = {
        {"a statement of a later step", sc::addColumn("upg_f", sc::col("c", "varchar(4)", false, "'x'")),
         sc::data("insert into no_such_table (a) values (1)"), "1.14.0106.04", "1.14.0106.03"},
        // SQLite holds the column over the later steps and fails as it adds it at the end; PostgreSQL
        // fails at once.
        {"a held column change of an earlier step", sc::addColumn("upg_f", sc::col("c", "int", true)),
         logs("1.14.0106.04"), "1.14.0106.02", "1.14.0106.01"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ts_.exec("drop table if exists upg_f; drop table if exists upg_new; delete from upg_log; "
                 "delete from sys_objects where parent in ('upg_f', 'upg_new')");
        ts_.exec("create table upg_f (a varchar(10) not null, b int)");
        ts_.db().exec(QStringLiteral("with recursive k(i) as (select 1 union all select i + 1 from k where i < "
                                     "2600) insert into upg_f (a, b) select 'r' || i, i from k"));
        sc::ScopedSteps steps({batchStep("1.14.0106.02", {{{}, {k.first, logs("1.14.0106.02")}}}),
                               batchStep("1.14.0106.03", {{{}, {sc::createTable("upg_new", {sc::col("k", "int")}),
                                                               logs("1.14.0106.03")}}}),
                               batchStep("1.14.0106.04", {{{}, {k.third}}}),
                               batchStep("1.14.0107.01", {{{}, {logs("1.14.0107.01")}}})});
        setVersion("1.14.0106.01");
        QString refused;
        try {
            ts_.connect()->execute("dsp_tmp",
                                   "exec sys_upgrade_steps '1.14.0106.02 1.14.0106.03 1.14.0106.04 1.14.0107.01'", {});
        } catch (const ServerError& e) {
            refused = e.message();
        }
        EXPECT_TRUE(refused.startsWith(QString::fromLatin1(k.failing))) << refused.toStdString();
        EXPECT_EQ(dbVersion(), "1.14.0106.01");
        EXPECT_EQ(ran(), QStringList());
        EXPECT_EQ(ts_.scalar("select count(*) from upg_f").toInt(), 2600);
        for (const ColumnInfo& c : ts_.db().columns("upg_f"))
            EXPECT_NE(c.name.toLower(), "c");
        EXPECT_TRUE(ts_.db().columns("upg_new").isEmpty());
        if (lite) {
            EXPECT_EQ(ts_.scalar("pragma integrity_check").toString(), "ok");
        }

        upgrade("1.14.0106.01");
        EXPECT_FALSE(UpgradeOk);
        EXPECT_EQ(dbVersion(), k.recorded);
    }
    const QStringList lines = log().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains("no_such_table")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" : 1")) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].endsWith(" : 1")) << lines[3].toStdString();
}

TARVIK_ON_EVERY_BACKEND(UpgradeTest);

} // namespace
