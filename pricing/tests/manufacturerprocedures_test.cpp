// The procedures of the manufacturer's side that the order forms call.
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class ManufacturerProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    DataPacket rows(const char* call) { return conn->getRecords(S("dsp_tmp"), S(call), {}); }
    void run(const char* call) { conn->execute(S("dsp_tmp"), S(call), {}); }
    QString text(const char* sql) { return ts.scalar(S(sql)).toString(); }
    int count(const char* sql) { return ts.scalar(S(sql)).toInt(); }
    TestServer ts{GetParam()};
    std::unique_ptr<AppServerConnection> conn = ts.connect();
};

TARVIK_ON_EVERY_BACKEND(ManufacturerProcedures);

TEST_P(ManufacturerProcedures, DeletingAPlanOrAnOrderTakesItsLinesAlong) {
    ts.exec(S("insert into dhjhml (zyh, jxsh) values ('2024050001', 'A01');"
              "insert into dhjhml (zyh, jxsh) values ('2024050002', 'A01');"
              "insert into dhjhnr (zyh, wlh) values ('2024050001', 'W1');"
              "insert into dhjhnr (zyh, wlh) values ('2024050002', 'W1');"
              "insert into ddml (xszyh, jxsh) values ('M240500001', 'A01');"
              "insert into ddnr (xszyh, wlh) values ('M240500001', 'W1');"));
    run("exec wx_deldhjh '2024050001'");
    run("exec wx_delddml 'M240500001'");
    EXPECT_EQ(count("select count(*) from dhjhml") * 10 + count("select count(*) from dhjhnr"), 11);
    EXPECT_EQ(count("select count(*) from ddml") + count("select count(*) from ddnr"), 0);
}

TEST_P(ManufacturerProcedures, BalancesAreTheLatestEntryOfEachAccount) {
    ts.exec(
        S("insert into wlz (jxsh, xsgsdm, bh, sj, ye) values ('A01', 'G1', '0000000001', '20240501', 100);"
          "insert into wlz (jxsh, xsgsdm, bh, sj, ye) values ('A01', 'G1', '0000000002', '20240502', 250);"
          "insert into wlz (jxsh, xsgsdm, bh, sj, ye) values ('A01', 'G2', '0000000003', '20240503', 999);"
          "insert into wlz_wlyyf (jxsh, xsgsdm, bh, sj, ye) values ('A01', 'G1', '0000000001', '20240501', "
          "7);"));
    const DataPacket p = rows("exec wx_wlzye 'A01', 'G1'");
    ASSERT_EQ(p.rows.size(), 7);
    EXPECT_EQ(p.fields[0].name, S("wlz"));
    EXPECT_EQ(p.rows[0][0].toString(), S("车款往来账"));
    EXPECT_DOUBLE_EQ(p.rows[0][1].toDouble(), 250);
    EXPECT_DOUBLE_EQ(p.rows[1][1].toDouble(), 0) << "no entry: balance 0";
    EXPECT_EQ(p.rows[6][0].toString(), S("网络运营费"));
    EXPECT_DOUBLE_EQ(p.rows[6][1].toDouble(), 7);

    const DataPacket award = rows("exec wx_Get_yjjl 'G1', 'A01', '202404'");
    ASSERT_EQ(award.rows.size(), 1);
    EXPECT_EQ(award.rows[0][0].toInt(), 0);
}

TEST_P(ManufacturerProcedures, ShippingOutsideNeedsAnApprovedTransfer) {
    ts.exec(S("insert into dbml (zyh, jxsh, yjxsh, zt) values ('2024050001', 'B02', 'A01', '0');"
              "insert into dbml (zyh, jxsh, yjxsh, zt) values ('2024050002', 'B02', 'A01', '1');"));
    EXPECT_THROW(run("exec wx_dbfy '2024050001'"), Error);
    EXPECT_THROW(run("exec wx_dbfy 'NOSUCH'"), Error);
    run("exec wx_dbfy '2024050002'");
    EXPECT_EQ(text("select zt from dbml where zyh = '2024050002'"), S("2"));
    EXPECT_THROW(run("exec wx_dbfy '2024050002'"), Error) << "shipped twice";
}

TEST_P(ManufacturerProcedures, AcceptedWaybillVehicleEntersStockOnce) {
    ts.exec(S("insert into ysxxml (jxsh, ydh, cls, yss) values ('A01', 'Y1', 2, 0);"
              "insert into clmxzk (jxsh, dph, ydh, wlh, cx, xh, ys, jj, xsj) "
              "values ('A01', 'VIN1', 'Y1', 'W1', '车系', '型号', '红', 80000, 90000);"));
    run("exec wx_ysrk 'Y1', 'VIN1', '20240517093015', '张三', 'K1', 5, '好'");
    EXPECT_EQ(
        text(
            "select rtrim(jxsh) || '|' || cx || '|' || rtrim(kw) || '|' || ysr || '|' || ysrksj || '|' || zt "
            "from jxs_clkc where dph = 'VIN1'"),
        S("A01|车系|K1|张三|20240517093015|0"));
    EXPECT_EQ(text("select rkrq || '|' || rkr from clmxzk where dph = 'VIN1'"), S("20240517|张三"));
    EXPECT_EQ(text("select cast(yss as varchar(5)) || '|' || cast(cast(pf as integer) as varchar(5)) || '|' "
                   "|| pfmemo "
                   "from ysxxml"),
              S("1|5|好"));
    EXPECT_THROW(run("exec wx_ysrk 'Y1', 'VIN1', '20240517093015', '张三', 'K1', 5, ''"), Error);
    EXPECT_THROW(run("exec wx_ysrk 'Y1', 'VIN9', '20240517093015', '张三', 'K1', 5, ''"), Error);
    EXPECT_EQ(count("select count(*) from jxs_clkc"), 1);
}

TEST_P(ManufacturerProcedures, ShortNumbersFollowTheHighestOfTheMonth) {
    ts.exec(S("insert into tcclml (jxsh, zyh) values ('A01', '2024050007');"
              "insert into tcclml (jxsh, zyh) values ('A01', '2024040099');"));
    EXPECT_EQ(rows("exec sp_get_shortzyh 'tcclml', '202405'").rows[0][0].toString(), S("2024050008"));
    EXPECT_EQ(rows("exec sp_get_shortzyh 'tcclml', '202405'").rows[0][0].toString(), S("2024050009"));
    EXPECT_EQ(rows("exec sp_get_shortzyh 'tcclml', '202406'").rows[0][0].toString(), S("2024060001"));
}

} // namespace
