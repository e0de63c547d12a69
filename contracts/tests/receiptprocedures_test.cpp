// The server procedures that derive contract receipts from other records, on every backend: each
// replaces the earlier payout of its record, numbers its rows on the server and writes only the
// dealer's own rows; the refund of a returned vehicle stores the receipt and the contract together.
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "testing/scopedfixedclock.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// Seeds contracts, insurance, archive and payout rows on a server of the backend under test, calls
// a wx_htsk procedure through conn and reads the tables back through ts. Two insurance rows share
// bh 7 under dealers A01 and B02, and an older rebate of 250 already stands in htsk, so a mix-up
// of dealers or a leftover payout would show in the rows read back.
class ReceiptProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.exec(S("insert into xsht (htbh, jxsh, zt, yszje, sjzje, yhmc, dph, fgsh) values "
                  "('H001', 'A01', '5', 900, 0, '客户甲', 'VIN001', 'F1'), "
                  "('H002', 'A01', '5', 0, 0, '客户乙', 'VIN002', ''), "
                  "('H003', 'A01', '2', 0, 0, '客户丙', 'VIN003', '');"
                  "insert into bxdl (bh, jxsh, htbh, dph, bxfh, xsy, fgsh, tbr) values "
                  "(7, 'A01', 'H003', 'VIN003', 300, '张伟', 'F1', '投保人'), "
                  "(7, 'B02', 'X9', 'VINX', 999, '他人', '', '他人');"
                  "insert into khda (dph, jxsh, htbh, jsfy, jsr, xsy, fgsh) values "
                  "('VIN003', 'A01', 'H003', 500, '介绍人', '王芳', '');"
                  "insert into htsk (zyh, jxsh, htbh, pzh, fklb, zcje, skr) values "
                  "('S240500004', 'A01', 'H003', '7', '保险返还', 250, '旧')"));
    }
    void call(const QString& text) { conn->execute(S("dsp_tmp"), text, {}); }
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    // Declared before the server, so the fixed time is in force when ts is constructed. conn comes
    // last because it is made from ts, and it is therefore destroyed first.
    ScopedFixedClock clock{QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15))};
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

TEST_P(ReceiptProcedures, TheInsuranceRebateReplacesTheEarlierOneUnderANewNumber) {
    call(S("exec wx_htsk_bxfh 'A01', '7', '2405', '管理员', '20240517093015'"));
    // The query does not filter by dealer, so a payout of B02's 999 would appear as a second row.
    // The seeded S240500004 is gone and does not count for the numbering: the new row is
    // S240500001, not S240500005. F1 comes from the insurance row, as contract H003 has an empty
    // fgsh.
    EXPECT_EQ(rows("select zyh, jxsh, htbh, pzh, zy, fksj, fklb, fkfs, zcje, skr, czy, fgsh, fkr, zt from htsk "
                   "where fklb = '保险返还' order by zyh"),
              S("S240500001|A01|H003|7|VIN003|20240517093015|保险返还|现金|300|管理员|张伟|F1|投保人|1"));
}

TEST_P(ReceiptProcedures, TheReferralFeeIsPaidOncePerVehicle) {
    // The second call must replace the row of the first; a second payout would add another line to
    // the result.
    for (int press = 0; press < 2; ++press)
        call(S("exec wx_htsk_jsf 'A01', 'VIN003', '2405', '管理员', '20240517093015'"));
    EXPECT_EQ(rows("select htbh, zy, fklb, fkfs, zcje, skr, czy, fkr from htsk where fklb = '转介绍费支出'"),
              S("H003|VIN003|转介绍费支出|现金|500|管理员|王芳|介绍人"));
}

TEST_P(ReceiptProcedures, TheRefundStoresTheReceiptAndMarksTheContractRefunded) {
    call(S("exec wx_htsk_tk 'A01', 'H001', 'T240500001', '20240517093015', '退车', '备注', '管理员'"));
    EXPECT_EQ(rows("select zyh, pzh, zy, fklb, fkfs, zcje, skr, czy, fgsh, fkr, memo, zt from htsk "
                   "where htbh = 'H001'"),
              S("T240500001|VIN001|退车|退车-退款|转账|900|客户甲|管理员|F1|管理员|备注|1"));
    EXPECT_EQ(rows("select zt from xsht where htbh = 'H001'"), "6");
    // H002 has zero in both amounts. ADD_FAILURE does not throw, so even if the error fails to
    // come the test goes on to check the rows below.
    try {
        call(S("exec wx_htsk_tk 'A01', 'H002', 'T240500002', '20240517093015', '', '', '管理员'"));
        ADD_FAILURE() << "a refund of nothing was taken";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(S("退款的金额为零，请检查。"))) << e.message().toStdString();
    }
    EXPECT_EQ(rows("select count(*) from htsk where htbh = 'H002'"), "0");
    EXPECT_EQ(rows("select zt from xsht where htbh = 'H002'"), "5");
}

TARVIK_ON_EVERY_BACKEND(ReceiptProcedures);

} // namespace
