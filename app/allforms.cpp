/*
 * Runs the registration of each subsystem in turn, which adds its forms to the current form
 * registry and its rows to the function code table.
 */
#include "app/allforms.h"

#include "administration/adminforms.h"
#include "care/careforms.h"
#include "contracts/contractforms.h"
#include "core/mainf.h"
#include "dealerlink/dealerlinkforms.h"
#include "decorations/decorationforms.h"
#include "devices/deviceforms.h"
#include "insurance/insuranceforms.h"
#include "orders/orderforms.h"
#include "organisation/organisationforms.h"
#include "pricing/pricingforms.h"
#include "programmes/programmeforms.h"
#include "prospects/prospectforms.h"
#include "reports/reportforms.h"
#include "stock/stockforms.h"
#include "usedcars/usedcarforms.h"

namespace tarvik {

// Has to run before the dispatcher opens a form. A subsystem left out here has no rows in the
// table, and a code without a row opens nothing and shows no message.
void RegisterAllForms() {
    RegisterCoreForms();
    RegisterAdminForms();
    RegisterPricingForms();
    RegisterStockForms();
    RegisterProspectForms();
    RegisterContractForms();
    RegisterDecorationForms();
    RegisterDeviceForms();
    RegisterOrderForms();
    RegisterInsuranceForms();
    RegisterCareForms();
    RegisterUsedCarForms();
    RegisterReportForms();
    RegisterProgrammeForms();
    RegisterOrganisationForms();
    RegisterDealerLinkForms();
}

} // namespace tarvik
