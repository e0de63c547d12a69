// Stock statistics: by age per model, by months since receiving, PDI checks due, capital tied up,
// maintenance planning and the monthly purchase-sales-stock summary (today is 2024-05-17).
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// Checks the stock reports and the batch procedures that fill statistics tables, all against a
// server date of 2024-05-17. The fixture supplies only the dealers A01 and B02; each test adds its
// own vehicles, bands or contracts. Reports are compared whole through answer(), heading included,
// while procedures that write tables are run with call() and read back through rows(). Expected
// ages and due dates are worked out from the fixed date, so changing it alters the results.
class StockStatistics : public ProcedureTest {
  protected:
    void SetUp() override {
        given("insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"
              "insert into jxssqk (jxsh, xsgsdm, fxc, swdb) values ('A01', 'X', '华东', 'S'),"
              " ('B02', 'X', '华东', 'S');");
    }
};

TEST_P(StockStatistics, ADealersStockByAgeWithSubtotalsAndTotal) {
    // The bands belong to a dealer and become the report's columns, so A01 gets two and B02 one.
    // V1 is 10 days old and V2 77; V3, with status 3 and no date, falls in the in-transit column.
    // In each row the bands plus in-transit make the total, as in 1+1+1 = 3 for 轿车.
    given(
        "insert into KLTS_JXS (jxsh, fa, ts2, ts) values ('A01', '0-30天', 0, 30), ('A01', '31-90天', 31, "
        "90),"
        " ('B02', '全部', 0, 9999);"
        "insert into jxs_clkc (dph, jxsh, cx, xh, zt, ysrksj, jj) values"
        " ('V1', 'A01', '轿车', 'X1', '1', '20240507080000', 100000),"
        " ('V2', 'A01', '轿车', 'X1', '0', '20240301', 50000.5), ('V3', 'A01', '轿车', 'X2', '3', '', 1000),"
        " ('V4', 'A01', 'SUV', 'S1', '1', '20240510', 200), ('V5', 'B02', '轿车', 'X1', '1', '20240510', 7),"
        " ('V6', 'B02', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'M', '1', '20240510', 5);");
    const char* head = "车系|型号|0-30天|31-90天|在途库存|库存总数|资金占有\n";
    EXPECT_EQ(answer("exec sp_KLJGTJ 'A01', ''"),
              U(head) + U("SUV|S1|1|0|0|1|200\nSUV|小计|1|0|0|1|200\n轿车|X1|1|1|0|2|150000.5\n"
                          "轿车|X2|0|0|1|1|1000\n轿车|小计|1|1|1|3|151000.5\n合计|小计|2|1|1|4|151200.5"));
    // Part of a model line's name is enough to filter, and the grand total then covers only the
    // matching rows.
    EXPECT_EQ(answer("exec sp_KLJGTJ 'A01', '轿'"),
              U(head) + U("轿车|X1|1|1|0|2|150000.5\n轿车|X2|0|0|1|1|1000\n轿车|小计|1|1|1|3|151000.5\n"
                          "合计|小计|1|1|1|3|151000.5"));
    // Model lines show cut to 20 characters.
    EXPECT_EQ(answer("exec sp_KLJGTJ 'B02', ''"),
              U("车系|型号|全部|在途库存|库存总数|资金占有\nABCDEFGHIJKLMNOPQRST|M|1|0|1|5\n"
                "ABCDEFGHIJKLMNOPQRST|小计|1|0|1|5\n轿车|X1|1|0|1|7\n轿车|小计|1|0|1|7\n合计|小计|2|0|2|12"));
    // A dealer without bands or stock still gets the fixed columns and a total row of zeros.
    EXPECT_EQ(answer("exec sp_KLJGTJ 'C03', ''"), U("车系|型号|在途库存|库存总数|资金占有\n合计|小计|0|0|0"));
}

TEST_P(StockStatistics, StockByMonthsSinceReceiving) {
    // V1 is 0 months old and falls in the first column; V2, from March, is 2 months old and falls
    // in the second. V5 at exactly 6 months and V4 at exactly 12 stay in the sixth and twelfth
    // columns, and V3 at 13 goes to the last. V6 has an unreadable date and is not counted.
    given("insert into jxs_clkc (dph, jxsh, cx, xh, ysrksj) values ('V1', 'A01', '轿车', 'X1', '20240507'),"
          " ('V2', 'A01', '轿车', 'X1', '20240301'), ('V3', 'A01', '轿车', 'X1', '20230401'),"
          " ('V4', 'A01', 'SUV', 'S1', '20230517'), ('V5', 'B02', '轿车', 'X1', '20231117'),"
          " ('V6', 'B02', '轿车', 'X1', 'bad');");
    const char* bands = "yi|er|san|si|wu|liu|qi|ba|jiu|shi|shiyi|shier|yinian";
    EXPECT_EQ(answer("exec p_kltj_jxs"), U("jxsh|jxsjc|cx|xh|") + U(bands) +
                                             U("\nA01|一店|SUV|S1|0|0|0|0|0|0|0|0|0|0|0|1|0"
                                               "\nA01|一店|轿车|X1|1|1|0|0|0|0|0|0|0|0|0|0|1"
                                               "\nB02|二店|轿车|X1|0|0|0|0|0|1|0|0|0|0|0|0|0"));
    // The argument is a LIKE pattern on the dealer number; B02 drops out and the dealer columns
    // are absent.
    EXPECT_EQ(answer("exec p_kltj_jxs_wlh 'A%'"), U("cx|xh|") + U(bands) +
                                                      U("\nSUV|S1|0|0|0|0|0|0|0|0|0|0|0|1|0"
                                                        "\n轿车|X1|1|1|0|0|0|0|0|0|0|0|0|0|1"));
}

TEST_P(StockStatistics, PdiChecksDueOnADay) {
    given("insert into pzjg (wlh, cpms) values ('W1', '轿车 1.6');"
          "insert into jxs_clkc (dph, jxsh, wlh, zt, ysrksj, kw, rq1_pdijc, rq3_pdijc, rq6_pdijc, "
          "rq12_pdijc) values"
          " ('P1', 'A01', 'W1', '1', '20240101080000', 'K1', '', '', '', ''),"
          " ('P2', 'A01', 'W1', '1', 'bad', 'K2', '', '', '', ''),"
          " ('P3', 'A01', 'W1', '1', '20240101', 'K3', '20240401', '20240301', '', ''),"
          " ('P4', 'A01', 'W1', '0', '20200101', 'K4', '', '', '', ''),"
          " ('P5', 'B02', 'W1', '1', '20200101', 'K5', '', '', '', '');");
    // P1, received on 1 January, is listed for the one and three month checks but not yet for six.
    // P2 has no readable date and appears under all four with a blank one. P3's one month check
    // was made on 1 April and is still listed, with its date; its three month check, made on 1
    // March, is not. P4 has status 0 and P5 belongs to another dealer.
    EXPECT_EQ(answer("exec sp_jxs_pdjjccx 'A01', '20240517'"),
              U("jclb|cpms|dph|rkrq|jcrq|kw\n"
                "一月PDI检查|轿车 1.6|P1|20240101||K1\n一月PDI检查|轿车 1.6|P2|||K2\n"
                "一月PDI检查|轿车 1.6|P3|20240101|20240401|K3\n"
                "三月PDI检查|轿车 1.6|P1|20240101||K1\n三月PDI检查|轿车 1.6|P2|||K2\n"
                "六月PDI检查|轿车 1.6|P2|||K2\n十二月PDI检查|轿车 1.6|P2|||K2"));
    // A date that is not a full year, month and day is refused.
    EXPECT_FALSE(refusal("exec sp_jxs_pdjjccx 'A01', '2024'").isEmpty());
}

TEST_P(StockStatistics, CapitalTiedUpGoesToTheDaysColumns) {
    // A vehicle counts from its start date up to and including its end date: C1 and C3 give 1000 +
    // 500.25. C2 starts tomorrow and C4 has no end date, so neither counts.
    given("insert into clmxzk (dph, jxsh, jxsysrq, zzxsrq, jj) values"
          " ('C1', 'A01', '20240501', '20240520', 1000), ('C2', 'A01', '20240518', '20240520', 99),"
          " ('C3', 'A01', '20240101', '20240517', 500.25), ('C4', 'A01', '20240101', '', 99);"
          "insert into zjzyk (jxsh, yf, rq16, zj16) values ('A01', '202405', 3, 30);");
    call("exec zjzy");
    // The day of the month picks the columns, here 17. The figures stored for the 16th stay, and
    // B02 gets a new row with zeros for today and nulls for the 16th.
    EXPECT_EQ(rows("select jxsh, yf, jxsjc, rq16, zj16, rq17, zj17 from zjzyk order by jxsh"),
              U("A01|202405|一店|3|30|2|1500.25,B02|202405|二店|||0|0"));
    given("update clmxzk set jj = 2000 where dph = 'C1'");
    call("exec zjzy");
    // A second run on the same day replaces the figures, giving 2000 + 500.25, and adds no rows.
    EXPECT_EQ(rows("select count(*), sum(zj17) from zjzyk"), U("2|2500.25"));
}

TEST_P(StockStatistics, MaintenanceIsPlannedOncePerVehicleAndItem) {
    // K2 has no receiving date and K5's dealer has no items, so neither is planned. The trailing
    // blanks in 'C03 ' and 'K6 ' must not stop a match, or K7 would go unplanned and K6 get M1
    // twice.
    given(
        "insert into whxm (jxsh, xmbh, jgsj, whxm) values ('A01', 'M1', 30, '洗车'), ('A01', 'M2', 3, "
        "'充电'), ('C03 ', 'M3', 20, '检查');"
        "insert into jxs_clkc (dph, jxsh, ysrksj) values ('K1', 'A01', '20240501080000'), ('K2', 'A01', ''),"
        " ('K4', 'A01', '20240510'), ('K5', 'B02', '20240510'), ('K6 ', 'A01', '20240510'),"
        " ('K7', 'C03', '20240601');"
        "insert into kjwh (jxsh, dph, xmbh, cs, jhwhrq, sjwhrq) values ('A01', 'K1', 'M1', '1', '20240531', "
        "''),"
        " ('A01', 'GONE', 'M1', '1', '20240101', ''), ('A01', 'DONE', 'M1', '1', '20240101', '20240102'),"
        " ('A01', 'K6', 'M1', '1', '20240520', '');");
    call("exec kjwhgc");
    // The repeated run must leave the plan as it is.
    call("exec kjwhgc");
    // The first date is receipt plus interval, but not before today: K4 gets 10 May + 30 = 9 June
    // for M1, while 13 May for M2 moves to 17 May. The open plan of GONE, which is not in stock,
    // is removed; DONE stays because it was carried out.
    EXPECT_EQ(rows("select dph, xmbh, cs, jhwhrq, coalesce(sjwhrq, ''), coalesce(whxm, '') from kjwh "
                   "order by dph, xmbh"),
              U("DONE|M1|1|20240101|20240102|,K1|M1|1|20240531||,K1|M2|1|20240517||充电,"
                "K4|M1|1|20240609||洗车,K4|M2|1|20240517||充电,K6|M1|1|20240520||,K6|M2|1|20240517||充电,"
                "K7|M3|1|20240621||检查"));
}

TEST_P(StockStatistics, TheMonthlySummaryCountsPerClassModelAndColour) {
    given(
        "insert into pzjg (wlh, fl, cx, xh, ys, jxsh, zt) values"
        " ('W1', '国产', '轿车', 'X1', '红', 'A01,B02', '1'), ('W2', '国产', '轿车', 'X1', '白', 'A01', '0'),"
        " ('W3', '进口', 'SUV', 'S1', '黑', 'B02', '1');"
        "insert into jxsrknr (zyh, jxsh, dph, wlh, cx, xh, clys, kdrq, jj) values"
        " ('R1', 'A01', 'L1', 'W1', '轿车', 'X1', '红', '20240503', 100),"
        " ('R1', 'A01', 'L2', 'W1', '轿车', 'X1', '红', '20240420', 90),"
        " ('R1', 'A01', 'L3', 'W1', '轿车', 'X1', '红', '20240105', 80),"
        " ('R1', 'A01', 'L4', 'W3', '轿车', 'X1', '红', '20240501', 70);"
        // The receiving trigger put the lines into stock: the stock is set up anew.
        "delete from jxs_clkc; delete from clmxzk;"
        "insert into xsht (htbh, jxsh, ywlx, wlh, cx, xh, clys, kprq, ygck, xstj, gcyt, xslx) values"
        " ('H1', 'A01', '新车销售', 'W1', '轿车', 'X1', '红', '20240510', 1000, '外销', '个人', '展厅'),"
        " ('H2', 'A01', '新车销售', 'W1', '轿车', 'X1', '红', '20240511', 2000, '非本品牌置换', '出租', "
        "'大客户'),"
        " ('H3', 'A01', '新车销售', 'W1', '轿车', 'X1', '红', '20240415', 500, '', '', ''),"
        " ('H4', 'A01', '二手车', 'W1', '轿车', 'X1', '红', '20240512', 800, '外销', '', '');"
        "insert into jxs_clkc (dph, jxsh, wlh, cx, xh, ys, zt, ysrksj, jj) values"
        " ('K1', 'A01', 'W1', '轿车', 'X1', '红', '1', '20240501', 100),"
        " ('K2', 'A01', 'W1', '轿车', 'X1', '红', '3', '', 50),"
        " ('K3', 'A01', 'W1', '轿车', 'X1', '红', '0', '20231201', 70),"
        " ('K4', 'A01', 'W1', '轿车', 'X1', '红', '0', '20230101', 10),"
        " ('K5', 'B02', 'W1', '轿车', 'X1', '红', '1', '20240510', 300);"
        "insert into jxsjxc (yd, jxsh, fxc, fl, cx, xh, ys, kc) values"
        " ('202404', 'A01', '华东', '国产', '轿车', 'X1', '红', 6), ('202405', 'A01', '华东', 'old', '', '', "
        "'', 1);");
    call("exec jxsjxc_sp");
    // The rows come from the model table, one for each dealer in its comma-separated list, even
    // where nothing moved, as for 白. The May row marked old is replaced.
    EXPECT_EQ(rows("select jxsh, fl, cx, xh, ys, xsgsdm, fxc, swdb, jxsjc from jxsjxc where yd = '202405' "
                   "order by jxsh, fl, cx, xh, ys"),
              U("A01|国产|轿车|X1|白|X|华东|S|一店,A01|国产|轿车|X1|红|X|华东|S|一店,"
                "B02|国产|轿车|X1|红|X|华东|S|二店,B02|进口|SUV|S1|黑|X|华东|S|二店"));
    // L4 carries the material number W3 and is left out, so the year's purchases are 100+90+80 =
    // 270. H4 is not a new-car sale. The change rate divides by this month's figure: sales of 2
    // after 1 give (2-1)/2 = 0.5.
    EXPECT_EQ(
        rows("select byjh, syjh, bnjh, byjhje, bnjhje, jhhb, byxs, syxs, bnxs, byxsje, bnxsje, xshb from "
             "jxsjxc where yd = '202405' and jxsh = 'A01' and ys = '红'"),
        U("1|1|3|100|270|0|2|1|3|3000|3500|0.5"));
    // K2 is in transit: it is missing from the stock count of 3 but its 50 is in the value,
    // 100+50+70+10 = 230. K3 at 168 days lies between 90 and 180, K4 beyond. Last month's 6 comes
    // from the April row, so the change is (3-6)/3 = -1.
    EXPECT_EQ(rows("select ztcl, kc, kcje, kc90, kc90180, kc180, sykc, kchb from jxsjxc where yd = '202405' "
                   "and ys = '红' order by jxsh"),
              U("1|3|230|2|1|1|6|-1,0|1|300|2|0|0|0|1"));
    // Only May's new-car contracts H1 and H2 enter the breakdown. The -1 at the end stands for a
    // null, as qckc is not filled.
    EXPECT_EQ(
        rows("select xstj1, xstjje1, xstj2, xstj3, xstj4, xstj5, xstj6, xstj7, xstj8, clyt1, clyt2, clyt3, "
             "xslx1, xslx2, xslx3, xslx4, xslx5, coalesce(qckc, -1) from jxsjxc where yd = '202405' and "
             "jxsh = 'A01' and ys = '红'"),
        U("1|1000|0|1|1|0|0|0|0|1|1|0|1|0|1|0|0|-1"));
}

TARVIK_ON_EVERY_BACKEND(StockStatistics);

} // namespace
