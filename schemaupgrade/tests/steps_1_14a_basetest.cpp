// Databases left at versions from the end of 1.13 to early 1.14, brought forward by the login's upgrade:
// the schema ends equal to a new one, and the rows of the tables whose keys and columns these steps
// rebuild are all still there.
#include "schemaupgrade/updb.h"
#include "schemaupgrade/tests/upgradetesting.h"

#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "platform/data/clientdataset.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class EarlyFourteenUpgrade : public ::testing::TestWithParam<TestBackend> {
  protected:
    static QStringList newCatalogue(TestBackend backend) { return InstalledCatalogue(backend); }

    // The login's upgrade from the stored version, on a connection of its own.
    static bool loginUpgrade(TestServer& ts) { return UpgradeAsLogin(ts, StoredVersion(ts)); }

    // The rows of a query, one line each.
    static QString rows(TestServer& ts, const QString& sql) {
        QStringList out;
        auto st = ts.db().prepare(sql);
        while (st->step()) {
            QStringList v;
            for (int i = 0; i < st->columnCount(); ++i)
                v << st->textValue(i).trimmed();
            out << v.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(','));
    }
};

// Every version of the range has its step, in the client's order, run the way the client runs it:
// statement by statement up to 1.14.0106.01, as one batch from 1.14.0106.02 on.
TEST(EarlyFourteenSteps, OneStepPerVersionOfTheRange) {
    const QStringList& versions = UpgradeVersions();
    const qsizetype first = versions.indexOf(S("1.14.0101.01")), last = versions.indexOf(S("1.14.0302.02"));
    ASSERT_EQ(last - first + 1, 72);
    qsizetype previous = -1;
    for (qsizetype i = first; i <= last; ++i) {
        SCOPED_TRACE(versions[i].toStdString());
        const schema::Step* step = schema::findStep(versions[i]);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->stores, versions[i]);
        EXPECT_EQ(step->batch, IsBatchStep(versions[i]));
        const qsizetype at = step - schema::steps().constData();
        EXPECT_GT(at, previous);
        previous = at;
    }
}

// From before the first step of the range, after its statement steps, and with the discount limits'
// copy already made (an upgrade that stopped after 1.14.0301.02 starts again at 1.14.0301.03 and
// finds ayhje in place).
TEST_P(EarlyFourteenUpgrade, EndsEqualToANewDatabase) {
    const QStringList want = newCatalogue(GetParam());
    for (const char* from : {"1.13.1231.01", "1.14.0106.01", "1.14.0301.02"}) {
        SCOPED_TRACE(from);
        TestServer ts(GetParam());
        SchemaInstaller::installBase(ts.db(), S(from));
        ASSERT_TRUE(loginUpgrade(ts));
        EXPECT_EQ(ts.scalar(QStringLiteral("select mc from cssz where bh = 'DB'")).toString(),
                  schema::kCurrentVersion);
        const QStringList got = schema::catalogue(ts.db());
        QStringList differences;
        for (const QString& l : want)
            if (!got.contains(l)) differences << QStringLiteral("missing ") + l;
        for (const QString& l : got)
            if (!want.contains(l)) differences << QStringLiteral("extra ") + l;
        EXPECT_TRUE(differences.isEmpty()) << differences.mid(0, 20).join('\n').toStdString();
    }
}

// A filled database at 1.13.1231.01: every row of the rebuilt tables survives, with the changes the
// steps mean to make and nothing else.
TEST_P(EarlyFourteenUpgrade, FilledTablesKeepEveryRow) {
    TestServer ts(GetParam());
    SchemaInstaller::installBase(ts.db(), S("1.13.1231.01"));
    ts.exec(S(
        "insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"
        "insert into klb (zyh, jxsh, rq, lb) values ('K1', 'A01', '20240101', '首次'), ('K2', null, "
        "'20240102', '再次'), ('K3', 'B02', '20240103', '首次');"
        "insert into dhjl (zyh, jxsh, dh) values ('D1', 'A01', '138'), ('D2', null, '139');"
        "insert into esc_jxs_gkjdnr (zyh, jxsh, bh, gjnr) values ('G1', 'A01', 1, '电话'), ('G1', 'A01', 2, "
        "'到店'), ('G2', 'B02', 1, '短信');"
        "insert into b_dbgs (dm, mc, flbl, flf, cp) values ('01', '担保甲', 1.5, 100, '奥迪'), ('02', '担保乙', "
        "2, 0, '大众');"
        "insert into yhje (jxsh, cx, zw, je, bfb) values ('A01', '轿车', '销售顾问', 500, 1), ('A01', '越野', "
        "'销售经理', 800, 2);"
        "insert into htsk (zyh, htbh, jxsh, skr, fkfs) values ('S1', 'H1', 'A01', '王五', '现金');"
        "insert into xsht (htbh, jxsh, fdjh, yfk, qkje) values ('H1', 'A01', 'E 12 34', 100, 50), ('H2', "
        "'A01', 'E9', null, null);"
        "insert into jxs_clkc (dph, jxsh, fdjh) values ('V1', 'A01', ' E1 ');"));
    const struct {
        const char* table;
        const char* query;
    } kept[] = {
        {"klb", "select zyh, rq, lb from klb order by zyh"},
        {"dhjl", "select zyh, dh from dhjl order by zyh"},
        {"esc_jxs_gkjdnr", "select zyh, jxsh, bh, gjnr from esc_jxs_gkjdnr order by zyh, bh"},
        {"htsk", "select zyh, htbh, skr, fkfs from htsk order by zyh"},
        {"xsht", "select htbh, yfk, qkje from xsht order by htbh"},
    };
    QMap<QString, QString> before;
    for (const auto& k : kept)
        before[S(k.table)] = rows(ts, S(k.query));
    ASSERT_TRUE(loginUpgrade(ts));
    for (const auto& k : kept) {
        SCOPED_TRACE(k.table);
        EXPECT_EQ(rows(ts, S(k.query)), before[S(k.table)]);
    }
    // Keys that take the dealer: a row without one keeps an empty one.
    EXPECT_EQ(rows(ts, S("select zyh, jxsh from klb order by zyh")), S("K1|A01,K2|,K3|B02"));
    EXPECT_EQ(rows(ts, S("select zyh, jxsh from dhjl order by zyh")), S("D1|A01,D2|"));
    ts.exec(S("insert into klb (zyh, jxsh, rq) values ('K1', 'B02', '20240104')"));
    // The follow-ups of used-car prospects are sale ones unless marked.
    EXPECT_EQ(rows(ts, S("select zyh, bh, ss from esc_jxs_gkjdnr order by zyh, bh")), S("G1|1|,G1|2|,G2|1|"));
    // The shared guarantee companies stay and every dealer gets its own copy.
    EXPECT_EQ(rows(ts, S("select jxsh, dm, mc, cast(flf as integer), cp from b_dbgs order by jxsh, dm")),
              S("|01|担保甲|100|奥迪,|02|担保乙|0|大众,A01|01|担保甲|100|奥迪,A01|02|担保乙|0|大众,"
                "B02|01|担保甲|100|奥迪,B02|02|担保乙|0|大众"));
    // The discount limits come back from their copy with an empty type and colour; the copy stays.
    EXPECT_EQ(rows(ts, S("select jxsh, zw, cx, xh, ys, cast(je as integer), cast(bfb as integer) from yhje "
                         "order by je")),
              S("A01|销售顾问|轿车|||500|1,A01|销售经理|越野|||800|2"));
    EXPECT_EQ(ts.scalar(S("select count(*) from ayhje")).toInt(), 2);
    // Engine numbers lose their blanks.
    EXPECT_EQ(rows(ts, S("select htbh, fdjh from xsht order by htbh")), S("H1|E1234,H2|E9"));
    EXPECT_EQ(rows(ts, S("select fdjh from jxs_clkc")), S("E1"));
}

// The copy of the discount limits refuses to overwrite a table of that name: the step fails, the
// version and the limits stay as they were, and the next login fails the same way.
TEST_P(EarlyFourteenUpgrade, ADiscountLimitCopyInTheWayStopsTheUpgrade) {
    TestServer ts(GetParam());
    SchemaInstaller::installBase(ts.db(), S("1.14.0301.01"));
    ts.exec(S("create table ayhje (jxsh varchar(10));"
              "insert into yhje (jxsh, cx, zw, je) values ('A01', '轿车', '销售顾问', 500);"));
    for (int login = 0; login < 2; ++login) {
        EXPECT_FALSE(loginUpgrade(ts));
        EXPECT_EQ(ts.scalar(QStringLiteral("select mc from cssz where bh = 'DB'")).toString(), S("1.14.0301.01"));
        EXPECT_EQ(rows(ts, S("select jxsh, cx, zw, cast(je as integer) from yhje")), S("A01|轿车|销售顾问|500"));
        EXPECT_EQ(ts.scalar(S("select count(*) from ayhje")).toInt(), 0);
    }
    ts.exec(S("drop table ayhje"));
    EXPECT_TRUE(loginUpgrade(ts));
    EXPECT_EQ(rows(ts, S("select jxsh, cx, xh, ys, cast(je as integer) from yhje")), S("A01|轿车|||500"));
}

TARVIK_ON_EVERY_BACKEND(EarlyFourteenUpgrade);

} // namespace
