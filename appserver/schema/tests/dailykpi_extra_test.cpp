// The daily indicator snapshots per dealer, per salesperson and of prospects (today is 2024-05-17;
// the comparison month of orders carried over is April).
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// One set of contracts serves the dealer and the salesperson snapshot, so a changed row here moves
// figures in both tests. B02 has neither targets nor contracts and shows what a dealer without
// data gets.
class DailyKpi : public ProcedureTest {
  protected:
    // Only H1 and H2 are invoiced, H1 today and H2 earlier in the month, and they are the divisor
    // 2 of the per-contract figures. H3 is signed in April, H4 and H5 in May without an invoice.
    // H2's model X2 has no b_clbt row and the contract still counts.
    void SetUp() override {
        given(
            "insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"
            "insert into jxszb (jxsh, yd, xszb, zjcjzb, bfzb, zhzb, cjzb) values ('A01', '202405', 10, 0, "
            "1000, 500,"
            " 20000);"
            "insert into jxs_clkc (dph, jxsh, jj, xh) values ('V1', 'A01', 100000, 'X1'), ('V2', 'A01', "
            "50000, 'X2');"
            "insert into b_clbt (xh, cxbt) values ('X1', 2);"
            "insert into xsht (htbh, jxsh, qyrq, kprq, zt, ysck, dph, sjbxf, fkfs, dksxf, sjzsf, sprq, "
            "spfwf, yjjcrq,"
            " xsy) values"
            " ('H1', 'A01', '20240517', '20240517', '2', 117000, 'V1', 3000, '贷款', 200, 1000, '20240516', "
            "500, '',"
            " '张'),"
            " ('H2', 'A01', '20240503', '20240510', '2', 58500, 'V2', null, '现款', null, 0, '', null, '', "
            "'李'),"
            " ('H3', 'A01', '20240420', '', '1', null, '', null, '', null, null, '', null, '20240525', '张'),"
            " ('H4', 'A01', '20240505', '', '5', null, '', null, '', null, null, '', null, '', '李'),"
            " ('H5', 'A01', '20240506', '', '0', null, '', null, '', null, null, '', null, '20240530', "
            "'王');");
    }
};

// Ratios to a target are percentages. Of the figures per invoiced contract, some carry the factor
// 100 as well and some do not; the expected values below hold that difference fast.
TEST_P(DailyKpi, TheDealersFiguresAgainstTheMonthsTargets) {
    call("exec sp_jxjdgk");
    call("exec sp_jxjdgk"); // the day's rows are rewritten, not added
    EXPECT_EQ(rows("select count(*) from b_jxjdgk"), U("2"));
    const char* orders =
        "select gsmc, xlzb, drdd, ljdd, drxl, ljxl, sydd, ydqjfdd, cbcj from b_jxjdgk where rq = "
        "'20240517' and jxsh = '%1'";
    // The converted bytes are a temporary that lives until the end of this statement, so the
    // pointer must be used up within the call.
    EXPECT_EQ(rows(U(orders).arg(U("A01")).toUtf8().constData()), U("一店|10|1|5|1|2|2|2|6"));
    // Without targets and contracts drxl, ljxl and ydqjfdd are 0, while drdd, ljdd and sydd stay
    // empty like the target.
    EXPECT_EQ(rows(U(orders).arg(U("B02")).toUtf8().constData()), U("二店||||0|0||0|"));
    // H2 adds (58500 - 50000) / 1.17 = 7264.96 to ljcj, the rest is H1's from today. dccj is
    // 23504.27 / 2 * 100, dtbfys 3000 / 2 * 100, bfdcl 3000 / 1000 * 100. The target zjcjzb is 0,
    // so its ratio stays empty and reads as -1.
    EXPECT_EQ(rows("select zjcjzb, drcj, ljcj, dccj, coalesce(zjcjdcl, -1), bfzb, dyljbf, bfdcl, dtbfys, "
                   "sjtbts, tbl "
                   "from b_jxjdgk where jxsh = 'A01'"),
              U("0|16239.32|23504.27|1175213.5|-1|1000|3000|300|150000|1|50"));
    // dtzhys is 1000 / 2 = 500, dtfwf 500 / 2 = 250 and dtzcj 25636.32 / 2 = 12818.16, all without
    // the factor 100. The rates have it: lzdkl is 1 of 2 contracts, 50, and dcl is 25636.32 /
    // 20000, 128.18.
    EXPECT_EQ(
        rows("select lzdkjs, lzsxf, lzdkl, zhzb, dyljzh, zhdcl, dtzhys, spts, spfwf, dtfwf, fwfsql, cjzb, "
             "ljzcj, dtzcj, dcl, zhcj from b_jxjdgk where jxsh = 'A01'"),
        U("1|200|50|500|1000|200|500|1|500|250|50|20000|25636.32|12818.16|128.18|0"));
    // Nothing invoiced gives 0 rather than a failed division; only lzsxf and the ratio to the
    // missing target stay empty.
    EXPECT_EQ(rows("select drcj, ljcj, dccj, dyljbf, dtbfys, tbl, lzdkjs, coalesce(lzsxf, -1), spts, ljzcj, "
                   "coalesce(dcl, -1) from b_jxjdgk where jxsh = 'B02'"),
              U("0|0|0|0|0|0|0|-1|0|0|-1"));
}

// The target rows exist for 张 alone, so the test shows a salesperson with targets, one without and
// a dealer without salespeople.
TEST_P(DailyKpi, TheSalespeoplesFiguresWithTheirYearTarget) {
    given(
        "insert into zyxx (fwzh, zydm, fgsh, zymc, zw, zt, ssld) values ('A01', 'Z1', '', '张', "
        "'销售客户经理', '1', 'M'),"
        " ('A01', 'Z2', '', '李', '销售客户经理', '1', null), ('A01', 'Z3', '', '王', '其他', '1', null);"
        "insert into jxszb_xsy (jxsh, xsy, yd, xszb, dkzb, spzb) values ('A01', '张', '202405', 5, 2, 1000);"
        "insert into xsyndzb (jxsh, xsy, nd, xszb) values ('A01', '张', '2024', 40);");
    call("exec sp_jxjdgk_xsy");
    call("exec sp_jxjdgk_xsy");
    // 张, 李 and one row for B02 with no salesperson. 王 holds another post and gets no row, although
    // contract H5 is his. The second run replaces the rows of the first.
    EXPECT_EQ(rows("select count(*) from b_jxjdgk_xyy_1"), U("3"));
    const char* figures =
        "select jxsh, coalesce(xsy, ''), xsjl, ndmb, nddc, nddcl, xlzb, ljxl, xldcl, dkzb, lzdkjs, "
        "lzdcl, spzb, spfwf, spdcl from b_jxjdgk_xyy_1 where %1";
    // One contract against the year's 40 is 2.5 percent, against the month's 5 it is 20; one loan
    // of 2 and 500 of 1000 are 50 each.
    EXPECT_EQ(rows(U(figures).arg(U("xsy = '张'")).toUtf8().constData()),
              U("A01|张|M|40|1|2.5|5|1|20|2|1|50|1000|500|50"));
    // Without targets the counts remain and the ratios are empty, not 0.
    EXPECT_EQ(rows(U(figures).arg(U("xsy = '李'")).toUtf8().constData()), U("A01|李|||1|||1|||0|||0|"));
    // nddc is empty for a dealer without salespeople, whereas ljxl, lzdkjs and spfwf are 0.
    EXPECT_EQ(rows(U(figures).arg(U("xsy is null")).toUtf8().constData()), U("B02|||||||0|||0|||0|"));
}

// G4 came in a day earlier and must not show: with it, closings and recommendations would be 2 of
// 4. Of the two visits of the day only one counts in kls.
TEST_P(DailyKpi, TodaysProspectIndicatorsPerDealer) {
    given("insert into jxssqk (jxsh, xsgsdm, fxc, swdb) values ('A01', 'X', '华东', 'S'), ('B02', 'X', "
          "'华北', 'S');"
          "insert into jxs_gkjd (jxsh, zyh, jqrq, zhjg, sj, gjcs, xxly, gcxz, czy) values"
          " ('A01', 'G1', '20240517', '已成交', '是', 2, '朋友推荐', '首次购车', 'c1'),"
          " ('A01', 'G2', '20240517', '已战败', '否', null, '', '更换新车', 'c2'),"
          " ('A01', 'G3', '20240517', '待定', '否', 1, '', '', 'c1'),"
          " ('A01', 'G4', '20240516', '已成交', '是', 5, '朋友推荐', '首次购车', 'c3');"
          "insert into klb (zyh, jxsh, rq, lb) values ('K1', 'A01', '20240517', '客户'),"
          " ('K2', 'A01', '20240517', '首次到店');");
    call("exec SP_jxstjzb");
    call("exec SP_jxstjzb");
    // With three prospects today one of them is 33.33 percent and all three are 100. B02 has no
    // prospects and gets 0 in the rates, not empty values.
    EXPECT_EQ(
        rows(
            "select jxsh, xsgsdm, fxc, swdb, jxsjc, kls, jks, cjs, scsjs, hfrs, zjrs, zbrs, sgrs, hgrs, cjl, "
            "scsjl, hfl, zjl, zbl, sgl, hgl, rjrjds from jxstjzb where rq = '20240517' order by jxsh"),
        U("A01|X|华东|S|一店|1|3|1|1|3|1|1|1|1|33.33|33.33|100|33.33|33.33|33.33|33.33|1,"
          "B02|X|华北|S|二店|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"));
}

TARVIK_ON_EVERY_BACKEND(DailyKpi);

} // namespace
