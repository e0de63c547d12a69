// The head office's daily counting functions: deliveries, prospects and closing rate of one dealer
// or of all dealers, for a day or a month.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class TrafficFunctions : public ProcedureTest {
  protected:
    void SetUp() override {
        // A01: 7 prospects and 3 deliveries on the 3rd, 2 deliveries without prospects on the 4th;
        // A02: 1 prospect and 1 delivery on the 3rd, one prospect in April.
        QString sql;
        for (int i = 1; i <= 7; ++i)
            sql += U("insert into jxs_gkjd (jxsh, zyh, jqrq) values ('A01', 'G%1', '20240503');").arg(i);
        sql += U("insert into jxs_gkjd (jxsh, zyh, jqrq) values ('A02', 'G8', '20240503'), "
                 "('A02', 'G9', '20240403');"
                 "insert into khda (dph, jxsh, jdrq) values ('V1', 'A01', '20240503'), "
                 "('V2', 'A01', '20240503'), ('V3', 'A01', '20240503'), ('V4', 'A01', '20240504'), "
                 "('V5', 'A01', '20240504'), ('V6', 'A02', '20240503');");
        ts.exec(sql);
    }
};

TEST_P(TrafficFunctions, CountsOfADayAndOfAMonth) {
    const struct {
        const char* call;
        int value;
    } cases[] = {
        {"exec f_klhz_xl 'A01', '2024', '05', '3'", 3},
        {"exec f_klhz_xl 'A01', '2024', '05', '03'", 3},
        {"exec f_klhz_xl 'A01 ', '2024', '05', '4'", 2},
        {"exec f_klhz_xl '', '2024', '05', '3'", 4},
        {"exec f_klhz_xl '  ', '2024', '05', '3'", 4},
        {"exec f_klhz_xl_hj 'A01', '2024', '05'", 5},
        {"exec f_klhz_xl_hj '', '2024', '05'", 6},
        {"exec f_klhz_xl_hj 'A01', '2024', '04'", 0},
        {"exec f_klhz_lcs 'A01', '2024', '05', '3'", 7},
        {"exec f_klhz_lcs '', '2024', '05', '3'", 8},
        {"exec f_klhz_lcs 'A02', '2024', '04', '3'", 1},
        {"exec f_klhz_lcs_hj 'A02', '2024', '05'", 1},
        {"exec f_klhz_lcs_hj '', '2024', '04'", 1},
        // Closing rate: 3 × 100 / 7 cut to 42; no prospects on the 4th gives 0.
        {"exec f_klhz_cjl 'A01', '2024', '05', '3'", 42},
        {"exec f_klhz_cjl 'A01', '2024', '05', '4'", 0},
        {"exec f_klhz_cjl '', '2024', '05', '3'", 50},
        {"exec f_klhz_cjl_hj 'A01', '2024', '05'", 71},
        {"exec f_klhz_cjl_hj 'A02', '2024', '04'", 0},
        {"exec f_klhz_cjl_hj '', '2024', '06'", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const QString a = answer(c.call);
        EXPECT_EQ(a.section(QLatin1Char('\n'), 1), QString::number(c.value));
        EXPECT_EQ(a.section(QLatin1Char('\n'), 0, 0), U(c.call).section(QLatin1Char(' '), 1, 1));
    }
}

TEST_P(TrafficFunctions, AYearMonthOrDayThatIsNoneIsRefused) {
    for (const char* c :
         {"exec f_klhz_xl 'A01', '24', '05', '3'", "exec f_klhz_xl_hj 'A01', '2024', '5'",
          "exec f_klhz_cjl 'A01', '2024', '05', 'x'", "exec f_klhz_lcs 'A01', '2024', '05', '-1'"}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(refusal(c), U("统计年月或天数无效"));
    }
}

TARVIK_ON_EVERY_BACKEND(TrafficFunctions);

} // namespace
