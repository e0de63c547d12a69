// Triggers of the dealer database: receiving lines and receipts, archives, vehicle returns, staff.
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// Writes plain SQL to one table of the dealer database and reads what its triggers did to the
// others. Receiving lines in jxsrknr feed the stock table jxs_clkc and the vehicle records clmxzk,
// a state change of the receipt header jxsrkml passes to the lines under it, and archives in khda
// take a vehicle out of stock and back. Vehicle returns and staff rows have tests of their own.
// receive() needs the header written by SetUp, and the expected totals rely on tables that hold
// nothing else.
class Triggers : public ::testing::TestWithParam<TestBackend> {
  protected:
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    void SetUp() override {
        // The header starts at zt '0', so a later update to '1' is a real change of state. Its
        // dealer number ends in a blank, yet the stock row is expected to read A01.
        ts.exec(
            S("insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
              "insert into pzjg (wlh, xsj, zdxsj, xsjlj, wddbj) values ('W1', 100000, 95000, 97000, 98000);"
              "insert into jxsrkml (zyh, jxsh, jhy, pch, ydh, rkrq, ghdw, ck, zt) "
              "values ('2024050001', 'A01 ', '张三', 'P1', 'Y1', '20240510', '厂家', 'CK1', '0');"));
    }
    void receive(const char* dph, const char* zt = "3") {
        // The lines share the one header from SetUp, so updating that header reaches each line a
        // test has received. wlh finds the price row W1 in spite of its trailing blank.
        ts.db().exec(S("insert into jxsrknr (zyh, dph, wlh, cx, xh, clys, bsxh, kw, kdrq, zt, memo, fgsh) "
                       "values ('2024050001', ?1, 'W1 ', '车系', '型号', '红', 'BS1', 'K1 ', '20240511', ?2, "
                       "'备注', '')"),
                     {S(dph), S(zt)});
    }
    // Joining columns with || gives null as soon as one of them is null, so a match on a joined
    // text also proves that none of its columns is null.
    QString text(const char* sql) { return ts.scalar(S(sql)).toString(); }
    int count(const char* sql) { return ts.scalar(S(sql)).toInt(); }
    TestServer ts{GetParam()};
};

// The stock row is put together from three places: chassis, bay and arrival day 20240511 from the
// line, receiver, order day 20240510 and store from the header, both prices from pzjg.
TEST_P(Triggers, ReceivingLinePutsTheVehicleIntoStockAndTheVehicleRecords) {
    receive("VIN001");
    EXPECT_EQ(
        text("select xszyh || '|' || dph || '|' || wlh || '|' || jxsh || '|' || zt || '|' || ysr || '|' || "
             "ysrksj || '|' || ck || '|' || kw || '|' || ydrq || '|' || bz || '|' || cast(xsj as integer) || "
             "'|' || cast(wddbj as integer) from jxs_clkc"),
        S("2024050001|VIN001|W1|A01|3|张三|20240511|CK1|K1|20240510|备注|100000|98000"));
    // UpdateRQ is compared to the second, so this depends on the test server's clock giving
    // exactly that time.
    EXPECT_EQ(text("select szck || '|' || jxsh || '|' || jxsjc || '|' || jxsysrq || '|' || ys || '|' || "
                   "cast(xsj as integer) || '|' || UpdateRQ from clmxzk"),
              S("CK1|A01|一店|20240511|红|100000|2024-05-17 09:30:15"));

    // A vehicle already in stock or on record is not added twice.
    ts.exec(S("delete from jxs_clkc; update clmxzk set szck = 'OLD';"));
    receive("VIN001");
    EXPECT_EQ(count("select count(*) from jxs_clkc"), 1);
    // The stock row was deleted and is added again, while the record still existed and keeps its
    // OLD store: each table is checked for the vehicle separately.
    EXPECT_EQ(rows("select szck from clmxzk"), S("OLD"));
}

TEST_P(Triggers, ReceivingLineChangesFollowIntoStock) {
    receive("VIN001");
    ts.exec(S("update jxsrknr set hgzh = 'HG1', kw = 'K9', zt = '4' where dph = 'VIN001'"));
    EXPECT_EQ(text("select hgzh || '|' || kw || '|' || zt from jxs_clkc"), S("HG1|K9|4"));
    EXPECT_EQ(text("select hgzh from clmxzk"), S("HG1"));

    // Released without a live contract: back to "0".
    ts.exec(S("update jxsrknr set zt = '0' where dph = 'VIN001'"));
    EXPECT_EQ(text("select zt from jxs_clkc"), S("0"));

    // Released while a contract below "5" holds the vehicle: the stock state stays, the contract is
    // marked as a vehicle in stock; a returned contract is left alone.
    ts.exec(S("update jxsrknr set zt = '3' where dph = 'VIN001'; update jxs_clkc set zt = '1';"
              "insert into xsht (htbh, jxsh, dph, zt) values ('H1', 'A01', 'VIN001', '1'), "
              "('H2', 'A01', 'VIN001', '5');"
              "update jxsrknr set zt = '0' where dph = 'VIN001';"));
    // H1 stands at '1', below '5', and therefore holds the vehicle; without it the release would
    // have set the stock state to '0', as above.
    EXPECT_EQ(text("select zt from jxs_clkc"), S("1"));
    EXPECT_EQ(rows("select htbh, coalesce(gclx, '~') from xsht order by htbh"), S("H1|现车,H2|~"));

    // A changed chassis number updates neither row.
    ts.exec(S("update jxsrknr set dph = 'VIN002', hgzh = 'HG2' where dph = 'VIN001'"));
    // HG2 was set in the same statement as the new chassis number, so seeing HG1 here shows that
    // the other columns are not copied either.
    EXPECT_EQ(text("select dph || '|' || hgzh from jxs_clkc"), S("VIN001|HG1"));
    EXPECT_EQ(text("select dph || '|' || hgzh from clmxzk"), S("VIN001|HG1"));
}

// Both vehicles share a receipt number, so the surviving VIN002 shows that the delete goes by
// chassis number.
TEST_P(Triggers, DeletedReceivingLineRemovesStockAndRecord) {
    receive("VIN001");
    receive("VIN002");
    ts.exec(S("delete from jxsrknr where dph = 'VIN001'"));
    EXPECT_EQ(rows("select dph from jxs_clkc"), S("VIN002"));
    EXPECT_EQ(rows("select dph from clmxzk"), S("VIN002"));
}

TEST_P(Triggers, ReceiptReleaseAndTakeBack) {
    receive("VIN001");
    receive("VIN002");
    // VIN002 is booked: its contract holds it.
    ts.exec(S("update jxs_clkc set zt = '1' where dph = 'VIN002';"
              "insert into xsht (htbh, jxsh, dph, zt) values ('H1', 'A01', 'VIN002', '1');"));
    ts.exec(S("update jxsrkml set zt = '1' where zyh = '2024050001'"));
    // VIN001 follows the released line to '0'; VIN002 is held by contract H1 and stays at '1'.
    EXPECT_EQ(rows("select dph, zt from jxs_clkc order by dph"), S("VIN001|0,VIN002|1"));
    EXPECT_EQ(count("select count(*) from jxsrknr where zt = '0'"), 2);

    ts.exec(S("update jxsrkml set zt = '0' where zyh = '2024050001'"));
    EXPECT_EQ(rows("select dph, zt from jxs_clkc order by dph"), S("VIN001|4,VIN002|1"));
    EXPECT_EQ(count("select count(*) from jxsrknr where zt = '4'"), 2);

    // Setting the same state again changes nothing.
    ts.exec(S("update jxs_clkc set zt = '9'; update jxsrkml set zt = '0'"));
    // The '9' is a marker: the header already stood at '0', and a trigger that ran on an unchanged
    // state would have turned VIN001 back to '4'.
    EXPECT_EQ(count("select count(*) from jxs_clkc where zt = '9'"), 2);
}

TEST_P(Triggers, ArchiveTakesTheVehicleOutOfStockAndBack) {
    receive("VIN001");
    ts.exec(S("insert into khda (dph, jxsh, fgsh, jdrq) values ('VIN001', 'A01', 'F1', '20240515')"));
    EXPECT_EQ(count("select count(*) from jxs_clkc"), 0);
    EXPECT_EQ(text("select zzxsrq from clmxzk"), S("20240515"));

    // Approval changes nothing else.
    ts.exec(S("update khda set zt = '1'"));
    EXPECT_EQ(count("select count(*) from jxs_clkc"), 0);

    // The price is raised while the vehicle is out of stock. The rebuilt row shows 120000, so
    // prices are read afresh from pzjg, and branch F1 can only stem from the archive.
    ts.exec(S("update pzjg set xsj = 120000; delete from khda where dph = 'VIN001'"));
    EXPECT_EQ(text("select xszyh || '|' || jxsh || '|' || fgsh || '|' || ysrksj || '|' || bz || '|' || "
                   "cast(xsj as integer) from jxs_clkc"),
              S("2024050001|A01|F1|20240511|备注|120000"));
    // The brackets make the cleared sale date visible as an empty text; a null would have emptied
    // the whole result.
    EXPECT_EQ(text("select zt || '|[' || zzxsrq || ']' from clmxzk"), S("7|[]"));
}

// The number 20240500031 has eleven characters, one more than 2024050001. The stock insert fails
// and must take the archive's delete down with it.
TEST_P(Triggers, ArchiveDeleteRefusedWhenTheStockRowCannotHoldTheVehicle) {
    // The receipt number of the vehicle record is wider than the stock row's.
    ts.exec(S("insert into clmxzk (dph, xszyh, jxsh, zt) values ('VIN003', '20240500031', 'A01', '8');"
              "insert into khda (dph, jxsh, fgsh, jdrq) values ('VIN003', 'A01', '', '20240501');"));
    auto conn = ts.connect();
    try {
        conn->execute(S("dsp_tmp"), S("delete from khda where dph = :dph"), {{S("dph"), S("VIN003")}});
        FAIL() << "the delete went through";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), S("经销商库存信息增加失败！"));
    }
    EXPECT_EQ(count("select count(*) from khda"), 1);
    EXPECT_EQ(count("select count(*) from jxs_clkc"), 0);
    // A delete that goes through sets the record to '7'; it still reads '8', so no part of the
    // work was kept.
    EXPECT_EQ(text("select zt from clmxzk"), S("8"));
}

TEST_P(Triggers, ApprovedCustomerReturn) {
    ts.exec(
        S("insert into clmxzk (dph, xszyh, jxsh, zt) values ('VIN002', '2024050002', 'A01', '8');"
          "insert into khda (dph, jxsh, fgsh, jdrq) values ('VIN002', 'A01', '', '20240501');"
          "insert into xsht (htbh, jxsh, dph, zt, gkjdh) values ('H1', 'A01', 'VIN002', '4', 'G1'), "
          "('H0', 'A01', 'VIN002', '9', 'G0');"
          "insert into jxs_gkjd (jxsh, zyh, zhjg) values ('A01', 'G1', '已成交'), ('A01', 'G0', '已取消'), "
          "('B02', 'G1', '已成交');"
          "insert into jxs_tccl (zyh, jxsh, dph, tclx, zt, shzt) "
          "values ('T1', 'A01', 'VIN002', '客户退车 ', '2', '');"));
    // Not yet approved: nothing happens.
    ts.exec(S("update jxs_tccl set zt = '3' where zyh = 'T1'"));
    EXPECT_EQ(count("select count(*) from khda"), 1);

    // Setting shzt to '1' starts the return. Removing the archive then brings the vehicle into
    // stock and the record to '7', as a direct delete from khda does.
    ts.exec(S("update jxs_tccl set shzt = '1' where zyh = 'T1'"));
    EXPECT_EQ(count("select count(*) from khda"), 0);
    EXPECT_EQ(count("select count(*) from jxs_clkc where dph = 'VIN002'"), 1); // back in stock
    EXPECT_EQ(text("select zt from clmxzk"), S("7"));
    // The live contract H1 goes from '4' to '5', while H0 at '9' is not reopened or changed.
    EXPECT_EQ(rows("select htbh, zt from xsht order by htbh"), S("H0|9,H1|5"));
    // The prospect is found through the contract's gkjdh together with the dealer, so G1 of B02
    // stays as it was. The kind of return is noted in bz.
    EXPECT_EQ(rows("select jxsh, zyh, zhjg, coalesce(bz, '~') from jxs_gkjd order by jxsh, zyh"),
              S("A01|G0|已取消|~,A01|G1|已战败|客户退车,B02|G1|已成交|~"));
}

TEST_P(Triggers, StaffChangesReachTheOperator) {
    ts.exec(
        S("insert into zyxx (fwzh, zydm, zymc, zw, zt, fgsh) values ('A01', 'Z1', '李四', '顾问', '1', '');"
          "insert into czy_jxs (jxsh, czydm, czymc, czyzw, zt, fgsh) values "
          "('A01', 'Z1', '李四', '顾问', '1', ''), ('B02', 'Z1', '李四', '顾问', '1', '');"));
    ts.exec(S("update zyxx set zw = ' 经理 ' where zydm = 'Z1'"));
    // The new post was written with blanks on both sides and arrives trimmed.
    EXPECT_EQ(text("select czyzw from czy_jxs where jxsh = 'A01'"), S("经理"));

    // Only the columns the statement sets are copied.
    ts.exec(S("update czy_jxs set czyzw = '手改' where jxsh = 'A01';"
              "update zyxx set zt = '0', fgsh = 'F2' where zydm = 'Z1';"));
    // The hand-made change to czyzw survives because the statement sets zt and fgsh but not zw.
    EXPECT_EQ(text("select czyzw || '|' || zt || '|' || fgsh from czy_jxs where jxsh = 'A01'"),
              S("手改|0|F2"));

    ts.exec(S("update zyxx set zymc = '李四四' where zydm = 'Z1'"));
    EXPECT_EQ(text("select czymc from czy_jxs where jxsh = 'A01'"), S("李四四"));
    // Another dealer's operator with the same code is not touched.
    EXPECT_EQ(text("select czymc || '|' || czyzw || '|' || zt from czy_jxs where jxsh = 'B02'"),
              S("李四|顾问|1"));
}

TARVIK_ON_EVERY_BACKEND(Triggers);

} // namespace
