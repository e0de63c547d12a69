// An older database brought forward through the login's upgrade ends equal to a new one: same tables,
// columns with their types, nullability, keys and defaults, views, triggers and registered objects,
// from the base and from versions along the way. Two clients at once upgrade it once.
#include "schemaupgrade/updb.h"
#include "schemaupgrade/tests/upgradetesting.h"

#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "platform/data/clientdataset.h"
#include "testing/testparams.h"

#include <QMap>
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
};

TEST_P(SchemaEqualityTest, AnUpgradedDatabaseEqualsANewOne) {
    const QStringList want = installed();
    ASSERT_GT(want.size(), 6000);
    // The base; the out-of-order pair; versions inside the ranges of steps written so far.
    for (const char* from : {"", "1.10.0820.01", "1.11.0106.01", "1.11.0214.01", "1.11.0823.01",
                             "1.12.0410.01", "1.12.0917.01", "1.13.0108.01", "1.13.0316.01", "1.13.0411.01",
                             "1.13.0620.01", "1.13.0904.01", "1.13.1120.01", "1.13.1223.01"}) {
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
