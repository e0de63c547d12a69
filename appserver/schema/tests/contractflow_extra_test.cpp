// The contract workflow procedures: what the contract, its prospect, its vehicle, its archive and its
// insurance row show after each step, with the change stamp on what changed.
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "testing/scopedfixedclock.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class ContractFlow : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.exec(
            S("insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
              "insert into xsht (htbh, jxsh, gkjdh, dph, zt, cwzt, xsy, yhmc, qyrq, dsjb, dszt) values "
              "('H001', 'A01', 'G001', 'VIN001', '0', '1', '王五', '李四', '20240510', 0, '');"
              "insert into jxs_gkjd (jxsh, zyh, zhjg) values ('A01', 'G001', '待定');"
              "insert into jxs_clkc (dph, jxsh, zt) values ('VIN001', 'A01', '1'), ('VIN002', 'A01', '0');"));
    }
    void call(const QString& text) { conn->execute(S("dsp_tmp"), text, {}); }
    void call(const char* text) { call(S(text)); }
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    ScopedFixedClock clock{QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15, 500))};
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

// Stamps read back as text the same way on both backends.
const char* const kStamp = "2024-05-17 09:30:15";

TEST_P(ContractFlow, ConfirmClosesTheProspect) {
    call("exec wx_htqr 'A01', 'H001', 'G001', '20240512', '赵六', '20240517093000'");
    EXPECT_EQ(rows("select zt, qrr, qrsj, dszt from xsht"), S("1|赵六|20240517093000|"));
    EXPECT_EQ(rows("select zhjg, htbh, qyrq from jxs_gkjd"), S("已成交|H001|20240512"));
    EXPECT_TRUE(rows("select UpdateRQ from xsht").startsWith(S(kStamp)));
    EXPECT_TRUE(rows("select UpdateRQ from jxs_gkjd").startsWith(S(kStamp)));
}

// The approval hand-off: only with the dealer's approval switch and a set-up for the stage; the level
// asked is the first for a new contract, the current one otherwise; a contract sent back comes again.
TEST_P(ContractFlow, ConfirmHandsTheContractToItsApprovalLevel) {
    ts.exec(S("insert into shszb (lb, nr, shjb, shzw, shjs) values ('销售', '订单确认', 1, '经理', '钱一'),"
              " ('销售', '订单确认', 2, '总经理', '孙二');"
              "insert into shjlb (lb, bh, shnr, shjb, zt) values ('销售', 'H001', '订单确认', 2, '2'),"
              " ('销售', 'H001', '订单确认', 1, '2');"));
    const char* confirm = "exec wx_htqr 'A01', 'H001', 'G001', '20240512', '赵六', '20240517093000'";
    call(confirm);
    EXPECT_EQ(rows("select dsr, dsjb, dszw, dszt, dshj from xsht"), S("|0|||")) << "no approval switch";

    ts.exec(S("insert into jxs_cssz (jxsh, bh, mc) values ('A01', 'SHLC', '1')"));
    call(confirm);
    EXPECT_EQ(rows("select dsr, dsjb, dszw, dszt, dshj from xsht"), S("钱一|1|经理|1|订单确认"));

    ts.exec(S("update xsht set dsjb = 2, dszt = '2'"));
    call(confirm);
    EXPECT_EQ(rows("select dsr, dsjb, dszw, dszt from xsht"), S("孙二|2|总经理|4"));
    EXPECT_EQ(rows("select shjb, coalesce(xgr, ''), coalesce(xgsj, '') from shjlb order by shjb"),
              S("1||,2|赵六|20240517093000"));

    // A level without a set-up row changes nothing of the hand-off.
    ts.exec(S("update xsht set dsjb = 3, dszt = '1', dsr = 'X'"));
    call(confirm);
    EXPECT_EQ(rows("select dsr, dsjb, dszt from xsht"), S("X|3|1"));
}

// The insurance confirmation: the fields follow the contract's payment state; the totals move by
// the premium difference only when the dealer collects the premium.
TEST_P(ContractFlow, InsuranceConfirmation) {
    const struct {
        const char* cwzt;
        const char* bxfkfs;
        const char* totals; // ygzje, qkje, sjzje, tkje
        const char* copied; // bxfhj, ylf, bxf, sjbxf, sjjqx, sjsyx
        const char* profit;
    } cases[] = {
        {"1", "自付", "10000|2000|0|0", "1500|900|600|300||", ""},
        {"1", "代收", "10500|2500|0|0", "1500|900|600|300||", ""},
        {"2", "自付", "10000|2000|0|0", "1000|||1500|900|600", "150.5"},
        {"2", "代收", "10000|2000|1200|1200", "1000|||1500|900|600", "150.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cwzt) + c.bxfkfs);
        ts.exec(S("delete from bxdl; delete from xsht;"));
        ts.db().exec(
            S("insert into xsht (htbh, jxsh, cwzt, bxfkfs, ygzje, qkje, sjzje, tkje, bxfhj, sjbxf, "
              "syxfl, qtxfl, jqxfl, bxcb) values ('H001', 'A01', ?, ?, 10000, 2000, 0, 0, 1000, 300, "
              "10, 5, 2, 20)"),
            {S(c.cwzt), S(c.bxfkfs)});
        ts.exec(S("insert into bxdl (bdhm, htbh, jxsh, zt, jqx, bxf, ss, qtx, ccs) values "
                  "('P1', 'H001', 'A01', '0', 900, 600, 1500, 50, 300),"
                  " ('P0', 'H001', 'A01', '0', 1, 1, 1, 1, 1)"));
        call("exec wx_htbx 'P1', 'H001', 1500, '20240517'");
        EXPECT_EQ(rows("select ygzje, qkje, sjzje, tkje from xsht"), S(c.totals));
        EXPECT_EQ(rows("select bxfhj, ylf, bxf, sjbxf, sjjqx, sjsyx from xsht"), S(c.copied));
        EXPECT_EQ(rows("select bx, bxrq from xsht"), S("1|20240517"));
        EXPECT_EQ(rows("select coalesce(bxlr, 0) from xsht"), S(*c.profit ? c.profit : "0"));
        EXPECT_EQ(rows("select bdhm, zt from bxdl order by bdhm"), S("P0|0,P1|1"));
        EXPECT_TRUE(rows("select UpdateRQ from bxdl where bdhm = 'P1'").startsWith(S(kStamp)));
    }
}

TEST_P(ContractFlow, WithdrawingTheConfirmationReopensProspectAndVehicle) {
    call("exec wx_htqr 'A01', 'H001', 'G001', '20240512', '赵六', '20240517093000'");
    call("exec wx_xshtcx 'H001'");
    EXPECT_EQ(rows("select zt from xsht"), S("0"));
    EXPECT_EQ(rows("select zhjg, htbh, qyrq from jxs_gkjd"), S("待定||"));
    EXPECT_EQ(rows("select dph, zt from jxs_clkc order by dph"), S("VIN001|0,VIN002|0"));
}

// An invoice without a change of state; the archive follows when the vehicle has one.
TEST_P(ContractFlow, InvoiceReachesASingleArchive) {
    const struct {
        int archives;
        const char* archive;
    } cases[] = {{1, "FP01|20240516|http://x/1"}, {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archives);
        ts.exec(S("delete from khda"));
        for (int i = 0; i < c.archives; ++i)
            ts.db().exec(S("insert into khda (dph, jxsh, khdm) values ('VIN001', 'A01', ?)"), {i});
        call("exec wx_htyckp 'H001', 'FP01', '增值税', '会计', '20240516', 150000, 'http://x/1'");
        EXPECT_EQ(rows("select zt, fph, fplx, kpr, kprq, kpje, url from xsht"),
                  S("0|FP01|增值税|会计|20240516|150000|http://x/1"));
        EXPECT_EQ(rows("select coalesce(kpdj, ''), coalesce(kprq, ''), coalesce(url2, '') from khda"),
                  S(c.archive));
    }
}

// Changing the vehicle books the new one for the contract's customer and frees the old one; keeping
// the same vehicle keeps it booked.
TEST_P(ContractFlow, ChangingTheVehicle) {
    call("exec wx_htxc 'H001', 'VIN001', 120000, '轿车', 'X1', 'W2', '描述', '白', 'E2', 'VIN002', 'HG2'");
    EXPECT_EQ(rows("select gclx, ck, cx, xh, wlh, cpms, clys, fdjh, dph, hgzh from xsht"),
              S("现车|120000|轿车|X1|W2|描述|白|E2|VIN002|HG2"));
    EXPECT_EQ(rows("select dph, zt, coalesce(xsy, ''), coalesce(yhmc, ''), coalesce(qyrq, '') from jxs_clkc "
                   "order by dph"),
              S("VIN001|0|||,VIN002|1|王五|李四|20240510"));
    call("exec wx_htxc 'H001', 'VIN002', 120000, '轿车', 'X1', 'W2', '描述', '白', 'E2', 'VIN002', 'HG2'");
    EXPECT_EQ(rows("select dph, zt from jxs_clkc order by dph"), S("VIN001|0,VIN002|1"));
}

TEST_P(ContractFlow, ReleasingTheVehicleMakesAnOrder) {
    ts.exec(
        S("insert into htsk (zyh, htbh, jxsh, skr, je, zt) values ('S1', 'H001', 'A01', '钱一', 100, '1')"));
    call("exec wx_xsht_td 'H001'");
    EXPECT_EQ(rows("select gclx, dph, fdjh from xsht"), S("订车||"));
    EXPECT_EQ(rows("select dph, zt, coalesce(xsy, '') from jxs_clkc order by dph"), S("VIN001|0|,VIN002|0|"));
    EXPECT_EQ(rows("select zyh from htsk"), S("S1")) << "receipts stay";
    // A contract without a vehicle changes no stock row.
    call("exec wx_xsht_td 'H001'");
    EXPECT_EQ(rows("select dph, zt from jxs_clkc order by dph"), S("VIN001|0,VIN002|0"));
}

TEST_P(ContractFlow, AnUnknownContractIsRefused) {
    for (const char* text : {"exec wx_htqr 'A01', 'H999', 'G001', '20240512', '赵六', '20240517093000'",
                             "exec wx_htbx 'P1', 'H999', 1500, '20240517'", "exec wx_xshtcx 'H999'",
                             "exec wx_htyckp 'H999', 'F', 'L', 'K', '20240516', 1, 'u'",
                             "exec wx_htxc 'H999', '', 1, 'a', 'b', 'c', 'd', 'e', 'f', 'VIN002', 'g'",
                             "exec wx_xsht_td 'H999'"}) {
        SCOPED_TRACE(text);
        try {
            call(text);
            ADD_FAILURE() << "no refusal";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(S("销售合同不存在！"))) << e.message().toStdString();
        }
        EXPECT_EQ(rows("select zhjg from jxs_gkjd"), S("待定"));
        EXPECT_EQ(rows("select dph, zt from jxs_clkc order by dph"), S("VIN001|1,VIN002|0"));
    }
}

TARVIK_ON_EVERY_BACKEND(ContractFlow);

} // namespace
