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

TARVIK_ON_EVERY_BACKEND(PlanProcedures);

} // namespace
