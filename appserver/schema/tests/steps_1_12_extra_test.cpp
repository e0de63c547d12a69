// Steps from 1.12.0801.01 on: the steps whose text tests the catalogue itself (columns added only
// when missing, a default dropped only when present) and the data they carry.
#include "appserver/backend/database.h"
#include "appserver/schema/catalogue.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class MiddleSteps : public ::testing::TestWithParam<TestBackend> {
  protected:
    void run(const char* version) {
        const schema::Step* step = schema::findStep(S(version));
        ASSERT_NE(step, nullptr);
        schema::runStep(ts.db(), *step, {}, true);
    }
    // Only the data statements of a step, on a database whose columns are in place already.
    void runData(const char* version) {
        const schema::Step* step = schema::findStep(S(version));
        ASSERT_NE(step, nullptr);
        for (const schema::Piece& p : step->pieces)
            for (const schema::Op& op : p.ops)
                if (op.kind == schema::OpKind::Data) schema::apply(ts.db(), op);
    }
    TestServer ts{GetParam()};
};

// Run on a database that has every column already, the step skips them all and still completes,
// changing nothing but the version (a base database gets them through the upgrade, which the
// equality test covers).
TEST_P(MiddleSteps, GuardedColumnAddsSkipWhatExists) {
    const QStringList before = schema::catalogue(ts.db());
    run("1.13.0308.01");
    EXPECT_EQ(ts.scalar("select mc from cssz where bh = 'DB'").toString(), "1.13.0308.01");
    EXPECT_EQ(schema::catalogue(ts.db()), before);
    run("1.13.0316.01");
    EXPECT_EQ(schema::catalogue(ts.db()), before);
}

// The policy number's default goes before the column is widened; without one the step runs as well.
TEST_P(MiddleSteps, PolicyNumberLosesItsDefault) {
    schema::apply(ts.db(), schema::setDefault("htsk", "pzh", "''"));
    run("1.13.0315.01");
    EXPECT_EQ(ts.scalar("select count(*) from sys_objects where xtype = 'D' and lower(parent) = 'htsk' and "
                        "lower(col) = 'pzh'")
                  .toInt(),
              0);
    ts.exec(S(
        "insert into htsk (htbh, skr, pzh) values ('H1', 'X', '1234567890123456789012345678901234567890')"));
    EXPECT_EQ(ts.scalar("select pzh from htsk where htbh = 'H1'").toString().size(), 40);
    run("1.13.0315.01");
    EXPECT_EQ(
        ts.scalar("select count(*) from sys_objects where lower(name) = 'wx_htbx' and xtype = 'P'").toInt(),
        1);
}

// Every dealer and outlet with parameters gets the shared-prospect switch once per run.
TEST_P(MiddleSteps, SharedProspectSwitchPerDealerAndOutlet) {
    ts.exec(S(
        "delete from jxs_cssz;"
        "insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('A01', '', 'YHJE', '0'), ('A01', '', 'SKFS', '1'),"
        " ('A01', 'F1', 'YHJE', '0'), ('A02', '', 'YHJE', '1');"));
    runData("1.12.0801.01");
    EXPECT_EQ(
        queryRows(ts, S("select jxsh, fgsh, mc, memo from jxs_cssz where bh = 'QKSHGX' order by jxsh, fgsh")),
        S("A01||1|潜在客户审核共享客户(0:不共享;1:共享),A01|F1|1|潜在客户审核共享客户(0:不共享;1:共享),"
          "A02||1|潜在客户审核共享客户(0:不共享;1:共享)"));
}

// Stock takes the prices of its price-list row; stock without one keeps its own.
TEST_P(MiddleSteps, StockTakesPriceListPrices) {
    ts.exec(S(
        "insert into pzjg (wlh, xsj, zdxsj, xsjlj, wddbj) values ('W1', 9000, 8500, 200, 100);"
        "insert into jxs_clkc (dph, jxsh, wlh, xsj) values ('V1', 'A01', 'W1', 1), ('V2', 'A01', 'W9', 7);"));
    runData("1.12.1204.01");
    EXPECT_EQ(queryRows(ts, S("select dph, xsj, zdxsj, xsjlj, wddbj from jxs_clkc order by dph")),
              S("V1|9000|8500|200|100,V2|7|||"));
}

// Receiving lines deleted several at a time: every row takes its own vehicle with it. On
// PostgreSQL a failure inside the trigger is reported as the trigger's message and the whole
// statement is undone; SQLite reports the failing statement's own error and undoes it as well.
TEST_P(MiddleSteps, DeletedReceivingLinesTakeTheirVehicles) {
    ts.exec(
        S("insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
          "insert into jxsrkml (zyh, jxsh, jhy, rkrq, rks, zt) values ('R1', 'A01', '张三', '20240510', 3, "
          "'0');"));
    for (const char* dph : {"V1", "V2", "V3"})
        ts.db().exec(
            S("insert into jxsrknr (zyh, dph, wlh, kdrq, zt, fgsh) values ('R1', ?, 'W1', '20240511', "
              "'3', '')"),
            {S(dph)});
    if (GetParam() == TestBackend::Postgres) {
        ts.exec(S("create function t_fail() returns trigger language plpgsql as $$ begin perform 1 / 0; "
                  "return old; end $$;"
                  "create trigger t_fail before delete on clmxzk for each row when (old.dph = 'V3') "
                  "execute function t_fail();"));
        try {
            ts.exec(S("delete from jxsrknr where dph in ('V2', 'V3')"));
            ADD_FAILURE() << "no refusal";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(S("信息删除失败！"))) << e.message().toStdString();
        }
        EXPECT_EQ(queryRows(ts, S("select dph from jxs_clkc order by dph")), S("V1,V2,V3"));
        ts.exec(S("drop trigger t_fail on clmxzk"));
    }
    ts.exec(S("delete from jxsrknr where dph in ('V1', 'V3')"));
    EXPECT_EQ(queryRows(ts, S("select dph from jxs_clkc order by dph")), S("V2"));
    EXPECT_EQ(queryRows(ts, S("select dph from clmxzk order by dph")), S("V2"));
}

TARVIK_ON_EVERY_BACKEND(MiddleSteps);

} // namespace
