// Which price rows an operator finds in the picker and the maintenance list.
#include "core/login.h"
#include "testing/testparams.h"
#include "pricing/pricelist.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// Builds criteria inside an expression: a default object goes through fill, which sets just the
// fields a case is about. Criteria cannot be deduced from the arguments, so callers name it.
template <typename Criteria, typename Fill> Criteria with(Fill fill) {
    Criteria c;
    fill(c);
    return c;
}

// Dealer A01 rows for the dealer itself, for outlet F1 and for outlets F1 and F2; a discontinued
// row; a row without series; a row of dealers B02 and A01 together; a row of B02 alone.
class PriceList : public ::testing::TestWithParam<TestBackend> {
  protected:
    // The first two characters of each wlh differ because found() cuts the numbers to that length.
    // W6 names A01 second in its dealer list, so a search that compares the whole column or only
    // its start would lose it.
    void SetUp() override {
        ts.exec(
            S("insert into pzjg (jxsh, fgsh, wlh, cx, xh, ys, pzlx, cpms, xsj, zt) values "
              "('A01', '', 'W000000000000001RED', '轿车', 'A1', '红', '标准', '舒适型_手动', 100000, '1');"
              "insert into pzjg (jxsh, fgsh, wlh, cx, xh, ys, pzlx, cpms, xsj, zt) values "
              "('A01', 'F1', 'W2', '轿车', 'A2', '白', '豪华', '豪华型', 150000, '1');"
              "insert into pzjg (jxsh, fgsh, wlh, cx, xh, ys, pzlx, cpms, xsj, zt) values "
              "('A01', 'F1,F2', 'W3', 'SUV', 'S1', '黑', '标准', '舒适型', 200000, '1');"
              "insert into pzjg (jxsh, fgsh, wlh, cx, xh, ys, pzlx, xsj, zt, tcrq) values "
              "('A01', '', 'W4', '轿车', 'A1', '红', '标准', 90000, '0', '20240101');"
              "insert into pzjg (jxsh, fgsh, wlh, cx, xh, ys, xsj, zt) values "
              "('A01', '', 'W5', '', 'A1', '红', 90000, '1');"
              "insert into pzjg (jxsh, fgsh, wlh, cx, xh, ys, xsj, zt) values "
              "('B02,A01', '', 'W6', '轿车', 'A1', '蓝', 120000, '1');"
              "insert into pzjg (jxsh, fgsh, wlh, cx, xh, ys, xsj, zt) values "
              "('B02', '', 'W7', '轿车', 'A1', '红', 120000, '1');"));
    }
    // Reduces a result to sorted short numbers such as "W0 W2", so the tests do not depend on the
    // order in which the query returns its rows. The column is looked up by name without regard to
    // case.
    QString found(const PriceQuery& q) {
        auto conn = ts.connect();
        DataPacket p = conn->getRecords(S("dsp_pub"), q.sql, q.params);
        int wlh = -1;
        for (int i = 0; i < p.fields.size(); ++i)
            if (p.fields[i].name.compare(S("wlh"), Qt::CaseInsensitive) == 0) wlh = i;
        QStringList out;
        for (const Row& r : p.rows)
            out << r[wlh].toString().trimmed().left(2);
        out.sort();
        return out.join(QLatin1Char(' '));
    }
    // An empty branch means no outlet filter. When PickerSearch returns no query, the marker
    // "<price>" stands in, which no list of material numbers can equal, so a refused price differs
    // from an empty result.
    QString picker(const PickerCriteria& c, const char* branch = "", const char* kind = "") {
        const QString filter = *branch ? MakeBranchFilterSql(S(branch), S(kind)) : QString();
        auto q = PickerSearch(c, S("A01"), filter);
        return q ? found(*q) : S("<price>");
    }
    TestServer ts{GetParam()};
};

TARVIK_ON_EVERY_BACKEND(PriceList);

// W4 is discontinued, W5 has no series and W7 belongs to B02 alone, so none of them appears for
// any operator. F2 finds W3 although it is the second outlet in 'F1,F2'.
TEST_P(PriceList, PickerShowsActiveRowsOfTheDealerByKindOfOperator) {
    EXPECT_EQ(picker({}), S("W0 W2 W3 W6")) << "the dealer's own operator";
    EXPECT_EQ(picker({}, "F1", "其它分店"), S("W2 W3"));
    EXPECT_EQ(picker({}, "F2", "其它分店"), S("W3"));
    EXPECT_EQ(picker({}, "F1", "专营店"), S("W0 W6")) << "other outlet kinds see rows without outlets";
}

TEST_P(PriceList, PickerCriteria) {
    const struct {
        PickerCriteria c;
        // An empty string means that the query ran and found nothing; "<price>" means that no
        // query was made, as for 1.5 or -1.
        const char* expected;
    } cases[] = {
        {with<PickerCriteria>([](PickerCriteria& c) { c.series = S("轿车"); }), "W0 W2 W6"},
        {with<PickerCriteria>([](PickerCriteria& c) { c.configType = S("标准"); }), "W0 W3"},
        {with<PickerCriteria>([](PickerCriteria& c) { c.materialNo = S(" w"); }),
         ""}, // a prefix, case as typed (the edit shows upper case)
        {with<PickerCriteria>([](PickerCriteria& c) { c.materialNo = S("W00"); }), "W0"},
        {with<PickerCriteria>([](PickerCriteria& c) { c.model = S("A"); }), "W0 W2 W6"},
        {with<PickerCriteria>([](PickerCriteria& c) { c.colour = S("红"); }), "W0"},
        {with<PickerCriteria>([](PickerCriteria& c) { c.description = S("舒适"); }), "W0 W3"},
        {with<PickerCriteria>([](PickerCriteria& c) { c.description = S("型_"); }),
         "W0"}, // a typed wildcard is a plain character
        {with<PickerCriteria>([](PickerCriteria& c) { c.priceFrom = S("150000"); }), "W2 W3"},
        {with<PickerCriteria>([](PickerCriteria& c) {
             // The range keeps 120000 (W6) and 150000 (W2) and drops 100000 (W0) and 200000 (W3).
             // The case before shows that the lower bound is inclusive, since W2 costs exactly
             // 150000.
             c.priceFrom = S("110000");
             c.priceTo = S("160000");
         }),
         "W2 W6"},
        {with<PickerCriteria>([](PickerCriteria& c) { c.priceTo = S("1.5"); }), "<price>"},
        {with<PickerCriteria>([](PickerCriteria& c) { c.priceFrom = S("-1"); }), "<price>"},
        {with<PickerCriteria>([](PickerCriteria& c) { c.series = S("轿车' or '1'='1"); }), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picker(c.c), S(c.expected)) << c.c.series.toStdString() << c.c.priceTo.toStdString();
}

// The list is joined with single spaces, so n rows contain n - 1 of them: all four rows give 3, a
// limit of two gives 1.
TEST_P(PriceList, RowCountLimitsTheList) {
    EXPECT_EQ(picker(with<PickerCriteria>([](PickerCriteria& c) {
                  c.rowCount = S("100");
              })).count(QLatin1Char(' ')),
              3);
    EXPECT_EQ(
        picker(with<PickerCriteria>([](PickerCriteria& c) { c.rowCount = S("2"); })).count(QLatin1Char(' ')),
        1);
    // The choice 全部 sets no limit, so all four rows come back, as they do with 100.
    EXPECT_EQ(picker(with<PickerCriteria>([](PickerCriteria& c) {
                  c.rowCount = S("全部");
              })).count(QLatin1Char(' ')),
              3);
    EXPECT_EQ(RowLimitClause(S("")), QString());
    // The clause starts with a space so that it can be appended directly to a statement.
    EXPECT_EQ(RowLimitClause(S("50000")), S(" limit 50000"));
}

// Unlike the picker, this search also lists the discontinued W4. W5, the row without series, stays
// out here too.
TEST_P(PriceList, MaintenanceListsEveryStatus) {
    const QString branchF1 = MakeBranchFilterSql(S("F1"), S("其它分店"));
    EXPECT_EQ(found(MaintenanceSearch({}, S("A01"), QString(), QString())), S("W0 W2 W3 W4 W6"));
    EXPECT_EQ(
        found(MaintenanceSearch(with<MaintenanceCriteria>([](MaintenanceCriteria& c) { c.outlet = S("F2"); }),
                                S("A01"), QString(), QString())),
        S("W3"));
    // An outlet operator's own outlet wins over the typed one.
    EXPECT_EQ(
        found(MaintenanceSearch(with<MaintenanceCriteria>([](MaintenanceCriteria& c) { c.outlet = S("F2"); }),
                                S("A01"), S("F1"), branchF1)),
        S("W2 W3"));
    // Both criteria must hold, and part of the series name is enough: W2 fails on model A2, W3 on
    // its series.
    EXPECT_EQ(found(MaintenanceSearch(with<MaintenanceCriteria>([](MaintenanceCriteria& c) {
                                          c.series = S("轿");
                                          c.model = S("A1");
                                      }),
                                      S("A01"), QString(), QString())),
              S("W0 W4 W6"));
    // One row shows as two characters, so size 2 proves the limit without fixing which row comes
    // first.
    EXPECT_EQ(found(MaintenanceSearch(
                        with<MaintenanceCriteria>([](MaintenanceCriteria& c) { c.rowCount = S("1"); }),
                        S("A01"), QString(), QString()))
                  .size(),
              2);
}

// Positions count from 1 after the surrounding spaces are removed. In the first number, character
// 16 is the digit 1 and RED begins at 17, hence "1RE". A number that ends before position 16 has
// no colour code.
TEST(PriceListRules, ColourCodeIsCharacters16To18) {
    EXPECT_EQ(ColourCodeOf(S("  W000000000000001RED  ")), S("1RE"));
    EXPECT_EQ(ColourCodeOf(S("W00000000000000ABC")), S("ABC"));
    EXPECT_EQ(ColourCodeOf(S("W0000000000000")), QString());
}

} // namespace
