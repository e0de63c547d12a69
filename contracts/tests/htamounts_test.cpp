/*
 * Checks the money totals of a contract at two levels. A parameter table feeds typed texts
 * straight to ComputeContractAmounts, with no contract row involved. The fixture tests then open a
 * contract, set fields on its row, run RecalculateContractAmounts, TotalDecorationLines or
 * TotalOtherItemLines, and read the results back from the same row. Order matters inside a
 * recalculation: the sums use the fields as they stood before the run, while the other item totals
 * and the itemised premium are written by that run and so enter the sums only on the next one.
 */
#include "contracts/htamounts.h"
#include "contracts/tests/calcfixture.h"
#include "platform/data/errors.h"

#include <gtest/gtest.h>

namespace tarvik::testing {
namespace {

// ------------------------------------------------------------------ the arithmetic, as a table

struct AmountCase {
    const char* name;
    // Values are UTF-8 because some are Chinese flags: 是 or 否 for yes and no, 代收 or 自付 for who
    // pays. A field left out of the list reads as an empty text and counts as zero.
    std::vector<std::pair<const char*, const char*>> fields; // as typed
    bool itemised = false;
    // expected: invoice price, estimated total, other, loan, insurance, decoration, plates,
    // insurance profit, decoration profit, plate profit, guarantee profit
    double ygck, ygzje, qtfhj, dksxfhj, bxfhj, zsfhj, spfhj, bxlr, zhlr, splr, ajlr;
    // Expected only when itemised is set. In that case the eight commercial items add up to 2320,
    // yet the insurance total still uses the typed premium: 999 + 100 (ybsr) + 200 (csryzrx) =
    // 1299.
    std::optional<double> bxf = std::nullopt;
};

// Rates of the cases: compulsory 4, commercial 15, other 10, driver/passenger 10, other item 5;
// guarantee 2.
AmountRates caseRates() {
    // Rates are percentages. With 950 compulsory, 4200 commercial and 500 other premium the
    // insurance profit is 38 + 630 + 50 = 718; the ccs and bxbzj amounts of that case earn
    // nothing.
    AmountRates r;
    r.jqxfl = 4;
    r.syxfl = 15;
    r.qtxfl = 10;
    r.csryxfl = 10;
    r.ybfl = 5;
    r.dbfl = 2;
    return r;
}

// Googletest appends this to the test name, so each case name must be unique and made of letters
// and digits, without spaces.
std::string caseName(const ::testing::TestParamInfo<AmountCase>& info) {
    return info.param.name;
}

class AmountRules : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountRules, ComputesEveryTotal) {
    const AmountCase& c = GetParam();
    QHash<QString, QString> typed;
    // Field names are plain ASCII, but the values must be decoded as UTF-8 or the flags would not
    // match.
    for (const auto& [f, v] : c.fields)
        typed.insert(QLatin1String(f), QString::fromUtf8(v));
    // The calculation sees its input only through this lookup, so the table needs neither a
    // database nor an editor.
    const ContractAmounts r =
        ComputeContractAmounts([&](const QString& f) { return typed.value(f); }, caseRates(), c.itemised);
    // A subsidy raises the invoice price once its flag is filled in, whichever way: 100000 + 5000
    // = 105000. With an empty flag it is not even converted, so the text "x" there raises no
    // error.
    EXPECT_DOUBLE_EQ(r.ygck, c.ygck) << "invoice price";
    // The payer decides what enters the estimated total. Premiums of 6950 count in full when the
    // dealer collects them, but only the 1000 deposit counts when the customer pays them directly.
    EXPECT_DOUBLE_EQ(r.ygzje, c.ygzje) << "estimated total";
    // A subsidy advanced by the dealer is taken off here, so a price of 105000 with -5000 leaves
    // the estimated total at 100000.
    EXPECT_DOUBLE_EQ(r.qtfhj, c.qtfhj) << "other total";
    EXPECT_DOUBLE_EQ(r.dksxfhj, c.dksxfhj) << "loan fees";
    // The insurance discount always lowers this sum in the table, 4200 - 200 = 4000, but the
    // estimated total stays at 4200 when the discount is marked as advanced.
    EXPECT_DOUBLE_EQ(r.bxfhj, c.bxfhj) << "insurance total";
    EXPECT_DOUBLE_EQ(r.zsfhj, c.zsfhj) << "decoration total";
    // Independent of the payer: 9965 in both plate cases. When the customer pays, the estimated
    // total leaves out clgzs 9000 and pzf 500, which gives 465.
    EXPECT_DOUBLE_EQ(r.spfhj, c.spfhj) << "plate fees";
    // Can go negative: 1000 at 4 percent less a cost of 100 is -60. A discount without any premium
    // leaves the profit at 0.
    EXPECT_DOUBLE_EQ(r.bxlr, c.bxlr) << "insurance profit";
    // Fee less cost less gss: 3000 - 1000 - 5 = 1995.
    EXPECT_DOUBLE_EQ(r.zhlr, c.zhlr) << "decoration profit";
    EXPECT_DOUBLE_EQ(r.splr, c.splr) << "plate profit";
    // Only dydbf earns this profit: 2000 at 2 percent is 40, whatever the other loan fees are.
    EXPECT_DOUBLE_EQ(r.ajlr, c.ajlr) << "guarantee profit";
    EXPECT_EQ(r.bxf.has_value(), c.bxf.has_value());
    // EXPECT_EQ does not end the test on a mismatch, so both sides are tested again before they
    // are dereferenced.
    if (r.bxf && c.bxf) {
        EXPECT_DOUBLE_EQ(*r.bxf, *c.bxf) << "itemised commercial insurance";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AmountRules, ::testing::Values(
    //                                                                 ygck    ygzje   qtfhj dksxf bxfhj zsfhj spfhj bxlr zhlr splr ajlr
    AmountCase{"VehicleOnly", {{"ck", "100000"}},                 false, 100000, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"EmptyFieldsCountNothing", {{"ck", ""}, {"yhje", "  "}}, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"OptionFeeIncluded", {{"ck", "100000"}, {"xzf", "2000"}, {"xzfbh", "是"}},
                                                                  false, 102000, 102000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"OptionFeeNotIncluded", {{"ck", "100000"}, {"xzf", "2000"}, {"xzfbh", "否"}},
                                                                  false, 100000, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"OptionFeeFlagEmpty", {{"ck", "100000"}, {"xzf", "2000"}},
                                                                  false, 100000, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"DiscountLowersPriceAndTotal", {{"ck", "100000"}, {"yhje", "3000"}},
                                                                  false, 97000, 97000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"SubsidyAdvancedByDealer", {{"ck", "100000"}, {"qybt", "5000"}, {"qybtdf", "是"}},
                                                                  false, 105000, 100000, -5000, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"SubsidyPaidByCustomer", {{"ck", "100000"}, {"zhbt", "4000"}, {"zhbtdf", "否"}},
                                                                  false, 104000, 104000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"SubsidyWithoutFlagCountsNowhere", {{"ck", "100000"}, {"dkhbt", "6000"}, {"dkhbtdf", ""}},
                                                                  false, 100000, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"SubsidyWithoutFlagIsNotRead", {{"dkhbt", "x"}},   false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"LoanFeesAndGuaranteeProfit", {{"dksxf", "1000"}, {"dydbf", "2000"}, {"dktx", "300"}, {"dkgps", "700"}},
                                                                  false, 0, 4000, 0, 4000, 0, 0, 0, 0, 0, 0, 40},
    AmountCase{"PremiumsCollectedByDealer",
               {{"bxfkfs", "代收"}, {"ylf", "950"}, {"bxf", "4200"}, {"qtx", "500"}, {"ccs", "300"}, {"bxbzj", "1000"}},
                                                                  false, 0, 6950, 0, 0, 6950, 0, 0, 718, 0, 0, 0},
    AmountCase{"PremiumsPaidByCustomerOnlyDepositInTotal",
               {{"bxfkfs", "自付"}, {"ylf", "950"}, {"bxf", "4200"}, {"qtx", "500"}, {"ccs", "300"}, {"bxbzj", "1000"}},
                                                                  false, 0, 1000, 0, 0, 6950, 0, 0, 718, 0, 0, 0},
    AmountCase{"InsuranceDiscountCollectedNotAdvanced",
               {{"bxfkfs", "代收"}, {"bxf", "4200"}, {"bxyhje", "200"}, {"bxyhdf", "否"}},
                                                                  false, 0, 4000, 0, 0, 4000, 0, 0, 600, 0, 0, 0},
    AmountCase{"InsuranceDiscountAdvancedStaysInTotal",
               {{"bxfkfs", "代收"}, {"bxf", "4200"}, {"bxyhje", "200"}, {"bxyhdf", "是"}},
                                                                  false, 0, 4200, 0, 0, 4000, 0, 0, 600, 0, 0, 0},
    AmountCase{"InsuranceDiscountWithoutPremium", {{"bxfkfs", "代收"}, {"bxyhje", "200"}, {"bxyhdf", "否"}},
                                                                  false, 0, -200, 0, 0, -200, 0, 0, 0, 0, 0, 0},
    AmountCase{"InsuranceCostLowersProfit", {{"bxfkfs", "代收"}, {"ylf", "1000"}, {"bxcb", "100"}},
                                                                  false, 0, 1000, 0, 0, 1000, 0, 0, -60, 0, 0, 0},
    AmountCase{"ItemisedSiteSumsCommercialItems",
               {{"bxfkfs", "代收"}, {"csx", "1000"}, {"dszzrx", "500"}, {"dqx", "200"}, {"cshhx", "100"}, {"blpsx", "50"},
                {"bjmpx", "150"}, {"qtx", "300"}, {"zrssx", "20"}, {"ybsr", "100"}, {"csryzrx", "200"}, {"bxf", "999"}},
                                                                  true, 0, 1299, 0, 0, 1299, 0, 0, 174.85, 0, 0, 0, 2320.0},
    AmountCase{"DecorationAndItsProfit", {{"zsf", "3000"}, {"zsfhjcb", "1000"}, {"gss", "5"}},
                                                                  false, 0, 3000, 0, 0, 0, 3000, 0, 0, 1995, 0, 0},
    AmountCase{"OtherFeesAndExtendedWarrantyDiscount",
               {{"qtf", "100"}, {"ckf", "200"}, {"hmbt", "10"}, {"yajin", "20"}, {"jiuche", "30"}, {"dszsf", "40"},
                {"kqbzj", "50"}, {"jiajia", "60"}, {"wxysk", "70"}, {"clybje", "80"}, {"tcf", "90"}, {"clybyh", "50"}},
                                                                  false, 0, 700, 700, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"PlatesCollectedByDealer",
               {{"spfkfs", "代收"}, {"clgzs", "9000"}, {"pzf", "500"}, {"spfwf", "300"}, {"spsxf", "100"}, {"ycf", "50"},
                {"pzfcb", "200"}, {"zzzf", "10"}, {"sppzf", "5"}},
                                                                  false, 0, 9965, 0, 0, 0, 0, 9965, 0, 0, 250, 0},
    AmountCase{"PlatesPaidByCustomer",
               {{"spfkfs", "自付"}, {"clgzs", "9000"}, {"pzf", "500"}, {"spfwf", "300"}, {"spsxf", "100"}, {"ycf", "50"},
                {"pzfcb", "200"}, {"zzzf", "10"}, {"sppzf", "5"}},
                                                                  false, 0, 465, 0, 0, 0, 0, 9965, 0, 0, 250, 0},
    AmountCase{"DepositsGiftsAndPremiumsOutsideEverySum",
               {{"ck", "100000"}, {"dj", "5000"}, {"yfdj", "6000"}, {"kpcj", "700"}, {"sbyq", "1"}, {"sxj", "2"},
                {"slp", "3"}, {"jyf", "4"}, {"ssx", "5"}, {"sjx", "6"}, {"hsjx", "7"}},
                                                                  false, 100000, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    AmountCase{"NoRounding", {{"ck", "100000.005"}, {"yhje", "0.333"}, {"dktx", "0.001"}},
                                                                  false, 100000.005 - 0.333, 100000.005 - 0.333 + 0.001, 0, 0.001, 0, 0, 0, 0, 0, 0, 0}
), caseName);
// clang-format on

TEST(AmountRulesErrors, TextThatIsNoNumberStopsWithTheConversionError) {
    // Blank text counts as zero, but text that cannot be read as a number must raise an error
    // rather than be taken as 12 or 0.
    const QHash<QString, QString> typed{{QStringLiteral("ck"), QStringLiteral("12a")}};
    try {
        ComputeContractAmounts([&](const QString& f) { return typed.value(f); }, AmountRates(), false);
        FAIL() << "no error";
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'12a' is not a valid floating point value"));
    }
}

// ------------------------------------------------------------------ on the contract row

class ContractAmountsTest : public ContractCalcTest {};

// One full run on the row: the price is 100000 - 1000 = 99000, the insurance 950 + 4000 = 4950,
// and the guarantee profit 1000 at 3 percent = 30.
TEST_F(ContractAmountsTest, RecalculationWritesTotalsAndTheInsurerRates) {
    ContractDataSets ds = openContract(kOpenContract);
    // The guarantee rate is looked up by the company name in ajdw, so mc here must equal the text
    // set below.
    exec(S("insert into b_dbgs (jxsh, dm, mc, flbl) values ('100001', '09', '示范担保', 3)"));
    setField("cbgs", S("远澜示范财产保险"));
    setField("ajdw", S("示范担保"));
    setField("bxfkfs", S("代收"));
    setField("ck", 100000.0);
    setField("yhje", 1000.0);
    setField("ylf", 950.0);
    setField("bxf", 4000.0);
    setField("dydbf", 1000.0);
    // Clears whatever the opened contract holds in these fields, so that the expected sums depend
    // only on the values set above.
    for (const char* f : {"zsf", "qtf", "xzf", "bxyhje", "qtx", "ccs", "bxbzj", "bxcb", "zsfhjcb", "gss"})
        setField(f, QVariant());
    // Bought line for the other item totals: 2 x 150 = 300 as the fee and 2 x 100 = 200 as the
    // cost.
    addLine(*shxm_, {{"sl", 2.0}, {"zkj", 150.0}, {"dj", 100.0}, {"lb", S("购买")}});

    ASSERT_TRUE(RecalculateContractAmounts(ds));
    EXPECT_DOUBLE_EQ(number("ygck"), 99000);
    EXPECT_DOUBLE_EQ(number("bxfhj"), 4950);
    EXPECT_DOUBLE_EQ(number("jqxfl"), 4);
    EXPECT_DOUBLE_EQ(number("syxfl"), 15);
    EXPECT_DOUBLE_EQ(number("bxlr"), 950 * 0.04 + 4000 * 0.15);
    EXPECT_DOUBLE_EQ(number("dbfl"), 3);
    EXPECT_DOUBLE_EQ(number("ajlr"), 30);
    EXPECT_DOUBLE_EQ(number("dksxfhj"), 1000);
    // The other item totals ran at the end; qtf itself was read before it.
    EXPECT_DOUBLE_EQ(number("qtf"), 300);
    EXPECT_DOUBLE_EQ(number("qtfcb"), 200);
    // The new 300 in qtf is not part of this sum, since qtf was null when it was read. The plate
    // and other totals are taken from the row because the opened contract may bring its own
    // amounts.
    EXPECT_DOUBLE_EQ(number("ygzje"), 99000 + 4950 + 1000 + number("spfhj") + number("qtfhj"));
}

// A name without a match is no error: the recalculation still succeeds and writes zero rates. The
// guarantee fee of 1000 therefore earns 0, and no rate of an earlier company stays behind on the
// row.
TEST_F(ContractAmountsTest, UnknownInsurerAndGuaranteeCompanyCountAsRateZero) {
    ContractDataSets ds = openContract(kOpenContract);
    setField("cbgs", S("无此保险公司"));
    setField("ajdw", S("无此担保"));
    setField("ylf", 950.0);
    setField("dydbf", 1000.0);
    ASSERT_TRUE(RecalculateContractAmounts(ds));
    for (const char* rate : {"jqxfl", "syxfl", "qtxfl", "csryxfl", "ybfl", "dbfl", "ajlr"})
        EXPECT_DOUBLE_EQ(number(rate), 0) << rate;
}

TEST_F(ContractAmountsTest, TypedTextThatIsNoNumberWritesNothing) {
    ContractDataSets ds = openContract(kOpenContract);
    // Both amounts are compared with these afterwards, to show that a failing conversion leaves no
    // half-written set of totals.
    const double before = number("ygzje"), invoiceBefore = number("ygck");
    FakeEditorHost host;
    // Text still in the editor takes part in the calculation through the host. The thousands
    // separator makes "4,200" unreadable as a number.
    host.typed.insert(QStringLiteral("bxf"), QStringLiteral("4,200"));
    EXPECT_THROW(RecalculateContractAmounts(ds, &host), DataSetError);
    EXPECT_DOUBLE_EQ(number("ygzje"), before);
    EXPECT_DOUBLE_EQ(number("ygck"), invoiceBefore);
    // The row must not be left in edit state after the error.
    EXPECT_EQ(dm->cds_xsht->State(), dsBrowse);
}

// Confirming freezes the recalculation but not the decoration totals. RecalculateContractAmounts
// returns false and ignores the changed ck, while TotalDecorationLines still writes its sums.
TEST_F(ContractAmountsTest, ConfirmedContractKeepsItsAmountsButFollowsItsDecorationLines) {
    ContractDataSets ds = openContract(kConfirmedContract);
    const double total = number("ygzje"), price = number("ygck"), decoration = number("zsfhj");
    setField("ck", 1.0);
    EXPECT_FALSE(RecalculateContractAmounts(ds));
    EXPECT_DOUBLE_EQ(number("ygck"), price);
    EXPECT_DOUBLE_EQ(number("ygzje"), total);

    addLine(*xszs_, {{"sl", 1.0}, {"zkj", 800.0}, {"xsj", 1000.0}, {"lb", S("购买")}, {"mc", S("脚垫")}});
    ASSERT_TRUE(TotalDecorationLines(ds));
    EXPECT_DOUBLE_EQ(number("zsf"), 800);
    EXPECT_DOUBLE_EQ(number("zsfhj"), 800);
    // The estimated total moves by the difference between the new and the old decoration total and
    // is not summed afresh; otherwise the ck of 1 set above would show up in it.
    EXPECT_DOUBLE_EQ(number("ygzje"), total + 800 - decoration);
}

// The site name switches on the itemised premium. The first run writes bxf = 3000 + 500 = 3500 but
// sums with the old 1000; the second run reads the 3500. A caller that needs consistent totals
// here has to run it twice.
TEST_F(ContractAmountsTest, ItemisedSiteRunsOneStepBehindUntilTheSecondRun) {
    SiteCompanyName = QStringLiteral("Orlesk");
    ContractDataSets ds = openContract(kOpenContract);
    setField("bxfkfs", S("代收"));
    // With these empty, bxf is the only premium left in the insurance total, and neither price nor
    // decoration adds to the estimated total.
    for (const char* f : {"ck", "yhje", "ylf", "ccs", "bxbzj", "bxyhje", "zsf", "qtf", "ybsr", "csryzrx"})
        setField(f, QVariant());
    setField("bxf", 1000.0);
    setField("csx", 3000.0);
    setField("dszzrx", 500.0);
    ASSERT_TRUE(RecalculateContractAmounts(ds));
    EXPECT_DOUBLE_EQ(number("bxf"), 3500);
    EXPECT_DOUBLE_EQ(number("bxfhj"), 1000); // the premium as it stood before the run
    ASSERT_TRUE(RecalculateContractAmounts(ds));
    EXPECT_DOUBLE_EQ(number("bxfhj"), 3500);
    EXPECT_DOUBLE_EQ(number("ygzje"), 3500 + number("spfhj") + number("qtfhj"));
}

// ------------------------------------------------------------------ line totals

struct DecorationLine {
    // Per unit, zkj is the price charged, xsj the list price, dj the cost and zdxsj the price that
    // zsfhjcj is measured against; sl multiplies all four. gss belongs to the whole line: with sl
    // 2 it still counts as 1.5.
    double sl, zkj, xsj, dj, zdxsj, gss;
    const char* lb;
    const char* mc;
};

// A bought line adds its charged price to zsf and its shortfall from list to zszsf; a given line
// adds nothing to zsf and its full list price to zszsf. For 3 given at list 120, cost 50 and zdxsj
// 90, that is zszsf 360, cost 150 and zsfhjcj 0 - 270 = -270.
TEST_F(ContractAmountsTest, DecorationTotalsOfBoughtAndGivenLines) {
    struct Case {
        const char* name;
        std::vector<DecorationLine> lines;
        double zsf, zszsf, zsfhjcb, zsfhjcj, gss;
        const char* mhq;
    };
    // clang-format off
    const Case cases[] = {
        {"bought at list price", {{2, 500, 500, 300, 400, 1.5, "购买", "脚垫"}}, 1000, 0, 600, 200, 1.5, "无"},
        {"bought below list", {{1, 800, 1000, 600, 700, 2, "购买", "贴膜"}}, 800, 200, 600, 100, 2, "无"},
        {"given away", {{3, 100, 120, 50, 90, 0, "赠送", "香水"}}, 0, 360, 150, -270, 0, "无"},
        {"extinguisher among others", {{1, 100, 100, 60, 80, 0, "赠送", "脚垫"}, {1, 150, 150, 90, 120, 0, "购买", " 灭火器 "},
                                       {1, 200, 250, 100, 150, 1, "购买", "贴膜"}}, 350, 150, 250, 0, 1, "有"},
        {"extinguisher first", {{1, 150, 150, 90, 120, 0, "赠送", "灭火器"}, {1, 200, 200, 100, 150, 0, "购买", "贴膜"}},
                                                                                    200, 150, 190, -70, 0, "有"},
        {"empty grid", {}, 0, 0, 0, 0, 0, "无"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContractDataSets ds = openContract(kOpenContract);
        // Known starting amounts, because the estimated total is adjusted by difference: with 1000
        // of new decoration it becomes 10000 - 500 + 1000 = 10500.
        setField("zsfhj", 500.0);
        setField("ygzje", 10000.0);
        setField("mhq", S("无"));
        // Removes the contract's own lines, so that the sums come from the case alone; the last
        // case keeps the grid empty and expects zeros.
        xszs_->EmptyDataSet();
        for (const DecorationLine& l : c.lines)
            addLine(*xszs_, {{"sl", l.sl},
                             {"zkj", l.zkj},
                             {"xsj", l.xsj},
                             {"dj", l.dj},
                             {"zdxsj", l.zdxsj},
                             {"gss", l.gss},
                             {"lb", S(l.lb)},
                             {"mc", S(l.mc)}});
        FakeEditorHost host;
        ASSERT_TRUE(TotalDecorationLines(ds, &host));
        // The host receives the total as it was before the run, not the new one.
        EXPECT_DOUBLE_EQ(host.PreviousDecorationTotal, 500);
        EXPECT_DOUBLE_EQ(number("zsf"), c.zsf);
        EXPECT_DOUBLE_EQ(number("zsfhj"), c.zsf);
        EXPECT_DOUBLE_EQ(number("zszsf"), c.zszsf);
        EXPECT_DOUBLE_EQ(number("zsfhjcb"), c.zsfhjcb);
        EXPECT_DOUBLE_EQ(number("zsfhjcj"), c.zsfhjcj);
        EXPECT_DOUBLE_EQ(number("gss"), c.gss);
        EXPECT_DOUBLE_EQ(number("ygzje"), 10000 - 500 + c.zsf);
        // Becomes 有 as soon as one line is named 灭火器, bought or given, at any position and with
        // blanks around the name.
        EXPECT_EQ(text("mhq"), S(c.mhq));
        // Drops the pending edits of this case before the next one opens the contract again.
        dm->cds_xsht->Cancel();
    }
}

// Quantity, price and category are required on each line, for decoration and other items alike. A
// missing one shows its message, makes the call return false and leaves the totals untouched.
TEST_F(ContractAmountsTest, IncompleteLinesStopTheirTotalsWithTheirMessage) {
    struct Case {
        bool decoration;
        const char* missing;
        const char* message;
    };
    const Case cases[] = {
        {true, "sl", "装潢数量不能为空，请核对。"},
        {true, "zkj", "装潢结算价不能为空，请核对。"},
        {true, "lb", "装潢类别(购买或赠送)不能为空，请核对。"},
        {false, "sl", "其它项目数量不能为空，请核对。"},
        {false, "zkj", "其它项目折扣价不能为空，请核对。"},
        {false, "lb", "其它项目类别(购买或赠送)不能为空，请核对。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ContractDataSets ds = openContract(kOpenContract);
        // Marker values that no sum of the lines below would give, so any write to them is
        // noticed.
        setField("zsf", 1.0);
        setField("qtf", 2.0);
        setField("ygzje", 3.0);
        ClientDataSet& lines = c.decoration ? *xszs_ : *shxm_;
        lines.EmptyDataSet();
        // The complete line comes first, so the calculation has already met a valid amount of 10
        // when it reaches the incomplete line; that partial sum must not be written.
        addLine(lines,
                {{"sl", 1.0}, {"zkj", 10.0}, {"xsj", 10.0}, {"dj", 5.0}, {"lb", S("购买")}, {"mc", S("甲")}});
        QHash<QString, QVariant> second{
            {"sl", 1.0}, {"zkj", 10.0}, {"xsj", 10.0}, {"dj", 5.0}, {"lb", S("购买")}};
        // The removed key leaves the column unset in the new line, which is the empty value under
        // test.
        second.remove(QLatin1String(c.missing));
        addLine(lines, second);
        // The expected message has to be registered before the call that shows it.
        dialogs().expectInfo(S(c.message));
        EXPECT_FALSE(c.decoration ? TotalDecorationLines(ds) : TotalOtherItemLines(ds));
        EXPECT_DOUBLE_EQ(number("zsf"), 1);
        EXPECT_DOUBLE_EQ(number("qtf"), 2);
        EXPECT_DOUBLE_EQ(number("ygzje"), 3);
        dm->cds_xsht->Cancel();
    }
}

// The fee counts bought lines only, 2 x 150 = 300, and leaves out the 80 of the gift. The cost
// covers both, 2 x 100 + 1 x 30 = 230.
TEST_F(ContractAmountsTest, OtherItemTotalsCountBoughtLinesAndTheCostOfAll) {
    ContractDataSets ds = openContract(kOpenContract);
    addLine(*shxm_, {{"sl", 2.0}, {"zkj", 150.0}, {"dj", 100.0}, {"lb", S("购买")}});
    addLine(*shxm_, {{"sl", 1.0}, {"zkj", 80.0}, {"dj", 30.0}, {"lb", S("赠送")}});
    ASSERT_TRUE(TotalOtherItemLines(ds));
    EXPECT_DOUBLE_EQ(number("qtf"), 300);
    EXPECT_DOUBLE_EQ(number("qtfcb"), 230);
}

} // namespace
} // namespace tarvik::testing
