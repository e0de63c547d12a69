// Steps 1.14.0302.03 to 1.14.0502.01 on a current database (the data they move, the rows they add
// once, the catalogue they leave alone when it is complete), and the used-car gross profit
// procedures they bring.
#include "appserver/backend/database.h"
#include "appserver/schema/catalogue.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class Steps1405 : public ProcedureTest {
  protected:
    // The step as the client runs it, every guarded piece answered from the catalogue.
    void runStep(const char* version) {
        const schema::Step* step = schema::findStep(U(version));
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(step->batch);
        QStringList selection;
        for (int i = 0; i < step->pieces.size(); ++i)
            if (schema::guardHolds(ts.db(), step->pieces[i].guard)) selection << QString::number(i + 1);
        schema::runStep(ts.db(), *step, selection, false);
    }
    QString version() { return ts.scalar(U("select mc from cssz where bh = 'DB'")).toString(); }
};

// Insurance-agency rows without a policy number move to a copy table of their own; a second run
// finds the copy and fails, leaving the rows where they are.
TEST_P(Steps1405, PolicyRowsWithoutNumberAreSetAside) {
    given("drop table bxdl20140328;"
          "insert into cssz (bh, mc) values ('DB', '1.14.0327.01');"
          "insert into bxdl (jxsh, bh, bdhm, htbh) values ('A01', 1, 'P1', 'H1'), ('A01', 2, '', 'H2'),"
          " ('A01', 3, null, 'H3'), ('B02', 4, 'P4', 'H4');");
    runStep("1.14.0328.01");
    EXPECT_EQ(rows("select bh, htbh from bxdl order by bh"), U("1|H1,4|H4"));
    EXPECT_EQ(rows("select bh, jxsh, coalesce(bdhm, '-'), htbh from bxdl20140328 order by bh"),
              U("2|A01||H2,3|A01|-|H3"));
    EXPECT_EQ(version(), U("1.14.0328.01"));
    given("insert into bxdl (jxsh, bh, bdhm, htbh) values ('A01', 5, '', 'H5')");
    EXPECT_ANY_THROW(runStep("1.14.0328.01"));
    EXPECT_EQ(rows("select bh from bxdl order by bh"), U("1,4,5"));
}

// Steps whose every piece finds its object present change nothing and only store their version.
TEST_P(Steps1405, CompleteCatalogueOnlyStoresTheVersion) {
    given("insert into cssz (bh, mc) values ('DB', '1.14.0302.07')");
    const QStringList before = schema::catalogue(ts.db());
    for (const char* v : {"1.14.0303.01", "1.14.0306.01", "1.14.0309.01", "1.14.0324.01", "1.14.0401.01",
                          "1.14.0402.01", "1.14.0409.02", "1.14.0415.02", "1.14.0428.01"}) {
        SCOPED_TRACE(v);
        const schema::Step* step = schema::findStep(U(v));
        ASSERT_NE(step, nullptr);
        for (const schema::Piece& p : step->pieces) {
            EXPECT_NE(p.guard.check, schema::CheckKind::None);
            EXPECT_FALSE(schema::guardHolds(ts.db(), p.guard)) << p.guard.name.toStdString();
        }
        runStep(v);
        EXPECT_EQ(version(), U(v));
    }
    EXPECT_EQ(schema::catalogue(ts.db()), before);
}

// The insurance switch goes to every dealer only while no dealer has it; catalogue rows are added
// once; the head-office function keys are renamed.
TEST_P(Steps1405, RowsAddedOnce) {
    given("delete from jxs_cssz; delete from xtgn_jxs where gndm in ('B0311', 'B0606');"
          "delete from xtgn where gnpx in ('2010', '2012');"
          "insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"
          "insert into xtgn (gnpx, gndm, gnmc, sfcd, pyjc) values ('0701', 'G0701', '二手车', '1', 'ESC');");
    runStep("1.14.0325.02");
    EXPECT_EQ(rows("select jxsh, mc, memo from jxs_cssz where bh = 'HTTOBX' order by jxsh"),
              U("A01|0|合同保险数据自动生成到保险代理模块,B02|0|合同保险数据自动生成到保险代理模块"));
    given("delete from jxs_cssz where jxsh = 'B02'");
    runStep("1.14.0325.02");
    EXPECT_EQ(rows("select jxsh from jxs_cssz where bh = 'HTTOBX'"), U("A01"));
    for (int run = 0; run < 2; ++run) {
        runStep("1.14.0403.01");
        runStep("1.14.0412.02");
    }
    EXPECT_EQ(rows("select gndm, gnmc, sfcd, gnpy, qxdm from xtgn_jxs where gndm in ('B0311', 'B0606') order by gndm"),
              U("B0311|销售核算利润|0|XSLR|B0311,B0606|大客户申请|1|DKHSQ|B0606"));
    runStep("1.14.0414.01");
    EXPECT_EQ(rows("select gnpx, gndm, gnmc, sfcd, pyjc from xtgn where gnpx in ('0701', '2010', '2012') order by gnpx"),
              U("0701|G0701|二手车|1|ESCL,2010|G2010|二手车核算利润|1|ESLR,2012|G2012|大客户申请|1|DKHS"));
}

// The item catalogue of the used-car gross profit is written once; a second run fails on its key.
TEST_P(Steps1405, GrossProfitItemsOnce) {
    EXPECT_EQ(rows("select count(*) from escywmlhs_bzk"), U("33"));
    EXPECT_EQ(rows("select xmbh, xmmc from escywmlhs_bzk where xmbh in ('D01', 'G', 'O') order by xmbh"),
              U("D01| 过户费用,G|营业税及附加（-）,O|本月毛利"));
    EXPECT_ANY_THROW(runStep("1.14.0415.07"));
}

class UsedCarGrossProfit : public ProcedureTest {
  protected:
    void SetUp() override {
        // January and March of A01, a fee of December before, and another dealer's March.
        given("insert into esc_fy (jxsh, dph, fyxm, je, rq) values"
              " ('A01', 'U1', '过户费用', 300, '20240105'), ('A01', 'U2', '过户费用', 200, '20240312'),"
              " ('A01', 'U2', '验车费', 50, '20240315'), ('A01', 'U3', '号牌费', 120, '20240320'),"
              " ('A01', 'U4', '其他', 10, '20231231'), ('B02', 'U9', '过户费用', 999, '20240301');"
              "insert into esc_jy (jxsh, zyh, zyh1, dph, cjj, bj) values ('A01', '2024010001', 'J', 'U1', 50000, 40000),"
              " ('A01', '2024030001', 'J', 'U2', 80000, 70000), ('A01', '2024030002', 'J', 'U3', 30000, 25000),"
              " ('A01', '2023120001', 'J', 'U4', 10000, 1), ('B02', '2024030001', 'J', 'U9', 99999, 1);");
    }
};

TEST_P(UsedCarGrossProfit, MonthAndYearToDate) {
    call("exec sp_escywmlhs 'A01', '202403'");
    // B = 110000, C = 95000, D = 200 + 120, A = 110000 - 95000 - 320 = 14680, E = 200 + 50,
    // F = 14430, G = 14680 * 0.056 = 822.08, H = 13607.92; the year adds January's deal and fee.
    EXPECT_EQ(rows("select xmbh, cast(dyz as numeric(18,2)), cast(ljz as numeric(18,2)) from escywmlhs where "
                   "jxsh = 'A01' and yf = '202403' and xmbh in ('A', 'B', 'C', 'D', 'D01', 'D06', 'E', 'E01', "
                   "'E07', 'F', 'G', 'H', 'I', 'O') order by xmbh"),
              U("A|14680|24380,B|110000|160000,C|95000|135000,D|320|620,D01|200|500,D06|120|120,E|250|550,"
                "E01|200|500,E07|50|50,F|14430|23830,G|822.08|1365.28,H|13607.92|22464.72,I|0|0,O|0|0"));
    EXPECT_EQ(rows("select count(*), min(xmmc) from escywmlhs where jxsh = 'A01' and yf = '202403' and xmbh = 'D01'"),
              U("1| 过户费用"));
    // Run again: the month's rows are renewed, not doubled.
    EXPECT_EQ(answer("exec sp_escywmlhs 'A01', '202403'").count(QLatin1Char('\n')), 33);
    EXPECT_EQ(rows("select count(*) from escywmlhs"), U("33"));
}

TEST_P(UsedCarGrossProfit, AnEmptyMonthIsAllZero) {
    call("exec sp_escywmlhs 'A01', '202402'");
    EXPECT_EQ(rows("select count(*), sum(case when dyz = 0 then 1 else 0 end) from escywmlhs where yf = '202402'"),
              U("33|33"));
    EXPECT_EQ(rows("select cast(ljz as numeric(18,2)) from escywmlhs where yf = '202402' and xmbh = 'B'"), U("50000"));
    EXPECT_EQ(refusal("exec sp_escywmlhs 'A01', '2024-3'"), U("月份格式不正确：2024-3"));
}

TEST_P(UsedCarGrossProfit, MonthsOfAYear) {
    call("exec sp_escywmlhs 'A01', '202401'");
    call("exec sp_escywmlhs 'A01', '202403'");
    given("update escywmlhs set dyz = null where yf = '202401' and xmbh = 'E07'");
    const QString all = answer("exec SP_escywmlhsfx 'A01', '2024'");
    const QStringList lines = all.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), U("xmbh|xmmc|yf1|yf2|yf3|yf4|yf5|yf6|yf7|yf8|yf9|yf10|yf11|yf12|hj"));
    EXPECT_EQ(lines.size(), 34);
    EXPECT_TRUE(all.contains(U("\nB|销售价|50000||110000||||||||||160000\n"))) << all.toStdString();
    EXPECT_TRUE(all.contains(U("\nE07| 验车费|0||50||||||||||50\n"))) << all.toStdString();
    const QString none = answer("exec SP_escywmlhsfx 'A01', '2023'");
    EXPECT_TRUE(none.contains(U("\nB|销售价|||||||||||||\n"))) << none.toStdString();
}

TARVIK_ON_EVERY_BACKEND(Steps1405);
TARVIK_ON_EVERY_BACKEND(UsedCarGrossProfit);

} // namespace

namespace {

class ArchiveUpload : public ProcedureTest {
  protected:
    void SetUp() override {
        given("insert into cssz (bh, mc) values ('D9', '1');"
              "insert into jxsk (jxsh, jxsjc, fwzh, fc) values ('A01', '一店', 'F001', 'FC');"
              "insert into jxs_fgs (jxsh, fgsh, fgsjc, fwzh, fc) values ('A01', 'S1', '分店', 'F002', 'FC2');"
              "insert into pzjg (wlh, cx, xhsh) values ('W1', 'A6', 'X1');"
              "insert into khda (dph, jxsh, fgsh, wlh, yhmc, lxr, lxdh, sfzh, cph, xsy, jdrq, birthday) values"
              " ('V1', 'A01', '', 'W1', '张三', '张三', '138', 'ID1', '京A1', '王五', '20240517', '19800101'),"
              " ('V2', 'A01', 'S1', 'W1', '李四', '李四', '139', 'ID2', '京B2', '赵六', '20240518', null),"
              " ('V3', 'B02', '', 'W1', '钱七', '钱七', '137', 'ID3', '', '', '20240519', null);"
              "insert into t_clxx (dph, fwzh, fc, khh, CL_DM, cph) values ('V2', 'F002', 'FC2', 'F002000007', 'C7', '旧');"
              "insert into t_khxx (fwzh, fc, khh, CZ) values ('F002', 'FC2', 'F002000007', '旧名');");
    }
};

TEST_P(ArchiveUpload, NewVehiclesAreAddedAndKnownOnesRefreshed) {
    call("exec SP_khdaXStoWX 'A01', ''");
    EXPECT_EQ(rows("select dph, fwzh, fc, khh, khdah, cl_dm, xh, cx, cph, xsgw, gcrq, sjxm, sj_sjhm, clzt from t_clxx "
                   "where dph = 'V1'"),
              U("V1|F001|FC|F001000001|F001000001|F001000001|X1|A6|京A1|王五|20240517|张三|138|在用"));
    EXPECT_EQ(rows("select fwzh, fc, khh, khsbh, csrq, cz, dwjc, sj, bz, khlb from t_khxx where fwzh = 'F001'"),
              U("F001|FC|F001000001|ID1|19800101|张三|张三|138|销售系统转入|一般客户"));
    EXPECT_EQ(rows("select dph, cph, sjxm, khh, cl_dm from t_clxx where dph = 'V2'"), U("V2|京B2|李四|F002000007|C7"));
    EXPECT_EQ(rows("select cz, khsbh from t_khxx where fwzh = 'F002'"), U("李四|ID2"));
    EXPECT_EQ(rows("select dph, coalesce(khdm, '-') from khda order by dph"), U("V1|F001000001,V2|F002000007,V3|-"));
    // The dealer's other archive only on its own call; numbers go on from the station's highest.
    given("insert into khda (dph, jxsh, fgsh, yhmc) values ('V4', 'A01', '', '孙八')");
    call("exec SP_khdaXStoWX '', 'V4'");
    EXPECT_EQ(rows("select khh, cl_dm from t_clxx where dph = 'V4'"), U("F001000002|F001000002"));
    EXPECT_EQ(rows("select count(*) from t_clxx"), U("3"));
}

// The after-sales system refusing the last archive's customer fails the upload as a whole: the
// archives before it leave no vehicle, customer or customer number behind.
TEST_P(ArchiveUpload, AFailureHalfWayLeavesEverythingAsItWas) {
    if (GetParam() == TestBackend::Postgres)
        given("create function t_khxx_fail() returns trigger language plpgsql as $$ begin "
              "if new.fwzh = '' then raise exception '拒绝'; end if; return new; end $$;"
              "create trigger t_khxx_fail before insert on t_khxx for each row execute function t_khxx_fail();");
    else
        // The store's own trigger, in the store.
        given("create trigger aftersales.t_khxx_fail before insert on t_khxx when new.fwzh = '' "
              "begin select raise(abort, '拒绝'); end;");
    EXPECT_TRUE(refusal("exec SP_khdaXStoWX '', ''").contains(U("拒绝")));
    EXPECT_EQ(rows("select dph, cph from t_clxx order by dph"), U("V2|旧"));
    EXPECT_EQ(rows("select fwzh, khh, cz from t_khxx order by fwzh"), U("F002|F002000007|旧名"));
    EXPECT_EQ(rows("select count(*) from khda where khdm is not null"), U("0"));
}

TEST_P(ArchiveUpload, NothingWhileTheSwitchIsOff) {
    given("update cssz set mc = '0' where bh = 'D9'");
    call("exec SP_khdaXStoWX '', ''");
    EXPECT_EQ(rows("select count(*) from t_clxx"), U("1"));
    EXPECT_EQ(rows("select count(*) from khda where khdm is not null"), U("0"));
}

TARVIK_ON_EVERY_BACKEND(ArchiveUpload);

} // namespace
