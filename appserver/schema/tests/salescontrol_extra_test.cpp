// The sales daily control sheet and its daily counts; invoicing, voiding and the damaged-vehicle
// records at the end of a contract's way.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// The fixture adds nothing to its base. It gives the cases below a common name, and as TEST_P
// cases they run only through the instantiation at the end of the namespace.
class SalesControl : public ProcedureTest {};

// The four seeded rows mark the edges of the rebuild: a row of the same dealer, month and code
// with old figures, a code the new sheet must not keep, another month, and another dealer.
TEST_P(SalesControl, TheSheetIsMadeAnewFromTheCatalogue) {
    given("insert into xsrgk (jxsh, yf, kpi_code, mbz, rq01) values ('A01', '202406', 'A01', 9, 3),"
          " ('A01', '202406', 'OLD', 1, 1), ('A01', '202405', 'A01', 5, 5), ('B02', '202406', 'A01', 7, 7);");
    const QString sheet = answer("exec SP_xsrgk 'A01', '202406'");
    // The answer starts with a header line and has no newline after its last row, so 33 newlines
    // mean 33 rows.
    EXPECT_EQ(sheet.count('\n'), 33);
    EXPECT_TRUE(sheet.split('\n').value(1).startsWith(U("A01|202406|A01|接待量（首次来店/电）|数据来源于市场部统计|0")))
        << sheet.split('\n').value(1).toStdString();
    // rows() joins columns with '|' and rows with ','. A surviving OLD row would make 34, and a
    // kept target of 9 or count of 3 would lift the sum above 0. The new rows must also hold real
    // zeros, since a sum over nulls alone is null and not 0.
    EXPECT_EQ(rows("select count(*), sum(mbz + rq01 + hj) from xsrgk where jxsh = 'A01' and yf = '202406'"),
              U("33|0"));
    // Other months and dealers stay.
    EXPECT_EQ(rows("select jxsh, yf, mbz from xsrgk where not (jxsh = 'A01' and yf = '202406') order by jxsh"),
              U("A01|202405|5,B02|202406|7"));
}

// The procedure takes the month and the month before as separate arguments. K4 (May) and K5
// (dealer B02) are there to be left out of A01's June visits, so A01 on 3 June counts only K1 and
// K2.
TEST_P(SalesControl, DailyCountsOfTheMonthAndTheMonthBefore) {
    given("insert into klb (jxsh, zyh, rq, lb) values ('A01', 'K1', '20240603', '首次到店'),"
          " ('A01', 'K2', '20240603', '首次到店'), ('A01', 'K3', '20240604', '再次到店'),"
          " ('A01', 'K4', '20240503', '首次到店'), ('B02', 'K5', '20240603', '首次到店');"
          "insert into jxs_gkjd (jxsh, zyh, jqrq, sj, zhjg, qyrq) values"
          " ('A01', 'G1', '20240602', '是', '已成交', '20240610'),"
          " ('A01', 'G2', '20240602', '否', '已战败', ''),"
          " ('A01', 'G3', '20240520', '是', '待定', ''),"
          " ('A01', 'G4', '20240521', '否', '已成交', '20240611');"
          "insert into jxs_gkjdnr (jxsh, zyh, bh) values ('A01', 'G1', 1), ('A01', 'G1', 2), ('A01', 'G3', 1);"
          "insert into xsht (htbh, jxsh, qyrq, kprq, zt) values ('H1', 'A01', '20240605', '20240615', '2'),"
          " ('H2', 'A01', '20240520', '20240616', '2'), ('H3', 'A01', '20240525', '', '1');");
    const QString got = answer("exec SP_xsrgk_insert 'A01', '202406', '202405'");
    const QStringList lines = got.split('\n');
    EXPECT_EQ(lines.value(0), U("kpi_code|rq|num"));
    // The signing month decides where an invoice lands: H1, signed on 5 June and invoiced on the
    // 15th, is counted under A12, while H2, signed in May and invoiced on 16 June, comes under
    // C02. H3, signed on 25 May and not invoiced, shows as C01 on its signing day.
    const QStringList want = {
        "A01|20240603|2", "A02|20240602|2", "A04|20240602|1", "A06|20240604|1", "A08|20240602|1",
        "A10|20240610|1", "A10|20240611|1", "A12|20240615|1", "B01|20240520|1", "B02|20240520|1", "B06|20240520|1",
        "C01|20240525|1", "C02|20240616|1", "C04|20240610|1", "C04|20240611|1",
        "C06|20240610|1", "C06|20240611|1", "D01|20240602|1", "D02|20240520|1",
    };
    QStringList rowsGot = lines.mid(1);
    // Number formats are levelled before comparing. The order of the two replacements matters:
    // "|1.00" first loses ".00" and becomes "|1", whereas replacing "|1.0" first would turn it
    // into "|10".
    for (QString& r : rowsGot)
        r.replace(QStringLiteral(".00"), QString()).replace(QStringLiteral("|1.0"), QStringLiteral("|1"));
    // Comparing one joined string checks the number of rows and their order along with the values.
    EXPECT_EQ(rowsGot.join(','), want.join(',')) << got.toStdString();
}

// The contract's dsjb picks the approval step. H1 starts at 0 and gets step 1 (王), H2 starts at 2
// and stays at step 2 (李). Only A01 has the SHLC parameter, so B02's contract H3 gets no approver.
TEST_P(SalesControl, InvoicingWritesTheInvoiceAndHandsOverToItsApprover) {
    given("insert into xsht (htbh, jxsh, zt, cwzt, dsjb) values ('H1', 'A01', '1', '2', 0),"
          " ('H2', 'A01', '1', '1', 2), ('H3', 'B02', '1', '1', 0);"
          "insert into shszb (lb, nr, shjb, shjs, shzw, bh) values ('销售', '开票处理', 1, '王', '经理', 1),"
          " ('销售', '开票处理', 2, '李', '总监', 2);"
          "insert into jxs_cssz (jxsh, bh, mc) values ('A01', 'SHLC', '1');");
    // Each case pairs a call with the contract row it must leave, its fields in the order of the
    // select in the loop.
    const struct {
        const char* call;
        const char* contract;
    } cases[] = {
        {"exec wx_htkp 'H1', 'F001', '普通', '张', '20240601', 100000.5, 'u', '客户甲', ''",
         "F001|普通|张|20240601|100000.5|2|1|王|1|经理|1|开票处理"},
        {"exec wx_htkp 'H2', 'F002', '专用', '张', '20240602', 5, '', '客户乙', '是'",
         "F002|专用|张|20240602|5|2|-|李|2|总监|1|开票处理"},
        // No approval at a dealer without the parameter.
        {"exec wx_htkp 'H3', 'F003', '普通', '张', '20240603', 7, '', '客户丙', ''", "F003|普通|张|20240603|7|2|-|-|0|-|-|-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        call(c.call);
        // The contract number is the text between the first and second quote of the call, so "exec
        // wx_htkp 'H1', ..." gives H1. It therefore has to stay the first quoted argument of a
        // case.
        const QString htbh = U(c.call).section(QLatin1Char('\''), 1, 1);
        // The coalesce calls show a null as '-' (or 0 for the step), which keeps it apart from an
        // empty text, printed as nothing between two bars.
        EXPECT_EQ(queryRows(ts, U("select fph, fplx, kpr, kprq, kpje, zt, coalesce(kpsx, '-'), "
                                  "coalesce(dsr, '-'), coalesce(dsjb, 0), coalesce(dszw, '-'), coalesce(dszt, '-'), "
                                  "coalesce(dshj, '-') from xsht where htbh = '") +
                                    htbh + QLatin1Char('\'')),
                  U(c.contract));
    }
    // The last two arguments of the call, the customer's name and the 是 flag, end up in kpmc and
    // tskp.
    EXPECT_EQ(rows("select tskp, kpmc from xsht where htbh = 'H2'"), U("是|客户乙"));
    EXPECT_EQ(refusal("exec wx_htkp 'H9', 'F', '', '', '', 1, '', '', ''"), U("销售合同不存在！"));
}

// Prospect G1 and vehicle V1 exist at both dealers under the same number, so an update that forgot
// the dealer in its condition would change B02's rows too and fail here.
TEST_P(SalesControl, AVoidedContractCancelsItsProspectAndFreesItsVehicle) {
    given("insert into xsht (htbh, jxsh, dph, gkjdh, zt) values ('H1', 'A01', 'V1', 'G1', '2');"
          "insert into jxs_gkjd (jxsh, zyh, zhjg) values ('A01', 'G1', '已成交'), ('B02', 'G1', '已成交');"
          "insert into jxs_clkc (dph, jxsh, zt) values ('V1', 'A01', '1'), ('V1', 'B02', '1');");
    // H1 belongs to A01. Asked for by B02 it counts as not existing, and the state read next shows
    // that the refused call changed nothing.
    EXPECT_EQ(refusal("exec wx_xshtzf 'H1', 'B02'"), U("销售合同不存在！"));
    EXPECT_EQ(rows("select zt from xsht"), U("2"));
    call("exec wx_xshtzf 'H1', 'A01'");
    // Voiding sets the contract to state 9 rather than deleting it.
    EXPECT_EQ(rows("select zt from xsht"), U("9"));
    EXPECT_EQ(rows("select jxsh, zhjg from jxs_gkjd order by jxsh"), U("A01|已取消,B02|已成交"));
    EXPECT_EQ(rows("select jxsh, zt from jxs_clkc order by jxsh"), U("A01|0,B02|1"));
}

// Both procedures share one scenario: a vehicle in stock state 6 with an open record, plus a
// record of another vehicle, V2, that must stay as it is.
TEST_P(SalesControl, DamagedVehiclesAreHandledOrRepaired) {
    for (const char* proc : {"wx_zscl", "p_xxcl_jxs"}) {
        SCOPED_TRACE(proc);
        // The tables are emptied first because the second pass inserts the same keys and must not
        // see what the first one left.
        given("delete from jxs_clkc; delete from jxs_qxk;"
              "insert into jxs_clkc (dph, jxsh, zt) values ('V1', 'A01', '6');"
              "insert into jxs_qxk (jxsh, dph, bh, zt) values ('A01', 'V1', 1, '1'), ('A01', 'V2', 1, '1');");
        // The two procedures differ in their parameters: wx_zscl takes a fifth argument after the
        // date, p_xxcl_jxs stops at the date.
        const QString text = QStringLiteral("exec %1 'V1', '0001', '张三', '20240601'").arg(QLatin1String(proc)) +
                             (QLatin1String(proc) == QLatin1String("wx_zscl") ? QStringLiteral(", 'a'") : QString());
        conn->execute(U("dsp_tmp"), text, {});
        // Either way the vehicle goes from state 6 back to 0, the ordinary stock state.
        EXPECT_EQ(rows("select zt from jxs_clkc"), U("0"));
        // Only the record's end state tells the two apart: 3 after wx_zscl, 2 after p_xxcl_jxs.
        // Number, name and date of the person handling it are stored the same way in both, and V2
        // keeps state 1 with nulls.
        EXPECT_EQ(rows("select dph, zt, coalesce(shrdm, '-'), coalesce(shrmc, '-'), coalesce(shrq, '-') from jxs_qxk "
                       "order by dph"),
                  QLatin1String(proc) == QLatin1String("wx_zscl") ? U("V1|3|0001|张三|20240601,V2|1|-|-|-")
                                                                   : U("V1|2|0001|张三|20240601,V2|1|-|-|-"));
        EXPECT_EQ(refusal("exec p_xxcl_jxs 'V9', '0001', '张三', '20240601'"), U("库存中没有该车辆！"));
    }
}

// The purchase statistics: one column per channel of the dealer, 93 rows for the month (three bands
// of the deal price, days 01 to 31), the deals of every dealer counted per day and band.
TEST_P(SalesControl, PurchaseStatisticsPerChannelBandAndDay) {
    // J1 and J2 fall below 150000 and J3 above 250000. J4 has xs '0' and J5 lies in July, so
    // neither may be counted. The channel with an empty dealer is open to A01 as well, but B02's
    // own channel 其他 is not.
    given("insert into b_escqd (jxsh, dm, mc) values ('A01', '1', '车商'), ('', '2', '网络'), ('B02', '3', '其他');"
          "insert into esc_jy (jxsh, zyh, zyh1, dph, xs, xjsj, cjj, bj, fy, sglx, qdkh) values"
          " ('A01', 'J1', 'J1', 'U1', '1', '20240603101010', 100000, 90000, 500, '置换', '车商'),"
          " ('B02', 'J2', 'J2', 'U2', '1', '20240603121010', 120000, 100000, 100, '直收', '网络'),"
          " ('A01', 'J3', 'J3', 'U3', '1', '20240603121010', 300000, 280000, 0, '直收', ''),"
          " ('A01', 'J4', 'J4', 'U4', '0', '20240603121010', 100000, 80000, 0, '直收', ''),"
          " ('A01', 'J5', 'J5', 'U5', '1', '20240703121010', 100000, 80000, 0, '直收', '');");
    call("exec esc_sgc 'A01', '202406'");
    // The channel columns come from the seeded data, so the names are read from the finished table
    // and checked before the later selects rely on them.
    QStringList names;
    for (const ColumnInfo& c : ts.db().columns(U("esc_tj_sgc")))
        names << c.name;
    EXPECT_EQ(names.join('|'), U("统计类型|统计时间|直接收购|置换|收购金额|网络|车商|销车金额|销售车辆购进价|销售费用|固定资产处置"));
    // 93 is 3 bands times 31 days. The days are not fitted to the calendar: June gets a row for
    // 20240631 too.
    EXPECT_EQ(rows("select count(*), count(distinct 统计类型), min(统计时间), max(统计时间) from esc_tj_sgc"),
              U("93|3|20240601|20240631"));
    // The low band adds J1 and J2 across dealers: purchases 90000 + 100000 = 190000, sales 100000
    // + 120000 = 220000, costs 500 + 100 = 600. J3 has no channel, so its band shows 0 in both
    // channel columns though its purchase is counted.
    EXPECT_EQ(rows("select 统计类型, 直接收购, 置换, cast(收购金额 as integer), 网络, 车商, cast(销车金额 as integer), "
                   "cast(销售车辆购进价 as integer), cast(销售费用 as integer) "
                   "from esc_tj_sgc where 统计时间 = '20240603' and (直接收购 + 置换) > 0 order by 统计类型"),
              U("大于等于25万|1|0|280000|0|0|300000|280000|0,小于15万|1|1|190000|1|1|220000|190000|600"));
    // On the other days the figures have to be zero. A null would slip through this check, as null
    // <> 0 is not true.
    EXPECT_EQ(rows("select count(*) from esc_tj_sgc where 统计时间 <> '20240603' and (直接收购 + 置换 + 销车金额) <> 0"),
              U("0"));
}

// The handover: the delivered contract, the archive from contract, vehicle record and prospect, the
// insurance-agency row only where the dealer wants it, and the vehicle record sold with its invoice.
TEST_P(SalesControl, HandoverMakesTheArchiveAndSellsTheVehicleRecord) {
    // The scenario runs twice, without and with the dealer's insurance parameter, and everything
    // else must come out the same.
    for (bool agency : {false, true}) {
        SCOPED_TRACE(agency);
        // Each value is seeded in just the table it should be taken from, so the archive shows
        // which source was read: contract, stock, price list (by material number W1), vehicle
        // record or prospect.
        given("delete from xsht; delete from khda; delete from clmxzk; delete from jxs_gkjd; delete from bxdl;"
              "delete from jxs_clkc; delete from pzjg; delete from jxs_cssz;"
              "insert into xsht (htbh, jxsh, dph, wlh, gkjdh, kprq, fph, ck, yfk, yhmc, lxrdh, cbgs, bxfhj, "
              " bxyhje, pp, zt, qyrq) values ('H1', 'A01', 'V1', 'W1', 'G1', '20240610', 'F77', 150000, 1000, "
              " '张三', '138', '平安', 3000, 200, '品牌', '3', '20240601');"
              "insert into jxs_clkc (dph, jxsh, jj, zt) values ('V1', 'A01', 120000, '1');"
              "insert into pzjg (wlh, wddbj, xsjlj) values ('W1', 140000, 145000);"
              "insert into clmxzk (dph, jxsh, jxsjc, ys, scrq, zt) values ('V1', 'A01', '一店', '白', '20240101', '7');"
              "insert into jxs_gkjd (jxsh, zyh, htbh, qh, xb, nl, hyqk) values ('A01', 'G1', 'H1', '0571', '男', 35, "
              " '已婚');");
        // This one parameter row is the only difference between the two passes.
        if (agency) given("insert into jxs_cssz (jxsh, bh, mc) values ('A01', 'HTTOBX', '1')");
        call("exec wx_htjc 'V1', 'H1', '李四', '王五', '20240612', '101010', '330101', '满意'");
        // The handover also fixes the prices on the contract: jj comes from the stock row, wddbj
        // and xsjlj from the price list. The contract moves from state 3 to 4.
        EXPECT_EQ(rows("select zt, khjcr, jcr, jcrq, jcsj, khjcrzjh, cast(jj as integer), cast(wddbj as integer), "
                       "cast(xsjlj as integer) from xsht"),
                  U("4|李四|王五|20240612|101010|330101|120000|140000|145000"));
        // Both the sale date and the invoice date are the contract's invoice date, not its signing
        // date. The handover time is the date and time arguments put together: 20240612 and 101010
        // give 20240612101010.
        EXPECT_EQ(rows("select dph, yhmc, xsrq, kprq, kpdj, cast(xsjg as integer), tcrq, lxdh, pf, pp, jxsjc, clys, "
                       "dhqh, xb, nl, hyqk, xsgsdm, zt from khda"),
                  U("V1|张三|20240610|20240610|F77|150000|20240612101010|138|满意|品牌|一店|白|0571|男|35|已婚|X01|0"));
        EXPECT_EQ(rows("select zt, zzxsrq, fprq, fph from clmxzk"), U("8|20240610|20240610|F77"));
        EXPECT_EQ(rows("select count(*) from bxdl"), agency ? U("1") : U("0"));
        if (agency) {
            // The total is the premium plus the discount, 3000 + 200 = 3200, while the amount
            // received is the 3000 alone.
            EXPECT_EQ(rows("select htbh, tbr, cbgs, cast(hj as integer), cast(ss as integer), khlx from bxdl"),
                      U("H1|张三|平安|3200|3000|新保客户"));
        }
        // A second handover is refused because the first has already delivered the contract. The
        // empty arguments do not matter for that.
        EXPECT_EQ(refusal("exec wx_htjc 'V1', 'H1', '', '', '', '', '', ''"), U("该车还未进行PDI检查或已经交车，不能出库。"));
    }
}

// A confirmed purchase wins its prospect and puts the car into used-car stock once; the stock's
// master rows follow for the cars that have none.
TEST_P(SalesControl, ConfirmedPurchaseGoesIntoUsedCarStock) {
    // U1 is not in stock yet, U2 already is, under another purchase. S1 and S2 both name car U1,
    // but only S1 has the seller's name 赵 as well.
    given("insert into esc_jy (jxsh, zyh, zyh1, zt, dph, kh_mc, kcrq, bj, fdjh, scpgrq, cx1) values"
          " ('A01', 'J1', 'J1', '2', 'U1', '赵', '20240601', 50000, 'E1', '20240530', '轿车'),"
          " ('A01', 'J2', 'J2', '2', 'U2', '钱', '20240602', 60000, 'E2', '', '');"
          "insert into esc_jxs_gkjd_sg (jxsh, zyh, dph, khmc, zhjg) values ('A01', 'S1', 'U1', '赵', '待定'),"
          " ('A01', 'S2', 'U1', '孙', '待定');"
          "insert into esc_clkc (jxsh, dph, dd_zyh, zt, bj) values ('A01', 'U2', 'OLD', '1', 1);");
    call("exec escqr 'A01', 'J1', '张三'");
    call("exec escqr 'A01', 'J2', '张三'");
    // The confirmation time is checked only for its length, 14 characters for date and time.
    EXPECT_EQ(rows("select zyh, zt, qrr, length(qrsj) from esc_jy order by zyh"), U("J1|3|张三|14,J2|3|张三|14"));
    // Car and customer name must both match for a prospect to be won, so S2 stays open.
    EXPECT_EQ(rows("select zyh, zhjg from esc_jxs_gkjd_sg order by zyh"), U("S1|已成交,S2|待定"));
    // U1's row is filled from its purchase, with kcrq as the stock date. U2's existing row is left
    // whole: still purchase OLD, state 1 and price 1, although J2 itself was confirmed.
    EXPECT_EQ(rows("select dph, dd_zyh, rksj, zt, bj, fdjh, scpgrq, cx1 from esc_clkc order by dph"),
              U("U1|J1|20240601|0|50000|E1|20240530|轿车,U2|OLD||1|1|||"));
    EXPECT_EQ(refusal("exec escqr 'B02', 'J1', '张三'"), U("二手车收购单不存在！"));
    // U2 gets a master row in advance, so the run below may add one for U1 only and must not touch
    // the sparse one of U2.
    given("insert into esc_clmxzk (jxsh, dph, sg_zyh) values ('A01', 'U2', 'X')");
    call("exec esc_clmxzk_cr");
    EXPECT_EQ(rows("select dph, sg_zyh, rksj, zt, fdjh from esc_clmxzk order by dph"), U("U1|J1|20240601|0|E1,U2|X|||"));
}

// The daily stock-flow report per day with the live stock (the window ends today): sales less the
// returns approved in the window, per channel, sales type and usage too, amounts without tax, a row
// for every group of the price list.
TEST_P(SalesControl, StockFlowPerDayWithTodaysStock) {
    // Prices are chosen to divide evenly by 1.17: 117000 gives 100000 and 58500 gives 50000. H3 is
    // a voided contract (state 9) and must not count as a sale. W3 belongs to B02, so its series
    // C3 may not get a row in A01's report.
    given("delete from b_xstj; delete from b_xslx; delete from b_clyt;"
          "insert into b_xstj (dm, mc) values ('1', '展厅'), ('2', '网络');"
          "insert into b_xslx (dm, mc) values ('1', '零售');"
          "insert into b_clyt (clyt, mc) values ('家用', '家用');"
          "insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
          "insert into pzjg (wlh, jxsh, cx, xh, ys, zt) values ('W1', 'A01', 'C1', 'X1', '白', '1'),"
          " ('W2', 'A01', 'C2', 'X2', '黑', '1'), ('W3', 'B02', 'C3', 'X3', '红', '1');"
          "insert into xsht (htbh, jxsh, dph, cx, ywlx, zt, kprq, ygck, jj, xstj, xslx, gcyt) values"
          " ('H1', 'A01', 'V1', 'C1', '新车销售', '4', '20240515', 117000, 117000, '展厅', '零售', '家用'),"
          " ('H2', 'A01', 'V2', 'C1', '新车销售', '5', '20240516', 100000, 58500, '网络', '零售', ''),"
          " ('H3', 'A01', 'V3', 'C1', '新车销售', '9', '20240516', 100000, 58500, '网络', '零售', '');"
          "insert into jxs_tccl (dph, jxsh, zt, zbshsj) values ('V2', 'A01', '3', '20240517090000');"
          "insert into jxsrkml (zyh, jxsh) values ('R1', 'A01');"
          "insert into jxsrknr (zyh, jxsh, dph, cx, kdrq, jj) values ('R1', 'A01', 'V7', 'C1', '20240516', 117000);"
          "delete from jxs_clkc;"
          "insert into jxs_clkc (dph, jxsh, cx, zt, jj, ysrksj) values ('V9', 'A01', 'C1', '0', 117000, "
          " '20240101120000'), ('V8', 'A01', 'C1', '3', 58500, '20240510120000'), ('V7', 'A01', 'C1', '3', 117000, "
          " '');");
    // 'cx' groups by series and the final '1' asks for a row per day; the empty arguments are
    // filters left open.
    const QString got = answer("exec sp_jxsjxcrb '20240515', '20240517', 'A01', '', '', '', '', 'cx', '1'");
    const QStringList lines = got.split('\n');
    // The columns after the fixed ones are named "kind|value" from the three code tables, so the
    // header changes with their contents.
    EXPECT_EQ(lines.value(0), U("日期|经销商号|经销商简称|车系|进车量|不含税进车金额|销车量|销车金额|不含税销售成本|库存量|"
                                "不含税库存金额|三个月以上库存数量|三个以上不含税库存金额|在途量|不含税在途金额|"
                                "销售途径|展厅|销售途径|网络|销售类型|零售|车辆用途|家用"));
    // Names with a '|' in them need quotes. H2 counts as a sale on the 16th and is taken back on
    // the 17th, when its return was approved, hence -1, -100000 and -50000. Sales amounts keep the
    // tax, costs do not. Stock stands on the last day only: V9 in stock and old since January, V8
    // and V7 in transit with (58500 + 117000) / 1.17 = 150000.
    EXPECT_EQ(rows("select 日期, 车系, 进车量, cast(不含税进车金额 as integer), 销车量, cast(销车金额 as integer), "
                   "cast(不含税销售成本 as integer), 库存量, cast(不含税库存金额 as integer), 三个月以上库存数量, 在途量, "
                   "cast(不含税在途金额 as integer), \"销售途径|展厅\", \"销售途径|网络\", \"销售类型|零售\", "
                   "\"车辆用途|家用\" from jxsjxcrb order by 日期, 车系"),
              U("20240515|C1|0|0|1|117000|100000|0|0|0|0|0|1|0|1|1,"
                "20240515|C2|0|0|0|0|0|0|0|0|0|0|0|0|0|0,"
                "20240516|C1|1|100000|1|100000|50000|0|0|0|0|0|0|1|1|0,"
                "20240516|C2|0|0|0|0|0|0|0|0|0|0|0|0|0|0,"
                "20240517|C1|0|0|-1|-100000|-50000|1|100000|1|2|150000|0|-1|-1|0,"
                "20240517|C2|0|0|0|0|0|0|0|0|0|0|0|0|0|0"));
    EXPECT_EQ(rows("select distinct 经销商号, 经销商简称 from jxsjxcrb"), U("A01|一店"));
}

// Today's snapshot: counts per dealer, every car copied with empty texts for what it lacks and the
// state of its contract below handover; a second run on the same day is refused.
TEST_P(SalesControl, TodaysStockSnapshot) {
    // V2 lacks branch, series, price and receiving time, to show what a null becomes in the copy.
    // V2's contract is in state 2, V3's already in state 4.
    given("delete from jxs_clkc; delete from jxs_clkc_day; delete from jxskcjc;"
          "insert into jxs_fgs (jxsh, fgsh, fgsjc) values ('A01', 'F1', '一'), ('A01', 'F2', '二');"
          "insert into jxs_clkc (dph, jxsh, fgsh, cx, zt, jj, ysrksj) values ('V1', 'A01', 'F1', 'C1', '0', 100, "
          " '20240501101010'), ('V2', 'A01', null, null, '1', null, null), ('V3', 'B02', '', 'C2', '0', 5, '');"
          "insert into xsht (htbh, jxsh, dph, ywlx, zt) values ('H1', 'A01', 'V2', '新车销售', '2'),"
          " ('H2', 'B02', 'V3', '新车销售', '4');");
    call("exec wx_jxskcjc");
    // The last figure is the dealer's number of branches in jxs_fgs: two for A01, none for B02,
    // which still gets its row. The snapshot's date is the test's today, 20240517.
    EXPECT_EQ(rows("select jxsh, jcrq, cls, wds from jxskcjc order by jxsh"), U("A01|20240517|2|2,B02|20240517|1|0"));
    // The receiving day is the first eight characters of the time, 20240501101010 giving 20240501.
    // A missing price becomes 0 and missing texts become empty, but htzt stays null without a
    // contract below state 4, for V3 as for V1.
    EXPECT_EQ(rows("select dph, jxsh, fgsh, cx, zt, rq, sl, cast(jj as integer), rkrq, ddrq, coalesce(htzt, '-') "
                   "from jxs_clkc_day order by dph"),
              U("V1|A01|F1|C1|0|20240517|1|100|20240501||-,V2|A01|||1|20240517|1|0|||2,"
                "V3|B02||C2|0|20240517|1|5|||-"));
    EXPECT_FALSE(refusal("exec wx_jxskcjc").isEmpty());
    // The refused run added no second set of rows.
    EXPECT_EQ(rows("select count(*) from jxskcjc"), U("2"));
}

// Follow-ups of used-car prospects: counted when new, the sales prospect's class and time follow,
// the dealer's lost class marks the prospect lost.
TEST_P(SalesControl, UsedCarFollowUps) {
    // K1 exists both as a sales and as a purchase prospect, with a count of null and of 2. The
    // lost class of A01 is F级; Z级 is in B02's list only.
    given("insert into b_khlb (jxsh, lb, ms, ts) values ('A01', 'F级', '已战败', 0), ('A01', 'A级', '7天', 7),"
          " ('B02', 'Z级', '战败客户', 0);"
          "insert into esc_jxs_gkjd (jxsh, zyh, zhjg, gjcs) values ('A01', 'K1', '待定', null);"
          "insert into esc_jxs_gkjd_sg (jxsh, zyh, zhjg, gjcs) values ('A01', 'K1', '待定', 2);");
    // The eleventh argument tells a new follow-up ('1') from a change to an existing one ('2'). XS
    // and SG choose between the two prospect tables, so both can use follow-up number 1 without
    // clashing.
    call("exec wx_esc_gkjdgj 'A01', 'K1', 1, 'XS', '电话', '问价', '张', '20240517093000', 'A级', '', '1', "
         "'', '', '', '', '价格'");
    call("exec wx_esc_gkjdgj 'A01', 'K1', 1, 'SG', '上门', '评估', '李', '20240517100000', 'Z级', '', '1', "
         "'', '', '', '', ''");
    // A null count starts as 0 and becomes 1. Class and time are still those of the XS call; the
    // later SG call at 10:00 did not reach the sales prospect.
    EXPECT_EQ(rows("select zhjg, khlb, zhgjsj, zbyy, gjcs from esc_jxs_gkjd"), U("待定|A级|20240517093000|价格|1"));
    // The purchase prospect's count goes from 2 to 3, and a class from another dealer's list
    // leaves its result open.
    EXPECT_EQ(rows("select zhjg, gjcs from esc_jxs_gkjd_sg"), U("待定|3"));
    call("exec wx_esc_gkjdgj 'A01', 'K1', 1, 'XS', '电话', '不买了', '张', '20240517110000', 'F级', '', '2', "
         "'', '', '', '', '价格'");
    // Changing the follow-up to F级 marks the prospect lost, but the count stays at 1 because
    // nothing new was added.
    EXPECT_EQ(rows("select zhjg, khlb, gjcs from esc_jxs_gkjd"), U("已战败|F级|1"));
    EXPECT_EQ(rows("select SS, gjnr, khlb from esc_jxs_gkjdnr order by SS"), U("SG|评估|Z级,XS|不买了|F级"));
    // The change passed 11:00 as its time, yet the follow-up keeps the 09:30 of its creation.
    EXPECT_EQ(rows("select gjsj from esc_jxs_gkjdnr where SS = 'XS'"), U("20240517093000")); // its own time
    EXPECT_EQ(refusal("exec wx_esc_gkjdgj 'A01', 'K1', 9, 'XS', '', '', '', '', '', '', '2', '', '', '', '', ''"),
              U("跟进记录不存在！"));
}

// The monthly operating report: the items for the month and the year to date from the contracts
// below return; a second run keeps the month's rows and what else they hold.
TEST_P(SalesControl, OperatingReportKeepsTheMonthsRows) {
    // H1 is this month's contract, H2 falls in January and so counts for the year only, and H3 is
    // in state 5 and must count nowhere.
    given("insert into b_dbgs (dm, jxsh, mc, flbl) values ('1', 'A01', '担保A', 10);"
          "insert into xszs (jxsh, htbh, xsj, sl) values ('A01', 'H1', 100, 2);"
          "insert into xsht (htbh, jxsh, ywlx, zt, kprq, fgsh, ygck, jj, bxf, syxfl, zsfhj, spfwf, ajdw, dydbf, ckf, "
          " ybsr, ybfl, csryzrx, qtf, zsfhjcb, gss) values"
          " ('H1', 'A01', '新车销售', '4', '20240610', '', 100000, 90000, 3000, 10, 500, 200, '担保A', 1000, 50, 100,"
          "  20, 0, 10, 300, 20),"
          " ('H2', 'A01', '新车销售', '2', '20240115', 'F1', 50000, 48000, 0, 0, 0, 0, '', 0, 0, 0, 0, 0, 0, 0, 0),"
          " ('H3', 'A01', '新车销售', '5', '20240612', '', 70000, 60000, 0, 0, 0, 0, '', 0, 0, 0, 0, 0, 0, 0, 0);");
    const QString first = answer("exec sp_jyyb 'A01', '202406'");
    EXPECT_EQ(first.count('\n'), 63);
    // Writes a figure into a column of its own to see whether the next run keeps it.
    given("update jyyb set byys = 99 where xmbh = 'A'");
    call("exec sp_jyyb 'A01', '202406'");
    // The second run must refresh the 63 rows in place; adding its own would give 126.
    EXPECT_EQ(rows("select count(*) from jyyb"), U("63"));
    // Values are compared as whole hundredths, which avoids differences in how decimals print. A
    // is 1 contract for the month and 2 for the year. D is B less C: 103960 - 93100 = 10860, and
    // for the year 153960 - 141100 = 12860. F is D without tax: 10860 / 1.17 = 9282.05. The 99 in
    // A has survived.
    EXPECT_EQ(rows("select xmbh, cast(round(bysj * 100) as integer), cast(round(bnsj * 100) as integer), "
                   "cast(coalesce(byys, 0) as integer) from jyyb where xmbh in ('A', 'A02', 'A03', 'B', 'B0302', "
                   "'B0401', 'B07', 'C', 'D', 'F', 'G') order by xmbh"),
              U("A|100|200|99,A02|0|100|0,A03|10000|5000|0,B|10396000|15396000|0,B0302|10000|10000|0,"
                "B0401|20000|20000|0,B07|10000|10000|0,C|9310000|14110000|0,D|1086000|1286000|0,"
                "F|928205|1099145|0,G|0|0|0"));
}

// A window that ended before today takes its stock from the daily snapshots: per day, vehicles in
// transit apart, the ones received more than 90 days before the day counted as old, snapshots of a
// sold vehicle (contract state 2 or 3) or without a contract state left out; over the whole window
// the last day's snapshot.
TEST_P(SalesControl, StockFlowFromTheDailySnapshots) {
    // The receiving days sit on the age limit. On 10 May V2, received on 10 February, is exactly
    // 90 days old and not yet counted as old; on 11 May it is 91 days and is. V1 is past the limit
    // on both days.
    given("insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
          "insert into pzjg (wlh, jxsh, cx, xh, ys, zt) values ('W1', 'A01', 'C1', 'X1', '白', '1');"
          "delete from jxs_clkc_day;"
          "insert into jxs_clkc_day (dph, jxsh, cx, xh, ys, zt, rq, sl, jj, rkrq, htzt) values"
          " ('V1', 'A01', 'C1', 'X1', '白', '0', '20240510', 1, 117000, '20240201', '0'),"
          " ('V1', 'A01', 'C1', 'X1', '白', '0', '20240511', 1, 117000, '20240201', '0'),"
          " ('V2', 'A01', 'C1', 'X1', '白', '0', '20240510', 1, 58500, '20240210', '0'),"
          " ('V2', 'A01', 'C1', 'X1', '白', '0', '20240511', 1, 58500, '20240210', '1'),"
          " ('V3', 'A01', 'C1', 'X1', '白', '3', '20240511', 2, 11700, '', '0'),"
          " ('V4', 'A01', 'C1', 'X1', '白', '0', '20240511', 1, 1, '20230101', '2'),"
          " ('V5', 'A01', 'C1', 'X1', '白', '0', '20240511', 1, 1, '20230101', null);");
    call("exec sp_jxsjxcrb '20240510', '20240511', 'A01', '', '', '', '', 'cx', '1'");
    // Stock is (117000 + 58500) / 1.17 = 150000 on both days. Amounts are multiplied by the row's
    // count: V3 has 2 at 11700, so 23400 / 1.17 = 20000 in transit. V4 and V5 would otherwise add
    // to the stock and old counts of the 11th.
    EXPECT_EQ(rows("select 日期, 库存量, cast(不含税库存金额 as integer), 三个月以上库存数量, "
                   "cast(三个以上不含税库存金额 as integer), 在途量, cast(不含税在途金额 as integer) from jxsjxcrb "
                   "order by 日期"),
              U("20240510|2|150000|1|100000|0|0,20240511|2|150000|2|150000|2|20000"));
    // With '0' at the end there is one row for the window and its date is empty. The stock is not
    // added up over the days, which would give 4, but taken from the 11th.
    call("exec sp_jxsjxcrb '20240510', '20240511', 'A01', '', '', '', '', 'cx', '0'");
    EXPECT_EQ(rows("select 日期, 库存量, 三个月以上库存数量, 在途量 from jxsjxcrb"), U("|2|2|2"));
}

// The snapshot sums per group and day: a count left empty counts as 0, a receiving day that
// is not a whole day never marks a car old, the groups of the series and of the model keep their own
// rows, and a dealer or colour given leaves the other snapshots out.
TEST_P(SalesControl, StockFlowSnapshotSumsPerGroup) {
    // The price list knows only A01's X1, so the rows for X2 and for B02 must come from the
    // snapshots alone. V2 has a price of 0 and V3 a receiving day of seven digits; V6 has no
    // count.
    given("insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"
          "insert into pzjg (wlh, jxsh, cx, xh, ys, zt) values ('W1', 'A01', 'C1', 'X1', '白', '1');"
          "delete from jxs_clkc_day;"
          "insert into jxs_clkc_day (dph, jxsh, cx, xh, ys, zt, rq, sl, jj, rkrq, htzt) values"
          " ('V1', 'A01', 'C1', 'X1', '白', '0', '20240510', 1, 117000, '20240101', '0'),"
          " ('V2', 'A01', 'C1', 'X2', '黑', '0', '20240510', 1, 0, '20240101', '0'),"
          " ('V3', 'A01', 'C1', 'X2', '白', '0', '20240510', 1, 117000, '2024010', '1'),"
          " ('V4', 'A01', 'C1', 'X1', '白', '3', '20240510', 1, 11700, '20240101', '0'),"
          " ('V6', 'A01', 'C1', 'X2', '白', '0', '20240510', null, 117000, '20240101', '0'),"
          " ('V5', 'B02', 'C1', 'X1', '白', '0', '20240510', 1, 117000, '20240101', '0');");
    // By series, A01 has V1, V2 and V3 in stock: 3 cars worth (117000 + 0 + 117000) / 1.17 =
    // 200000. V1 and V2 are old, worth 100000 together. V6 adds neither a car nor an amount. By
    // model, the same figures split into X1 with V1 and X2 with V2 and V3; the colour 黑 leaves V2
    // alone.
    const struct {
        const char* call;
        const char* model; // the model column, or none when grouped by series
        const char* expected; // dealer, model, stock, its amount, old, their amount, in transit
    } cases[] = {
        {"exec sp_jxsjxcrb '20240510', '20240510', '', '', '', '', '', 'cx', '1'", "''",
         "A01||3|200000|2|100000|1,B02||1|100000|1|100000|0"},
        {"exec sp_jxsjxcrb '20240510', '20240510', 'A01', '', '', '', '', 'xh', '1'", "型号",
         "A01|X1|1|100000|1|100000|1,A01|X2|2|100000|1|0|0"},
        {"exec sp_jxsjxcrb '20240510', '20240510', 'A01', '', '', '', '黑', 'xh', '0'", "型号", "A01|X2|1|0|1|0|0"},
    };
    for (const auto& c : cases) {
        call(c.call);
        // %1 takes the model column, or an empty literal where the report is grouped by series, so
        // the cases share one row shape. Sorting by position works for either. The condition drops
        // groups that have no stock and nothing in transit.
        EXPECT_EQ(queryRows(ts, U("select 经销商号, %1, 库存量, cast(不含税库存金额 as integer), 三个月以上库存数量, "
                         "cast(三个以上不含税库存金额 as integer), 在途量 from jxsjxcrb where 库存量 <> 0 or "
                         "不含税库存金额 <> 0 or 在途量 <> 0 order by 1, 2")
                           .arg(U(c.model))),
                  U(c.expected))
            << c.call;
    }
}

// Runs the suite once per database backend, which is why the expected texts above must not depend
// on one backend's way of printing.
TARVIK_ON_EVERY_BACKEND(SalesControl);

} // namespace
