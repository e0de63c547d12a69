// The table of site profiles: one row a site, found by the site's name, the default row for any other.

#include "core/pub.h"
#include "core/siteprofiles.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace tarvik;

namespace {

// A row's behaviours that tell the sites apart most, one line of text to compare a row at a glance.
QString summary(const SiteProfile& p) {
    // The result follows the order of the table below, not the alphabet, so an expected text has
    // to name its behaviours in that same order. The default row gives "notes orderButton
    // mobileChecked dealPrices moreOptions gift".
    QStringList on;
    // Each entry pairs a short word with the flag read from this one row, so the array is built
    // anew on every call. A flag added here puts its word into the text of every site that has it
    // set, and those expected texts must gain the word at the matching place.
    const std::pair<const char*, bool> flags[] = {
        {"showroom", p.showroomSalesType},
        {"customerType", p.salesTypeIsCustomerType},
        {"lateLocked", p.lateProspectsLocked},
        {"managersSave", p.onlySalesManagersSaveProspects},
        {"managersSeeAll", p.salesManagerSeesEverySalesperson},
        {"notes", p.prospectNotesChecked},
        {"managersPostpone", p.onlySalesManagersPostponeFollowUps},
        {"orderButton", p.prospectOrderButton},
        {"lostReassigned", p.reassignmentListsLostProspects},
        {"collectInsurance", p.prospectContractsCollectInsurance},
        {"mobileChecked", p.advisorMobileChecked},
        {"dealPrices", p.usedCarDealPrices},
        {"saleAsks", p.usedSaleAsksTheCustomer},
        {"upload", p.usedStockUpload},
        {"scored", p.scoredReturnVisits},
        {"callCentre", p.callCentreDialling},
        {"programmePrint", p.programmeApplicationsPrint},
        {"outsideTabs", p.orderStatisticsOutsideTabs},
        {"bsxhModel", p.bsxhIsVehicleModel},
        {"supplierWaybill", p.receivingNeedsSupplierAndWaybill},
        {"orderDate", p.receivingNeedsOrderDate},
        {"exitPass", p.handoverOffersExitPass},
        {"contractCollects", p.newContractsCollectInsurance},
        {"itemised", p.itemisedInsurance},
        {"copyButton", p.contractCopyButton},
        {"useAndChannel", p.newSalesAskUseAndChannel},
        {"noServicePanels", p.contractsWithoutServicePanels},
        {"orderCars", p.contractsOrderCars},
        {"virtualResale", p.virtualAndResaleContracts},
        {"byCard", p.receiptsByCard},
        {"noticeConfirmed", p.paymentNoticeOnlyConfirmed},
        {"settlementDecorations", p.settlementListsDecorations},
        {"centre", p.decorationCentre},
        {"promotionStock", p.promotionAndBoutiqueStockOnly},
        {"materials", p.accessoryStockWithMaterials},
        {"branchFixed", p.accessoryBranchFixed},
        {"moreOptions", p.accessoryStockMoreOptions},
        {"everyCategory", p.accessoryStockEveryCategory},
        {"gift", p.decorationQuoteGift},
    };
    // Flags that are off leave no trace, so a behaviour that should be off shows up in a failure
    // as a surplus word.
    for (const auto& [name, value] : flags)
        if (value) on << QString::fromLatin1(name);
    return on.join(QLatin1Char(' '));
}

} // namespace

// The row without a name is the fallback and has to stay at index 0. The loop therefore starts at
// 1 and demands a name from every later row.
TEST(SiteProfiles, EachSiteHasOneRowAndTheDefaultRowComesFirst) {
    const QVector<SiteProfile>& rows = SiteProfiles();
    // An assertion that ends the test, because first() on an empty vector is not allowed.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.first().name.isEmpty());
    QSet<QString> names;
    for (int i = 1; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].name.isEmpty());
        // Two rows of one name would leave one of them out of reach of a lookup by name.
        EXPECT_FALSE(names.contains(rows[i].name)) << rows[i].name.toStdString();
        names.insert(rows[i].name);
        // Addresses are compared, not contents: the lookup has to hand out the row inside the
        // table itself, and a copy with equal values would fail here.
        EXPECT_EQ(&SiteProfileOf(rows[i].name), &rows[i]);
    }
}

// Spaces around the name are dropped, but the rest must match in full and in case. " Varnholt "
// finds its row, while "varnholt" and the bare beginning "Pellaton" both end at the default row,
// whose name is empty.
TEST(SiteProfiles, TheLoggedInSiteIsFoundByItsNameWithoutItsSpacesAndAnyOtherNameGetsTheDefault) {
    const struct {
        const char* site;
        const char* row;
    } cases[] = {
        {"Varnholt", "Varnholt"},
        {" Varnholt ", "Varnholt"},
        {"Pellaton一分公司", "Pellaton一分公司"},
        {"varnholt", ""},
        {"", ""},
        {"Pellaton", ""},
    };
    for (const auto& c : cases) {
        // CurrentSiteProfile takes no argument and goes by this global, so it has to be set before
        // each lookup.
        SiteCompanyName = S(c.site);
        EXPECT_EQ(CurrentSiteProfile().name, S(c.row)) << c.site;
    }
    // The global outlives the test, so it is emptied to keep the last case's name from reaching
    // tests that run later in the same process.
    SiteCompanyName.clear();
}

// Looks each row up directly by name, without the global of the logged-in site, and compares three
// things in turn: the behaviours as one text, the lists and captions of single sites, and the
// print templates. A new site needs a line in the first table, and further checks where it brings
// values of its own.
TEST(SiteProfiles, EachSiteChangesTheBehavioursItsFormsShow) {
    const struct {
        const char* site;
        const char* behaviours;
    } rows[] = {
        {"", "notes orderButton mobileChecked dealPrices moreOptions gift"},
        {"Varnholt", "showroom customerType lateLocked managersSeeAll notes managersPostpone mobileChecked "
                     "dealPrices upload scored callCentre bsxhModel orderCars byCard gift"},
        {"Pellaton一分公司",
         "notes orderButton collectInsurance mobileChecked saleAsks programmePrint outsideTabs "
         "orderDate useAndChannel noServicePanels centre moreOptions gift"},
        {"Tamberly",
         "managersSave notes orderButton lostReassigned mobileChecked dealPrices moreOptions gift"},
        {"Dravon",
         "orderButton mobileChecked dealPrices supplierWaybill copyButton materials moreOptions gift"},
        {"浙江Halden汽车", "orderButton mobileChecked dealPrices moreOptions gift"},
        {"Orlesk", "notes orderButton collectInsurance mobileChecked dealPrices contractCollects itemised "
                   "promotionStock moreOptions"},
        {"浙江Moravo汽车", "notes orderButton mobileChecked dealPrices moreOptions gift"},
        {"Garrowby", "notes orderButton mobileChecked dealPrices noticeConfirmed branchFixed moreOptions "
                     "everyCategory gift"},
        {"Saltmere", "notes orderButton dealPrices exitPass moreOptions gift"},
        {"Pennick", "notes orderButton mobileChecked dealPrices moreOptions gift"},
        {"Hollinmere", "notes orderButton mobileChecked dealPrices virtualResale moreOptions gift"},
        {"Ashcombe", "notes orderButton mobileChecked dealPrices settlementDecorations moreOptions gift"},
        {"Brindle", "notes orderButton mobileChecked dealPrices moreOptions gift"},
        {"Corrow", "notes orderButton mobileChecked dealPrices moreOptions gift"},
        {"Caldrow", "notes orderButton mobileChecked dealPrices moreOptions gift"},
    };
    // A mismatch is reported with the site's name and the loop goes on, so one run shows every row
    // that differs. For the default row that name prints as nothing.
    for (const auto& r : rows)
        EXPECT_EQ(summary(SiteProfileOf(S(r.site))), S(r.behaviours)) << r.site;
    // The lists a site brings of its own.
    EXPECT_EQ(SiteProfileOf(S("Orlesk")).statisticsBusinessTypes, (QStringList{S("新车销售"), S("装潢")}));
    // In behaviours this site equals the default row, so the caption is what tells the two apart
    // here.
    EXPECT_EQ(SiteProfileOf(S("浙江Moravo汽车")).extendedWarrantyCaption, S("deza"));
    // The comparison covers the order of the entries as well as their texts.
    EXPECT_EQ(SiteProfileOf(S("Garrowby")).insuranceCustomerTypes,
              (QStringList{S("车贷续保"), S("非车贷续保"), S("新保客户")}));
    // The three lists of this site are separate settings with one dealer code each, so a code
    // moved from one list to another fails in both places.
    EXPECT_EQ(SiteProfileOf(S("Varnholt")).dealersWithoutInsurancePremium, QStringList{S("ZOBE")});
    EXPECT_EQ(SiteProfileOf(S("Varnholt")).dealersLimitingDueVisits, QStringList{S("ZODU")});
    EXPECT_EQ(SiteProfileOf(S("Varnholt")).dealersRequiringVehicleModel, QStringList{S("ZOWV")});
    // This list and the next are held by their length: 12 entries here and 5 for Varnholt. Adding
    // or dropping a required field means changing the number.
    EXPECT_EQ(SiteProfileOf(S("Pellaton一分公司")).usedPurchaseRequired.size(), 12);
    EXPECT_EQ(SiteProfileOf(S("Varnholt")).usedStockRequired.size(), 5);
    // A null name finds the default row just as an empty one does, and that row requires no field.
    EXPECT_TRUE(SiteProfileOf(QString()).usedPurchaseRequired.isEmpty());
    // The templates the prints take.
    const struct {
        // An empty text in the three template columns says that the site's row names no template
        // for that print.
        const char* site;
        const char* settlement;
        const char* voucher;
        const char* income;
    } prints[] = {
        {"", "", "", ""},
        {"Ashcombe", "\\report\\skjsd_qavo.rmf", "", ""},
        {"Saltmere", "\\report\\skjsd_dovra.rmf", "\\report\\skpz_dovra.rmf", ""},
        {"Brindle", "\\report\\skjsd_telmi.rmf", "", ""},
        {"Corrow", "\\report\\skjsd_sarko.rmf", "", ""},
        {"Garrowby", "\\report\\skjsd_mevo.rmf", "", "\\report\\skpz_mevo.rmf"},
        {"Pennick", "", "", "\\report\\skpz_mevo.rmf"},
    };
    for (const auto& r : prints) {
        const SiteProfile& p = SiteProfileOf(S(r.site));
        // Qt treats a null and an empty string as equal, so a template that was never set matches
        // the "" of the table.
        EXPECT_EQ(p.settlementTemplate, S(r.settlement)) << r.site;
        EXPECT_EQ(p.receiptVoucherTemplate, S(r.voucher)) << r.site;
        EXPECT_EQ(p.incomeVoucherTemplate, S(r.income)) << r.site;
        // The income and expense templates come as a pair, both set or both empty. Garrowby has an
        // income template and so must have an expense one, while Saltmere, with just a receipt
        // voucher, must have neither.
        EXPECT_EQ(p.expenseVoucherTemplate.isEmpty(), p.incomeVoucherTemplate.isEmpty()) << r.site;
    }
}
