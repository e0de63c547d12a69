// Steps from 1.13.0406.01 on: the data they carry (per-dealer copies, switches that depend on the
// site, states filled in), run on a current database.
#include "appserver/backend/database.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schema/tests/queryrows.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class LateSteps : public ::testing::TestWithParam<TestBackend> {
  protected:
    // Only the data statements of a step, on a database whose tables and columns are in place already.
    void runData(const char* version) {
        const schema::Step* step = schema::findStep(S(version));
        ASSERT_NE(step, nullptr);
        for (const schema::Piece& p : step->pieces)
            for (const schema::Op& op : p.ops)
                if (op.kind == schema::OpKind::Data) schema::apply(ts.db(), op);
    }
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    void atTheSite() { ts.exec(S("insert into cssz (bh, mc) values ('01', 'Varnholt')")); }
    TestServer ts{GetParam()};
};

// Every dealer gets its own copy of every prospect class; the rows already there stay, and a second
// run copies the copies again (the step is not meant to run twice).
TEST_P(LateSteps, ProspectClassesPerDealer) {
    ts.exec(S("delete from b_khlb;"
              "insert into b_khlb (lb, ms, ts) values ('H级', '7天成交', 1), ('A级', '15天成交', 3);"
              "insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"));
    runData("1.13.0411.01");
    EXPECT_EQ(rows("select coalesce(jxsh, '-'), lb, ts from b_khlb order by coalesce(jxsh, ''), lb"),
              S("-|A级|3,-|H级|1,A01|A级|3,A01|H级|1,B02|A级|3,B02|H级|1"));
}

// Site switches: the sales types, the hotline menu, the direct-choice parameters and the sales
// consultants' right all follow the site's company name.
TEST_P(LateSteps, SiteSwitches) {
    for (bool site : {false, true}) {
        SCOPED_TRACE(site);
        ts.exec(
            S("delete from cssz where bh = '01'; delete from b_xslx; delete from b_xstj;"
              "delete from jxs_cssz where bh in ('XSYXC', 'XSHTXJ'); delete from jxsk; delete from czygn_jxs;"
              "delete from czy_jxs; delete from xtgn_jxs where gnpy = 'RXGL';"
              "insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
              "insert into czy_jxs (jxsh, fgsh, czydm, czymc, czyzw) values ('A01', '', '0001', '张三', "
              "'销售顾问'),"
              " ('A01', '', '0002', '李四', '销售经理');"
              "insert into czygn_jxs (bmdm, czydm, gndm) values ('A01', '0001', 'B010618'),"
              " ('A01', '0002', 'B010618'), ('A01', '0001', 'B010601');"
              "delete from b_hs;"));
        if (site) atTheSite();
        runData("1.13.0617.01");
        runData("1.13.0917.01");
        runData("1.13.1222.01");
        runData("1.13.1228.01");
        EXPECT_EQ(rows("select sfcd from xtgn_jxs where gnpy = 'RXGL'"), S(site ? "1" : "0"));
        EXPECT_EQ(rows("select mc from b_xslx order by dm"),
                  S(site ? "展厅,非定点二级网店,大客,电话营销,内部介绍" : "直销,批发,转卖"));
        EXPECT_EQ(rows("select count(*) from b_xstj"), S("8"));
        EXPECT_EQ(rows("select bh, mc from jxs_cssz where bh in ('XSYXC', 'XSHTXJ') order by bh"),
                  S(site ? "XSHTXJ|0,XSYXC|0" : "XSHTXJ|1,XSYXC|1"));
        EXPECT_EQ(rows("select czydm, gndm from czygn_jxs order by czydm, gndm"),
                  S(site ? "0001|B010601,0002|B010618" : "0001|B010601,0001|B010618,0002|B010618"));
    }
}

// Dealer parameters given to every dealer: some added, some renewed, one only when no dealer has it.
TEST_P(LateSteps, DealerParameters) {
    ts.exec(S("delete from jxs_cssz; delete from b_dkhlx;"
              "insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"
              "insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('A01', 'F1', 'SKFS', '0');"));
    runData("1.13.1220.01");
    runData("1.13.1223.01");
    EXPECT_EQ(rows("select jxsh, coalesce(fgsh, '-'), bh, mc from jxs_cssz order by bh, jxsh"),
              S("A01||ESCZBSH|0,B02||ESCZBSH|0,A01|-|QZKHXJ|1,B02|-|QZKHXJ|1,A01||SKFS|1,B02||SKFS|1"));
    ts.exec(S("delete from jxs_cssz where jxsh = 'B02' and bh = 'QZKHXJ'"));
    runData("1.13.1223.01");
    EXPECT_EQ(rows("select jxsh from jxs_cssz where bh = 'QZKHXJ'"), S("A01"));
}

// Receipts without a state become open; stock rows take the default "否" for their damage flag.
TEST_P(LateSteps, StatesFilledIn) {
    ts.exec(S("insert into htsk (zyh, htbh, jxsh, skr, zt) values ('S1', 'H1', 'A01', 'X', null),"
              " ('S2', 'H1', 'A01', 'X', ''), ('S3', 'H1', 'A01', 'X', '0');"
              "insert into jxs_clkc (dph, jxsh, clyc) values ('V1', 'A01', null), ('V2', 'A01', '是');"
              "insert into htsk (zyh, htbh, jxsh, skr) values ('S4', 'H1', 'A01', 'X');"));
    runData("1.13.0816.01");
    EXPECT_EQ(rows("select zyh, zt from htsk order by zyh"), S("S1|1,S2|1,S3|0,S4|1"));
    runData("1.13.1231.01");
    EXPECT_EQ(rows("select dph, clyc from jxs_clkc order by dph"), S("V1|否,V2|否"));
    ts.exec(S("insert into jxs_clkc (dph, jxsh) values ('V3', 'A01')"));
    EXPECT_EQ(rows("select clyc from jxs_clkc where dph = 'V3'"), S("否"));
}

// The menu codes of the moved branches: one level up, their actions with them.
TEST_P(LateSteps, MenuCodesMoveUp) {
    ts.exec(S("delete from xtgn_jxs;"
              "insert into xtgn_jxs (gndm, gnmc, qxdm, sfcd) values ('B0405', '二级网点管理', 'B0405', '1'),"
              " ('B040501', 'a', 'Q1', '1'), ('B04050105', 'b', 'Q2', ''), ('B040504', 'c', 'Q3', '1'),"
              " ('B050101', 'd', 'Q4', ''), ('B0801', 'e', 'Q5', '1');"));
    runData("1.13.0905.01");
    runData("1.13.0906.01");
    runData("1.13.0912.01");
    EXPECT_EQ(
        rows("select gndm, gnmc, qxdm, coalesce(sfcd, '') from xtgn_jxs where gndm not in ('B0306', 'B0307') "
             "order by gndm"),
        S("B011001|d|Q4|,B0405|二级网点|B0405|0,B0406|a|Q1|1,B040605|b|Q2|,B0409|c|Q3|1,S0301|e|Q5|1"));
    EXPECT_EQ(rows("select nr, px from shnrwh order by px"),
              S("订单确认|1,预收处理|2,结帐处理|3,开票处理|4"));
}

TARVIK_ON_EVERY_BACKEND(LateSteps);

} // namespace
