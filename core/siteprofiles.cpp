/*
 * Builds one table of per-site settings and finds the row for a given site name. Each builder
 * function starts from a default-constructed SiteProfile, so it names only the members in which
 * its site differs, and a new member needs no edit here unless a site departs from its default.
 * SiteProfiles() gathers the rows once, SiteProfileOf() searches them by name, and
 * CurrentSiteProfile() does so with the global SiteCompanyName. The default row must stay first,
 * because every failed lookup ends there.
 */
#include "core/siteprofiles.h"

#include "core/pub.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {

SiteProfile varnholt() {
    SiteProfile p;
    p.name = S("Varnholt");
    p.showroomSalesType = true;
    p.salesTypeIsCustomerType = true;
    p.prospectSalesTypes = {S("展厅"), S("非定点二级网店"), S("大客")};
    // The first three entries repeat prospectSalesTypes and the last two are added, so the lists
    // can be filtered by types that the prospect editor's own list does not hold. The two lists
    // are independent: a type added to one has to be added to the other by hand.
    p.salesTypeFilters = {S("展厅"), S("非定点二级网店"), S("大客"), S("电话营销"), S("内部介绍")};
    p.lateProspectsLocked = true;
    p.salesManagerSeesEverySalesperson = true;
    p.onlySalesManagersPostponeFollowUps = true;
    // This member is true by default, so the site has to switch it off explicitly.
    p.prospectOrderButton = false;
    p.dealersWithoutInsurancePremium = {S("ZOBE")};
    p.usedStockRequired = {{"cm", "车名不能为空！"},
                           {"pl", "排量不能为空！"},
                           {"ys", "车辆颜色不能为空！"},
                           {"cllb", "车辆类别称不能为空！"},
                           {"bslx", "变速类别称不能为空！"}};
    // The same fields and messages as the stock list above, except that the displacement (pl) is
    // not demanded for a purchase.
    p.usedPurchaseRequired = {{"cm", "车名不能为空！"},
                              {"ys", "车辆颜色不能为空！"},
                              {"cllb", "车辆类别称不能为空！"},
                              {"bslx", "变速类别称不能为空！"}};
    p.usedStockUpload = true;
    p.scoredReturnVisits = true;
    p.dealersLimitingDueVisits = {S("ZODU")};
    p.callCentreDialling = true;
    p.bsxhIsVehicleModel = true;
    p.dealersRequiringVehicleModel = {S("ZOWV")};
    p.dealersHandingOverOnServerOnly = {S("ZOBK"), S("ZOMR"), S("ZOTP")};
    // SiteCaption keeps bare const char pointers, so field and caption must be string literals or
    // other storage that outlives the table.
    p.contractCaptions = {{"dksxf", "按揭服务费"},
                          {"dygzf", "分期手续费"},
                          {"dklgj", "续保保证金"},
                          {"bsxh", "车辆型号"},
                          {"xslx", "客户类型"}};
    p.contractsOrderCars = true;
    p.dealersRequiringInsurer = {S("ZODU")};
    p.dealersRequiringPhoneAndEmail = {S("ZOBE")};
    p.receiptsByCard = true;
    p.settlementButtonCaption = S("结算单");
    p.accessoryStockMoreOptions = false;
    return p;
}

SiteProfile pellaton() {
    SiteProfile p;
    // The suffix is part of the key: the lookup compares whole names, so "Pellaton" alone would
    // get the default row.
    p.name = S("Pellaton一分公司");
    p.prospectContractsCollectInsurance = true;
    p.usedStockRequired = {{"cllb", "车辆类别不能为空！"}, {"cp", "厂牌不能为空！"},
                           {"cph", "车牌号不能为空！"},    {"bslx", "变速类型不能为空！"},
                           {"ks", "款式不能为空！"},       {"cx", "车型不能为空！"},
                           {"xslc", "行使里程不能为空！"}, {"ys", "颜色不能为空！"}};
    // Holds the eight fields of usedStockRequired plus four that belong to the deal: xjrmc, sglx,
    // kh_lxr and gcrq.
    p.usedPurchaseRequired = {
        {"xjrmc", "经办人不能为空！"},  {"sglx", "收购类型不能为空！"}, {"kh_lxr", "联系人不能为空！"},
        {"cllb", "车辆类别不能为空！"}, {"cp", "厂牌不能为空！"},       {"cph", "车牌号不能为空！"},
        {"bslx", "变速类型不能为空！"}, {"ks", "款式不能为空！"},       {"cx", "车型不能为空！"},
        {"xslc", "行使里程不能为空！"}, {"ys", "颜色不能为空！"},       {"gcrq", "购车日期不能为空！"}};
    p.usedCarDealPrices = false;
    p.usedSaleAsksTheCustomer = true;
    p.programmeApplicationsPrint = true;
    p.orderStatisticsOutsideTabs = true;
    p.receivingNeedsOrderDate = true;
    p.contractCaptions = {{"dkdyf", "月租金"}, {"dydbf", "保证金"}};
    p.newSalesAskUseAndChannel = true;
    p.contractsWithoutServicePanels = true;
    p.dealersSellingDirect = {S("TOVAKS")};
    p.decorationCentre = true;
    return p;
}

SiteProfile tamberly() {
    SiteProfile p;
    p.name = S("Tamberly");
    p.onlySalesManagersSaveProspects = true;
    p.prospectVisitWays = {S("Kestrin展厅"), S("Kestrin前坪"), S("4S店自然流客"), S("邀约"),
                           S("外展"),        S("网络"),        S("电话")};
    p.reassignmentListsLostProspects = true;
    return p;
}

SiteProfile dravon() {
    SiteProfile p;
    p.name = S("Dravon");
    p.prospectNotesChecked = false;
    p.receivingNeedsSupplierAndWaybill = true;
    p.contractCopyButton = true;
    p.accessoryStockWithMaterials = true;
    return p;
}

SiteProfile halden() {
    SiteProfile p;
    p.name = S("浙江Halden汽车");
    p.prospectNotesChecked = false;
    return p;
}

SiteProfile orlesk() {
    SiteProfile p;
    p.name = S("Orlesk");
    p.prospectContractsCollectInsurance = true;
    p.statisticsBusinessTypes = {S("新车销售"), S("装潢")};
    p.newContractsCollectInsurance = true;
    p.itemisedInsurance = true;
    // Same two types as statisticsBusinessTypes, but stored separately, so a change to one leaves
    // the other as it was.
    p.contractBusinessTypes = {S("新车销售"), S("装潢")};
    p.promotionAndBoutiqueStockOnly = true;
    p.decorationQuoteGift = false;
    return p;
}

SiteProfile moravo() {
    SiteProfile p;
    p.name = S("浙江Moravo汽车");
    p.extendedWarrantyCaption = S("deza");
    return p;
}

SiteProfile garrowby() {
    SiteProfile p;
    p.name = S("Garrowby");
    p.insuranceCustomerTypes = {S("车贷续保"), S("非车贷续保"), S("新保客户")};
    p.paymentNoticeOnlyConfirmed = true;
    // The doubled backslashes are C++ escapes; the stored text is \report\skjsd_mevo.rmf.
    p.settlementTemplate = QStringLiteral("\\report\\skjsd_mevo.rmf");
    p.incomeVoucherTemplate = QStringLiteral("\\report\\skpz_mevo.rmf");
    p.expenseVoucherTemplate = QStringLiteral("\\report\\skpz_mevo_zc.rmf");
    p.accessoryBranchFixed = true;
    p.dealersOfBranch05 = {S("TAVR")};
    p.accessoryStockEveryCategory = true;
    return p;
}

SiteProfile saltmere() {
    SiteProfile p;
    p.name = S("Saltmere");
    p.advisorMobileChecked = false;
    p.handoverOffersExitPass = true;
    p.settlementTemplate = QStringLiteral("\\report\\skjsd_dovra.rmf");
    p.receiptVoucherTemplate = QStringLiteral("\\report\\skpz_dovra.rmf");
    return p;
}

SiteProfile pennick() {
    SiteProfile p;
    p.name = S("Pennick");
    // Shares both voucher templates with garrowby(), while settlementTemplate stays empty and so
    // means the standard one.
    p.incomeVoucherTemplate = QStringLiteral("\\report\\skpz_mevo.rmf");
    p.expenseVoucherTemplate = QStringLiteral("\\report\\skpz_mevo_zc.rmf");
    return p;
}

SiteProfile hollinmere() {
    SiteProfile p;
    p.name = S("Hollinmere");
    p.virtualAndResaleContracts = true;
    return p;
}

SiteProfile ashcombe() {
    SiteProfile p;
    p.name = S("Ashcombe");
    p.settlementTemplate = QStringLiteral("\\report\\skjsd_qavo.rmf");
    p.settlementListsDecorations = true;
    return p;
}

SiteProfile brindle() {
    SiteProfile p;
    p.name = S("Brindle");
    p.settlementTemplate = QStringLiteral("\\report\\skjsd_telmi.rmf");
    return p;
}

SiteProfile corrow() {
    SiteProfile p;
    p.name = S("Corrow");
    p.settlementTemplate = QStringLiteral("\\report\\skjsd_sarko.rmf");
    return p;
}

SiteProfile caldrow() {
    SiteProfile p;
    p.name = S("Caldrow");
    p.contractCaptions = {{"ck", "报价"}, {"ygck", "成交价"}};
    return p;
}

} // namespace

const QVector<SiteProfile>& SiteProfiles() {
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid. A builder takes effect only once it is listed here.
    static const QVector<SiteProfile> rows{
        SiteProfile(), varnholt(), pellaton(), tamberly(),   dravon(),   halden(),  orlesk(), moravo(),
        garrowby(),    saltmere(), pennick(),  hollinmere(), ashcombe(), brindle(), corrow(), caldrow()};
    return rows;
}

const SiteProfile& SiteProfileOf(const QString& name) {
    const QVector<SiteProfile>& rows = SiteProfiles();
    // Only the argument is trimmed, so a row name with outer spaces could never match. The
    // comparison is case-sensitive, and the first of two equal names would win.
    const QString site = name.trimmed();
    if (!site.isEmpty())
        for (const SiteProfile& p : rows)
            if (p.name == site) return p;
    return rows.first();
}

const SiteProfile& CurrentSiteProfile() {
    // Looked up anew on each call, so a changed SiteCompanyName counts from the next call, while a
    // reference kept from before still points to the old site's row.
    return SiteProfileOf(SiteCompanyName);
}

} // namespace tarvik
