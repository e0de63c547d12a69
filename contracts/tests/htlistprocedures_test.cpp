// The procedures behind the contract list and the approval forms: deleting an unconfirmed contract
// with everything that hangs on it, and the approval decisions of a step, level by level.
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "testing/scopedfixedclock.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// Runs the stored procedures through a client connection, on a server that is set up anew for each
// test and backend. SetUp writes a small world directly into the tables; the tests then call a
// procedure by its exec text and compare the tables as joined rows.
class ContractListProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    // Contract number H001 exists at both A01 and B02, so a procedure that forgot the dealer would
    // show at once. H001 of A01 is unconfirmed, while H002 waits at level 1 of 订单确认. That step has
    // two levels in shszb and 预收处理 has one.
    void SetUp() override {
        ts.exec(
            S("insert into xsht (htbh, jxsh, gkjdh, dph, zt, cwzt, xsy, yhmc, qyrq, dsjb, dszt, dshj, dsr, "
              "dszw) values "
              "('H001', 'A01', 'G001', 'VIN001', '0', '1', '王五', '李四', '20240510', 0, '', '', '', ''),"
              "('H001', 'B02', 'G009', 'VIN009', '0', '1', '王五', '李四', '20240510', 0, '', '', '', ''),"
              "('H002', 'A01', 'G002', 'VIN002', '1', '1', '王五', '张三', '20240511', 1, '1', '订单确认', "
              "'钱一', '经理');"
              "insert into jxs_gkjd (jxsh, zyh, zhjg) values ('A01', 'G001', '待定'), ('A01', 'G002', "
              "'已成交');"
              "insert into jxs_clkc (dph, jxsh, zt, xsy, yhmc, qyrq) values "
              "('VIN001', 'A01', '1', '王五', '李四', '20240510'), ('VIN002', 'A01', '1', '王五', '张三', "
              "'20240511'),"
              "('VIN009', 'B02', '1', '王五', '李四', '20240510');"
              "insert into htsk (jxsh, htbh, zyh, je, skr) values ('A01', 'H001', 'S1', 0, '甲'), ('B02', "
              "'H001', 'S9', 0, '乙');"
              "insert into xszs (jxsh, htbh) values ('A01', 'H001');"
              "insert into shxm (jxsh, htbh, xmdm) values ('A01', 'H001', 'X1');"
              "insert into htxscl (htbh, jxsh, zcbh, clmc) values ('H001', 'A01', 'Z1', '策略'), ('H002', "
              "'A01', 'Z1', '策略');"
              "insert into shszb (lb, nr, shjb, shzw, shjs) values ('销售', '订单确认', 1, '经理', '钱一'),"
              " ('销售', '订单确认', 2, '总经理', '孙二'), ('销售', '预收处理', 1, '财务', '周三');"));
    }
    void call(const QString& text) { conn->execute(S("dsp_tmp"), text, {}); }
    void call(const char* text) { call(S(text)); }
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    // Passes only if the call throws an Error whose message contains the given text; a backend may
    // put words of its own around it. The SCOPED_TRACE names the statement, since several refusals
    // are checked in a row.
    void expectRefused(const char* text, const char* message) {
        SCOPED_TRACE(text);
        try {
            call(text);
            ADD_FAILURE() << "no refusal";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(S(message))) << e.message().toStdString();
        }
    }
    // Declared before the server so that the clock is already fixed when the server starts and is
    // released after it. The connection comes last and is closed first.
    ScopedFixedClock clock{QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15))};
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

TEST_P(ContractListProcedures, DeleteTakesTheContractItsLinesAndReleasesItsVehicle) {
    call("exec wx_xshtdel 'A01', 'H001'");
    // A01 keeps H002, and B02 keeps its contract with the same number H001.
    EXPECT_EQ(rows("select jxsh, htbh from xsht order by jxsh, htbh"), S("A01|H002,B02|H001"));
    EXPECT_EQ(rows("select jxsh from htsk"), S("B02")) << "another dealer's receipts stay";
    EXPECT_EQ(rows("select count(*) from xszs"), S("0"));
    EXPECT_EQ(rows("select count(*) from shxm"), S("0"));
    EXPECT_EQ(rows("select htbh from htxscl"), S("H002"));
    // The released vehicle goes to state 0 and loses its salesperson, customer and date. VIN009,
    // sold under the same number at B02, keeps its own.
    EXPECT_EQ(rows("select dph, zt, xsy, yhmc, qyrq from jxs_clkc order by dph"),
              S("VIN001|0|||,VIN002|1|王五|张三|20240511,VIN009|1|王五|李四|20240510"));
}

TEST_P(ContractListProcedures, DeleteOfAnOrderContractTouchesNoStockAndAnUnknownOneIsRefused) {
    // Without a chassis number the contract names no vehicle, so VIN001 keeps state 1 below
    // although its contract is gone.
    ts.exec(S("update xsht set dph = '' where htbh = 'H001' and jxsh = 'A01'"));
    call("exec wx_xshtdel 'A01', 'H001'");
    EXPECT_EQ(rows("select dph, zt from jxs_clkc order by dph"), S("VIN001|1,VIN002|1,VIN009|1"));
    expectRefused("exec wx_xshtdel 'A01', 'H001'", "销售合同不存在！");
    // H002 exists, but not at dealer C03; a foreign contract is reported just like a missing one.
    expectRefused("exec wx_xshtdel 'C03', 'H002'", "销售合同不存在！");
    // Three contracts less the one deleted: the refused calls removed nothing.
    EXPECT_EQ(rows("select count(*) from xsht"), S("2"));
}

TEST_P(ContractListProcedures, ADeleteThatFailsHalfWayLeavesEverything) {
    if (GetParam() != TestBackend::Sqlite) GTEST_SKIP() << "the refusing trigger is written for SQLite";
    // The trigger makes the deletion of the contract row itself fail. The counts below are the
    // seeded ones, so whatever was deleted before that point has to be rolled back with it.
    ts.exec(S("create trigger no_contract_delete before delete on xsht begin "
              "select raise(abort, '不能删除'); end;"));
    expectRefused("exec wx_xshtdel 'A01', 'H001'", "不能删除");
    EXPECT_EQ(rows("select count(*) from htsk"), S("2"));
    EXPECT_EQ(rows("select count(*) from xszs"), S("1"));
    EXPECT_EQ(rows("select count(*) from htxscl"), S("2"));
    EXPECT_EQ(rows("select zt from jxs_clkc where dph = 'VIN001'"), S("1"));
}

// Each decision as the approval forms send it, from the contract's pending state; what the
// contract's pending fields show afterwards and the record written.
TEST_P(ContractListProcedures, ApprovalDecisionsPerStep) {
    // The columns in before and after stand in different orders, so a value cannot simply be
    // copied from one to the other.
    struct Case {
        const char* what;
        const char* before; // dshj, dsjb, dsr, dszw, dszt
        const char* call;
        const char* after;  // dsr, dsjb, dszw, dszt, dshj, zt
        const char* record; // shnr, shjb, shr, zt, shyj, memo
    };
    // The next approver comes from shszb: a pass at level 1 finds 孙二 at level 2, and a pass at
    // level 2 finds no level 3, so the pending fields are emptied and dsjb becomes 0. A result of
    // 2 or 3 leaves step and approver as they were. The rejection has to stay the last case,
    // because the checks after the loop read what it left behind.
    const Case cases[] = {
        {"pass at level 1 hands to level 2", "'订单确认', 1, '钱一', '经理', '1'",
         "exec SP_SH 'A01', 'H002', '订单确认', 1, '钱一', '20240517093000', 1, '同意', '无'",
         "孙二|2|总经理|1|订单确认|1", "订单确认|1|钱一|1|同意|无"},
        {"pass at the last level ends the approval", "'订单确认', 2, '孙二', '总经理', '1'",
         "exec SP_SH 'A01', 'H002', '订单确认', 2, '孙二', '20240517093000', 1, '', ''", "|0||||1",
         "订单确认|2|孙二|1||"},
        {"a resubmitted contract passes the same way", "'订单确认', 2, '孙二', '总经理', '4'",
         "exec SP_SH 'A01', 'H002', '订单确认', 2, '孙二', '20240517093000', 1, '好', ''", "|0||||1",
         "订单确认|2|孙二|1|好|"},
        {"not passed stays at its level", "'订单确认', 1, '钱一', '经理', '1'",
         "exec SP_SH 'A01', 'H002', '订单确认', 1, '钱一', '20240517093000', 2, '价格不对', ''",
         "钱一|1|经理|2|订单确认|1", "订单确认|1|钱一|2|价格不对|"},
        {"a payment step with one level ends at once", "'预收处理', 1, '周三', '财务', '1'",
         "exec SP_SH 'A01', 'H002', '预收处理', 1, '周三', '20240517093000', 1, '', ''", "|0||||1",
         "预收处理|1|周三|1||"},
        {"rejection voids the contract", "'订单确认', 1, '钱一', '经理', '1'",
         "exec SP_SH 'A01', 'H002', '订单确认', 1, '钱一', '20240517093000', 3, '作废', ''",
         "钱一|1|经理|3|订单确认|9", "订单确认|1|钱一|3|作废|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case. An empty shjlb lets the record query return exactly one row,
        // and contract, vehicle and prospect get back the states a rejection changes.
        ts.exec(S("delete from shjlb; update xsht set zt = '1' where htbh = 'H002';"
                  "update jxs_clkc set zt = '1' where dph = 'VIN002'; update jxs_gkjd set zhjg = '已成交'"));
        ts.exec(QStringLiteral("update xsht set (dshj, dsjb, dsr, dszw, dszt) = (%1) where htbh = 'H002'")
                    .arg(S(c.before)));
        call(c.call);
        EXPECT_EQ(rows("select dsr, dsjb, dszw, dszt, dshj, zt from xsht where htbh = 'H002'"), S(c.after));
        EXPECT_EQ(rows("select shnr, shjb, shr, zt, shyj, memo from shjlb"), S(c.record));
        // The time is the one passed in the call, 09:30:00, and not the server clock's 09:30:15.
        EXPECT_EQ(rows("select lb, bh, shsj from shjlb"), S("销售|H002|20240517093000"));
    }
    // The rejection above also cancelled the prospect and gave the vehicle back.
    EXPECT_EQ(rows("select zhjg from jxs_gkjd where zyh = 'G002'"), S("已取消"));
    EXPECT_EQ(rows("select zt from jxs_clkc where dph = 'VIN002'"), S("0"));
}

TEST_P(ContractListProcedures, DecisionsOutOfTurnAreRefusedAndWriteNothing) {
    // The contract now waits at level 1 of 预收处理. Each call up to the change of dszt gets one thing
    // wrong: the step, the level, a rejection where none is possible, an unknown result, or the
    // dealer.
    ts.exec(S("update xsht set dshj = '预收处理', dsjb = 1, dszt = '1' where htbh = 'H002'"));
    expectRefused("exec SP_SH 'A01', 'H002', '订单确认', 1, 'x', '20240517093000', 1, '', ''",
                  "不在此审核环节");
    expectRefused("exec SP_SH 'A01', 'H002', '预收处理', 2, 'x', '20240517093000', 1, '', ''",
                  "不在此审核环节");
    expectRefused("exec SP_SH 'A01', 'H002', '预收处理', 1, 'x', '20240517093000', 3, '', ''", "不能驳回");
    expectRefused("exec SP_SH 'A01', 'H002', '预收处理', 1, 'x', '20240517093000', 4, '', ''",
                  "审核结果无效");
    expectRefused("exec SP_SH 'B02', 'H002', '预收处理', 1, 'x', '20240517093000', 1, '', ''",
                  "销售合同不存在");
    // The next call would be a valid pass if dszt were 1. At 2 the contract waits for an
    // explanation, and a decision is refused.
    ts.exec(S("update xsht set dszt = '2' where htbh = 'H002'"));
    expectRefused("exec SP_SH 'A01', 'H002', '预收处理', 1, 'x', '20240517093000', 1, '', ''",
                  "不在此审核环节");
    EXPECT_EQ(rows("select count(*) from shjlb"), S("0"));
    EXPECT_EQ(rows("select dszt, zt from xsht where htbh = 'H002'"), S("2|1"));
}

TEST_P(ContractListProcedures, AChangeExplanationResubmitsTheContract) {
    ts.exec(S("update xsht set dszt = '2' where htbh = 'H002';"
              "insert into shjlb (lb, bh, shnr, shjb, shr, shsj, zt) values "
              "('销售', 'H002', '订单确认', 1, '钱一', '20240516100000', '2')"));
    // The insert above gives no zyh, so the number the table assigned is read back for the calls.
    const QString zyh = rows("select zyh from shjlb");
    call(QStringLiteral("exec SP_GHTJ 'A01', %1, 'H002', '张伟', '20240517093000', '价格已改'").arg(zyh));
    EXPECT_EQ(rows("select xgr, xgsj, xgsm from shjlb"), S("张伟|20240517093000|价格已改"));
    // Only dszt changes, from 2 to 4. Level and approver stay, so the contract returns to the
    // person who did not pass it.
    EXPECT_EQ(rows("select dszt, dsjb, dsr from xsht where htbh = 'H002'"), S("4|1|钱一"));
    // Once more while resubmitted is allowed; a contract that waits normally needs none.
    call(QStringLiteral("exec SP_GHTJ 'A01', %1, 'H002', '张伟', '20240517093100', '再改'").arg(zyh));
    // The second explanation replaces the first in the same record instead of adding another.
    EXPECT_EQ(rows("select xgsm from shjlb"), S("再改"));
    ts.exec(S("update xsht set dszt = '1' where htbh = 'H002'"));
    expectRefused("exec SP_GHTJ 'A01', 1, 'H002', '张伟', '20240517093000', 'x'", "不需要提交修改说明");
    ts.exec(S("update xsht set dszt = '2' where htbh = 'H002'"));
    expectRefused("exec SP_GHTJ 'A01', 999, 'H002', '张伟', '20240517093000', 'x'", "审核记录不存在");
    // Still 2 and not 4: the unknown record number is refused without resubmitting the contract.
    EXPECT_EQ(rows("select dszt from xsht where htbh = 'H002'"), S("2"));
}

// Parameterized tests run only once they are instantiated; this supplies the backends that
// GetParam returns.
TARVIK_ON_EVERY_BACKEND(ContractListProcedures);

} // namespace
