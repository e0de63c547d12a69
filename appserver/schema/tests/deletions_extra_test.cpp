// Deletions that take their dependent rows with them, and the refresh of a vehicle's data from its
// vehicle record.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// Note number R1 exists at two dealers, so a deletion that matched by number alone would also take
// B02's rows and fail the checks.
class Deletions : public ProcedureTest {
  protected:
    void SetUp() override {
        // Dealer A01 received V1 and V2 on note R1 and V3 on note R2; B02 has its own note R1.
        // The stock rows and records stand before the lines, so that the receiving trigger adds none.
        given("insert into jxs_clkc (dph, jxsh, xszyh, zt) values ('V1', 'A01', 'R1', '1'),"
              " ('V2', 'A01', 'R1', '0'), ('V3', 'A01', 'R2', '0'), ('W1', 'B02', 'R1', '0');"
              "insert into clmxzk (dph, jxsh, zt) values ('V1', 'A01', '7'), ('V2', 'A01', '7'),"
              " ('V3', 'A01', '2'), ('W1', 'B02', '7');"
              "insert into jxsrkml (zyh, jxsh, rks) values ('R1', 'A01', 2), ('R2', 'A01', 1), ('R1', 'B02', "
              "1);"
              "insert into jxsrknr (zyh, jxsh, dph) values ('R1', 'A01', 'V1'), ('R1', 'A01', 'V2'),"
              " ('R2', 'A01', 'V3'), ('R1', 'B02', 'W1');");
    }
};

// The note number comes padded with blanks and must still match. The first argument names the
// table, and a name that is not served is passed over without an error.
TEST_P(Deletions, AReceivingNoteGoesWithItsLinesAndStockOfTheDealerOnly) {
    call("exec wx_del 'xsht', 'R1', 'A01'");
    EXPECT_EQ(rows("select count(*) from jxsrkml"), U("3")) << "another table name does nothing";

    call("exec wx_del 'jxsrkml', 'R1        ', 'A01'");
    EXPECT_EQ(rows("select zyh, jxsh from jxsrkml order by jxsh, zyh"), U("R2|A01,R1|B02"));
    EXPECT_EQ(rows("select dph from jxsrknr order by dph"), U("V3,W1"));
    EXPECT_EQ(rows("select dph from jxs_clkc order by dph"), U("V3,W1"));
}

// The prospect's counter is lowered by one with the deletion, not counted anew from the rows left:
// an empty counter is taken as 0 and becomes -1 for G2.
TEST_P(Deletions, AFollowUpGoesAndTheProspectCountsOneLess) {
    given("insert into jxs_gkjd (jxsh, zyh, gjcs) values ('A01', 'G1', 2), ('A01', 'G2', null);"
          "insert into jxs_gkjdnr (jxsh, zyh, bh, gjnr) values ('A01', 'G1', 1, 'a'), ('A01', 'G1', 2, 'b'),"
          " ('A01', 'G2', 1, 'c');");
    call("exec wx_gkjdgj_del 'A01', 'G1', 2");
    call("exec wx_gkjdgj_del 'A01', 'G2', 1");
    EXPECT_EQ(rows("select zyh, bh from jxs_gkjdnr"), U("G1|1"));
    EXPECT_EQ(rows("select zyh, gjcs from jxs_gkjd order by zyh"), U("G1|1,G2|-1"));
    EXPECT_TRUE(rows("select UpdateRQ from jxs_gkjd where zyh = 'G1'").startsWith(U(kTestStamp)));
    // A follow-up number that is not a number is refused.
    EXPECT_FALSE(refusal("exec wx_gkjdgj_del 'A01', 'G1', 'x'").isEmpty());
}

// V1 is booked in the stock row (zt 1) and goes all the same, because the state that decides is
// the 7 in clmxzk.
TEST_P(Deletions, AVehicleInStockGoesWithItsLineAndContractsButNotWithReceipts) {
    given("insert into xsht (htbh, jxsh, dph, zt) values ('H1', 'A01', 'V1', '1'), ('H2', 'A01', 'V2', '1');"
          "insert into htsk (zyh, jxsh, htbh, je, skr) values ('S2', 'A01', 'H2', 200, 'x');");
    // The note itself stays and its count rks falls from 2 to 1; B02's note of the same number
    // keeps its own count.
    call("exec sp_clxxdel 'V1'");
    EXPECT_EQ(rows("select zyh, jxsh, rks from jxsrkml order by jxsh, zyh"), U("R1|A01|1,R2|A01|1,R1|B02|1"));
    EXPECT_EQ(rows("select dph from jxsrknr order by dph"), U("V2,V3,W1"));
    EXPECT_EQ(rows("select dph from jxs_clkc order by dph"), U("V2,V3,W1"));
    EXPECT_EQ(rows("select htbh from xsht"), U("H2"));
    EXPECT_EQ(rows("select dph from clmxzk order by dph"), U("V2,V3,W1"));

    // Money received on a contract of the vehicle keeps the vehicle and everything of it.
    EXPECT_TRUE(refusal("exec sp_clxxdel 'V2'").contains(U("该车辆的销售合同已有收款记录，禁止删除！")));
    // After the refusal the receipt, the vehicle record and the note's count are as before, so
    // nothing was deleted halfway.
    EXPECT_EQ(rows("select count(*) from htsk"), U("1"));
    EXPECT_EQ(rows("select dph from clmxzk order by dph"), U("V2,V3,W1"));
    EXPECT_EQ(rows("select rks from jxsrkml where zyh = 'R1' and jxsh = 'A01'"), U("1"));

    // A vehicle without a record is not refused and nothing goes.
    EXPECT_EQ(refusal("exec sp_clxxdel 'NOPE'"), QString());
    EXPECT_EQ(rows("select count(*) from jxsrknr"), U("3"));
}

// A logged-in operator of the demo dealer deletes his own dealer's vehicles only.
class VehicleDeletionOfASession : public ::testing::TestWithParam<TestBackend> {
  protected:
    // The demo data brings the operator and his dealer 100001; the vehicles are added by the test.
    // The server stands before the connection made from it and so outlives it.
    TestServer ts{TestData::Demo, GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
    // Gives the message of a refusal, or an empty string when the call went through. Exceptions
    // other than Error are not caught and fail the test.
    QString refusal(const char* text) {
        try {
            conn->execute(U("dsp_tmp"), U(text), {});
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    }
    QString rows(const char* sql) { return queryRows(ts, U(sql)); }
};

// Both vehicles have state 7 and no contract, so the dealer is the only difference between the
// refused and the deleted one.
TEST_P(VehicleDeletionOfASession, AnotherDealersVehicleIsRefused) {
    ts.exec(U("insert into clmxzk (dph, jxsh, zt) values ('OTHER0000000001', '100002', '7'),"
              " ('OWN00000000001', '100001', '7');"));
    // The dealer check compares with the session's dealer, so the login must succeed before the
    // calls; an assertion stops the test here if it does not.
    ASSERT_EQ(TestServer::logIn(*conn), U("0"));
    EXPECT_TRUE(refusal("exec sp_clxxdel 'OTHER0000000001'").contains(U("该车辆不属于本经销商，禁止删除！")));
    EXPECT_EQ(rows("select count(*) from clmxzk where dph = 'OTHER0000000001'"), U("1"));
    // A vehicle with a record alone, without a stock row or receiving line, can be deleted.
    EXPECT_EQ(refusal("exec sp_clxxdel 'OWN00000000001'"), QString());
    EXPECT_EQ(rows("select count(*) from clmxzk where dph = 'OWN00000000001'"), U("0"));
}

// V3 has state 2 in clmxzk and is refused, although its stock row shows it free (zt 0). Line, note
// count and record all stay.
TEST_P(Deletions, AVehicleOutOfNormalStockIsRefusedAndKept) {
    EXPECT_TRUE(
        refusal("exec sp_clxxdel 'V3'").contains(U("该车辆为非库存正常车，车辆明细总库信息禁止删除！")));
    EXPECT_EQ(rows("select count(*) from jxsrknr where dph = 'V3'"), U("1"));
    EXPECT_EQ(rows("select rks from jxsrkml where zyh = 'R2'"), U("1"));
    EXPECT_EQ(rows("select count(*) from clmxzk where dph = 'V3'"), U("1"));
}

// The copies are the receiving line, the stock row, the contract, the archive and the daily stock
// rows. The new values are written to clmxzk, and the call must carry them from there to the
// others.
TEST_P(Deletions, TheVehicleRecordRefreshesItsCopies) {
    // The archive may take the vehicle out of stock (its insert trigger): the stock row comes anew.
    given("insert into khda (dph, jxsh) values ('V1', 'A01');"
          "delete from jxs_clkc where dph = 'V1';"
          "insert into jxs_clkc (dph, jxsh, zt) values ('V1', 'A01', '1');"
          // The line's update trigger carries its order date into the stock row.
          "update jxsrknr set ddrq = '20240228' where dph = 'V1';"
          "update clmxzk set hgzh = 'HG9', fdjh = 'E9', scrq = '20240101', xsj = 99000, jj = 88000,"
          " jxsysrq = '20240301', fph = 'F9', fprq = '20240302', sffph = 'SF9', sffprq = '20240303'"
          " where dph = 'V1';"
          "insert into xsht (htbh, jxsh, dph) values ('H1', 'A01', 'V1');"
          "insert into jxs_clkc_day (jxsh, rq, dph, zt) values ('A01', '20240510', 'V1', '1'),"
          " ('A01', '20240510', 'V2', '1');");
    // Only V1 is named; the rows of V2 and V3 in the same tables serve as the counter-check.
    call("exec sp_clxxgx 'V1'");
    // The record's jxsysrq becomes kdrq on the line.
    EXPECT_EQ(rows("select hgzh, fdjh, scrq, cast(xsj as integer), jj, kdrq from jxsrknr where dph = 'V1'"),
              U("HG9|E9|20240101|99000|88000|20240301"));
    // In the stock row the same date is stored with a time: 20240301 becomes 20240301100000.
    EXPECT_EQ(rows("select ysrksj, hgzh, fdjh, scrq, xsj, jj, fph, fprq, sffph, sffprq from jxs_clkc "
                   "where dph = 'V1'"),
              U("20240301100000|HG9|E9|20240101|99000|88000|F9|20240302|SF9|20240303"));
    // The contract was inserted without these three fields and takes them from the record.
    EXPECT_EQ(rows("select hgzh, fdjh, jj from xsht"), U("HG9|E9|88000"));
    EXPECT_EQ(rows("select hgzh, fdjh, scrq from khda"), U("HG9|E9|20240101"));
    // The daily row gets its receiving date from the record, but the order date 20240228 from the
    // line or stock row, since the record was given none. V2's row of the same day stays empty.
    EXPECT_EQ(rows("select dph, rkrq, ddrq from jxs_clkc_day order by dph"), U("V1|20240301|20240228,V2||"));
    EXPECT_EQ(rows("select count(*) from jxsrknr where hgzh is not null"), U("1")) << "other vehicles stay";
}

// Parameterised tests run only for a fixture that is instantiated, so both fixtures need their own
// entry here.
TARVIK_ON_EVERY_BACKEND(Deletions);
TARVIK_ON_EVERY_BACKEND(VehicleDeletionOfASession);

} // namespace
