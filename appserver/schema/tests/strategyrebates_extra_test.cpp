// Strategy rebates: which strategies pay a contract or a stock vehicle, how much, the ceiling, the
// hand-made lines that survive a recalculation and the totals on the contract.
#include "appserver/schema/tests/queryrows.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// Whole amounts read the same on both backends.
QString whole(const char* column) {
    return QStringLiteral("cast(round(%1) as integer)").arg(QString::fromLatin1(column));
}

class StrategyRebates : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.exec(
            S("insert into jxsk (jxsh, jxsjc, cp) values ('A01', '一店', '大众');"
              "insert into xsht (htbh, jxsh, dph, zt, ywlx, cx, xh, clys, ck, jj, dkje, sjsyx, kprq, qyrq, "
              "fkfs, cbgs, gcyt, dkhlx, zhlx) values "
              "('H001', 'A01', 'VIN001', '1', '新车销售', '速腾', '1.6', '白', 100000, 90000, 50000, 4000, "
              "'20240510', '20240501', '现金', '', '个人', '', '')"));
    }
    // A strategy row: number, name, category, kind, model/version/colour, rate 1, all models.
    void strategy(const char* zcbh, const char* clmc, const char* cllb, const char* lb, const char* cx,
                  const char* xh, const char* ys, double zc1, const char* sfjb = "否",
                  const char* extra = "") {
        ts.db().exec(
            S("insert into xscl (jxsh, zcbh, clmc, cllb, lb, cx, xh, ys, zc1, zc2, sfjb, ksrq, jsrq, zt, "
              "rqlx) values ('A01', ?, ?, ?, ?, ?, ?, ?, ?, 10, ?, '20240101', '20241231', '1', 'AAK')"),
            {S(zcbh), S(clmc), S(cllb), S(lb), S(cx), S(xh), S(ys), zc1, S(sfjb)});
        if (*extra)
            ts.db().exec(S("update xscl set ") + S(extra) +
                             S(" where zcbh = ? and clmc = ? and cx = ? and xh = ? "
                               "and ys = ?"),
                         {S(zcbh), S(clmc), S(cx), S(xh), S(ys)});
    }
    void recompute(const char* args = "'AAK', '', 'H001', 'A01', '20240501', ''") {
        conn->execute(S("dsp_tmp"), S("exec sp_xscltz ") + S(args), {});
    }
    QString lines(const char* columns = "zcbh, clmc") {
        return queryRows(ts, S("select ") + S(columns) + S(" from htxscl order by zcbh, clmc, dph"));
    }
    QString rows(const QString& sql) { return queryRows(ts, sql); }
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

// A percentage takes the share of the price base that the strategy names; any other kind pays its
// figures as they stand.
TEST_P(StrategyRebates, AmountsFollowKindAndPriceBase) {
    const struct {
        const char* lb;
        const char* jglx;
        const char* amounts; // zcje1, zcje2
    } cases[] = {
        {"返点", "", "1500|10000"}, {"返点", "进价", "1350|9000"}, {"返点", "贷款", "750|5000"},
        {"返点", "保险", "60|400"}, {"金额", "进价", "2|10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lb + std::string(c.jglx));
        ts.exec(S("delete from xscl"));
        strategy("Z1", "季度", "销售", c.lb, "速腾", "", "", 1.5, "否",
                 (std::string("jglx = '") + c.jglx + "'").c_str());
        recompute();
        EXPECT_EQ(rows(S("select %1, %2 from htxscl").arg(whole("zcje1"), whole("zcje2"))), S(c.amounts));
    }
    EXPECT_EQ(lines("htbh, jxsh, dph, cllb, lb, rqlx"), S("H001|A01|VIN001|销售|金额|AAK"));
    EXPECT_EQ(rows(S("select %1, %2 from htxscl").arg(whole("xsj"), whole("jj"))), S("100000|90000"));
}

// The most specific row of a number and name pays; a less specific one only where nothing was paid;
// rows of other models, versions or colours pay nothing; "续保支持" pays nothing and stops no one.
TEST_P(StrategyRebates, ModelPassesPayOnce) {
    strategy("Z1", "季度", "销售", "返点", "速腾", "", "", 1);
    strategy("Z1", "季度", "销售", "返点", "速腾", "1.6", "白", 2);
    strategy("Z2", "月度", "销售", "返点", "速腾", "1.6", "", 3);
    strategy("Z2", "月度", "销售", "返点", "速腾", "1.6", "黑", 4);
    strategy("Z3", "其它", "销售", "返点", "迈腾", "", "", 5);
    strategy("Z4", "全部", "销售", "返点", "", "", "", 6, "是");
    strategy("Z5", "续保支持", "销售", "返点", "速腾", "", "", 7);
    strategy("Z6", "基础", "基础", "返点", "速腾", "", "", 8);
    recompute();
    EXPECT_EQ(lines("zcbh, cast(round(zc1) as integer)"), S("Z1|2,Z2|3,Z4|6,Z6|8"));
}

// Categories add their own test of the contract.
TEST_P(StrategyRebates, CategoryConditions) {
    const struct {
        const char* cllb;
        const char* clmc;
        const char* contract; // assignments to the contract
        bool pays;
    } cases[] = {
        {"大客户", "政府", "dkhlx = '政府'", true},  {"大客户", "政府", "dkhlx = '企业'", false},
        {"置换", "本品", "zhlx = '本品'", true},     {"置换", "本品", "zhlx = ''", false},
        {"金融", "按揭", "fkfs = '银行按揭'", true}, {"金融", "按揭", "fkfs = '现金'", false},
        {"保险", "保险", "cbgs = '人保'", true},     {"保险", "保险", "cbgs = ''", false},
        {"销售", "任意", "fkfs = '现金'", true},     {"未知类", "任意", "fkfs = '现金'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cllb + std::string(c.contract));
        ts.exec(
            S("delete from xscl; delete from htxscl; update xsht set dkhlx = '', zhlx = '', fkfs = '现金', "
              "cbgs = ''; update xsht set ") +
            S(c.contract));
        strategy("Z1", c.clmc, c.cllb, "金额", "速腾", "", "", 1);
        recompute();
        EXPECT_EQ(lines("zcbh"), c.pays ? S("Z1") : S(""));
    }
}

// Finance strategies of one brand split by name into instalments with a listed guarantor, without
// one, and cash.
TEST_P(StrategyRebates, FinanceOfTheSplitBrand) {
    ts.exec(S("update jxsk set cp = '奥迪';"
              "insert into b_dbgs (jxsh, dm, mc, cp) values ('A01', '01', '担保甲', '奥迪'), "
              "('A01', '02', '担保乙', '');"));
    strategy("Z1", "分期专案", "金融", "金额", "速腾", "", "", 1);
    strategy("Z2", "分期非专案", "金融", "金额", "速腾", "", "", 1);
    strategy("Z3", "现款", "金融", "金额", "速腾", "", "", 1);
    strategy("Z4", "其它", "金融", "金额", "速腾", "", "", 1);
    const struct {
        const char* fkfs;
        const char* ajdw;
        const char* paid;
    } cases[] = {{"银行按揭", "担保甲", "Z1"},
                 {"公司按揭", "担保乙", "Z2"},
                 {"银行按揭", "", "Z2"},
                 {"现金", "担保甲", "Z3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fkfs + std::string(c.ajdw));
        ts.db().exec(S("update xsht set fkfs = ?, ajdw = ?"), {S(c.fkfs), S(c.ajdw)});
        recompute();
        EXPECT_EQ(lines("zcbh"), S(c.paid));
    }
}

// Use and insurer narrow a strategy; the strategy must be in force on the signing date given for one
// contract, on the invoice date within the window otherwise; only new-car contracts below "5" that
// were not moved from another dealer receive lines.
TEST_P(StrategyRebates, WhichContractsReceiveLines) {
    strategy("Z1", "用途", "销售", "金额", "速腾", "", "", 1, "否", "clyt = '个人'");
    strategy("Z2", "用途错", "销售", "金额", "速腾", "", "", 1, "否", "clyt = '出租'");
    strategy("Z3", "保司", "销售", "金额", "速腾", "", "", 1, "否", "bxgs = '人保,平安'");
    strategy("Z4", "过期", "销售", "金额", "速腾", "", "", 1, "否", "jsrq = '20240430'");
    strategy("Z5", "停用", "销售", "金额", "速腾", "", "", 1, "否", "zt = '0'");
    ts.exec(S("update xsht set cbgs = '平安'"));
    recompute();
    EXPECT_EQ(lines("zcbh"), S("Z1,Z3"));

    strategy("Z6", "普通", "销售", "金额", "速腾", "", "", 1);
    ts.exec(S("insert into xsht (htbh, jxsh, dph, zt, ywlx, cx, xh, clys, ck, kprq, yjxsh) values "
              "('H002', 'A01', 'VIN002', '5', '新车销售', '速腾', '', '', 1, '20240510', ''), "
              "('H003', 'A01', 'VIN003', '1', '二手车', '速腾', '', '', 1, '20240510', ''), "
              "('H004', 'A01', 'VIN004', '1', '新车销售', '速腾', '', '', 1, '20240510', 'A02'), "
              "('H005', 'A01', 'VIN005', '1', '新车销售', '速腾', '', '', 1, '20240611', ''), "
              "('H006', 'A01', 'VIN006', '1', '新车销售', '速腾', '', '', 1, '20240509', '')"));
    recompute("'AAK', '', '', 'A01', '20240510', '20240531'");
    EXPECT_EQ(rows(S("select distinct htbh from htxscl order by htbh")), S("H001"));
}

// Hand-made lines of the category "特殊" survive; the others are made anew; the first stage never
// exceeds the strategy's ceiling unless that is 0.
TEST_P(StrategyRebates, SpecialLinesStayAndTheCeilingHolds) {
    strategy("Z1", "季度", "销售", "返点", "速腾", "", "", 2, "否", "zdzc1 = 1500");
    strategy("Z2", "月度", "销售", "返点", "速腾", "", "", 2, "否", "zdzc1 = 0");
    strategy("Z3", "特批", "特殊", "金额", "速腾", "", "", 9);
    ts.exec(S("insert into htxscl (htbh, jxsh, zcbh, clmc, dph, cllb, lb, zc1, zcje1) values "
              "('H001', 'A01', 'S1', '手工', 'VIN001', '特殊', '金额', 800, 800), "
              "('H001', 'A01', 'Z9', '旧', 'VIN001', '销售', '金额', 5, 5)"));
    recompute();
    EXPECT_EQ(rows(S("select zcbh, %1 from htxscl order by zcbh").arg(whole("zcje1"))),
              S("S1|800,Z1|1500,Z2|2000"));
}

// Totals per category go to the contract; the base category also takes the lines of its vehicle's
// stock rebates; a category without lines comes to 0.
TEST_P(StrategyRebates, TotalsOnTheContract) {
    ts.exec(S("update xsht set jbfl1 = 99, jrflje2 = 99;"
              "insert into jxsrknr (dph, jxsh, cx, xh, clys, jj, xsj, ddrq, kdrq, yjxsh) values "
              "('VIN001', 'A01', '速腾', '1.6', '白', 80000, 100000, '20240301', '20240301', '')"));
    strategy("Z1", "季度", "基础", "返点", "速腾", "", "", 1);
    strategy("Z2", "月度", "销售", "金额", "速腾", "", "", 300);
    strategy("S1", "入库", "基础", "返点", "速腾", "", "", 2, "否", "rqlx = 'STD', jglx = '进价'");
    recompute("'STD', '', '', 'A01', '20240301', '20240331'");
    EXPECT_EQ(lines("zcbh, htbh, dph, rqlx, cast(round(zcje1) as integer)"), S("S1||VIN001|STD|1600"));
    recompute();
    EXPECT_EQ(rows(S("select %1, %2, %3, %4, %5, %6 from xsht")
                       .arg(whole("jbfl1"), whole("jbflje1"), whole("jbflje2"), whole("xsflje1"),
                            whole("xsfl2"), whole("jrflje2"))),
              S("3|2600|18000|300|10|0"));
}

// A stock run rebuilds the lines of the vehicles that arrived in the window (or of the one named),
// never those moved in from another dealer, and leaves contract lines alone.
TEST_P(StrategyRebates, StockRuns) {
    ts.exec(S("insert into jxsrknr (dph, jxsh, cx, xh, clys, jj, xsj, ddrq, yjxsh) values "
              "('VIN011', 'A01', '速腾', '1.6', '白', 80000, 100000, '20240305', ''),"
              "('VIN012', 'A01', '速腾', '1.6', '白', 80000, 100000, '20240405', ''),"
              "('VIN013', 'A01', '速腾', '1.6', '白', 80000, 100000, '20240306', 'A02');"
              "insert into htxscl (htbh, jxsh, zcbh, clmc, dph, cllb, rqlx) values "
              "('H001', 'A01', 'Z9', '旧', 'VIN001', '销售', 'AAK')"));
    strategy("S1", "入库", "销售", "返点", "速腾", "", "", 1, "否", "rqlx = 'STD'");
    recompute("'STD', '', '', 'A01', '20240301', '20240331'");
    EXPECT_EQ(lines("zcbh, dph, cast(round(zcje1) as integer)"), S("S1|VIN011|1000,Z9|VIN001|0"));
    recompute("'STD', 'VIN012', '', 'A01', '20240405', ''");
    EXPECT_EQ(lines("zcbh, dph"), S("S1|VIN011,S1|VIN012,Z9|VIN001"));
}

TARVIK_ON_EVERY_BACKEND(StrategyRebates);

} // namespace
