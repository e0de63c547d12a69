// The head office's daily traffic summary: closing rate, prospects and deliveries per day.
#include "appserver/procedures/dailytraffic.h"
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// The fraction is dropped, not rounded: 3 of 7 is 42.86 and gives 42, 2 of 3 is 66.67 and gives
// 66. The rate is not capped at 100, as 9 deliveries on 4 prospects show.
TEST(ClosingRate, CutToAWholeNumberAndZeroWithoutProspects) {
    EXPECT_EQ(closingRate(3, 7), 42);
    EXPECT_EQ(closingRate(2, 3), 66);
    EXPECT_EQ(closingRate(5, 0), 0);
    EXPECT_EQ(closingRate(0, 4), 0);
    EXPECT_EQ(closingRate(9, 4), 225);
}

// The three procedures share one answer form: a heading line, then rows with the month's total
// ahead of one column per day asked for.
class DailyClosingRate : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        QString sql =
            S("insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('A02', '二店'), ('A03', '三店');"
              "insert into jxssqk (jxsh, xsgsdm, fxc) values ('A01', 'X', '华东'), ('A02', 'X', '华北'), "
              "('A03', 'X', '华东');");
        // A01: 7 prospects and 3 archives on the 3rd, 2 archives without prospects on the 4th, one
        // prospect on the 10th; A02 only in another month; A03 one prospect on the 1st.
        for (int i = 1; i <= 7; ++i)
            sql += S("insert into jxs_gkjd (jxsh, zyh, jqrq) values ('A01', 'G%1', '20240503');").arg(i);
        // G8 on the 10th lies beyond the day columns asked for below and so tells a total of the
        // whole month from a sum of the columns. V6 is a delivery of A02 in a month in which it
        // has no prospect.
        sql += S(
            "insert into jxs_gkjd (jxsh, zyh, jqrq) values ('A01', 'G8', '20240510'), "
            "('A02', 'G9', '20240403'), ('A03', 'G10', '20240501');"
            "insert into khda (dph, jxsh, jdrq) values ('V1', 'A01', '20240503'), ('V2', 'A01', '20240503'), "
            "('V3', 'A01', '20240503'), ('V4', 'A01', '20240504'), ('V5', 'A01', '20240504'), "
            "('V6', 'A02', '20240503');");
        ts.exec(sql);
    }
    // The procedure name is filled in before the arguments are appended, so a percent sign in them
    // would not be taken for a placeholder.
    QString call(const char* args, const char* procedure = "sp_klhz_cjl") {
        const DataPacket p = conn->getRecords(S("dsp_tmp"), S("exec %1 ").arg(S(procedure)) + S(args), {});
        return answerText(p);
    }
    // Declared before the connection made from it, so that the connection is destroyed first.
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

// A01's total is 5 archives on 8 prospects, 62.5 cut to 62, and not the sum or mean of the days.
// The 3rd has 3 on 7, the 4th has archives but no prospect and shows 0.
TEST_P(DailyClosingRate, RatesPerDealerAndDay) {
    // A02 is left out: a delivery in May without a prospect in May makes no row.
    EXPECT_EQ(call("'', '2024', '05', 4"), S("事业部|经销商号|经销商简称|合计|1日|2日|3日|4日\n"
                                             "华东|A01|一店|62|0|0|42|0\n"
                                             "华东|A03|三店|0|0|0|0|0"));
    // The month may be given with one digit. A02 has its prospect in April and no archive, hence a
    // row of zeros.
    EXPECT_EQ(call("'A02', '2024', '4', 3"),
              S("事业部|经销商号|经销商简称|合计|1日|2日|3日\n华北|A02|二店|0|0|0|0"));
    // No days asked for leaves the heading without day columns.
    EXPECT_EQ(call("'A02', '2024', '05', 0"), S("事业部|经销商号|经销商简称|合计"));
    // A two-digit year and a day count above 31 are refused.
    EXPECT_THROW(call("'', '24', '05', 3"), Error);
    EXPECT_THROW(call("'', '2024', '05', 32"), Error);
}

// Prospects and deliveries of the month per division or per dealer, narrowed by division, brand and
// dealer where given.
TEST_P(DailyClosingRate, CountsPerDivisionOrDealerAndDay) {
    // The archives are seeded without xsgsdm; for the delivery counts they get the X of their
    // dealers.
    ts.exec(S("update jxsk set cp = '甲' where jxsh = 'A01'; update jxsk set cp = '乙' where jxsh <> 'A01';"
              "update khda set xsgsdm = 'X';"));
    // With 'jxs' the rows are per dealer, with an empty first argument per division, where 华东 adds
    // A01's 8 and A03's 1 to 9. Totals again cover the whole month, so one day asked for still
    // shows 8. A dealer or division without a count is absent, not listed with 0: brand 乙 has A02
    // and A03, but only A02 delivered.
    const struct {
        const char* procedure;
        const char* args;
        const char* result;
    } cases[] = {
        {"sp_klhz_lcs", "'jxs', '', '', '', '2024', '05', 4",
         "事业部|经销商号|经销商简称|合计|1日|2日|3日|4日\n华东|A01|一店|8|0|0|7|0\n华东|A03|三店|1|1|0|0|0"},
        {"sp_klhz_lcs", "'', '华东', '', '', '2024', '5', 3", "事业部|合计|1日|2日|3日\n华东|9|1|0|7"},
        {"sp_klhz_lcs", "'jxs', '', '甲', '', '2024', '05', 1",
         "事业部|经销商号|经销商简称|合计|1日\n华东|A01|一店|8|0"},
        {"sp_klhz_lcs", "'', '华北', '', '', '2024', '05', 1", "事业部|合计|1日"},
        {"sp_klhz_xl", "'jxs', '', '', 'A01', '2024', '05', 4",
         "事业部|经销商号|经销商简称|合计|1日|2日|3日|4日\n华东|A01|一店|5|0|0|3|2"},
        {"sp_klhz_xl", "'', '', '乙', '', '2024', '05', 3", "事业部|合计|1日|2日|3日\n华北|1|0|0|1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(call(c.args, c.procedure), S(c.result));
    }
    // A month with a trailing letter is refused rather than read as far as its digits go.
    EXPECT_THROW(call("'jxs', '', '', '', '2024', '13x', 3", "sp_klhz_lcs"), Error);
}

TARVIK_ON_EVERY_BACKEND(DailyClosingRate);

} // namespace
