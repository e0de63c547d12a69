// Early 1.14: the string functions and the page reader by key columns, and the rows the steps write
// (per-dealer guarantee companies, the insurance payment parameter, the used-car function tree, menu
// rows given only when missing).
#include "appserver/backend/database.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schema/tests/proceduretest.h"
#include "platform/remote/socketconnection.h"

using namespace tarvik;

namespace {

class EarlyFourteen : public ProcedureTest {
  protected:
    // The step as the client runs it on this database: each guarded piece only when its check says so.
    void runStep(const char* version) {
        const schema::Step* step = schema::findStep(U(version));
        ASSERT_NE(step, nullptr);
        QStringList selection;
        for (int i = 0; i < step->pieces.size(); ++i)
            if (schema::guardHolds(ts.db(), step->pieces[i].guard)) selection << QString::number(i + 1);
        schema::runStep(ts.db(), *step, selection, !step->batch);
    }
};

TEST_P(EarlyFourteen, StringFunctions) {
    const struct {
        const char* call;
        const char* value;
    } cases[] = {
        {"exec GetSplitOfIndex 'a,b,c', ',', 0", "a"},   {"exec GetSplitOfIndex 'a,b,c', ',', 1", "a"},
        {"exec GetSplitOfIndex 'a,b,c', ',', 2", "b"},   {"exec GetSplitOfIndex 'a,b,c', ',', 3", "c"},
        {"exec GetSplitOfIndex 'a,b,c', ',', 7", "c"},   {"exec GetSplitOfIndex '  k1||k2 ', '||', 2", "k2"},
        {"exec GetSplitLength 'a,b,c', ','", "3"},       {"exec GetSplitLength 'a,b,c,', ','", "3"},
        {"exec GetSplitLength '', ','", "1"},            {"exec GetSplitLength 'a,,b', ','", "3"},
        {"exec GetSplitLength ' a;b ', ';'", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(answer(c.call), U("value\n") + U(c.value));
    }
}

// The same functions in statements sent through the socket server, with bound values.
TEST_P(EarlyFourteen, StringFunctionsInStatementsThroughTheSocket) {
    auto sock = ts.connectSocket();
    const struct {
        const char* sql;
        QVariant string, split, index;
        const char* value;
    } cases[] = {
        {"select GetSplitOfIndex(:s, :p, :i)", U("a,b,c"), U(","), 0, "a"},
        {"select GetSplitOfIndex(:s, :p, :i)", U("a,b,c"), U(","), 2, "b"},
        {"select GetSplitOfIndex(:s, :p, :i)", U("a,b,c"), U(","), 7, "c"},
        {"select GetSplitOfIndex(:s, :p, :i)", U("  k1||k2 "), U("||"), U("2"), "k2"},
        {"select GetSplitOfIndex(:s, :p, :i)", U("a,b,c"), U(","), QVariant(), "a"},
        {"select GetSplitOfIndex(:s, :p, :i)", U("a,,c"), U(","), 2, ""},
        {"select GetSplitOfIndex(:s, :p, :i)", U("甲、乙"), U("、"), 2, "乙"},
        {"select GetSplitOfIndex(:s, :p, :i)", U("a,b"), U(""), 2, "a,b"},
        {"select GetSplitOfIndex(:s, :p, :i)", QVariant(), U(","), 1, ""},
        {"select GetSplitLength(:s, :p)", U("a,b,c"), U(","), {}, "3"},
        {"select GetSplitLength(:s, :p)", U("a,b,c,"), U(","), {}, "3"},
        {"select GetSplitLength(:s, :p)", U("a,,"), U(","), {}, "2"},
        {"select GetSplitLength(:s, :p)", U(""), U(","), {}, "1"},
        {"select GetSplitLength(:s, :p)", QVariant(), U(","), {}, "1"},
        {"select GetSplitLength(:s, :p)", U(" a;b "), U(";"), {}, "2"},
        {"select GetSplitLength(:s, :p)", U("a,b"), U(""), {}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " " + c.string.toString().toStdString() + " " +
                     c.index.toString().toStdString());
        Params params{{U("s"), c.string}, {U("p"), c.split}};
        if (U(c.sql).contains(U(":i"))) params << Param{U("i"), c.index};
        const DataPacket r = sock->getRecords(U("dsp_tmp"), U(c.sql) + U(" as v"), params);
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.rows[0][0].toString(), U(c.value));
    }
    // Keys split inside a statement over a table, as the page reader splits its key list.
    const DataPacket keys =
        sock->getRecords(U("dsp_tmp"),
                         U("select GetSplitOfIndex('jxsh, zyh', ',', n) as k from (select 1 as n union all "
                           "select 2) t order by n"),
                         {});
    EXPECT_EQ(answerText(keys), U("k\njxsh\n zyh"));
}

class RecordPages : public EarlyFourteen {
  protected:
    void SetUp() override {
        QString sql;
        for (int i = 1; i <= 12; ++i)
            sql += QStringLiteral("insert into b_gggys (jxsh, xmfl, gys) values ('%1', '%2', 'G%3');")
                       .arg(i % 2 ? U("A01") : U("B02"), i % 3 ? U("X1") : U("X2"))
                       .arg(i, 2, 10, QLatin1Char('0'));
        ts.exec(sql);
    }
};

TEST_P(RecordPages, PagesInKeyOrderWithTheirRankAndTheTotal) {
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        // Page 0 is the first page; the total counts every matching row, not the page.
        {"exec SP_GetRecordByPage 'b_gggys', 'jxsh,xmfl,gys', '', 0, 2, 'gys', 'jxsh = ''A01'''",
         "rowRank|gys|recordTotalCount\n1|G01|6\n2|G05|6"},
        {"exec SP_GetRecordByPage 'b_gggys', 'jxsh,xmfl,gys', '', 3, 2, 'gys', 'jxsh = ''A01'''",
         "rowRank|gys|recordTotalCount\n5|G03|6\n6|G09|6"},
        // The sort expression first, then the key columns it does not name.
        {"exec SP_GetRecordByPage 'b_gggys', 'jxsh, gys', 'gys desc', 1, 3, 'jxsh,gys', ''",
         "rowRank|jxsh|gys|recordTotalCount\n1|B02|G12|12\n2|A01|G11|12\n3|B02|G10|12"},
        // Beyond the last page: no rows.
        {"exec SP_GetRecordByPage 'b_gggys', 'gys', '', 9, 10, '', ''", "rowRank|jxsh|xmfl|gys|recordTotalCount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(answer(c.call), U(c.answer));
    }
}

TEST_P(RecordPages, NamesAndConditionsAreChecked) {
    EXPECT_FALSE(refusal("exec SP_GetRecordByPage 'b_gggys; drop table xsht', 'gys', '', 1, 10, '', ''").isEmpty());
    EXPECT_FALSE(refusal("exec SP_GetRecordByPage 'b_gggys', 'gys', 'gys; delete from xsht', 1, 10, '', ''")
                     .isEmpty());
    EXPECT_FALSE(
        refusal("exec SP_GetRecordByPage 'b_gggys', 'gys', '', 1, 10, '', '1 = 1; delete from xsht'").isEmpty());
    EXPECT_EQ(rows("select count(*) from b_gggys"), U("12"));
}

// The shared companies get a copy per dealer; a dealer without a number gets none.
TEST_P(EarlyFourteen, GuaranteeCompaniesCopiedPerDealer) {
    given("delete from b_dbgs; delete from jxsk;"
          "insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店'), ('', '无号');"
          "insert into b_dbgs (jxsh, dm, mc, cp) values ('', '01', '担保甲', '奥迪'), ('A01', '09', '自有', '');");
    runStep("1.14.0222.06");
    EXPECT_EQ(rows("select jxsh, dm, mc from b_dbgs order by jxsh, dm"),
              U("|01|担保甲,A01|01|担保甲,A01|09|自有,B02|01|担保甲"));
    ts.exec(U("insert into b_dbgs (dm, mc) values ('03', '担保丙')"));
    EXPECT_EQ(rows("select count(*) from b_dbgs where jxsh = '' and dm = '03'"), U("1"));
}

// The insurance payment default goes to every dealer, and only while no dealer has it.
TEST_P(EarlyFourteen, InsurancePaymentParameterOnlyWhenAbsent) {
    given("delete from jxs_cssz where bh = 'BXFKFS'; insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), "
          "('B02', '二店');");
    runStep("1.14.0117.02");
    EXPECT_EQ(rows("select jxsh, mc, memo from jxs_cssz where bh = 'BXFKFS' order by jxsh"),
              U("A01|自付|合同保险默认付款方式(自付,代收),B02|自付|合同保险默认付款方式(自付,代收)"));
    given("delete from jxs_cssz where bh = 'BXFKFS' and jxsh = 'B02'");
    runStep("1.14.0117.02");
    EXPECT_EQ(rows("select jxsh from jxs_cssz where bh = 'BXFKFS'"), U("A01"));
}

// The used-car tree is deleted and written anew; the rows of the other branches stay.
TEST_P(EarlyFourteen, UsedCarTreeWrittenAnew) {
    given("delete from xtgn_jxs where gndm like 'B07%';"
          "insert into xtgn_jxs (gndm, gnmc, qxdm, sfcd) values ('B0701', '旧', 'X', '1'), ('B070199', '旧', "
          "'X', ''), ('B0707', '款项处理', 'B0907', '1'), ('B0704', '二手车销售订单', 'B0904', '1');");
    runStep("1.14.0114.03");
    runStep("1.14.0114.04");
    EXPECT_EQ(rows("select count(*) from xtgn_jxs where gndm like 'B07%'"), U("31"));
    EXPECT_EQ(rows("select gndm, gnmc, qxdm, sfcd, gnpy from xtgn_jxs where gndm in ('B0701', 'B070107', "
                   "'B070210', 'B070308', 'B070411', 'B0707') order by gndm"),
              U("B0701|收购潜在客户|B0901|1|ESC_QZKHSG,B070107|审核|B090107||,B070210|撤销|B090210||,"
                "B070308|审核客户|B090308||,B070411|撤销|B090411||"));
}

// Menu rows marked "when missing" leave a present code alone; the others are written every time.
TEST_P(EarlyFourteen, MenuRowsWhenMissing) {
    given("delete from xtgn_jxs where gndm like 'B0205%' or gndm = 'R0306';"
          "delete from xtgn where gnpx in ('0213', '2007');"
          "insert into xtgn_jxs (gndm, gnmc, qxdm, sfcd) values ('B020501', '查找', 'B020501', '');"
          "insert into xtgn (gnpx, gndm, gnmc, sfcd, pyjc) values ('2007', 'G2007', '预算', '1', 'YS');");
    runStep("1.14.0225.02");
    runStep("1.14.0228.02");
    runStep("1.14.0110.04");
    runStep("1.14.0113.02");
    EXPECT_EQ(rows("select gndm, gnmc, coalesce(gnpy, '') from xtgn_jxs where gndm like 'B0205%' or gndm = "
                   "'R0306' order by gndm"),
              U("B0205|合同装潢|XSHTZH,B020501|查找|,B020502|打开|,B020503|新增|,B020504|删除|,R0306|进销存日报|JXRB"));
    EXPECT_EQ(rows("select gnpx, gndm, gnmc from xtgn where gnpx in ('0213', '2007') order by gnpx"),
              U("0213|B0213|进销存日报,2007|G2007|预算"));
}

TARVIK_ON_EVERY_BACKEND(EarlyFourteen);
TARVIK_ON_EVERY_BACKEND(RecordPages);

} // namespace
