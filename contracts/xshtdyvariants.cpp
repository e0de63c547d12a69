/*
 * Holds the fixed table that decides which template a document prints, and looks rows up in it. A
 * lookup walks the table from the top and stops at the first row whose document, site and dealer
 * all fit, so the row order is part of the logic. Two more lookups go the other way, from a row's
 * label to the site name or dealer number it matches. The table is constant, so the pointers and
 * references handed out stay valid while the program runs.
 */
#include "contracts/xshtdyvariants.h"

#include <cstring>

namespace tarvik {

namespace {

// This installation's company names and dealer numbers of the labelled variants.
#define SITE_BRUN "Brunwold汽车销售服务有限公司"
#define SITE_OKRIM "Okrimsby汽车贸易有限公司"
// Stands in a contract row and in a payment notice row, so a change here keeps the two in step. It
// has to equal the configured company name in full, because rows are compared whole and not by
// prefix.
#define SITE_QAVO "Qavoline汽车销售有限公司"
#define SITE_GOMERK "Gomerkton汽车服务有限公司"
#define SITE_LUSK "Luskhaven汽车销售有限公司"
#define DEALER_JORVO "ZOJV"
// Appears only in a settlement row. A sales contract for this dealer number passes the store rows
// and ends at its site's row with an empty dealer, which gives \report\xsht.rmf with set B.
#define DEALER_JORVO2 "ZOJW"
#define DEALER_ULMEK "ZOUL"
#define DEALER_MARROWDALE "MARDL"
#define DEALER_ZOKINE "ZOKN"
#define DEALER_PELLATON "TOVAKS"

// Within a document, rows naming a dealer must stand above the row of the same site with an empty
// dealer. If that general row came first, ZOJV would print xsht.rmf and never reach
// jorvo_xsht.rmf. The vector is filled during start-up, so initialisers of globals in other source
// files must not rely on it.
const QVector<PrintVariant> kVariants = {
    // The sales contract as a report ("打印模板" clear). Sets: A brun/okrim, B Varnholt, C Garrowby
    // with the gift attachment, D qavo (grid report), G gomerk, E the default (grid report).
    {"xsht", "brun", SITE_BRUN, "", "\\report\\xsht_brun.rmf", "A", ""},
    {"xsht", "jorvo", "Varnholt", DEALER_JORVO, "\\report\\jorvo_xsht.rmf", "B", ""},
    {"xsht", "ulmek", "Varnholt", DEALER_ULMEK, "\\report\\ulmek_xsht.rmf", "B", ""},
    {"xsht", "WEXAM", "Varnholt", "WEXAM", "\\report\\wexam_jsd.rmf", "B", ""},
    {"xsht", "Varnholt", "Varnholt", "", "\\report\\xsht.rmf", "B", ""},
    {"xsht", "Garrowby", "Garrowby", "", "\\report\\xsht_mevo.rmf", "C", ""},
    {"xsht", "okrim", SITE_OKRIM, "", "\\report\\xsht_okrim.rmf", "A", ""},
    {"xsht", "qavo", SITE_QAVO, "", "\\report\\xsht_qavo.rmf", "D", ""},
    {"xsht", "gomerk", SITE_GOMERK, "", "\\report\\xsht_gomerk.rmf", "G", ""},
    {"xsht", "default", "", "", "\\report\\xsht.rmf", "E", ""},
    // The sales contract as a document ("打印模板" ticked).
    {"xsht_word", "Marrowdale", "", DEALER_MARROWDALE, "excel/Marrowdale_Sales_Contract.docx", "M", ""},
    {"xsht_word", "default", "", "", "excel/汽车买卖合同_模板.docx", "", ""},
    // The fee detail sheet.
    {"fymx", "Pellaton", "Pellaton一分公司", DEALER_PELLATON, "excel/整车销售费用明细表_奥迪模板.xls", "", ""},
    {"fymx", "default", "", "", "excel/整车销售费用明细表_模板.xls", "", "远澜精品装潢中心"},
    // The payment notice. Sets: R with the contract's receipts, S the Varnholt settlement
    // statement (the rows "jsd"), L the decoration sub-chooser.
    {"sktzd", "Orlesk 1", "Orlesk", "ORL01", "\\report\\sktzd_rafngb.rmf", "", ""},
    {"sktzd", "Orlesk 2", "Orlesk", "ORL02", "\\report\\sktzd_rafnyqft.rmf", "", ""},
    {"sktzd", "Orlesk 3", "Orlesk", "ORL03", "\\report\\sktzd_rafndb.rmf", "", ""},
    {"sktzd", "Orlesk 4", "Orlesk", "ORL04", "\\report\\sktzd_rafnyqmzd.rmf", "", ""},
    {"sktzd", "Orlesk 5", "Orlesk", "ORL05", "\\report\\sktzd_rafngqft.rmf", "", ""},
    {"sktzd", "Orlesk 6", "Orlesk", "ORL06", "\\report\\sktzd_rafngqcq.rmf", "", ""},
    {"sktzd", "Orlesk 7", "Orlesk", "ORL07", "\\report\\sktzd_rafngb.rmf", "", ""},
    {"sktzd", "Orlesk 000000", "Orlesk", "000000", "\\report\\sktzd_rafngqcq.rmf", "", ""},
    {"sktzd", "Orlesk", "Orlesk", "", "", "", ""},
    {"sktzd", "qavo", SITE_QAVO, "", "\\report\\sktzd_qavo.rmf", "R", ""},
    {"sktzd", "brun", SITE_BRUN, "", "\\report\\sktzd_brun.rmf", "", ""},
    {"sktzd", "Saltmere", "Saltmere", "", "\\report\\sktzd_dovra.rmf", "", ""},
    {"sktzd", "Garrowby", "Garrowby", "", "\\report\\sktzd_mevo.rmf", "", ""},
    {"sktzd", "Varnholt", "Varnholt", "", "", "S", ""},
    {"sktzd", "lusk", SITE_LUSK, "", "", "L", ""},
    {"sktzd", "default", "", "", "\\report\\sktzd.rmf", "", ""},
    // The Varnholt settlement statement by store; W: the amounts of WEXAM.
    {"jsd", "ZOFE", "Varnholt", "ZOFE", "\\report\\qelt_jsd_zofe.rmf", "", "Varnholt汽车销售服务有限公司芙蓉店"},
    {"jsd", "ZOBE", "Varnholt", "ZOBE", "\\report\\zobe_jsd.rmf", "", "Varnholt汽车销售服务有限公司北辰店"},
    {"jsd", "ZODU", "Varnholt", "ZODU", "\\report\\zodu_jsd.rmf", "", "Varnholt汽车销售服务有限公司渡口店"},
    {"jsd", "zokine", "Varnholt", DEALER_ZOKINE, "\\report\\zokine_jsd.rmf", "", "Varnholt汽车销售服务有限公司金湖店"},
    {"jsd", "ZOWV", "Varnholt", "ZOWV", "\\report\\qelt_jsd.rmf", "", "Varnholt汽车销售服务有限公司望城店"},
    {"jsd", "jorvo", "Varnholt", DEALER_JORVO, "\\report\\jorvo_jsd.rmf", "", "Varnholt汽车销售服务有限公司岳麓店"},
    {"jsd", "jorvo 2", "Varnholt", DEALER_JORVO2, "\\report\\jorvo_jsd.rmf", "", "Varnholt汽车销售服务有限公司雨花店"},
    {"jsd", "ZOBK", "Varnholt", "ZOBK", "\\report\\ZOBK_jsd.rmf", "", "Varnholt汽车销售服务有限公司北口店"},
    {"jsd", "ZOGA", "Varnholt", "ZOGA", "\\report\\ZOGA_jsd.rmf", "", "Varnholt汽车销售服务有限公司高安店"},
    {"jsd", "ZOPI", "Varnholt", "ZOPI", "\\report\\ZOPI_jsd.rmf", "", "Varnholt汽车销售服务有限公司坪塘店"},
    {"jsd", "ZORU", "Varnholt", "ZORU", "\\report\\ZORU_jsd.rmf", "", "Varnholt汽车销售服务有限公司（汝城）综合服务中心"},
    {"jsd", "WEXAM", "Varnholt", "WEXAM", "\\report\\xsht_wexam.rmf", "W", ""},
    // The labour coupon's company name.
    {"gsq", "ZOBK", "Varnholt", "ZOBK", "\\report\\gsq.rmf", "", "Varnholt汽车销售服务有限公司北口店"},
    {"gsq", "default", "", "", "\\report\\gsq.rmf", "", ""},
    // The exit pass.
    {"clcmz", "NUVEL", "", "NUVEL", "\\report\\clcmz_nuvel.rmf", "", ""},
    {"clcmz", "default", "", "", "\\report\\clcmz_dovra.rmf", "", ""},
    // The decoration work order and its title.
    {"zhwts", "ZOWV", "", "ZOWV", "\\report\\qelt_zhwts.rmf", "", "Varnholt汽车销售服务有限公司望城店车辆装潢委托单"},
    {"zhwts", "ZOBE", "", "ZOBE", "\\report\\qelt_zhwts.rmf", "", "Varnholt汽车销售服务有限公司北辰店车辆装潢委托单"},
    {"zhwts", "ZOFE", "", "ZOFE", "\\report\\zofe_zhwts.rmf", "", "Varnholt汽车销售服务有限公司芙蓉店车辆装潢委托单"},
    {"zhwts", "ZODU", "", "ZODU", "\\report\\qelt_zhwts.rmf", "", "Varnholt汽车销售服务有限公司渡口店车辆装潢委托单"},
    {"zhwts", "default", "", "", "\\report\\qelt_zhwts.rmf", "", "车辆装潢委托单"},
};

// An empty configured text accepts whatever value is passed, an empty one included. Otherwise the
// comparison is exact and case-sensitive, and the text is decoded as UTF-8 because the company
// names are Chinese.
bool matches(const char* configured, const QString& value) {
    return !*configured || value == QString::fromUtf8(configured);
}

} // namespace

const QVector<PrintVariant>& PrintVariants() {
    return kVariants;
}

// The result points into the table, so the caller must not delete it. With an empty site and
// dealer only rows that name neither can match: for "xsht_word" that is the default row, which
// SalesContractDocument dereferences without a test, so that row has to stay.
const PrintVariant* FindPrintVariant(const char* document, const QString& site, const QString& dealer) {
    // The document code is compared with strcmp because == on two char pointers would compare
    // addresses.
    for (const PrintVariant& v : kVariants)
        if (std::strcmp(v.document, document) == 0 && matches(v.site, site) && matches(v.dealer, dealer))
            return &v;
    // Reached, for example, by "jsd" with a dealer number that none of its rows names, since that
    // document has no default row.
    return nullptr;
}

// Searches by label across all documents, so rows that share a label should name the same site.
QString VariantSite(const char* label) {
    // Rows with an empty site are passed over, so a label whose first row names no site can still
    // be answered by a later one.
    for (const PrintVariant& v : kVariants)
        if (std::strcmp(v.label, label) == 0 && *v.site) return QString::fromUtf8(v.site);
    return {};
}

// The label "jorvo" gives ZOJV from its contract row; "brun" gives an empty string, as its rows
// name no dealer.
QString VariantDealer(const char* label) {
    for (const PrintVariant& v : kVariants)
        if (std::strcmp(v.label, label) == 0 && *v.dealer) return QString::fromUtf8(v.dealer);
    return {};
}

} // namespace tarvik
