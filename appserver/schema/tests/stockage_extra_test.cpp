// The head office's stock by age per dealer and per division, with this month's sales.
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/datapacket.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// Checks two stock-age reports against one fixed stock, comparing the complete answer as text: the
// heading, then each row on a new line with fields parted by bars. SetUp fills the tables before
// each test, and call() runs a procedure over the connection and flattens its answer. The
// connection comes from the server object, so the server must be declared first and is destroyed
// last.
class StockAge : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        // Today is 2024-05-17: V1 is 2 days old, V2 40, V3 100; V4 has no receiving date; B02 holds V5.
        ts.exec(S(
            "insert into jxsk (jxsh, jxsjc, fxc, cp) values ('A01', '一店', '华东', '甲'),"
            " ('B02', '二店', '华北', '乙');"
            "insert into KLTS (FA, TS2, TS) values ('1-30天', 0, 30), ('31-90天', 31, 90), ('90天以上', 91, "
            "9999);"
            "insert into jxs_clkc (dph, jxsh, cx, ysrksj) values ('V1', 'A01', '轿车X', '20240515080000'),"
            " ('V2', 'A01', '轿车Y', '20240407'), ('V3', 'A01', 'SUV', '20240208'), ('V4', 'A01', 'SUV', ''),"
            " ('V5', 'B02', '轿车X', '20240517');"
            "insert into khda (dph, jxsh, jdrq, xsgsdm) values ('S1', 'A01', '20240503', 'X'),"
            " ('S2', 'A01', '20240420', 'X');"
            "insert into jxssqk (jxsh, xsgsdm, fxc) values ('A01', 'X', '华东');"));
    }
    QString call(const char* procedure, const char* args) {
        const DataPacket p = conn->getRecords(S("dsp_tmp"), S("exec %1 %2").arg(S(procedure), S(args)), {});
        return answerText(p);
    }
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

TEST_P(StockAge, PerDealerWithTheLastFilterGiven) {
    const char* head = "经销商号|经销商简称|库存总数|1-30天|31-90天|90天以上|本月销售|月周转率%";
    // V4 has no receiving date, so it counts in the total but in no age band: A01 shows 4 against
    // 1+1+1. Only S1 was sold in May, hence 1/4 = 25%. The model filter narrows stock but not
    // sales, so 轿车 gives 1/2 = 50%. The unknown dealer C03 yields the heading alone, which is why
    // each row brings its own newline.
    const struct {
        const char* args;
        const char* rows;
    } cases[] = {
        {"'', '', '', ''", "\nA01|一店|4|1|1|1|1|25\nB02|二店|1|1|0|0|0|0"},
        {"'', '', '', '轿车'", "\nA01|一店|2|1|1|0|1|50\nB02|二店|1|1|0|0|0|0"},
        {"'', '', 'B02', '轿车'", "\nB02|二店|1|1|0|0|0|0"}, // the dealer list replaces the model
        {"'华东', '乙', '', ''", "\nB02|二店|1|1|0|0|0|0"},  // the brand replaces the division
        {"'', '', 'A01,C03', ''", "\nA01|一店|4|1|1|1|1|25"},
        {"'', '', 'C03', ''", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(call("sp_KLJGTJ_ZB", c.args), S(head) + S(c.rows));
    }
}

TEST_P(StockAge, PerDivisionIgnoresTheDealerList) {
    // B02 in the dealer argument has no effect, while SUV still filters: V3 and V4 remain, giving
    // 1/2 = 50%.
    EXPECT_EQ(call("sp_KLJGTJ_FXC", "'', '', 'B02', 'SUV'"),
              S("事业部|库存总数|1-30天|31-90天|90天以上|本月销售|月周转率%\n华东|2|0|0|1|1|50"));
}

TARVIK_ON_EVERY_BACKEND(StockAge);

} // namespace
