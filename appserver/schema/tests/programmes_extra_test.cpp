// The plan families' procedures: a plan deleted with its items and media, the dealer's running plan
// numbers.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class PlanProcedures : public ProcedureTest {
  protected:
    void SetUp() override {
        given("insert into jxs_xzcxml (zyh, jxsh, zt) values ('P1', 'A01', '1'), ('P2', 'A01', '2'),"
              " ('P3', 'A01', null), ('P4', 'A01', '0');"
              "insert into jxs_xzcxxmnr (zyh, bh, xmmc) values ('P1', 1, 'a'), ('P1', 2, 'b'), ('P2', 1, 'c');"
              "insert into jxs_xzcxmtnr (zyh, bh, mtmc) values ('P1', 1, 'm'), ('P2', 1, 'n');"
              "insert into jxs_ewcxml (zyh, jxsh, zt) values ('P1', 'A01', '1');"
              "insert into jxs_ewcxxmnr (zyh, bh, xmmc) values ('P1', 1, 'x');");
    }
};

TEST_P(PlanProcedures, APlanGoesWithItsItemsAndMediaWhileNobodyReviewedIt) {
    call("exec wx_xzcxml_del 'P1'");
    EXPECT_EQ(rows("select zyh from jxs_xzcxml order by zyh"), U("P2,P3,P4"));
    EXPECT_EQ(rows("select zyh, bh from jxs_xzcxxmnr order by zyh, bh"), U("P2|1"));
    EXPECT_EQ(rows("select zyh from jxs_xzcxmtnr"), U("P2"));
    // The other family's plan of the same number stays.
    EXPECT_EQ(rows("select zyh from jxs_ewcxml"), U("P1"));
    EXPECT_EQ(rows("select zyh from jxs_ewcxxmnr"), U("P1"));
    // No status or "0" deletes too; a missing plan deletes nothing and is no error.
    call("exec wx_xzcxml_del 'P3'");
    call("exec wx_xzcxml_del 'P4'");
    call("exec wx_xzcxml_del 'P9'");
    EXPECT_EQ(rows("select zyh from jxs_xzcxml"), U("P2"));
}

TEST_P(PlanProcedures, AReviewedPlanIsRefusedAndKeepsEverything) {
    EXPECT_EQ(refusal("exec wx_xzcxml_del 'P2'"), U("该计划已经审核，不能删除。"));
    EXPECT_EQ(rows("select zyh from jxs_xzcxml order by zyh"), U("P1,P2,P3,P4"));
    EXPECT_EQ(rows("select count(*) from jxs_xzcxxmnr where zyh = 'P2'"), U("1"));
    for (const char* family : {"ewcx", "encx", "zxcx", "kycx", "yccx"})
        EXPECT_EQ(refusal(QStringLiteral("exec wx_%1ml_del 'none'").arg(QLatin1String(family)).toUtf8().constData()),
                  QString())
            << family;
}

TEST_P(PlanProcedures, TheRunningNumberFollowsTheHighestOfTheDealersMonth) {
    given("insert into jxs_kycxml (zyh, jxsh, jxszyh) values ('K1', '100001', '10000KY26120007'),"
          " ('K2', '100001', '10000KY26110020'), ('K3', '200001', '20000KY26120050'),"
          " ('K4', '100001', '10000KY2612abc');");
    const struct {
        const char* call;
        const char* number;
    } cases[] = {
        {"exec sp_getjxszyh 'jxs_kycxml', '100001', '2612'", "0008"},
        {"exec sp_getjxszyh 'jxs_kycxml', '100001', '2612'", "0009"}, // reserved: never twice
        {"exec sp_getjxszyh 'jxs_kycxml', '100001', '2611'", "0021"},
        {"exec sp_getjxszyh 'jxs_kycxml', '200001', '2612'", "0051"},
        {"exec sp_getjxszyh 'jxs_ewcxml', '100001', '2612'", "0001"},
        {"exec sp_getjxszyh 'jxs_xzcxml', '100001', '2612'", "0001"}, // same letters, own table
        {"exec sp_getjxszyh 'JXS_EWCXML', '100001', '2612'", "0002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(answer(c.call), U("jxszyh\n") + U(c.number));
    }
    EXPECT_FALSE(refusal("exec sp_getjxszyh 'jxs_yccxml', '100001', '2612'").isEmpty());
    EXPECT_FALSE(refusal("exec sp_getjxszyh 'xsht', '100001', '2612'").isEmpty());
    EXPECT_FALSE(refusal("exec sp_getjxszyh 'jxs_kycxml', '100001', '202612'").isEmpty());
}

// Item and media lines: the procedure draws a new line's number inside its transaction (gaps stay,
// the highest number is reused once freed), writes what the boxes showed and keeps the plan's amounts.
TEST_P(PlanProcedures, LinesAreNumberedInsideTheSaveAndThePlanAmountsFollow) {
    given("insert into jxs_kycxml (zyh, jxsh, zt) values ('K1', 'A01', '1');");
    const char* item = "exec wx_kycxxm 'K1', 0, '展架', '门口', '850', '', '1', '20261220', '20261231', '套', '2', "
                       "'1000', '85', '物料费用', ''";
    call(item);
    call(item);
    call(item);
    EXPECT_EQ(rows("select bh, xmmc, fy, klj, zk, fylx from jxs_kycxxmnr order by bh"),
              U("1|展架|850|1000|85|物料费用,2|展架|850|1000|85|物料费用,3|展架|850|1000|85|物料费用"));
    call("exec wx_kycxxmdel 'K1', 2");
    EXPECT_EQ(answer(item), U("bh\n4"));
    call("exec wx_kycxxmdel 'K1', 4");
    EXPECT_EQ(answer(item), U("bh\n4"));
    // A changed line keeps its number; the flag "2" updates it.
    call("exec wx_kycxxm 'K1', 1, '展架', '门口', '500', '改', '2', '20261220', '20261231', '套', '2', '1000', '50', "
         "'物料费用', ''");
    EXPECT_EQ(rows("select bh, fy, memo from jxs_kycxxmnr order by bh"), U("1|500|改,3|850|,4|850|"));
    // Media: 17 arguments, the flag last, the sixth the vehicle model in this family.
    call("exec wx_kycxmt 'K1', 0, '都市快报', '20261220', '20261225', 'S5', 'A叠', '半版', '4', '开业', '2000', '50', "
         "'1000', '', '广告费用', '报纸', '1'");
    EXPECT_EQ(rows("select bh, mtmc, xh, sj, gglx from jxs_kycxmtnr"), U("1|都市快报|S5|1000|报纸"));
    EXPECT_EQ(rows("select xmfy, mtfy, hjfy from jxs_kycxml"), U("2200|1000|3200"));
    call("exec wx_kycxmtdel 'K1', 1");
    EXPECT_EQ(rows("select xmfy, mtfy, hjfy from jxs_kycxml"), U("2200|0|2200"));
}

TEST_P(PlanProcedures, EachFamilyTakesItsOwnArgumentsAndAPassedPlanIsLocked) {
    given("insert into jxs_ewcxml (zyh, jxsh, zt) values ('E1', 'A01', '1');"
          "insert into jxs_encxml (zyh, jxsh, zt, shzt) values ('N1', 'A01', '3', '1');");
    // The promotion item's department and budget type come after the execution time.
    call("exec wx_ewcxxm 'E1', 0, '场地', '广场', '100', '', '1', '20261220', '20261231', '', '', '100', '100', "
         "'活动费用', '', '周末', '销售', '预算追加'");
    EXPECT_EQ(rows("select bh, zxsj, bm, yslb from jxs_ewcxxmnr where zyh = 'E1'"), U("1|周末|销售|预算追加"));
    call("exec wx_ewcxmt 'E1', 0, '晚报', '20261220', '20261225', '周五', 'A叠', '半版', '4', '主题', '2000', '50', "
         "'1000', '', '广告费用', '报纸', '1'");
    EXPECT_EQ(rows("select zxsj from jxs_ewcxmtnr where zyh = 'E1'"), U("周五"));
    const char* refused[] = {
        // 15 arguments where the family takes 18, 16 where media take 17.
        "exec wx_ewcxxm 'E1', 0, 'a', 'b', '1', '', '1', '', '', '', '', '1', '1', '', ''",
        "exec wx_ewcxmt 'E1', 0, 'a', '', '', '', '', '', '', '', '1', '1', '1', '', '', ''",
        // A flag other than 1 and 2, a price that is no number, a plan that is not there.
        "exec wx_ewcxxm 'E1', 0, 'a', 'b', '1', '', '3', '', '', '', '', '1', '1', '', '', '', '', ''",
        "exec wx_ewcxxm 'E1', 0, 'a', 'b', 'x1', '', '1', '', '', '', '', '1', '1', '', '', '', '', ''",
        "exec wx_ewcxxm 'E9', 0, 'a', 'b', '1', '', '1', '', '', '', '', '1', '1', '', '', '', '', ''",
        // The passed plan's lines are locked.
        "exec wx_encxmt 'N1', 0, 'a', '', '', '', '', '', '', '', '1', '1', '1', '', '', '', '1'",
        "exec wx_encxmtdel 'N1', 1",
    };
    for (const char* c : refused) {
        EXPECT_FALSE(refusal(c).isEmpty()) << c;
        EXPECT_EQ(rows("select count(*) from jxs_ewcxxmnr where zyh = 'E1'"), U("1")) << c;
    }
    EXPECT_EQ(rows("select count(*) from jxs_encxmtnr"), U("0"));
}

// The advertising of a month per type: entries, cost, the prospects who named the type as their source
// and those who bought, the cost per prospect; another dealer's and month's rows stay out.
TEST_P(PlanProcedures, TheQualityOfAMonthsAdvertising) {
    given("insert into ggcb (jxsh, zyh, rq, gglx, ggfy) values ('A01', 'C1', '20261203', '报纸', 3000.5), "
          "('A01', 'C2', '20261210', '报纸', 1000), ('A01', 'C3', '20261210', '电视', 500), "
          "('A01', 'C4', '20261110', '报纸', 9000), ('B02', 'C5', '20261210', '报纸', 9000);"
          "insert into jxs_gkjd (jxsh, zyh, jqrq, xxly, zhjg) values ('A01', 'K1', '20261201', '报纸', '已成交'), "
          "('A01', 'K2', '20261202', '报纸', '待定'), ('A01', 'K3', '20261105', '报纸', '已成交'), "
          "('B02', 'K4', '20261201', '报纸', '已成交');");
    EXPECT_EQ(answer("exec SP_ggzlpg 'jxs', 'X01', '', '', 'A01', '202612'"),
              U("gglx|tfcs|ggfy|jks|cjs|dwjkcb\n报纸|2|4000.5|2|1|2000.25\n电视|1|500|0|0|"));
    EXPECT_FALSE(refusal("exec SP_ggzlpg 'jxs', 'X01', '', '', 'A01', '2026'").isEmpty());
}

TARVIK_ON_EVERY_BACKEND(PlanProcedures);

} // namespace
