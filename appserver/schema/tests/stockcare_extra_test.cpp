// The care of vehicles in stock: a damaged vehicle sent to repair once.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// Runs the procedures that send a vehicle to repair and that confirm or import maintenance plans,
// then reads the tables back to see what was written. Each fixture seeds its own rows through
// given(). Refused calls are followed by a second look at the tables, so a partial write fails the
// test as surely as a missing refusal.
class StockCare : public ProcedureTest {
  protected:
    void SetUp() override {
        given("insert into jxs_clkc (dph, jxsh, zt) values ('V1', 'A01', '0'), ('V2', 'A01', '1'), ('W1', 'B02', '0');"
              "insert into clmxzk (dph, jxsh, zt) values ('V1', 'A01', '7'), ('V2', 'A01', '7'), ('W1', 'B02', '7');");
    }
};

TEST_P(StockCare, AVehicleSentToRepairIsAFaultVehicleAndIsNotSentTwice) {
    call("exec wx_clsx 'V1'");
    // The stock status becomes an empty string, not null: coalesce would print the word null
    // otherwise. V2 and W1 show that no other vehicle is touched.
    EXPECT_EQ(rows("select dph, coalesce(rtrim(zt), 'null') from jxs_clkc order by dph"), U("V1|,V2|1,W1|0"));
    EXPECT_EQ(rows("select dph, zt from clmxzk order by dph"), U("V1|3,V2|7,W1|7"));
    EXPECT_TRUE(refusal("exec wx_clsx 'V1'").contains(U("此车已经被送修！")));
    // A vehicle that does not exist gets the same refusal text as one already sent.
    EXPECT_TRUE(refusal("exec wx_clsx 'NONE'").contains(U("此车已经被送修！")));
    EXPECT_EQ(rows("select dph, zt from clmxzk order by dph"), U("V1|3,V2|7,W1|7"));
}

// Maintenance of dealer A01: items 01 (every 7 days) and 02 (every 30), V1 planned for both.
class Maintenance : public ProcedureTest {
  protected:
    void SetUp() override {
        // Item 09 has a blank dealer number, which makes it shared. V1 starts with cycles 1 and 2
        // of item 01 both open.
        given("insert into whxm (jxsh, xmbh, whxm, jgsj) values ('A01', '01', '充电', 7), ('A01', '02', '清洗', 30),"
              " ('', '09', '公用', 3);"
              "insert into kjwh (jxsh, dph, xmbh, whxm, cs, jhwhrq, sjwhrq) values"
              " ('A01', 'V1', '01', '充电', '1', '20240510', ''), ('A01', 'V1', '02', '清洗', '1', '20240510', ''),"
              " ('A01', 'V1', '01', '充电', '2', '20240512', ''), ('A01', 'V2', '09', '公用', '1', '20240510', '');");
    }
    // Flattens the plan to one text per line in a fixed order. Null and empty dates or names read
    // alike, and padding is trimmed.
    QString plan() {
        return rows("select rtrim(dph) || '/' || xmbh || '/' || rtrim(cs) || '/' || jhwhrq || '/' || "
                    "coalesce(sjwhrq, '') || '/' || coalesce(rtrim(whr), '') from kjwh order by dph, xmbh, cs");
    }
};

TEST_P(Maintenance, AConfirmationRecordsTheServersDateAndPlansTheNextCycles) {
    // After dealer, person and remark come triples of vehicle, item and cycle. Cycle 2 of item 01
    // exists already, so confirming both cycles adds only cycle 3, on 17 May + 7 = 24 May.
    call("exec kjwh_confirm 'A01', '张三', '已完成', 'V1', '01', '1', 'V1', '02', '1', 'V1', '01', '2', 'V2', '09', "
         "'1'");
    // Done on the server's date (2024-05-17); the next cycles at that date plus each interval, the
    // shared item's too.
    EXPECT_EQ(plan(), U("V1/01/1/20240510/20240517/张三,V1/01/2/20240512/20240517/张三,V1/01/3/20240524//,"
                        "V1/02/1/20240510/20240517/张三,V1/02/2/20240616//,V2/09/1/20240510/20240517/张三,"
                        "V2/09/2/20240520//"));
    EXPECT_EQ(rows("select distinct memo from kjwh where coalesce(sjwhrq, '') <> ''"), U("已完成"));

    // Undone and confirmed again: the next cycle is planned anew, not added twice.
    given("update kjwh set sjwhrq = '', whr = '' where dph = 'V1' and xmbh = '02' and cs = '1'");
    call("exec kjwh_confirm 'A01', '李四', '', 'V1', '02', '1'");
    EXPECT_EQ(rows("select count(*) from kjwh where dph = 'V1' and xmbh = '02'"), U("2"));
}

TEST_P(Maintenance, AFailureHalfWayWritesNothing) {
    const QString before = plan();
    // The first triple is valid and the second names a vehicle without a plan; the unchanged
    // snapshot shows that the valid one was not kept either.
    EXPECT_FALSE(refusal("exec kjwh_confirm 'A01', '张三', '', 'V1', '01', '1', 'V9', '01', '1'").isEmpty());
    EXPECT_EQ(plan(), before);
    // The last triple lacks its cycle number.
    EXPECT_FALSE(refusal("exec kjwh_confirm 'A01', '张三', '', 'V1', '01'").isEmpty());
    EXPECT_EQ(plan(), before);
}

TEST_P(Maintenance, AnImportPlansTheFirstCycleOfTheDealersItemsOrNothing) {
    // Triples here are vehicle, item name and date; the name is turned into the dealer's item
    // number and the cycle starts at 1.
    call("exec kjwh_import 'A01', 'V3', '充电', '20240601', 'V3', '清洗', '20240602'");
    EXPECT_EQ(rows("select xmbh || '/' || rtrim(cs) || '/' || jhwhrq || '/' || whxm from kjwh where dph = 'V3' "
                   "order by xmbh"),
              U("01/1/20240601/充电,02/1/20240602/清洗"));
    // An unknown item, a shared item, a bad date or a plan that exists refuses the whole file.
    for (const char* bad : {"exec kjwh_import 'A01', 'V4', '充电', '20240601', 'V4', '打蜡', '20240601'",
                            "exec kjwh_import 'A01', 'V4', '公用', '20240601'",
                            "exec kjwh_import 'A01', 'V4', '充电', '2024-06-01'",
                            "exec kjwh_import 'A01', 'V4', '充电', '20240601', 'V3', '充电', '20240601'"}) {
        EXPECT_FALSE(refusal(bad).isEmpty()) << bad;
        // Two of the bad calls begin with a valid line for V4, so a count of 0 proves that nothing
        // before the failing line stays.
        EXPECT_EQ(rows("select count(*) from kjwh where dph = 'V4'"), U("0")) << bad;
    }
}

TARVIK_ON_EVERY_BACKEND(StockCare);
TARVIK_ON_EVERY_BACKEND(Maintenance);

} // namespace
