// The two procedures that carry the price list into the dealer's stock, vehicle records and contracts.
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// Dealer A01 has car VIN1 in stock and car VIN2 sold (archived, so out of stock), both of material
// W1, each with a contract; dealer B02 has car VIN3 of the same material in stock. The price row of
// W1 is A01's only.
class PriceProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    // The order matters. The price row and the two receipt headers go in first, then the cars, and
    // last the updates that copy each dealer from its header. Old names and prices are planted so
    // that a change by a procedure shows up: the cars cost 80000 against 90000 in the price list,
    // and the contracts say 95000 against a sale price of 100000.
    void SetUp() override {
        ts.exec(
            S("insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
              "insert into jxsk (jxsh, jxsjc) values ('B02', '二店');"
              "insert into pzjg (jxsh, wlh, cx, xh, ys, pzlx, ns, dj, xsj, zt) values "
              "('A01', 'W1', '新车系', '新型号', '新红', '新配置', '新内饰', 90000, 100000, '1');"
              "insert into jxsrkml (zyh, jxsh, rkrq, zt) values ('2024050001', 'A01', '20240510', '0');"
              "insert into jxsrkml (zyh, jxsh, rkrq, zt) values ('2024050002', 'B02', '20240510', '0');"));
        // The receipt number decides the owner: 2024050001 belongs to A01 and 2024050002 to B02.
        // The car itself is inserted without a dealer.
        receive("2024050001", "VIN1");
        receive("2024050001", "VIN2");
        receive("2024050002", "VIN3");
        // The fixture never inserts into jxs_clkc or clmxzk, yet the queries below expect rows
        // there, so those rows have to arise in the database from the jxsrknr inserts. UpdateRQ is
        // cleared here so that a stamp found later can come from the procedure alone.
        ts.exec(S("update jxs_clkc set jxsh = (select m.jxsh from jxsrkml m where m.zyh = jxs_clkc.xszyh);"
                  "update jxsrknr set jxsh = (select m.jxsh from jxsrkml m where m.zyh = jxsrknr.zyh);"
                  "update clmxzk set UpdateRQ = null;"
                  "insert into khda (dph, jxsh, jdrq, cx, xh, clys, wlh) "
                  "values ('VIN2', 'A01', '20240515', '旧车系', '旧型号', '旧红', 'W1');"
                  "insert into xsht (htbh, jxsh, dph, wlh, cx, xh, clys, ck, zt) values "
                  "('H1', 'A01', 'VIN1', 'W1', '旧车系', '旧型号', '旧红', 95000, '1');"
                  "insert into xsht (htbh, jxsh, dph, wlh, cx, xh, clys, ck, zt) values "
                  "('H2', 'A01', 'VIN2', 'W1', '旧车系', '旧型号', '旧红', 95000, '4');"
                  "insert into xsht (htbh, jxsh, dph, wlh, cx, xh, clys, ck, zt) values "
                  "('H3', 'B02', 'VIN3', 'W1', '旧车系', '旧型号', '旧红', 95000, '1');"
                  "insert into jxs_clkc_day (jxsh, fgsh, rq, dph, cx, xh, ys, zt) "
                  "values ('A01', '', '20240516', 'VIN1', '旧车系', '旧型号', '旧红', '0');"));
    }
    // The material number is stored as 'W1 ' with a trailing blank while the price row has 'W1'.
    // The tests therefore pass only if that blank does not keep the car from finding its price.
    void receive(const char* zyh, const char* dph) {
        ts.db().exec(S("insert into jxsrknr (zyh, dph, wlh, cx, xh, clys, jj, kdrq, zt, fgsh) "
                       "values (?1, ?2, 'W1 ', '旧车系', '旧型号', '旧红', 80000, '20240511', '3', '')"),
                     {S(zyh), S(dph)});
    }
    // The procedure name is pasted into the statement, since a name cannot be bound, while the
    // dealer goes in as the parameter jxsh.
    void call(const char* procedure, const char* dealer) {
        auto conn = ts.connect();
        conn->execute(S("dsp_tmp"), S("exec %1 :jxsh").arg(S(procedure)), {{S("jxsh"), S(dealer)}});
    }
    // The statement must hold exactly one placeholder, which receives the car number.
    QString text(const QString& sql, const char* dph) { return ts.scalar(sql, {S(dph)}).toString(); }
    TestServer ts{GetParam()};
};

TARVIK_ON_EVERY_BACKEND(PriceProcedures);

// For VIN1 the purchase price goes from 80000 to 90000 in the receipt, the stock and the vehicle
// record, and the contract from 95000 to the sale price 100000.
TEST_P(PriceProcedures, PurchasePriceFollowsThePriceListForCarsStillInStockOnly) {
    call("sp_jjtz", "A01");
    // One line carries seven fields: receipt price, stock purchase price, stock sale price,
    // vehicle record price and its stamp, contract price and its stamp. The left join keeps a car
    // that has no stock row, and coalesce turns its nulls into '-', because one null would make
    // the whole concatenation null.
    const QString prices = S(
        "select cast(r.jj as integer) || '|' || coalesce(cast(cast(k.jj as integer) as varchar(20)), '-') || "
        "'|' || coalesce(cast(cast(k.xsj as integer) as varchar(20)), '-') || '|' || cast(m.jj as integer) "
        "|| "
        "'|' || coalesce(cast(m.UpdateRQ as varchar(30)), '-') || '|' || cast(h.ck as integer) || '|' || "
        "coalesce(cast(h.UpdateRQ as varchar(30)), '-') "
        "from jxsrknr r join clmxzk m on m.dph = r.dph join xsht h on h.dph = r.dph "
        "left join jxs_clkc k on k.dph = r.dph where r.dph = ?");
    EXPECT_EQ(text(prices, "VIN1"),
              S("90000|90000|100000|90000|2024-05-17 09:30:15|100000|2024-05-17 09:30:15"));
    // The first two '-' mean that no stock row exists, the other two that neither the vehicle
    // record nor the contract was stamped.
    EXPECT_EQ(text(prices, "VIN2"), S("80000|-|-|80000|-|95000|-")) << "a sold car keeps its prices";
    EXPECT_EQ(text(prices, "VIN3").left(6), S("80000|")) << "another dealer's car is not touched";
    // Sections count from 0, so section 3 is the price in the vehicle record.
    EXPECT_EQ(text(prices, "VIN3").section(QLatin1Char('|'), 3, 3), S("80000"));

    // Once prices agree nothing is concerned any more: a second run stamps nothing anew.
    ts.exec(S("update clmxzk set UpdateRQ = null"));
    // VIN1 already has 90000 and 100000 from the first run. With its stamp cleared, field 4 must
    // stay '-' after this second run.
    call("sp_jjtz", "A01");
    EXPECT_EQ(text(prices, "VIN1").section(QLatin1Char('|'), 4, 4), S("-"));
}

// Unlike the price run, this one also reaches the sold car: VIN2 gets the new names in its
// receipt, vehicle record and customer file.
TEST_P(PriceProcedures, NamesFollowThePriceRowInEveryTableOfTheDealer) {
    call("sp_gxpzjg", "A01");
    const struct {
        const char* sql;
        const char* dph;
        const char* expected;
    } cases[] = {
        {"select cx || '|' || xh || '|' || clys || '|' || pzlx || '|' || cast(xsj as integer) from jxsrknr "
         "where dph = ?",
         "VIN2", "新车系|新型号|新红|新配置|100000"},
        {"select cx || '|' || xh || '|' || ys || '|' || pzlx || '|' || ns || '|' || cast(xsj as integer) "
         "from jxs_clkc where dph = ?",
         "VIN1", "新车系|新型号|新红|新配置|新内饰|100000"},
        {"select cx || '|' || xh || '|' || ys || '|' || ns || '|' || cast(xsj as integer) from clmxzk "
         "where dph = ?",
         "VIN2", "新车系|新型号|新红|新内饰|100000"},
        {"select cx || '|' || xh || '|' || clys || '|' || ns from xsht where dph = ?", "VIN1",
         "新车系|新型号|新红|新内饰"},
        {"select cx || '|' || xh || '|' || clys from khda where dph = ?", "VIN2", "新车系|新型号|新红"},
        {"select cx || '|' || xh || '|' || ys from jxs_clkc_day where dph = ?", "VIN1", "新车系|新型号|新红"},
        // The other dealer's rows keep their names.
        {"select cx || '|' || xh || '|' || clys from xsht where dph = ?", "VIN3", "旧车系|旧型号|旧红"},
        {"select cx || '|' || xh from clmxzk where dph = ?", "VIN3", "旧车系|旧型号"},
    };
    // The statement is added to the failure text, since the cases share this one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(text(S(c.sql), c.dph), S(c.expected)) << c.sql;
}

TEST_P(PriceProcedures, DealerMustBeNamed) {
    auto conn = ts.connect();
    // Both procedures must raise an error when the dealer is blank, rather than finish without
    // having done anything.
    for (const char* procedure : {"sp_jjtz", "sp_gxpzjg"})
        EXPECT_THROW(conn->execute(S("dsp_tmp"), S("exec %1 ''").arg(S(procedure)), {}), Error) << procedure;
}

} // namespace
