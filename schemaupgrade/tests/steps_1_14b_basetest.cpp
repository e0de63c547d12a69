// Databases of the versions 1.14.0302.02 to 1.14.0502.01 brought forward by the login's upgrade: the
// catalogue ends equal to a new database's, and the rows of the tables these steps change are kept
// (only the insurance-agency rows without a policy number move to their copy table, and the leaving
// times of visits are cut to hours and minutes).
#include "schemaupgrade/updb.h"
#include "schemaupgrade/tests/upgradetesting.h"

#include "appserver/backend/database.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "platform/data/clientdataset.h"
#include "testing/testparams.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// The last version before these steps; the version of the earlier range's last step while that
// range is not written yet.
QString rangeStart() {
    const QString first = QStringLiteral("1.14.0302.02");
    return schema::findStep(first) ? first : QStringLiteral("1.13.1231.01");
}

class Upgrade1405 : public ::testing::TestWithParam<TestBackend> {
  protected:
    QStringList newCatalogue() { return InstalledCatalogue(GetParam()); }
    void installAt(const QString& version) {
        SchemaInstaller::installBase(ts.db(), version);
        ASSERT_EQ(ts.scalar("select mc from cssz where bh = 'DB'").toString(), version);
    }
    // The login's upgrade from the stored version, on a connection of its own.
    bool upgrade() {
        return UpgradeAsLogin(ts, StoredVersion(ts)) && StoredVersion(ts) == schema::kCurrentVersion;
    }
    // Every row of the table over the columns it has now, in one text.
    QString contents(const QString& table, const QStringList& columns) {
        QStringList casts;
        for (const QString& c : columns)
            casts << QStringLiteral("coalesce(cast(%1 as varchar(400)), '~')").arg(c);
        QString out;
        auto st = ts.db().prepare(QStringLiteral("select %1 from %2 order by %1").arg(casts.join(", "), table));
        while (st->step()) {
            QStringList row;
            for (int i = 0; i < columns.size(); ++i)
                row << st->textValue(i).trimmed();
            out += row.join('|') + '\n';
        }
        return out;
    }
    QString rows(const char* sql) {
        QStringList out;
        auto st = ts.db().prepare(U(sql));
        while (st->step()) {
            QStringList row;
            for (int i = 0; i < st->columnCount(); ++i)
                row << st->textValue(i).trimmed();
            out << row.join('|');
        }
        return out.join(',');
    }
    QStringList columnsOf(const QString& table) {
        QStringList names;
        for (const ColumnInfo& c : ts.db().columns(table))
            names << c.name;
        return names;
    }
    TestServer ts{GetParam()};
};

TEST_P(Upgrade1405, FromVersionsOfTheRangeTheCatalogueEqualsANewOne) {
    const QStringList want = newCatalogue();
    for (const QString& from : {rangeStart(), U("1.14.0313.02"), U("1.14.0319.01"), U("1.14.0403.04"),
                                U("1.14.0415.06"), U("1.14.0502.01")}) {
        SCOPED_TRACE(from.toStdString());
        TestServer db(GetParam());
        SchemaInstaller::installBase(db.db(), from);
        EXPECT_TRUE(UpgradeAsLogin(db, from));
        EXPECT_EQ(db.scalar("select mc from cssz where bh = 'DB'").toString(), schema::kCurrentVersion);
        const QStringList got = schema::catalogue(db.db());
        QStringList missing, extra;
        for (const QString& l : want)
            if (!got.contains(l)) missing << l;
        for (const QString& l : got)
            if (!want.contains(l)) extra << l;
        EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
            << "missing:\n" << missing.mid(0, 10).join('\n').toStdString() << "\nextra:\n"
            << extra.mid(0, 10).join('\n').toStdString();
    }
}

// A filled database at the start of the range keeps every row of the tables that the steps widen,
// re-type or give new columns, with the values it had.
TEST_P(Upgrade1405, FilledTablesKeepTheirRows) {
    installAt(rangeStart());
    ts.exec(U(
        "insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"
        "insert into xsht (htbh, jxsh, yhmc, dph, zt, ck) values ('H1', 'A01', '张三', 'V1', '2', 100000),"
        " ('H2', 'B02', '李四', 'V2', '4', 98000.5);"
        "insert into khda (dph, jxsh, yhmc, htbh) values ('V2', 'B02', '李四', 'H2'), ('V3', 'A01', '王五', 'H3');"
        "insert into jxs_gkjd (zyh, jxsh, khdw, lxdh) values ('G1', 'A01', '赵六', '13800000000');"
        "insert into klb (zyh, jxsh, ldsj, memo) values ('K1', 'A01', '093015', '两人'), ('K2', 'A01', '1745', '一人'),"
        " ('K3', 'B02', null, null);"
        "insert into bxdl (jxsh, bh, bdhm, htbh, tbr, fdjh, clys) values ('A01', 1, 'P1', 'H1', '张三', 'E1', '红'),"
        " ('A01', 2, '', 'H9', '某', 'E2', '白'), ('B02', 3, 'P3', 'H2', '李四', 'E3', null);"
        "insert into xscl (jxsh, zcbh, clmc, cx, xh, ys, ksrq, jsrq, zt, lb, cllb, sfjb) values"
        " ('A01', 'Z1', '金融', 'A6', '', '', '20240101', '20241231', '1', '返点', '金融', '否');"
        "insert into esc_jy (jxsh, zyh, zyh1, dph, cjj, bj) values ('A01', '2024030001', 'J1', 'U1', 80000, 70000);"
        "insert into esc_fy (jxsh, dph, fyxm, je, rq) values ('A01', 'U1', '过户费用', 300, '20240305');"
        "insert into esc_clkc (jxsh, dph, zt) values ('A01', 'U1', '1');"
        "insert into esc_clmxzk (jxsh, dph, zt) values ('A01', 'U1', '1'), ('A01', 'U0', '3');"
        "insert into jxsfl (jxsh, dph, fllx, je) values ('A01', 'V1', '季度', 1000);"
        "insert into xshtzh (xsdh, htbh, zsdm, dph, jxsh, mc) values ('D1', 'H1', 'Z01', 'V1', 'A01', '脚垫');"));
    QMap<QString, QStringList> columns;
    QMap<QString, QString> before;
    for (const char* t : {"xsht", "khda", "jxs_gkjd", "klb", "bxdl", "xscl", "esc_jy", "esc_fy", "esc_clkc",
                          "esc_clmxzk", "jxsfl", "xshtzh"}) {
        columns[t] = columnsOf(t);
        before[t] = contents(t, columns[t]);
    }
    ASSERT_TRUE(upgrade());
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString t = it.key();
        if (t == "klb" || t == "bxdl") continue;
        EXPECT_EQ(contents(t, it.value()), before[t]);
    }
    EXPECT_EQ(rows("select zyh, coalesce(ldsj, '-'), coalesce(memo, '-') from klb order by zyh"),
              U("K1|0930|两人,K2|1745|一人,K3|-|-"));
    // The row without a policy number stands in the copy, with every value it had.
    EXPECT_EQ(rows("select bh from bxdl order by bh"), U("1,3"));
    QStringList kept = (contents("bxdl", columns["bxdl"]) + contents("bxdl20140328", columns["bxdl"]))
                           .split('\n', Qt::SkipEmptyParts);
    kept.sort();
    QStringList had = before["bxdl"].split('\n', Qt::SkipEmptyParts);
    had.sort();
    EXPECT_EQ(kept, had);
}

// The fund plan made anew by its step gets its running number later: every row stays and is
// numbered, and new rows are numbered on.
TEST_P(Upgrade1405, FundPlanRowsAreNumbered) {
    installAt(U("1.14.0319.01"));
    ts.exec(U("insert into zjjh (yf, jxsh, bh, cx, xh, ys, cgsl) values ('202404', 'A01', 1, 'A6', '', '', 3),"
              " ('202404', 'A01', 2, 'A4', 'L', '', 5);"));
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(rows("select bh, cx, xh, cgsl from zjjh order by bh"), U("1|A6||3,2|A4|L|5"));
    EXPECT_EQ(rows("select count(distinct lsh), count(*) from zjjh where lsh is not null"), U("2|2"));
    ts.exec(U("insert into zjjh (yf, jxsh, bh, cx) values ('202405', 'A01', 1, 'A6')"));
    EXPECT_EQ(rows("select count(distinct lsh) from zjjh"), U("3"));
}

TARVIK_ON_EVERY_BACKEND(Upgrade1405);

} // namespace
