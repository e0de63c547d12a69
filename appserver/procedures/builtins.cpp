// The catalogue of the server's procedures: the one unit that includes every family of them, so
// that a family may include the registry (and another family) without running back up to this list.
#include "appserver/procedures/registry.h"

#include "appserver/procedures/approvals.h"
#include "appserver/procedures/archiveupload.h"
#include "appserver/procedures/contractclose.h"
#include "appserver/procedures/contractflow.h"
#include "appserver/procedures/contractfollowups.h"
#include "appserver/procedures/contractlist.h"
#include "appserver/procedures/contractnumber.h"
#include "appserver/procedures/customercare.h"
#include "appserver/procedures/customercontact.h"
#include "appserver/procedures/customreports.h"
#include "appserver/procedures/dailykpi.h"
#include "appserver/procedures/dailytraffic.h"
#include "appserver/procedures/dealerlink.h"
#include "appserver/procedures/deletions.h"
#include "appserver/procedures/funnelreports.h"
#include "appserver/procedures/invoicing.h"
#include "appserver/procedures/manufacturer.h"
#include "appserver/procedures/monthlytraffic.h"
#include "appserver/procedures/operatingreport.h"
#include "appserver/procedures/operators.h"
#include "appserver/procedures/orderfollowups.h"
#include "appserver/procedures/orderplans.h"
#include "appserver/procedures/org_outlets.h"
#include "appserver/procedures/org_staffimport.h"
#include "appserver/procedures/organisation.h"
#include "appserver/procedures/orgexchange.h"
#include "appserver/procedures/paging.h"
#include "appserver/procedures/pivots.h"
#include "appserver/procedures/pricing.h"
#include "appserver/procedures/programmes.h"
#include "appserver/procedures/prospects.h"
#include "appserver/procedures/quotes.h"
#include "appserver/procedures/receipts.h"
#include "appserver/procedures/recordpage.h"
#include "appserver/procedures/salescontrol.h"
#include "appserver/procedures/salesreports.h"
#include "appserver/procedures/schemaupgrade.h"
#include "appserver/procedures/stockage.h"
#include "appserver/procedures/stockcare.h"
#include "appserver/procedures/stockdeletion.h"
#include "appserver/procedures/stockflow.h"
#include "appserver/procedures/stockmoveconfirm.h"
#include "appserver/procedures/stockmoves.h"
#include "appserver/procedures/stockstats.h"
#include "appserver/procedures/strategyrebates.h"
#include "appserver/procedures/systemsettings.h"
#include "appserver/procedures/trafficfunctions.h"
#include "appserver/procedures/usedcardeals.h"
#include "appserver/procedures/usedcarprofit.h"
#include "appserver/procedures/usedcars.h"
#include "appserver/procedures/usedcarstats.h"
#include "appserver/procedures/usedsales.h"

namespace tarvik {

// Starts from an empty registry on each call and passes the same object by reference through the
// register functions, which file their handlers under the names clients call, as
// registerContractCloseProcedures does with wx_htjc. Including a family's header above does
// nothing by itself: a new family also needs its call here, or its procedures stay out of the
// registry that callers receive.
ProcedureRegistry ProcedureRegistry::withBuiltins() {
    ProcedureRegistry r;
    registerDocumentNumberProcedures(r);
    registerOperatorProcedures(r);
    registerSchemaUpgradeProcedures(r);
    registerStockMoveProcedures(r);
    registerPivotProcedures(r);
    registerPagingProcedures(r);
    registerRecordPageProcedures(r);
    registerStockDeletionProcedures(r);
    registerDailyTrafficProcedures(r);
    registerPricingProcedures(r);
    registerManufacturerProcedures(r);
    registerOrderPlanProcedures(r);
    registerOrderFollowUpProcedures(r);
    registerOrganisationProcedures(r);
    registerDealerLinkProcedures(r);
    registerOrganisationExchangeProcedures(r);
    registerStaffImportProcedures(r);
    registerOutletProcedures(r);
    registerProspectProcedures(r);
    // Covers the contract from confirmation to release of its vehicle: wx_htqr, wx_htbx,
    // wx_xshtcx, wx_htyckp, wx_htxc and wx_xsht_td. Invoicing, handover and voiding of the same
    // contracts are registered by the contract-close family further down.
    registerContractFlowProcedures(r);
    registerMonthlyTrafficProcedures(r);
    registerStockAgeProcedures(r);
    registerQuoteProcedures(r);
    registerStrategyRebateProcedures(r);
    registerContractNumberProcedures(r);
    registerDeletionProcedures(r);
    registerUsedCarProcedures(r);
    registerUsedCarDealProcedures(r);
    registerCustomerContactProcedures(r);
    registerStockStatisticsProcedures(r);
    registerSalesReportProcedures(r);
    registerFunnelReportProcedures(r);
    registerCustomReportProcedures(r);
    registerDailyKpiProcedures(r);
    registerStockMoveConfirmProcedures(r);
    registerContractListProcedures(r);
    registerApprovalProcedures(r);
    // Takes the registry like the families around it, although its name lacks the usual ending.
    // The functions meant for SQL text travel separately, through sqlFunctions() below, so a
    // change to one list does not reach the other.
    registerTrafficFunctions(r);
    registerReceiptProcedures(r);
    // Besides wx_htkp, wx_htjc and wx_xshtzf this family brings the two closings of damaged
    // vehicles, wx_zscl and p_xxcl_jxs, which work on a vehicle and need no contract.
    registerContractCloseProcedures(r);
    registerSalesControlProcedures(r);
    registerUsedCarStatisticsProcedures(r);
    registerStockFlowProcedures(r);
    registerOperatingReportProcedures(r);
    registerInvoicingProcedures(r);
    registerUsedCarProfitProcedures(r);
    registerArchiveUploadProcedures(r);
    registerContractFollowUpProcedures(r);
    registerStockCareProcedures(r);
    registerSystemSettingsProcedures(r);
    registerCareProcedures(r);
    registerUsedSaleProcedures(r);
    registerProgrammeProcedures(r);
    // The local object is returned by value, so the caller owns the filled registry and this
    // function keeps no reference to it.
    return r;
}

// Joins the SQL functions of two families into one list, the traffic functions first and the split
// functions after them. Callers get a reference to shared, constant data and must copy it if they
// want a changed list.
const QVector<SqlFunction>& sqlFunctions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls. The language guarantees that the initialisation runs once even when
    // several threads arrive together.
    static const QVector<SqlFunction> all = trafficSqlFunctions() + splitSqlFunctions();
    return all;
}

} // namespace tarvik
