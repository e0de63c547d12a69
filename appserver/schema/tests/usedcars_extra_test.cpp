// Used-car handover and used-car document numbers.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class UsedCars : public ProcedureTest {
  protected:
    void SetUp() override {
        given(
            "insert into esc_jy (jxsh, zyh, zyh1, dph, zt1, kh_zyh1) values"
            " ('A01', 'J1', 'J1', 'U1', '3', 'K1'), ('A01', 'J2', 'J2', 'U2', '2', 'K2'),"
            " ('A01', 'J3', 'J3', 'U3', '3', 'K3');"
            "insert into esc_jxs_gkjd (jxsh, zyh, zhjg) values ('A01', 'K1', '待定'), ('A01', 'K2', '待定'),"
            " ('A01', 'K3', '待定');"
            "insert into esc_clkc (jxsh, dph, zt) values ('A01', 'U1', '1'), ('A01', 'U2', '1');"
            "insert into esc_clmxzk (jxsh, dph, zt) values ('A01', 'U1', '1'), ('A01', 'U2', '1');");
    }
};

TEST_P(UsedCars, AConfirmedDealHandsItsCarOver) {
    call("exec sp_esc_xsht_htjc 'A01', 'J1', '张三', '20240517', '093000'");
    EXPECT_EQ(rows("select zyh, zhjg from esc_jxs_gkjd order by zyh"), U("K1|已成交,K2|待定,K3|待定"));
    EXPECT_EQ(rows("select zyh, zt1 from esc_jy order by zyh"), U("J1|5,J2|2,J3|3"));
    EXPECT_EQ(rows("select dph from esc_clkc"), U("U2"));
    EXPECT_EQ(rows("select dph, zt from esc_clmxzk order by dph"), U("U1|3,U2|1"));
}

TEST_P(UsedCars, AnUnconfirmedDealOrACarOutOfStockIsRefused) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"exec sp_esc_xsht_htjc 'A01', 'J2', '', '', ''", "此销售单未处理已确认状态！"},
        {"exec sp_esc_xsht_htjc 'A01', 'J9', '', '', ''", "此销售单未处理已确认状态！"},
        {"exec sp_esc_xsht_htjc 'B02', 'J1', '', '', ''", "此销售单未处理已确认状态！"},
        {"exec sp_esc_xsht_htjc 'A01', 'J3', '', '', ''", "库存中不存在此车辆！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(refusal(c.call).contains(U(c.message)));
    }
    EXPECT_EQ(rows("select zt1 from esc_jy order by zyh"), U("3,2,3"));
    EXPECT_EQ(rows("select zhjg from esc_jxs_gkjd where zyh = 'K3'"), U("待定"));
}

TEST_P(UsedCars, DocumentNumbersFollowTheHighestOfTheDealerAndAreReserved) {
    given("insert into esc_jy (jxsh, zyh, zyh1, dph) values ('A01', '2024050007', 'x', 'U7'),"
          " ('B02', '2024050042', 'y', 'U8');"
          "insert into esc_jxs_gkjd_sg (jxsh, zyh) values ('A01', 'G240509999');"
          "insert into esc_jxs_gkjd (jxsh, zyh) values ('A01', 'G240400012');");
    const struct {
        const char* call;
        const char* number;
    } cases[] = {
        {"exec sp_getzyh_esc 'esc_jy', '202405', 'A01', '0'", "2024050008"},
        {"exec sp_getzyh_esc 'esc_jy', '202405', 'A01', '0'", "2024050009"}, // the last one is reserved
        {"exec sp_getzyh_esc 'anything', '202406', 'A01', '0'", "2024060001"},
        {"exec sp_getzyh_esc 'esc_cg_ddml', '20240517', 'B02'", "2024050043"}, // a date; flag "0" by default
        {"exec sp_getzyh_esc 'esc_gkjd_cg', '202405', 'A01', '1'", "G240510000"},
        {"exec sp_getzyh_esc 'esc_gkjd_xs', '20240517', 'A01', '1'", "G240500001"},
        {"exec sp_getzyh_esc 'esc_gkjd_xs', '202404', 'A01', '1'", "G240400013"},
        {"exec sp_getzyh_esc 'esc_jy', '202405', 'A01', '1'", ""},
        {"exec sp_getzyh_esc 'esc_jy', '202405', 'A01', '2'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(answer(c.call), U("zyh\n") + U(c.number));
    }
}

TARVIK_ON_EVERY_BACKEND(UsedCars);

} // namespace
