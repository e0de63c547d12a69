#pragma once

namespace tarvik {

class ProcedureRegistry;

// Strategy rebates: the dealer's active sales strategies (xscl, zt "1") turned into rebate lines
// (htxscl) of contracts or stock vehicles, and the contracts' rebate totals.
//   sp_xscltz (rqlx, dph, htbh, jxsh, rq1, rq2)
//     rqlx "STD": lines of received vehicles (jxsrknr): the vehicle dph with the strategies in force
//                 on rq1, or every vehicle whose arrival date ddrq lies between rq1 and rq2;
//     any other:  lines of new-car contracts below state "5": the contract htbh with the strategies
//                 in force on rq1 (its signing date), or every contract invoiced between rq1 and rq2.
//   Lines and strategies of the category "特殊" are made by hand and survive a recalculation.
//   One transaction: a failure keeps nothing.
void registerStrategyRebateProcedures(ProcedureRegistry& registry);

} // namespace tarvik
