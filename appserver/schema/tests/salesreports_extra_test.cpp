// Contracts per salesperson, return-visit scores, the daily sales report of receipts and the defeat
// reasons of a month.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// Runs stored report procedures against a few hand-made rows and compares the whole answer, column
// heads included, as text with "|" between fields and a line feed between rows. Each test first
// fills its tables with given(), then calls the procedures with different filters over those same
// rows, so a changed row shifts several expectations at once. Many rows exist to be left out:
// another dealer, another month or a state the report skips.
class SalesReports : public ProcedureTest {};

// The total row stands last, also below a supplier whose name sorts after "总计".
TEST_P(SalesReports, ContractsPerOutletAndSalesperson) {
    // H5 (zt 5) and H6 (dealer B02) must count nowhere, and their salespeople 王 and 赵 get no
    // column. H1 has an empty outlet and H3 a null salesperson, which become the heads 总店 and 空.
    given("insert into xsht (htbh, jxsh, zt, qyrq, kprq, fph, ghdw, cx, xh, clys, fgsh, fgsjc, xsy) values"
          " ('H1', 'A01', '1', '20240501', '20240510', 'F1', '一汽', '轿车', 'X1', '红', '', null, '张'),"
          " ('H2', 'A01', '2', '20240502', '20240511', '延迟开票', '一汽', '轿车', 'X1', '红', 'F1', '东店', "
          "'李'),"
          " ('H3', 'A01', '4', '20240503', '20240512', 'F3', '一汽', '轿车', 'X2', '白', 'F1', '东店', null),"
          " ('H4', 'A01', '1', '20240420', '', '', null, 'SUV', 'S1', '黑', '', '', '张'),"
          " ('H5', 'A01', '5', '20240504', '', '', '一汽', '轿车', 'X1', '红', '', '', '王'),"
          " ('H6', 'B02', '1', '20240505', '', '', '一汽', '轿车', 'X1', '红', '', '', '赵'),"
          " ('H7', 'A01', '1', '20240506', '', '', '郑州', '轿车', 'X3', '蓝', '', '', '张');");
    // An outlet and its salesperson form one column whose name itself holds a "|", so the head
    // splits into 14 parts while a row has 11 values.
    const char* head =
        "供货单位|车系|型号|颜色|总店|张|东店|李|东店|空|小计|型号合计|车系合计|供货单位合计\n";
    // The last three totals repeat on each row of their group: X1 has 2 contracts and X2 has 1, so
    // both rows show 3 for the series and the supplier.
    EXPECT_EQ(
        answer("exec sp_xsht_fgs_xsy 'qyrq', '20240501', '20240531', 'A01', '', '', '', '', '', '', ''"),
        U(head) + U("一汽|轿车|X1|红|1|1|0|2|2|3|3\n一汽|轿车|X2|白|0|0|1|1|1|3|3\n郑州|轿车|X3|蓝|1|0|0|1|1|1|1\n"
                    "总计||||2|1|1|4|4|4|4"));
    // The invoice date leaves out contracts invoiced later ("延迟开票").
    EXPECT_EQ(
        answer("exec sp_xsht_fgs_xsy 'kprq', '20240501', '20240531', 'A01', '', '', '', '', '', '', ''"),
        U(head) + U("一汽|轿车|X1|红|1|0|0|1|1|2|2\n一汽|轿车|X2|白|0|0|1|1|1|2|2\n总计||||1|0|1|2|2|2|2"));
    // No date: every open contract; the model narrows; the outlet narrows the columns too.
    EXPECT_EQ(answer("exec sp_xsht_fgs_xsy '', '', '', 'A01', '', '', 'X1', '', '', '', ''"),
              U(head) + U("一汽|轿车|X1|红|1|1|0|2|2|2|2\n总计||||1|1|0|2|2|2|2"));
    // Outlet F1 leaves H2 and H3, and the 总店 column disappears. A date or model filter keeps such
    // a column and fills it with 0.
    EXPECT_EQ(answer("exec sp_xsht_fgs_xsy '', '', '', 'A01', 'F1', '', '', '', '', '', ''"),
              U("供货单位|车系|型号|颜色|东店|李|东店|空|小计|型号合计|车系合计|供货单位合计\n"
                "一汽|轿车|X1|红|1|0|1|1|2|2\n一汽|轿车|X2|白|0|1|1|1|2|2\n总计||||1|1|2|2|2|2"));
}

TEST_P(SalesReports, ReturnVisitScoresPerSalesperson) {
    // D4 falls outside the month and D5 belongs to another dealer. D3 has no questionnaire type
    // and no answers, so it counts as a call but not as a success.
    given(
        "insert into wjwh (wjlx, bh, jxsh, qz) values ('A', '01', '', 40), ('A', '02', '', 60), ('B', '01', "
        "'x', 5);"
        "insert into khhf (dph, hflx, jxsh, xsy, hfrq, zf, wjlx) values"
        " ('D1', '首次', 'A01', '张', '20240510', 90, 'A'), ('D2', '首次', 'A01', '张', '20240511', 70, 'A'),"
        " ('D3', '首次', 'A01', '李', '20240512', 50, ''), ('D4', '首次', 'A01', '王', '20240401', 10, 'A'),"
        " ('D5', '首次', 'B02', '赵', '20240512', 10, 'A');"
        "insert into hfwj (dph, hflx, wjlx, bh, zzdf) values ('D1', '首次', 'A', '01', 100),"
        " ('D1', '首次', 'A', '02', 60), ('D2', '首次', 'A', '01', 80), ('D4', '首次', 'A', '01', 1);");
    // 张 scores (100 + 80) / 2 = 90 on question 01, 60 on 02 from D1 alone, and (90 + 70) / 2 = 80
    // in total. The success rate drops its fraction: 2 of 3 gives 66. The weight 45 is 40 + 5,
    // across both questionnaire types.
    EXPECT_EQ(answer("exec sp_khhf_xsy 'A01', '20240501', '20240531'"),
              U("销售员|实际电访总数|成功数|回访成功率|01|02|总得分\n"
                "权重|0|0|0|45|60|0\n"
                "张|2|2|100|90|60|80\n"
                "李|1|0|0|||\n"
                "合计|3|2|66|90|60|80\n"
                "平均|0|0|0|75|50|0"));
}

TEST_P(SalesReports, DailySalesOfReceiptsByPaymentWay) {
    // S6 has zt 0 and H2 has zt 5, so neither the 9999 nor the 7777 may appear in a sum.
    given("insert into xsht (htbh, jxsh, zt, kpmc, fph, cx, xh, dph, ck, ygck, yhje, xsy) values"
          " ('H1', 'A01', '2', '王先生', 'F1', '轿车', 'X1', 'V1', 99500, 98000, 2000, '张'),"
          " ('H2', 'A01', '5', '李先生', 'F2', '轿车', 'X1', 'V2', 100000, 97000, 3000, '李');"
          "insert into htsk (zyh, jxsh, fgsh, htbh, fksj, fkr, fklb, fkfs, je, zcje, zt, skr) values"
          " ('S1', 'A01', '', 'H1', '20240510090000', '王', '车款', '现金', 50000, 0, '1', 'x'),"
          " ('S2', 'A01', '', 'H1', '20240511090000', '王', '车款', '刷卡', 48000, 1000, '1', 'x'),"
          " ('S3', 'A01', '', 'H1', '20240511100000', '王', '装潢款', '现金', 3000, 0, '1', 'x'),"
          " ('S4', 'A01', '', 'H1', '20240512100000', '王', '上牌费', '刷卡', 500, 0, '1', 'x'),"
          " ('S5', 'A01', '', 'H1', '20240512110000', '王', '贷款手续费', '现金', 800, 0, '1', 'x'),"
          " ('S6', 'A01', '', 'H1', '20240512120000', '王', '车款', '现金', 9999, 0, '0', 'x'),"
          " ('S7', 'A01', '', 'H2', '20240512120000', '李', '车款', '转账', 7777, 0, '1', 'x');");
    const char* head =
        "发票抬头|发票号|车型|型号|底盘号|统一指导价|开票金额|限价折扣|装潢|上牌|按揭费|实收金额|刷卡|"
        "现金|转账|合计|销售员\n";
    // The amount due is the invoice price plus the extras: 98000 + 3000 + 500 + 800 = 102300. Card
    // is 48000 - 1000 (zcje) + 500 = 47500, cash 50000 + 3000 + 800 = 53800. The discount is yhje,
    // not the 1500 between the two prices.
    EXPECT_EQ(answer("exec sp_xsrb '', '', '', '', '', '', ''"),
              U(head) +
                  U("王先生|F1|轿车|X1|V1|99500|98000|2000|3000|500|800|102300|47500|53800|0|101300|张"));
    // One day keeps S2 and S3, though their times run past the bare date. Extras outside it fall
    // to 0, while the invoice price stays whole: 98000 + 3000 = 101000.
    EXPECT_EQ(answer("exec sp_xsrb '20240511', '20240511', '', 'A01', '', '', 'V1'"),
              U(head) + U("王先生|F1|轿车|X1|V1|99500|98000|2000|3000|0|0|101000|47000|3000|0|50000|张"));
    // Without a matching row only the heads come back, with no line feed after them, hence
    // trimmed().
    EXPECT_EQ(answer("exec sp_xsrb '', '', '赵', '', '', '', ''"), U(head).trimmed());
}

TEST_P(SalesReports, DefeatReasonsPerDealerAndDivision) {
    // G3 is still undecided and G5 lies in April, so neither counts for May. G2 was lost without a
    // reason and goes under 未知.
    given("insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店'), ('C03', '三店');"
          "insert into jxssqk (jxsh, xsgsdm, fxc, swdb) values ('A01', 'X', '华东', 'S1'), ('B02', 'X', "
          "'华北', 'S2'),"
          " ('C03', 'Y', '华东', 'S1');"
          "insert into b_zbyy (zbyy) values ('价格'), ('服务');"
          "insert into jxs_gkjd (jxsh, zyh, jqrq, zhjg, zbyy) values ('A01', 'G1', '20240503', '已战败', "
          "'价格'),"
          " ('A01', 'G2', '20240504', '已战败', ''), ('A01', 'G3', '20240505', '待定', ''),"
          " ('B02', 'G4', '20240506', '已战败', '价格'), ('B02', 'G5', '20240406', '已战败', '服务'),"
          " ('C03', 'G6', '20240507', '已战败', '服务');");
    EXPECT_EQ(
        answer("exec SP_jxszbfx_jxs 'zb', 'X', '', '', '', '202405'"),
        U("经销商号|经销商简称|合计|价格|服务|未知\nA01|一店|2|1|0|1\nB02|二店|1|1|0|0\n|合计|3|2|0|1"));
    // For a single dealer the label columns are gone, so its row and the total row read the same.
    EXPECT_EQ(answer("exec SP_jxszbfx_jxs 'jxs', '', '', '', 'A01', '202405'"),
              U("合计|价格|服务|未知\n2|1|0|1\n2|1|0|1"));
    // The division gathers dealers of different companies: A01 brings 2 and C03 brings 1.
    EXPECT_EQ(answer("exec SP_jxszbfx_fxc 'zb', '', '华东', '', '', '202405'"),
              U("事业部|合计|价格|服务|未知\n华东|3|1|1|1\n合计|3|1|1|1"));
    EXPECT_EQ(rows("select count(*) from A1"), U("5"));
}

// TEST_P cases run only once they are instantiated, so the suite has to be named here.
TARVIK_ON_EVERY_BACKEND(SalesReports);

} // namespace
