// An older database brought forward through the login's upgrade ends equal to a new one: same tables,
// columns with their types, nullability, keys and defaults, views, triggers and registered objects,
// from the base and from versions along the way. Two clients at once upgrade it once.
#include "schemaupgrade/updb.h"
#include "schemaupgrade/tests/upgradetesting.h"

#include "appserver/hotline.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "platform/data/clientdataset.h"
#include "testing/testparams.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace tarvik;

namespace {

QString diff(const QStringList& want, const QStringList& got) {
    QString out;
    const QSet<QString> w(want.begin(), want.end()), g(got.begin(), got.end());
    int n = 0;
    for (const QString& l : want)
        if (!g.contains(l) && n++ < 15) out += "\n  missing: " + l;
    for (const QString& l : got)
        if (!w.contains(l) && n++ < 30) out += "\n  extra:   " + l;
    return out;
}

class SchemaEqualityTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    // The catalogue of a directly installed database, once per backend.
    QStringList installed() { return InstalledCatalogue(GetParam()); }

    // The login's upgrade on a connection of its own.
    static bool upgrade(TestServer& ts, const QString& from) { return UpgradeAsLogin(ts, from); }

    std::vector<std::unique_ptr<TestServer>> servers_;
};

TEST_P(SchemaEqualityTest, AnUpgradedDatabaseEqualsANewOne) {
    const QStringList want = installed();
    ASSERT_GT(want.size(), 6000);
    // The base; the out-of-order pair; versions inside the ranges of steps written so far; each
    // release of the steps after the first full list.
    for (const char* from : {"", "1.10.0820.01", "1.11.0106.01", "1.11.0214.01", "1.11.0823.01",
                             "1.12.0410.01", "1.12.0917.01", "1.13.0108.01", "1.13.0316.01", "1.13.0411.01",
                             "1.13.0620.01", "1.13.0904.01", "1.13.1120.01", "1.13.1223.01", "1.14.0809.01",
                             "1.14.0810.01", "1.14.0811.01", "1.14.0812.01"}) {
        SCOPED_TRACE(from);
        TestServer ts(GetParam());
        SchemaInstaller::installBase(ts.db(), QString::fromLatin1(from));
        const QString stored = ts.scalar("select mc from cssz where bh = 'DB'").toString();
        EXPECT_EQ(stored, QString::fromLatin1(from));
        EXPECT_TRUE(upgrade(ts, stored));
        EXPECT_EQ(ts.scalar("select mc from cssz where bh = 'DB'").toString(), schema::kCurrentVersion);
        const QStringList got = schema::catalogue(ts.db());
        EXPECT_TRUE(got == want) << diff(want, got).toStdString();
    }
}

TEST_P(SchemaEqualityTest, TwoClientsAtOnceUpgradeOnce) {
    TestServer ts(GetParam());
    SchemaInstaller::installBase(ts.db());
    bool ok[2] = {false, false};
    std::thread a([&] { ok[0] = upgrade(ts, QString()); });
    std::thread b([&] { ok[1] = upgrade(ts, QString()); });
    a.join();
    b.join();
    // A second run of any step would fail on what the first one made.
    EXPECT_TRUE(ok[0]);
    EXPECT_TRUE(ok[1]);
    EXPECT_EQ(ts.scalar("select mc from cssz where bh = 'DB'").toString(), schema::kCurrentVersion);
    EXPECT_TRUE(schema::catalogue(ts.db()) == installed());
}

// A database as an earlier release installed it: its after-sales store without the tables and columns
// the reports added since (its rows kept), and on PostgreSQL without the SQL functions of the
// closing-rate and split steps it had recorded. The upgrade makes it equal to a new one.
TEST_P(SchemaEqualityTest, AnEarlierInstallationWithItsStoreEqualsANewOne) {
    TestServer ts(GetParam());
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.14.0810.01"));
    ts.exec(QStringLiteral("drop table t_bxxx; drop table t_wts_cl;"));
    ts.exec(QStringLiteral("create table aftersales.t_wts_cl (wtsh varchar(20), clh varchar(20), sl numeric(18,2));"
                           "insert into t_wts_cl (wtsh, clh, sl) values ('W1', 'C1', 2)"));
    if (GetParam() == TestBackend::Postgres)
        ts.exec(QStringLiteral(
            "do $$ declare f record; begin for f in select p.oid::regprocedure as sig from pg_proc p join "
            "pg_namespace n on n.oid = p.pronamespace where n.nspname = current_schema() and (p.proname like "
            "'%klhz%' or lower(p.proname) like 'getsplit%') loop execute 'drop function ' || f.sig; end loop; "
            "end $$"));
    EXPECT_FALSE(schema::catalogue(ts.db()) == installed());
    EXPECT_TRUE(upgrade(ts, QStringLiteral("1.14.0810.01")));
    const QStringList got = schema::catalogue(ts.db());
    EXPECT_TRUE(got == installed()) << diff(installed(), got).toStdString();
    EXPECT_EQ(ts.scalar("select count(*) from t_wts_cl where wtsh = 'W1' and clh = 'C1' and sl = 2 and fwzh is null")
                  .toInt(),
              1);
    EXPECT_EQ(ts.scalar("select count(*) from t_bxxx").toInt(), 0);
}

// The hotline store as an earlier release made it, without a table and a column of the current
// scripts, takes them when it is installed again, and ends as a new store (its rows kept).
TEST_P(SchemaEqualityTest, AnEarlierHotlineStoreEqualsANewOne) {
    QTemporaryDir dir;
    const auto open = [&](const QString& name) {
        if (GetParam() == TestBackend::Sqlite) return hotline::connectSqlite(dir.filePath(name), true);
        TestServer* ts = new TestServer(GetParam());
        servers_.emplace_back(ts);
        return hotline::connectPostgres(ts->databasePath(), QString(), true);
    };
    const auto tables = [](Database& db) {
        QStringList out;
        for (const char* t : {"dhjl", "gd", "gdlbk"}) {
            QStringList cols;
            for (const ColumnInfo& c : db.columns(QString::fromLatin1(t)))
                cols << c.name.toLower() + QLatin1Char(' ') + c.declType.toLower();
            cols.sort();
            out << QString::fromLatin1(t) + QStringLiteral(": ") + cols.join(QStringLiteral(", "));
        }
        return out;
    };
    auto fresh = open(QStringLiteral("fresh.hotline"));
    hotline::install(*fresh, false);
    auto earlier = open(QStringLiteral("earlier.hotline"));
    hotline::install(*earlier, false);
    earlier->execScript(QStringLiteral("drop table gdlbk; alter table dhjl drop column khmc;"
                                       "insert into dhjl (dhlsh, dhnr) values ('D1', '来电')"));
    EXPECT_NE(tables(*earlier), tables(*fresh));
    hotline::install(*earlier, false);
    EXPECT_EQ(tables(*earlier), tables(*fresh));
    EXPECT_EQ(earlier->scalar(QStringLiteral("select dhnr from dhjl where dhlsh = 'D1'")).toString(), QString::fromUtf8("来电"));
}

// A step that fails half-way leaves nothing of itself: the prospect classes it deletes and inserts
// again before the column it cannot add stay as they were.
TEST_P(SchemaEqualityTest, AFailedStepLeavesNothingHalfDone) {
    TestServer ts(GetParam());
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.08.1225.01"));
    ts.exec(QStringLiteral("insert into b_khlb (lb, ms) values ('X级', '自定');"
                           "alter table jxs_gkjd add column jpgzd2 varchar(100);"));
    EXPECT_FALSE(upgrade(ts, QStringLiteral("1.08.1225.01")));
    EXPECT_EQ(ts.scalar("select mc from cssz where bh = 'DB'").toString(), "1.08.1225.01");
    EXPECT_EQ(ts.scalar("select count(*) from b_khlb").toInt(), 1);
    EXPECT_EQ(ts.scalar("select lb from b_khlb").toString(), QString::fromUtf8("X级"));
    for (const ColumnInfo& c : ts.db().columns("jxs_gkjd"))
        EXPECT_NE(c.name.toLower(), "jpgzd1");
}

// The staff key takes the outlet: staff without one keep their rows with an empty outlet, and the
// same code can then stand at a second outlet of the dealer.
TEST_P(SchemaEqualityTest, StaffRowsKeepTheirKeyWithTheOutlet) {
    TestServer ts(GetParam());
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.13.0405.01"));
    ts.exec(QString::fromUtf8("insert into zyxx (fwzh, zydm, zymc, fgsh) values ('A01', '001', '张三', null),"
                              " ('A01', '002', '李四', 'F1');"));
    EXPECT_TRUE(upgrade(ts, QStringLiteral("1.13.0405.01")));
    EXPECT_EQ(
        ts.scalar("select count(*) from zyxx where fgsh = '' and zydm = '001' and zygh = '001'").toInt(), 1);
    ts.exec(
        QString::fromUtf8("insert into zyxx (fwzh, zydm, zymc, fgsh) values ('A01', '001', '张三', 'F1')"));
    EXPECT_EQ(ts.scalar("select count(*) from zyxx").toInt(), 3);
    EXPECT_ANY_THROW(
        ts.exec(QString::fromUtf8("insert into zyxx (fwzh, zydm, zymc) values ('A01', '001', 'X')")));
}

TARVIK_ON_EVERY_BACKEND(SchemaEqualityTest);

} // namespace
