#include "appserver/procedures/registry.h"

#include "appserver/backend/database.h"

#include "appserver/procedures/approvals.h"
#include "appserver/procedures/contractclose.h"
#include "appserver/procedures/archiveupload.h"
#include "appserver/procedures/contractflow.h"
#include "appserver/procedures/contractnumber.h"
#include "appserver/procedures/customercontact.h"
#include "appserver/procedures/dailykpi.h"
#include "appserver/procedures/contractlist.h"
#include "appserver/procedures/dailytraffic.h"
#include "appserver/procedures/invoicing.h"
#include "appserver/procedures/contractfollowups.h"
#include "appserver/procedures/deletions.h"
#include "appserver/procedures/manufacturer.h"
#include "appserver/procedures/orderplans.h"
#include "appserver/procedures/orderfollowups.h"
#include "appserver/procedures/organisation.h"
#include "appserver/procedures/dealerlink.h"
#include "appserver/procedures/orgexchange.h"
#include "appserver/procedures/org_staffimport.h"
#include "appserver/procedures/org_outlets.h"
#include "appserver/procedures/monthlytraffic.h"
#include "appserver/procedures/operatingreport.h"
#include "appserver/procedures/operators.h"
#include "appserver/procedures/paging.h"
#include "appserver/procedures/pivots.h"
#include "appserver/procedures/pricing.h"
#include "appserver/procedures/prospects.h"
#include "appserver/procedures/quotes.h"
#include "appserver/procedures/receipts.h"
#include "appserver/procedures/recordpage.h"
#include "appserver/procedures/salescontrol.h"
#include "appserver/procedures/salesreports.h"
#include "appserver/procedures/funnelreports.h"
#include "appserver/procedures/customreports.h"
#include "appserver/procedures/schemaupgrade.h"
#include "appserver/procedures/stockage.h"
#include "appserver/procedures/stockcare.h"
#include "appserver/procedures/systemsettings.h"
#include "appserver/procedures/customercare.h"
#include "appserver/procedures/programmes.h"
#include "appserver/procedures/stockdeletion.h"
#include "appserver/procedures/stockflow.h"
#include "appserver/procedures/stockmoveconfirm.h"
#include "appserver/procedures/stockmoves.h"
#include "appserver/procedures/stockstats.h"
#include "appserver/procedures/strategyrebates.h"
#include "appserver/procedures/trafficfunctions.h"
#include "appserver/procedures/usedcarprofit.h"
#include "appserver/procedures/usedcars.h"
#include "appserver/procedures/usedcardeals.h"
#include "appserver/procedures/usedcarstats.h"
#include "appserver/procedures/usedsales.h"

namespace tarvik {

void ProcedureRegistry::add(const QString& name, Procedure fn) {
    procs_.insert(name.toLower(), std::move(fn));
}

void ProcedureRegistry::addNumberDraw(const QString& name, Procedure fn, NumberedTable numbered) {
    add(name, std::move(fn));
    numberDraws_.insert(name.toLower(), std::move(numbered));
}

QString ProcedureRegistry::numberedTable(const QString& name, const QVariantList& args) const {
    auto it = numberDraws_.constFind(name.toLower());
    return it == numberDraws_.constEnd() ? QString() : it.value()(args).toLower();
}

void ProcedureRegistry::addReader(const QString& name, Procedure fn) {
    add(name, std::move(fn));
    readers_.insert(name.toLower());
}

bool ProcedureRegistry::readsOnly(const QString& name) const {
    return readers_.contains(name.toLower());
}

void ProcedureRegistry::addForAllDealers(const QString& name) {
    forAllDealers_.insert(name.toLower());
}

bool ProcedureRegistry::forAllDealers(const QString& name) const {
    const QString n = name.toLower();
    return n.startsWith(QLatin1String("sys_upgrade_")) || forAllDealers_.contains(n);
}

const Procedure* ProcedureRegistry::find(const QString& name) const {
    auto it = procs_.constFind(name.toLower());
    return it == procs_.constEnd() ? nullptr : &it.value();
}

void ProcedureRegistry::addDerivedTable(const QString& table, const QString& procedure) {
    derivedTables_.insert(table.toLower(), procedure);
}

QString ProcedureRegistry::derivedTableProcedure(const QString& table) const {
    return table.isEmpty() ? QString() : derivedTables_.value(table.toLower());
}

void ProcedureRegistry::addSaveRule(const QString& table, SaveRule rule) {
    saveRules_.insert(table.toLower(), std::move(rule));
}

const SaveRule* ProcedureRegistry::saveRule(const QString& table) const {
    auto it = saveRules_.constFind(table.toLower());
    return it == saveRules_.constEnd() ? nullptr : &it.value();
}

QStringList ProcedureRegistry::names() const {
    return procs_.keys();
}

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
    registerTrafficFunctions(r);
    registerReceiptProcedures(r);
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
    return r;
}

const QVector<SqlFunction>& sqlFunctions() {
    static const QVector<SqlFunction> all = trafficSqlFunctions() + splitSqlFunctions();
    return all;
}

QString procArgText(const QVariantList& args, int i) {
    if (i < 0 || i >= args.size() || args[i].isNull()) return QString();
    return args[i].toString();
}

DataPacket singleTextRow(const QString& column, const QString& value, int size) {
    DataPacket p;
    FieldDef f;
    f.name = column;
    f.type = FieldType::String;
    f.size = size;
    p.fields.push_back(f);
    p.rows.push_back(Row{QVariant(value)});
    return p;
}

} // namespace tarvik
