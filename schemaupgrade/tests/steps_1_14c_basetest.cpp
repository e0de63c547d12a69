// The last steps of the upgrade (1.14.0503.01 on): a database at a version of that range, brought
// forward by the login's upgrade, ends equal to a new one and keeps every row of the tables whose keys
// and columns the steps rebuild; the site switches, catalogue moves and filled-in values.
#include "schemaupgrade/updb.h"
#include "schemaupgrade/tests/upgradetesting.h"

#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "platform/data/clientdataset.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <QCryptographicHash>
#include <QMap>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// A database at `version`: the base and every step through it. A version whose step is not written
// yet stands for the last written one before it (the base holds what the unwritten steps make).
void installAt(TestServer& ts, const QString& version) {
    QString through = version;
    while (!schema::findStep(through)) {
        const QStringList all = UpgradeVersions();
        const qsizetype i = all.indexOf(through);
        ASSERT_GT(i, 0) << through.toStdString();
        through = all[i - 1];
    }
    SchemaInstaller::installBase(ts.db(), through);
    ts.db().exec(QStringLiteral("update cssz set mc = ? where bh = 'DB'"), {version});
}

class LastSteps : public ::testing::TestWithParam<TestBackend> {
  protected:
    QStringList installed() { return InstalledCatalogue(GetParam()); }

    bool upgrade(const QString& from) { return UpgradeAsLogin(ts, from); }

    QString text(const char* sql) {
        QStringList out;
        auto st = ts.db().prepare(S(sql));
        while (st->step()) {
            QStringList row;
            for (int i = 0; i < st->columnCount(); ++i)
                row << st->textValue(i).trimmed();
            out << row.join('|');
        }
        return out.join(',');
    }

    // Row count and a checksum over the given columns of every row, in key order.
    QString fingerprint(const QString& table, const QString& columns, const QString& order) {
        QCryptographicHash h(QCryptographicHash::Sha1);
        int n = 0;
        const QStringList cols = columns.split(',');
        QStringList parts;
        for (const QString& c : cols)
            parts << QStringLiteral("coalesce(cast(%1 as varchar(200)), '~')").arg(c.trimmed());
        auto st = ts.db().prepare(QStringLiteral("select %1 from %2 order by %3")
                                      .arg(parts.join(QStringLiteral(", ")), table, order));
        while (st->step()) {
            ++n;
            for (int i = 0; i < st->columnCount(); ++i)
                h.addData((st->textValue(i).trimmed() + QLatin1Char('|')).toUtf8());
        }
        return QString::number(n) + QLatin1Char(':') + QString::fromLatin1(h.result().toHex());
    }

    void atTheSite() { ts.exec(S("insert into cssz (bh, mc) values ('01', 'Varnholt')")); }

    TestServer ts{GetParam()};
};

TEST_P(LastSteps, UpgradesFromVersionsOfTheRangeEqualANewDatabase) {
    const QStringList want = installed();
    // The first of the range's steps, one inside the June steps, one between the key changes of the
    // return visits, one between dropping and making again the handover view.
    for (const char* from : {"1.14.0502.01", "1.14.0611.01", "1.14.0706.04", "1.14.0728.01"}) {
        SCOPED_TRACE(from);
        TestServer fresh(GetParam());
        installAt(fresh, QString::fromLatin1(from));
        EXPECT_EQ(fresh.scalar("select mc from cssz where bh = 'DB'").toString(), QString::fromLatin1(from));
        EXPECT_TRUE(UpgradeAsLogin(fresh, QString::fromLatin1(from)));
        EXPECT_EQ(fresh.scalar("select mc from cssz where bh = 'DB'").toString(), schema::kCurrentVersion);
        EXPECT_TRUE(schema::catalogue(fresh.db()) == want);
    }
}

// A filled database keeps every row of the tables whose keys and columns the range rebuilds or
// changes; the return visits take the number "1", the questionnaires the site's dealer.
TEST_P(LastSteps, FilledTablesKeepEveryRow) {
    installAt(ts, QStringLiteral("1.14.0502.01"));
    ts.exec(S("insert into jxsk (jxsh, jxsjc) values ('A02', '二店'), ('A01', '一店');"));
    QStringList sql;
    for (int i = 1; i <= 40; ++i) {
        const QString n = QString::number(i);
        sql << QStringLiteral("insert into sjhf (dph, jxsh, yhmc, zt) values ('V%1', 'A01', '客户%1', '1')").arg(n)
            << QStringLiteral("insert into wjwh (wjlx, bh, wt) values ('L%1', '%2', 'Q%1')").arg(i % 3).arg(i)
            << QStringLiteral("insert into hfwj (dph, hflx, wjlx, bh, wt) values ('V%1', 'H', 'L', '%1', 'W')").arg(n)
            << QStringLiteral("insert into khda (dph, jxsh, dwdh, czdh, kprq, kpdj) values ('V%1', 'A01', "
                              "'0571-%1', '1380%1', '202407%2', 'F%1')")
                   .arg(n)
                   .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
            << QStringLiteral("insert into clmxzk (dph, jxsh) values ('V%1', 'A01')").arg(n)
            << QStringLiteral("insert into jxs_clkc (dph, jxsh, kw, zt) values ('S%1', 'A01', 'K%1', '0')").arg(n)
            << QStringLiteral("insert into jxs_tccl (dph, jxsh, ns, pzlx) values ('T%1', 'A01', 'N', 'P')").arg(n)
            << QStringLiteral("insert into xsht (htbh, jxsh, dph, spfhj) values ('H%1', 'A01', 'V%1', %2)")
                   .arg(n)
                   .arg(i % 2 ? 300 : 0)
            << QStringLiteral("insert into ykjl (zyh, dph, ykw, xkw) values ('Y%1', 'S%1', 'A', 'B')").arg(n);
    }
    ts.exec(sql.join(QStringLiteral(";\n")));
    const struct {
        const char* table;
        const char* columns;
        const char* order;
    } tables[] = {
        {"sjhf", "dph, jxsh, yhmc, zt", "dph"},
        {"wjwh", "wjlx, bh, wt", "wjlx, bh"},
        {"hfwj", "dph, hflx, wjlx, bh, wt", "dph"},
        {"khda", "dph, jxsh, dwdh, czdh, kprq, kpdj", "dph"},
        {"jxs_clkc", "dph, jxsh, kw, zt", "dph"},
        {"jxs_tccl", "dph, jxsh, ns, pzlx", "dph"},
        {"xsht", "htbh, jxsh, dph, spfhj", "htbh"},
        {"ykjl", "zyh, dph, ykw, xkw", "zyh"},
    };
    QMap<QString, QString> before;
    for (const auto& t : tables)
        before[S(t.table)] = fingerprint(S(t.table), S(t.columns), S(t.order));
    ASSERT_TRUE(upgrade(QStringLiteral("1.14.0502.01")));
    for (const auto& t : tables)
        EXPECT_EQ(fingerprint(S(t.table), S(t.columns), S(t.order)), before[S(t.table)]) << t.table;
    EXPECT_EQ(text("select count(*), min(bh), max(bh) from sjhf"), S("40|1|1"));
    EXPECT_EQ(text("select count(*) from wjwh where jxsh = 'A01'"), S("40"));
    // The new keys hold: a second visit of a vehicle, one questionnaire per dealer.
    ts.exec(S("insert into sjhf (dph, bh, jxsh) values ('V1', '2', 'A01');"
              "insert into wjwh (wjlx, bh, jxsh, wt) values ('L1', '1', 'A02', 'Q')"));
    EXPECT_ANY_THROW(ts.exec(S("insert into sjhf (dph, bh, jxsh) values ('V1', '2', 'A01')")));
    EXPECT_ANY_THROW(ts.exec(S("insert into wjwh (wjlx, bh, jxsh) values ('L1', '1', 'A01')")));
    EXPECT_ANY_THROW(ts.exec(S("insert into hfwj (dph, hflx, wjlx, bh) values ('V1', 'H', 'L', '1')")));
    // Filled in on the way: registration paid by the dealer where there is a registration total,
    // the invoice of every sold vehicle on its record, the brand from the archive's make.
    EXPECT_EQ(text("select count(*) from xsht where spfkfs = '代收'"), S("20"));
    EXPECT_EQ(text("select fprq, fph from clmxzk where dph = 'V3'"), S("20240704|F3"));
    EXPECT_EQ(text("select count(*) from xsht where spfkfs is null and spfhj = 0"), S("20"));
}

// The switches of the site named "Varnholt", the parameters added only when no dealer has them yet,
// and the telephone traffic's functions moved under their new code, as the steps' rows make them on a
// current database.
TEST_P(LastSteps, SiteSwitchesAndCatalogueMoves) {
    for (bool site : {false, true}) {
        SCOPED_TRACE(site);
        TestServer db(GetParam());
        SchemaInstaller::installSchema(db.db());
        db.exec(S("delete from jxs_cssz; delete from cssz where bh in ('DK', 'ZS');"
                  "insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('A02', '二店');"
                  "insert into jxs_cssz (jxsh, bh, mc) values ('A01', 'SPFKFS', '自付');"
                  "delete from xtgn_jxs where gndm like 'B010%' or gndm in ('B0315', 'B031501');"
                  "insert into xtgn_jxs (gndm, gnmc, qxdm) values ('B0101', '客流', 'B0101'),"
                  " ('B0106', '电话记录', 'B0107'), ('B010601', '检索', 'B010701'),"
                  " ('B0106A', '其他', 'B0106A'), ('B0315', '旧', 'X');"));
        if (site) db.exec(S("insert into cssz (bh, mc) values ('01', 'Varnholt')"));
        for (const char* v : {"1.14.0525.01", "1.14.0603.01", "1.14.0608.02", "1.14.0612.01", "1.14.0710.03",
                              "1.14.0711.01", "1.14.0722.01"}) {
            const schema::Step* step = schema::findStep(S(v));
            ASSERT_NE(step, nullptr);
            for (const schema::Piece& p : step->pieces)
                for (const schema::Op& op : p.ops)
                    if (op.kind == schema::OpKind::Data) schema::apply(db.db(), op);
        }
        auto rows = [&](const char* sql) {
            QStringList out;
            auto st = db.db().prepare(S(sql));
            while (st->step()) {
                QStringList r;
                for (int i = 0; i < st->columnCount(); ++i)
                    r << st->textValue(i).trimmed();
                out << r.join('|');
            }
            return out.join(',');
        };
        EXPECT_EQ(rows("select jxsh, mc from jxs_cssz where bh = 'ESCRK' order by jxsh"),
                  S(site ? "A01|1,A02|1" : "A01|0,A02|0"));
        EXPECT_EQ(rows("select count(*) from jxs_cssz where bh = 'ZBIPDX' and mc = ''"), S("2"));
        EXPECT_EQ(rows("select jxsh, mc from jxs_cssz where bh = 'SPFKFS' order by jxsh"), S("A01|自付"));
        EXPECT_EQ(rows("select jxsh, mc from jxs_cssz where bh = 'QKTSJBC' order by jxsh"), S("A01|1,A02|1"));
        EXPECT_EQ(rows("select mc from cssz where bh in ('DK', 'ZS') order by bh"), S("80,0"));
        EXPECT_EQ(rows("select gndm, gnmc, qxdm from xtgn_jxs where gndm in ('B0100', 'B010001', 'B0100A', "
                       "'B0101', 'B0106', 'B010601') order by gndm"),
                  S("B0100|来电客流|B0107,B010001|检索|B010701,B0100A|其他|B0106A,B0101|到店客流|B0101"));
        // Rows present keep their text; the missing ones are added.
        EXPECT_EQ(rows("select gndm, gnmc, qxdm from xtgn_jxs where gndm like 'B0315%' order by gndm"),
                  S("B0315|旧|X,B031501|审核|B031501,B031502|删除|B031502,B031503|导出|B031503"));
        EXPECT_EQ(rows("select gnmc, coalesce(sfcd, '-'), coalesce(gnpy, '-') from xtgn_jxs where gndm in "
                       "('B020123', 'B010)', 'B010)05') order by gndm"),
                  S("网络客流|1|WLKL,删除||,用品部确认|-|-"));
        // Run again: nothing is added twice.
        const schema::Step* again = schema::findStep(S("1.14.0608.02"));
        for (const schema::Op& op : again->pieces[0].ops)
            schema::apply(db.db(), op);
        EXPECT_EQ(rows("select count(*) from xtgn_jxs where gndm like 'B010)%'"), S("6"));
    }
}

// The values the steps fill in from other columns: the brand from the archive's make where there is
// one, the invoice date and number from the vehicle's archive row; a vehicle without an archive row
// keeps its own.
TEST_P(LastSteps, FilledInValuesFollowTheArchive) {
    installAt(ts, QStringLiteral("1.14.0611.01"));
    ts.exec(S("insert into khda (dph, jxsh, cp, kprq, kpdj) values ('V1', 'A01', '品牌甲', '20240705', 'F1'), "
              "('V2', 'A01', null, null, null);"
              "insert into clmxzk (dph, jxsh, fprq, fph) values ('V1', 'A01', null, null), "
              "('V2', 'A01', '20230101', 'OLD2'), ('W1', 'A01', '20230101', 'OLD')"));
    ASSERT_TRUE(upgrade(QStringLiteral("1.14.0611.01")));
    EXPECT_EQ(text("select dph, coalesce(pp, '-') from khda order by dph"), S("V1|品牌甲,V2|-"));
    EXPECT_EQ(text("select dph, coalesce(fprq, '-'), coalesce(fph, '-') from clmxzk order by dph"),
              S("V1|20240705|F1,V2|-|-,W1|20230101|OLD"));
}

// A database that already has some of the columns a step adds gets only the missing ones.
TEST_P(LastSteps, GuardedColumnsAddOnlyWhatIsMissing) {
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.14.0524.01"));
    ts.exec(S("alter table xsht add column ypqrr varchar(20)"));
    ASSERT_TRUE(upgrade(QStringLiteral("1.14.0524.01")));
    int n = 0;
    for (const ColumnInfo& c : ts.db().columns(QStringLiteral("xsht")))
        n += c.name.toLower() == QLatin1String("ypqrr") || c.name.toLower() == QLatin1String("ypqrrq");
    EXPECT_EQ(n, 2);
}

// A step that fails stores nothing of its own version, and the next login runs it again.
TEST_P(LastSteps, AKeyThatCannotBeBuiltStopsTheUpgradeAtItsStep) {
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.14.0706.05"));
    // Two visits of one vehicle under the same number: the new key cannot be made.
    ts.exec(S("insert into sjhf (dph, bh) values ('V1', '1'), ('V1', '2'); update sjhf set bh = '1'"));
    EXPECT_FALSE(upgrade(QStringLiteral("1.14.0706.05")));
    EXPECT_EQ(ts.scalar("select mc from cssz where bh = 'DB'").toString(), S("1.14.0706.05"));
    EXPECT_EQ(ts.scalar("select count(*) from sjhf").toInt(), 2);
}

// A numbered column added to a filled table numbers its rows and goes on numbering new ones; the
// rows keep their values and their former key stays unique.
TEST_P(LastSteps, ANumberedColumnAddedToAFilledTable) {
    ts.exec(S("create table plan (yf varchar(6) not null, jxsh varchar(10) not null, je int, "
              "primary key (yf, jxsh));"
              "insert into plan (yf, jxsh, je) values ('202406', 'A01', 1), ('202406', 'A02', 2), ('202407', 'A01', 3);"));
    schema::apply(ts.db(), schema::addColumn("plan", schema::col("lsh", "identity", true)));
    ts.exec(S("insert into plan (yf, jxsh, je) values ('202408', 'A01', 4)"));
    EXPECT_EQ(text("select lsh, yf, jxsh, je from plan order by lsh"),
              S("1|202406|A01|1,2|202406|A02|2,3|202407|A01|3,4|202408|A01|4"));
    EXPECT_ANY_THROW(ts.exec(S("insert into plan (yf, jxsh, je) values ('202406', 'A01', 9)")));
}

TARVIK_ON_EVERY_BACKEND(LastSteps);

} // namespace
