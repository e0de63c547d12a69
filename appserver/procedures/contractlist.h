#pragma once

namespace tarvik {

class ProcedureRegistry;

// What the contract list does to a contract that was never confirmed. One transaction.
//   wx_xshtdel (jxsh, htbh)   deletes the dealer's contract with its receipts, gift and decoration
//                             lines, service items and strategy lines, and gives its stock vehicle
//                             (of the same dealer) back: status "0", no salesperson, customer or
//                             signing date. A contract that does not exist is refused.
void registerContractListProcedures(ProcedureRegistry& registry);

} // namespace tarvik
