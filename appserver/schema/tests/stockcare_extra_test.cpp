// The care of vehicles in stock: a damaged vehicle sent to repair once.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class StockCare : public ProcedureTest {
  protected:
    void SetUp() override {
        given("insert into jxs_clkc (dph, jxsh, zt) values ('V1', 'A01', '0'), ('V2', 'A01', '1'), ('W1', 'B02', '0');"
              "insert into clmxzk (dph, jxsh, zt) values ('V1', 'A01', '7'), ('V2', 'A01', '7'), ('W1', 'B02', '7');");
    }
};

TEST_P(StockCare, AVehicleSentToRepairIsAFaultVehicleAndIsNotSentTwice) {
    call("exec wx_clsx 'V1'");
    EXPECT_EQ(rows("select dph, coalesce(rtrim(zt), 'null') from jxs_clkc order by dph"), U("V1|,V2|1,W1|0"));
    EXPECT_EQ(rows("select dph, zt from clmxzk order by dph"), U("V1|3,V2|7,W1|7"));
    EXPECT_TRUE(refusal("exec wx_clsx 'V1'").contains(U("此车已经被送修！")));
    EXPECT_TRUE(refusal("exec wx_clsx 'NONE'").contains(U("此车已经被送修！")));
    EXPECT_EQ(rows("select dph, zt from clmxzk order by dph"), U("V1|3,V2|7,W1|7"));
}

TARVIK_ON_EVERY_BACKEND(StockCare);

} // namespace
