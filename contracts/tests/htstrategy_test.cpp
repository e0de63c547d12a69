/*
 * Checks how the strategies of a dealer in xscl become lines of a contract in cds_htxscl. Each
 * test shapes the strategy rows with SQL on the server and the contract through setField, calls
 * LoadStrategyLines and reads the lines back. Without the all flag the loader looks at the colour
 * level first, then the model, then the series, and stops at the first level that matches. Lines
 * pile up in the shared dataset from call to call, and the returned count covers new ones only, so
 * the order of calls inside a test matters.
 */
#include "contracts/htstrategy.h"
#include "contracts/tests/calcfixture.h"

#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

// Opens one contract and replaces the dealer's strategies with a small set in which each row
// differs from the matching C1 in one respect: validity, level, dealer or status.
class StrategyLinesTest : public ContractCalcTest {
  protected:
    void SetUp() override {
        ContractCalcTest::SetUp();
        ds_ = openContract(kOpenContract); // 远澜S5 / S5 1.5T 自动旗舰型 / 珍珠白, signed 20261215
        // Opened without rows, so the tests count lines from zero.
        OpenWith(*dm->cds_htxscl, QStringLiteral("select * from htxscl where 1=2"));
        // The dealer's strategies are these, not the demo's.
        exec(QStringLiteral("delete from xscl where jxsh = '100001'"));
        // clang-format off
        strategy("100001", "C1", "远澜S5", "S5 1.5T 自动旗舰型", "珍珠白", "白色专享", "大客户", "金额", 1000, 500, 300, 700, 50);
        // The signing date 20261215 misses both validity periods by one day: this one ended the
        // day before, and C3 starts the day after.
        strategy("100001", "C2", "远澜S5", "S5 1.5T 自动旗舰型", "珍珠白", "已过期", "大客户", "金额", 1, 1, 1, 1, 1, "20261101", "20261214");
        strategy("100001", "C3", "远澜S5", "S5 1.5T 自动旗舰型", "珍珠白", "未开始", "大客户", "金额", 1, 1, 1, 1, 1, "20261216", "20271231");
        // A blank colour makes this a model-level strategy; S1 below leaves the model blank too
        // and so applies to the whole series.
        strategy("100001", "M1", "远澜S5", "S5 1.5T 自动旗舰型", "", "旗舰型支持", "置换", "金额", 2000, 0, 100, 200, 0);
        // With 返点 the first values are percentages of the price, but the last one, 30, is still a
        // fixed amount.
        strategy("100001", "S1", "远澜S5", "", "", "车系支持", "金融", "返点", 1.5, 0.5, 0.2, 0.4, 30);
        strategy("100002", "X1", "远澜S5", "S5 1.5T 自动旗舰型", "珍珠白", "别家策略", "大客户", "金额", 9, 9, 9, 9, 9);
        strategy("100001", "Z1", "远澜S5", "S5 1.5T 自动旗舰型", "珍珠白", "停用策略", "大客户", "金额", 9, 9, 9, 9, 9, "20260101", "20271231", "0");
        // clang-format on
    }

    void strategy(const char* jxsh, const char* zcbh, const char* cx, const char* xh, const char* ys,
                  const char* clmc, const char* cllb, const char* lb, double zc1, double zc2, double zc3,
                  double zc5, double zc6, const char* ksrq = "20260101", const char* jsrq = "20271231",
                  const char* zt = "1") {
        // The markers are filled in ascending order, so the arg calls must follow the order of the
        // columns. zc4 is a literal 0 between %14 and %15, which is why the helper has no
        // parameter for it.
        exec(QStringLiteral(
                 "insert into xscl (jxsh, zcbh, cx, xh, ys, clmc, ksrq, jsrq, zt, lb, cllb, zc1, zc2, zc3, "
                 "zc4, zc5, zc6, sfjb) values ('%1', '%2', '%3', '%4', '%5', '%6', '%7', '%8', '%9', '%10', "
                 "'%11', %12, %13, %14, 0, %15, %16, '否')")
                 .arg(S(jxsh), S(zcbh), S(cx), S(xh), S(ys), S(clmc), S(ksrq), S(jsrq), S(zt))
                 .arg(S(lb), S(cllb))
                 .arg(zc1)
                 .arg(zc2)
                 .arg(zc3)
                 .arg(zc5)
                 .arg(zc6));
    }
    // Walks the dataset and leaves it at the end. Under a tab filter only the visible lines are
    // returned.
    QStringList lineNames() {
        QStringList names;
        for (dm->cds_htxscl->First(); !dm->cds_htxscl->Eof(); dm->cds_htxscl->Next())
            names << dm->cds_htxscl->FieldByName(QStringLiteral("clmc")).AsString();
        return names;
    }
    // Leaves the found line current, and later field reads depend on that. A missing line fails
    // the test but does not stop it, so the value then comes from whichever row is current.
    double line(const char* clmc, const char* field) {
        EXPECT_TRUE(dm->cds_htxscl->Locate(QStringLiteral("clmc"), S(clmc)));
        return dm->cds_htxscl->FieldByName(QLatin1String(field)).AsFloat();
    }

    ContractDataSets ds_;
};

TEST_F(StrategyLinesTest, ColourLevelFirstWithinItsValidityAndNeverTwice) {
    // The price has to be set before loading, because it is copied into the line as xsj and
    // percentages are worked out from it.
    setField("ck", 100000.0);
    // M1 and S1 fit this car as well, but the colour level has a match, so the search ends there.
    EXPECT_EQ(LoadStrategyLines(ds_, false, StrategyFilter()), 1);
    EXPECT_EQ(lineNames(), QStringList{S("白色专享")});
    EXPECT_DOUBLE_EQ(line("白色专享", "xsj"), 100000);
    EXPECT_DOUBLE_EQ(line("白色专享", "zcje1"), 1000);
    EXPECT_DOUBLE_EQ(line("白色专享", "zcje2"), 500);
    EXPECT_DOUBLE_EQ(line("白色专享", "zc3"), 300);
    EXPECT_DOUBLE_EQ(line("白色专享", "zcje3"), 300);
    EXPECT_EQ(dm->cds_htxscl->FieldByName(QStringLiteral("htbh")).AsString().trimmed(), S(kOpenContract));
    EXPECT_EQ(dm->cds_htxscl->FieldByName(QStringLiteral("jxsh")).AsString().trimmed(), S("100001"));
    EXPECT_EQ(dm->cds_htxscl->FieldByName(QStringLiteral("cllb")).AsString(), S("大客户"));

    // The colour line is already present, so nothing is added; the loader does not move on to the
    // model level instead.
    EXPECT_EQ(LoadStrategyLines(ds_, false, StrategyFilter()), 0);
    EXPECT_EQ(lineNames().size(), 1);

    // The lines are stored as they stand.
    EXPECT_EQ(dm->cds_htxscl->ApplyUpdates(0), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from htxscl where htbh = '2612000003'")).toInt(), 1);
}

TEST_F(StrategyLinesTest, FallsBackToModelThenSeriesWithPercentagesOfThePrice) {
    exec(QStringLiteral("delete from xscl where zcbh in ('C1', 'C2', 'C3', 'Z1')"));
    setField("ck", 100000.0);
    EXPECT_EQ(LoadStrategyLines(ds_, false, StrategyFilter()), 1);
    EXPECT_EQ(lineNames(), QStringList{S("旗舰型支持")});

    exec(QStringLiteral("delete from xscl where zcbh = 'M1'"));
    // The model line from the first load is still in the dataset; the 1 counts the new series line
    // alone.
    EXPECT_EQ(LoadStrategyLines(ds_, false, StrategyFilter()), 1);
    // 1.5 percent of 100000 is 1500, and in the same way 0.5 gives 500 and 0.2 gives 200. zc1
    // keeps the rate, zcje1 the amount.
    EXPECT_DOUBLE_EQ(line("车系支持", "zcje1"), 1500);
    EXPECT_DOUBLE_EQ(line("车系支持", "zcje2"), 500);
    EXPECT_DOUBLE_EQ(line("车系支持", "zcje3"), 200);
    EXPECT_DOUBLE_EQ(line("车系支持", "zc1"), 1.5);
}

TEST_F(StrategyLinesTest, OutletContractTakesTheOutletColumnPlusItsFixedPart) {
    setField("ck", 100000.0);
    // A filled fgsjc makes it an outlet contract: zc3 now comes from the strategy's zc5, 700
    // instead of 300, and zcje3 adds the fixed 50 to reach 750.
    setField("fgsjc", S("城西网点"));
    ASSERT_EQ(LoadStrategyLines(ds_, false, StrategyFilter()), 1);
    EXPECT_DOUBLE_EQ(line("白色专享", "zc3"), 700);
    EXPECT_DOUBLE_EQ(line("白色专享", "zcje3"), 750);

    exec(QStringLiteral("delete from xscl where zcbh <> 'S1'"));
    dm->cds_htxscl->EmptyDataSet();
    ASSERT_EQ(LoadStrategyLines(ds_, false, StrategyFilter()), 1);
    // 0.4 percent of 100000 is 400, plus the fixed 30 makes 430.
    EXPECT_DOUBLE_EQ(line("车系支持", "zcje3"), 0.4 / 100 * 100000 + 30);
}

TEST_F(StrategyLinesTest, AllStrategiesOfTheDealerOrOneByName) {
    EXPECT_EQ(LoadStrategyLines(ds_, true, StrategyFilter::ByName(S("车系支持"))), 1);
    EXPECT_EQ(lineNames(), QStringList{S("车系支持")});
    // Three strategies are valid for this dealer and date; one is loaded already, so two are new.
    EXPECT_EQ(LoadStrategyLines(ds_, true, StrategyFilter()), 2);
    QStringList names = lineNames();
    // Both lists are sorted because the order of the lines is not what is tested.
    names.sort();
    QStringList expected{S("车系支持"), S("白色专享"), S("旗舰型支持")};
    expected.sort();
    EXPECT_EQ(names, expected);
    // The fleet type chosen: only that strategy, at the first level that has any row of that name.
    dm->cds_htxscl->EmptyDataSet();
    EXPECT_EQ(LoadStrategyLines(ds_, false, StrategyFilter::ByName(S("旗舰型支持"))), 1);
    EXPECT_EQ(lineNames(), QStringList{S("旗舰型支持")});
}

TEST_F(StrategyLinesTest, SigningDateAndSeriesAreRequired) {
    setField("qyrq", QString());
    dialogs().expectInfo(S("签约日期不能为空。"));
    // -1 means refused, unlike 0, which means that nothing new was found.
    EXPECT_EQ(LoadStrategyLines(ds_, false, StrategyFilter()), -1);
    setField("qyrq", QStringLiteral("20261215"));
    setField("cx", QString());
    dialogs().expectInfo(S("车系不能为空。"));
    EXPECT_EQ(LoadStrategyLines(ds_, false, StrategyFilter()), -1);
    EXPECT_TRUE(dm->cds_htxscl->IsEmpty());
}

TEST_F(StrategyLinesTest, TabsFilterTheLinesAndTheMenuDeletesTheCurrentOne) {
    ASSERT_EQ(LoadStrategyLines(ds_, true, StrategyFilter()), 3);
    FilterStrategyLinesForTab(dm->cds_htxscl, S("大客户"));
    EXPECT_EQ(lineNames(), QStringList{S("白色专享")});
    // The tab caption is not the stored value: the 贷款 tab shows lines whose cllb is 金融.
    FilterStrategyLinesForTab(dm->cds_htxscl, S("贷款"));
    EXPECT_EQ(lineNames(), QStringList{S("车系支持")});
    FilterStrategyLinesForTab(dm->cds_htxscl, S("保险")); // other tabs keep the filter
    EXPECT_EQ(lineNames(), QStringList{S("车系支持")});
    FilterStrategyLinesForTab(dm->cds_htxscl, S("置换"));
    EXPECT_EQ(lineNames(), QStringList{S("旗舰型支持")});

    EXPECT_TRUE(DeleteStrategyLine(dm->cds_htxscl));
    EXPECT_FALSE(DeleteStrategyLine(dm->cds_htxscl)); // nothing shown, nothing deleted
    // Lifting the filter shows that the two hidden lines survived both delete calls.
    dm->cds_htxscl->SetFiltered(false);
    EXPECT_EQ(lineNames().size(), 2);

    // A new line added while a tab filter is on still counts its hidden siblings.
    FilterStrategyLinesForTab(dm->cds_htxscl, S("大客户"));
    // Only the deleted 旗舰型支持 is missing. Had the loader looked at visible lines alone, it would
    // have added the hidden 车系支持 a second time.
    EXPECT_EQ(LoadStrategyLines(ds_, true, StrategyFilter()), 1);
    EXPECT_TRUE(dm->cds_htxscl->Filtered());
}

} // namespace
} // namespace tarvik::testing
