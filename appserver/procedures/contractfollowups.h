#pragma once

namespace tarvik {

class ProcedureRegistry;

// The follow-up steps of signed contracts. Each call is one transaction.
//   psCreateXSD_SH2WX (jxsh, fgsh, htbh)
//        hands the contract's accessory sale to the after-sales store when the accessory
//        department confirms it: one sale record of the station (fwzh = jxsh, fc = fgsh) for the
//        contract, numbered "XS" + contract number; a contract already handed over keeps its
//        record; a contract the dealer does not have is refused ("销售合同不存在！")
void registerContractFollowUpProcedures(ProcedureRegistry& registry);

} // namespace tarvik
