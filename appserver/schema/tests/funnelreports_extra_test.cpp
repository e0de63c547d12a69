// The lost prospects of a month by defeat reason under a summary condition, and the month's
// assessment indicators per dealer.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class FunnelReports : public ProcedureTest {
  protected:
    void SetUp() override {
        given("insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"
              "insert into jxssqk (jxsh, xsgsdm, fxc, swdb) values ('A01', 'X', '华东', 'S1'), ('B02', 'X', '华北', 'S2');"
              "insert into b_zbyy (zbyy) values ('价格'), ('服务');"
              "insert into jxs_gkjd (jxsh, zyh, jqrq, zhjg, zbyy, cx, czy) values"
              " ('A01', 'G1', '20240503', '已战败', '价格', 'S5', '甲'), ('A01', 'G2', '20240504', '已战败', '', 'E3', '甲'),"
              " ('A01', 'G3', '20240505', '待定', '', 'S5', '乙'), ('A01', 'G4', '20240506', '已战败', '服务', 'S5', '乙'),"
              " ('A01', 'G5', '20240406', '已战败', '服务', 'S5', '甲'), ('B02', 'G6', '20240507', '已战败', '服务', 'S5', '丙');");
    }
};

TEST_P(FunnelReports, LostProspectsGroupByTheSummaryCondition) {
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        // no condition: per dealer of the codes, with the total
        {"exec SP_jxszbfx1 'jxs', 'X', '华东', 'S1', 'A01', '202405', ''",
         "经销商简称|合计|价格|服务|未知\n一店|3|1|1|1\n合计|3|1|1|1"},
        {"exec SP_jxszbfx1 'jxs', 'X', '华东', 'S1', 'A01', '202405', '车系'",
         "车系|合计|价格|服务|未知\nE3|1|0|0|1\nS5|2|1|1|0\n合计|3|1|1|1"},
        // a group without lost prospects stays with zeros
        {"exec SP_jxszbfx1 'jxs', '', '', '', 'A01', '202405', '销售顾问'",
         "销售顾问|合计|价格|服务|未知\n乙|1|0|1|0\n甲|2|1|0|1\n合计|3|1|1|1"},
        // an unknown class groups by dealer; another month, another dealer
        {"exec SP_jxszbfx1 'jxs', '', '', '', 'A01', '202404', '其他'", "经销商简称|合计|价格|服务|未知\n一店|1|0|1|0\n合计|1|0|1|0"},
        {"exec SP_jxszbfx1 'jxs', '', '', '', 'B02', '202405', '车系'", "车系|合计|价格|服务|未知\nS5|1|0|1|0\n合计|1|0|1|0"},
        {"exec SP_jxszbfx1 'jxs', '', '', '', 'A01', '202312', '车系'", "车系|合计|价格|服务|未知\n合计|0|0|0|0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer(c.call), U(c.answer)) << c.call;
}

TEST_P(FunnelReports, AssessmentIndicatorsOfAMonthAreWrittenAnew) {
    given("insert into jxszb (jxsh, yd, xszb) values ('A01', '202405', 4), ('A01', '202404', 2);"
          "insert into xsht (htbh, jxsh, zt, qyrq, ywlx) values ('H1', 'A01', '4', '20240503', '新车销售'),"
          " ('H2', 'A01', '1', '20240510', '新车销售'), ('H3', 'A01', '2', '20240410', '新车销售'),"
          " ('H4', 'A01', '5', '20240511', '新车销售'), ('H5', 'A01', '1', '20240512', '装潢');"
          "insert into jxsrkml (jxsh, zyh, rkrq) values ('A01', 'R1', '20240502'), ('A01', 'R2', '20240402');"
          "insert into jxsrknr (jxsh, zyh, dph) values ('A01', 'R1', 'V1'), ('A01', 'R2', 'V2'), ('A01', 'R2', 'V3');");
    call("exec SP_jxskhzb '', '', '', 'A01', '202405'");
    call("exec SP_jxskhzb '', '', '', 'A01', '202405'");
    // retail 2 of 4, the year 3 of 6, received 1 of 4 and 3 of 6, stock (the received vehicles) 3 of 4, retail up from 1,
    // receivings down from 2, one of two signed handed over; the other dealer without a target
    EXPECT_EQ(rows("select jxsh, jxsjc, fxc, yzdwcl, nzdwcl, ytcwcl, ntcwcl, kcdbl, xszzl, tczzl, htwcl from jxskhzb "
                   "where yd = '202405' order by jxsh"),
              U("A01|一店|华东|50|50|25|50|75|100|-50|50"));
    call("exec SP_jxskhzb '', '', '', '', '202405'");
    EXPECT_EQ(rows("select jxsh, yzdwcl, kcdbl, htwcl from jxskhzb where yd = '202405' order by jxsh"),
              U("A01|50|75|50,B02|0|0|0"));
    EXPECT_NE(refusal("exec SP_jxskhzb '', '', '', '', '2024'"), QString());
}

TARVIK_ON_EVERY_BACKEND(FunnelReports);

} // namespace
