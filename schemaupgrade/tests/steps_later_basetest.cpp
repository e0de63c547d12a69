// The steps after the first full list: a database installed at 1.14.0809.01, with plans and items
// in it, is brought to the current form (wider dealer plan numbers) and keeps its rows; the promotion
// items' department, budget class, payment and supplier columns are there from the earlier step; a
// database of the release before the operator guard keeps its last enabled administrator once upgraded;
// the catalogue takes the entries of every checked right and of the trees' forms.
#include "schemaupgrade/tests/upgradetesting.h"
#include "schemaupgrade/updb.h"

#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "platform/text/utf8.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class LaterSteps : public ::testing::TestWithParam<TestBackend> {
  protected:
    QString declType(const char* table, const char* column) {
        for (const ColumnInfo& c : ts.db().columns(QString::fromLatin1(table)))
            if (c.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return c.declType.toLower()
                    .replace(QLatin1String("character varying"), QLatin1String("varchar"))
                    .replace(QLatin1String("character"), QLatin1String("char"));
        return QString();
    }

    TestServer ts{GetParam()};
};

TEST_P(LaterSteps, DealerPlanNumbersWidenAndTheRowsStay) {
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.14.0809.01"));
    const char* headers[] = {"jxs_encxml", "jxs_ewcxml", "jxs_kycxml",
                             "jxs_xzcxml", "jxs_yccxml", "jxs_zxcxml"};
    for (const char* t : headers)
        EXPECT_EQ(declType(t, "jxszyh"), "varchar(12)") << t;
    ts.exec(
        S("insert into jxs_ewcxml (zyh, jxszyh, jxsh, hjfy) values ('EW01', '10000EW2612', '100001', 800);"
          "insert into jxs_ewcxxmnr (zyh, bh, xmmc, klj, zk, fy) values ('EW01', 1, '车展', 1000, 80, 800);"
          "insert into jxs_zxcxml (zyh, jxszyh, jxsh) values ('ZX01', '10000ZX2612', '100001');"));

    ASSERT_TRUE(UpgradeAsLogin(ts, QStringLiteral("1.14.0809.01")));
    EXPECT_EQ(ts.scalar("select mc from cssz where bh = 'DB'").toString(), schema::kCurrentVersion);
    for (const char* t : headers)
        EXPECT_EQ(declType(t, "jxszyh"), "varchar(20)") << t;
    const struct {
        const char* column;
        const char* type;
    } added[] = {{"bm", "varchar(20)"},
                 {"yslb", "varchar(20)"},
                 {"jkrq", "char(8)"},
                 {"jkr", "varchar(20)"},
                 {"gysmc", "varchar(50)"}};
    for (const auto& c : added)
        EXPECT_EQ(declType("jxs_ewcxxmnr", c.column), c.type) << c.column;
    // The rows stay, and the numbers the dealer's plans now draw fit.
    EXPECT_EQ(ts.scalar("select jxszyh from jxs_ewcxml where zyh = 'EW01'").toString(), "10000EW2612");
    EXPECT_EQ(ts.scalar("select fy from jxs_ewcxxmnr where zyh = 'EW01' and bh = 1").toDouble(), 800.0);
    ts.exec(S("update jxs_zxcxml set jxszyh = '10000ZX26120001' where zyh = 'ZX01';"
              "update jxs_ewcxxmnr set bm = '市场部', yslb = '区域', jkrq = '20261218', jkr = '张伟', "
              "gysmc = '远澜广告' where zyh = 'EW01'"));
    EXPECT_EQ(ts.scalar("select jxszyh from jxs_zxcxml where zyh = 'ZX01'").toString(), "10000ZX26120001");
    EXPECT_EQ(ts.scalar("select gysmc from jxs_ewcxxmnr where zyh = 'EW01'").toString(), S("远澜广告"));
    EXPECT_TRUE(schema::catalogue(ts.db()) == InstalledCatalogue(GetParam()));
}

// The boards' status takes "-1", a withdrawn question or suggestion, on both backends; the rows stay.
TEST_P(LaterSteps, BoardStatusTakesAWithdrawnEntryAndTheRowsStay) {
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.14.0810.01"));
    ts.exec(S("insert into zxjd_jxs (jxsh, wt, twsj, zt) values ('100001', '怎么打印', '20261203', '1');"
              "insert into xtgj_jxs (jxsh, gjnr, tjsj, zt) values ('100001', '加导出', '20261205', '0');"));
    ASSERT_TRUE(UpgradeAsLogin(ts, QStringLiteral("1.14.0810.01")));
    EXPECT_EQ(ts.scalar("select mc from cssz where bh = 'DB'").toString(), schema::kCurrentVersion);
    for (const char* table : {"zxjd_jxs", "xtgj_jxs"})
        EXPECT_EQ(declType(table, "zt"), "varchar(2)") << table;
    ts.exec(S("insert into zxjd_jxs (jxsh, wt, twsj, zt) values ('100001', '撤回的问题', '20261211', '-1');"
              "update xtgj_jxs set zt = '-1' where gjnr = '加导出'"));
    EXPECT_EQ(ts.scalar("select zt from zxjd_jxs where twsj = '20261203'").toString(), "1");
    EXPECT_EQ(ts.scalar("select zt from zxjd_jxs where twsj = '20261211'").toString(), "-1");
    EXPECT_EQ(ts.scalar("select zt from xtgj_jxs").toString(), "-1");
    EXPECT_TRUE(schema::catalogue(ts.db()) == InstalledCatalogue(GetParam()));
}

// A database installed before the operator table kept a dealer's last administrators takes the
// guard with its upgrade: neither a statement through the server nor one on the database itself then
// disables, deletes or renames the last enabled administrator.
TEST_P(LaterSteps, AnUpgradedDatabaseKeepsTheLastEnabledAdministrator) {
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.14.0811.01"));
    ts.exec(S("insert into czy_jxs (jxsh, czydm, czymc, czyzw, zt) values ('100001', '0001', '管理员', '管理员', '1');"
              "insert into czy_jxs (jxsh, czydm, czymc, czyzw, zt) values ('100001', '0002', '王芳', '管理员', '0');"
              "insert into czy_jxs (jxsh, czydm, czymc, czyzw, zt) values ('100001', '0003', '张伟', '销售顾问', '1');"));
    const QString admin = S("select zt from czy_jxs where czydm = '0001'");
    // As the earlier release left it, the database takes the disabling.
    ts.exec(S("update czy_jxs set zt = '0' where czydm = '0001'"));
    EXPECT_EQ(ts.scalar(admin).toString(), "0");
    ts.exec(S("update czy_jxs set zt = '1' where czydm = '0001'"));

    ASSERT_TRUE(UpgradeAsLogin(ts, QStringLiteral("1.14.0811.01")));
    EXPECT_EQ(StoredVersion(ts), schema::kCurrentVersion);
    auto c = ts.connectSocket();
    for (const char* sql : {"update czy_jxs set zt = '0'", "update czy_jxs set zt = '0' where czydm = '0001'",
                            "update czy_jxs set czyzw = '销售顾问', czymc = '李娜' where czydm = '0001'",
                            "delete from czy_jxs where czydm = '0001'"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(c->execute(S("dsp_tmp"), S(sql), {}), ServerError);
        EXPECT_THROW(ts.exec(S(sql)), DatabaseError);
        EXPECT_EQ(ts.scalar(admin).toString(), "1");
    }
    // Another administrator enabled first, the first one may go.
    c->execute(S("dsp_tmp"), S("update czy_jxs set zt = '1' where czydm = '0002'"), {});
    c->execute(S("dsp_tmp"), S("update czy_jxs set zt = '0' where czydm = '0001'"), {});
    EXPECT_EQ(ts.scalar(admin).toString(), "0");
    EXPECT_TRUE(schema::catalogue(ts.db()) == InstalledCatalogue(GetParam()));
}

// A database of the release before the catalogue of every checked right takes the entries it lacked
// under their forms' entries (出库处理's 检索, 确认 and 交车 among them), and keeps those it had: a
// demo's own entry of the contract list's 新建 and a report's entry under another code stay once.
TEST_P(LaterSteps, TheCatalogueTakesTheEntriesOfEveryCheckedRightAndKeepsItsOwn) {
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.14.0812.01"));
    ts.exec(S("insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) values ('B020102', '新建', null, '', '', "
              "'B010602');"
              "insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) values ('B0699', '违规举报', null, '1', "
              "'WGJB', 'B0604')"));
    const QString handover = S("select gndm || ':' || gnmc from xtgn_jxs where qxdm = 'B050203'");
    EXPECT_EQ(ts.scalar(handover).toString(), QString());

    ASSERT_TRUE(UpgradeAsLogin(ts, QStringLiteral("1.14.0812.01")));
    EXPECT_EQ(StoredVersion(ts), schema::kCurrentVersion);
    EXPECT_EQ(ts.scalar(handover).toString(), S("B040203:交车"));
    EXPECT_EQ(ts.rows(S("select gndm from xtgn_jxs where qxdm in ('B050201', 'B050202', 'B050203', 'B050101', "
                        "'B010602', 'S0212') order by gndm")),
              S("B020102,B040101,B040201,B040202,B040203,S0212"));
    EXPECT_EQ(ts.scalar(S("select count(*) from xtgn_jxs where gnpy = 'WGJB'")).toInt(), 1);
    // The forms' entries stand under their branch: every entry's parent is in the catalogue.
    EXPECT_EQ(ts.rows(S("select c.gndm from xtgn_jxs c where length(c.gndm) > 3 and not exists (select 1 from "
                        "xtgn_jxs p where p.gndm = substr(c.gndm, 1, length(c.gndm) - 2)) order by 1")),
              QString());
}

// A database of the release before the entries of the forms the function codes open takes them (配置价格
// in the sales group, the used-car tree's approval under a code of its own, the information exchange
// and dealer-management groups' forms …) under their groups, and keeps an entry of its own that opens
// one of those forms under another code; the upgraded catalogue is an installed one's.
TEST_P(LaterSteps, TheCatalogueTakesTheEntriesOfTheTreesFormsAndKeepsItsOwn) {
    SchemaInstaller::installBase(ts.db(), QStringLiteral("1.14.0813.01"));
    ts.exec(S("insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) values ('B1139', '人员变更', null, '1', "
              "'ZYTZ', 'B1139')"));
    const QString entries = S("select gndm || ':' || gnpy || ':' || qxdm from xtgn_jxs where gnpy in ('PZJG', 'ZXDY', "
                              "'GJJY', 'SJSM', 'FED', 'ZYTZ', 'JXSJDKP', 'ESC_QZKHSH', 'ESC_QZSGCL', 'JPKC', "
                              "'XSY') order by gndm");
    EXPECT_EQ(ts.rows(entries), S("B1139:ZYTZ:B1139"));

    ASSERT_TRUE(UpgradeAsLogin(ts, QStringLiteral("1.14.0813.01")));
    EXPECT_EQ(StoredVersion(ts), schema::kCurrentVersion);
    EXPECT_EQ(ts.rows(entries), S("B0207:PZJG:B0207,B0709:ESC_QZKHSH:B0908,B0710:ESC_QZSGCL:B0909,B0911:JPKC:B0505,"
                                  "B1110:XSY:B0701,B1131:FED:B1131,B1133:JXSJDKP:B1133,B1139:ZYTZ:B1139,"
                                  "S0311:ZXDY:S0311,S0312:GJJY:S0312,S0313:SJSM:S0313"));
    EXPECT_EQ(ts.scalar(S("select count(*) from xtgn_jxs where gndm in ('B0611', 'B0612', 'B0613', 'B0919', 'B0920', "
                          "'S0216')")).toInt(), 6);
    EXPECT_EQ(ts.rows(S("select gnmc || '|' || sfcd from xtgn_jxs where gndm in ('B0207', 'S0311') order by gndm")),
              S("配置价格|1,在线答疑|1"));
    EXPECT_EQ(ts.rows(S("select c.gndm from xtgn_jxs c where length(c.gndm) > 3 and not exists (select 1 from "
                        "xtgn_jxs p where p.gndm = substr(c.gndm, 1, length(c.gndm) - 2)) order by 1")),
              QString());
    EXPECT_TRUE(schema::catalogue(ts.db()) == InstalledCatalogue(GetParam()));
}

TARVIK_ON_EVERY_BACKEND(LaterSteps);

} // namespace
