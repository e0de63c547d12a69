#pragma once

// What each site (the system parameter "01", SiteCompanyName) does differently from the others, in one
// table: one named member per behaviour a site changes, one row per site. Forms read the logged-in
// site's row instead of comparing the site's name:
//
//   if (CurrentSiteProfile().showroomSalesType) xslx = "展厅";
//
// A site without a row of its own behaves as the default row (every member at its default below).

#include "platform/ui/requiredvalues.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tarvik {

// A caption a site gives a field instead of the form's own.
struct SiteCaption {
    const char* field;
    const char* caption;
};

struct SiteProfile {
    QString name; // the site's name as the parameter "01" holds it; empty: the default row

    // The sales type. A new prospect, visit or contract starts with "展厅".
    bool showroomSalesType = false;
    // The sales type is captioned and asked for as "客户类型".
    bool salesTypeIsCustomerType = false;
    // The prospect editor's sales types; empty: the sales type code list.
    QStringList prospectSalesTypes;
    // The sales type filter of the contract list and the order statistics; empty: the filter as built.
    QStringList salesTypeFilters;

    // Prospects.
    // A pending prospect behind its follow-up date is locked for all but the sales manager.
    bool lateProspectsLocked = false;
    // Only a sales manager saves an opened prospect.
    bool onlySalesManagersSaveProspects = false;
    // The sales manager sees the rows of every salesperson.
    bool salesManagerSeesEverySalesperson = false;
    // The prospect editor's visit ways (来访方式); empty: the code list.
    QStringList prospectVisitWays;
    // The conversation notes of a prospect hold at least 20 Chinese characters.
    bool prospectNotesChecked = true;
    // A follow-up date later than the level allows is saved only by the sales manager, with a reason.
    bool onlySalesManagersPostponeFollowUps = false;
    // The prospect editor's order button.
    bool prospectOrderButton = true;
    // The reassignment of prospects lists the lost ones too.
    bool reassignmentListsLostProspects = false;
    // A contract made from a prospect takes its insurance as "代收".
    bool prospectContractsCollectInsurance = false;

    // Insurance.
    // The extended warranty list's caption; empty: "延保处理".
    QString extendedWarrantyCaption;
    // The dealers whose insurance editor does not show the premium.
    QStringList dealersWithoutInsurancePremium;
    // The insurance editor's customer types; empty: the editor's own.
    QStringList insuranceCustomerTypes;

    // Organisation: an advisor's mobile number has 11 digits.
    bool advisorMobileChecked = true;

    // Used cars.
    // The used-car stock editor's values required after the VIN and the stock date.
    QVector<RequiredValue> usedStockRequired;
    // The purchase deal's values required after every deal's own.
    QVector<RequiredValue> usedPurchaseRequired;
    // The purchase and sale deals show the new car's market price, the estimate and the customer's price
    // (scj, pgj, dj); false: the sale shows the auction price (zgpmj) instead.
    bool usedCarDealPrices = true;
    // The sale deal asks for its handler, customer type, channel customer and sales direction.
    bool usedSaleAsksTheCustomer = false;
    // The used-car stock list uploads.
    bool usedStockUpload = false;

    // Customer care.
    // Return visits are scored (the score tab, the scored questionnaire and visit form, the weighting).
    bool scoredReturnVisits = false;
    // The dealers where a sales advisor without sharing sees the due visits of visible salespeople only.
    QStringList dealersLimitingDueVisits;
    // Calls are dialled through the call centre's form.
    bool callCentreDialling = false;

    // Programmes: the applications list prints.
    bool programmeApplicationsPrint = false;

    // Reports.
    // The order statistics keep the insurance centre's and the boutique's tabs.
    bool orderStatisticsOutsideTabs = false;
    // The statistics' business types; empty: "新车销售", "装潢", "保险", "虚拟".
    QStringList statisticsBusinessTypes;

    // Contracts.
    // The dealers whose handover stops after the server's part (no after-sales copy, message, exit pass).
    QStringList dealersHandingOverOnServerOnly;
    // The handover offers to print the exit pass.
    bool handoverOffersExitPass = false;
    // A new contract takes its insurance as "代收".
    bool newContractsCollectInsurance = false;
    // Commercial insurance is priced item by item (the contract's amounts and its editor).
    bool itemisedInsurance = false;
    // The contract editor's business types; empty: the editor's own.
    QStringList contractBusinessTypes;
    // The contract editor's captions of the site's own.
    QVector<SiteCaption> contractCaptions;
    // The contract editor shows its copy button.
    bool contractCopyButton = false;
    // A new sale requires the vehicle's use, the sales channel and the place of use.
    bool newSalesAskUseAndChannel = false;
    // The contract editor leaves out the insurance, loan and plate panels, the other fees read-only.
    bool contractsWithoutServicePanels = false;
    // A new contract starts as an ordered car, and the editor prints the decoration order.
    bool contractsOrderCars = false;
    // The dealers whose new sales require the insurer; those requiring the customer's phone and email.
    QStringList dealersRequiringInsurer;
    QStringList dealersRequiringPhoneAndEmail;
    // The contract kinds "虚拟销售" and "转卖" are offered.
    bool virtualAndResaleContracts = false;
    // The dealers offered "直接销售" whatever the parameter says.
    QStringList dealersSellingDirect;
    // The receipt takes "刷卡" as its way of payment.
    bool receiptsByCard = false;
    // The print centre's caption of the settlement button; empty: the built one.
    QString settlementButtonCaption;
    // The payment notice prints for a confirmed contract only.
    bool paymentNoticeOnlyConfirmed = false;
    // The settlement's template; empty: "\\report\\skjsd.rmf". The settlement names the decorations.
    QString settlementTemplate;
    bool settlementListsDecorations = false;
    // The receipt voucher's template with the contract's decorations; empty: none of its own.
    QString receiptVoucherTemplate;
    // The receipt vouchers' templates of an income and of an expense; empty: none of their own.
    QString incomeVoucherTemplate;
    QString expenseVoucherTemplate;

    // Decorations.
    // The site keeps a decoration centre: its own and common uses, the centre's contract decorations.
    bool decorationCentre = false;
    // The accessory stock lists only the promotion and boutique brands.
    bool promotionAndBoutiqueStockOnly = false;
    // The accessory stock reads the stock with its materials (the second grid).
    bool accessoryStockWithMaterials = false;
    // The accessory stock's branch fixed by dealer ("05" for the dealers listed, "03" for the others).
    QStringList dealersOfBranch05;
    bool accessoryBranchFixed = false;
    // The accessory stock's "更多选项".
    bool accessoryStockMoreOptions = true;
    // The accessory stock lists every category, and a chosen accessory is priced from its unit prices.
    bool accessoryStockEveryCategory = false;
    // The decoration quote's "赠送".
    bool decorationQuoteGift = true;

    // Stock.
    // The column bsxh holds the vehicle model ("车辆型号") instead of the new car number.
    bool bsxhIsVehicleModel = false;
    // The dealers whose received vehicles require the vehicle model.
    QStringList dealersRequiringVehicleModel;
    // A receiving note requires its supplier and waybill number.
    bool receivingNeedsSupplierAndWaybill = false;
    // A received vehicle requires its order date (STD).
    bool receivingNeedsOrderDate = false;
};

// Every row of the table, the default row first.
const QVector<SiteProfile>& SiteProfiles();
// The row of the site named name (surrounding spaces ignored); the default row for any other name.
const SiteProfile& SiteProfileOf(const QString& name);
// The row of the logged-in site (SiteCompanyName).
const SiteProfile& CurrentSiteProfile();

} // namespace tarvik
