#pragma once

namespace tarvik {

class ProcedureRegistry;

// The approval flow of a contract step ("订单确认", "预收处理", "结帐处理", "开票处理"). The contract
// names the step waiting (dshj), its level (dsjb), the position and person who must decide (dszw,
// dsr) and the pending state (dszt: "1" submitted, "2" not passed, "3" rejected, "4" resubmitted
// after a change). Each call is one transaction and is refused unless the contract of the dealer
// waits at that step and level.
//   SP_SH (jxsh, htbh, step, level, approver, time, result, opinion, remark)
//       records the decision in shjlb (kind "销售") and moves the contract: result 1 passes it to
//       the next level of the step in shszb, or ends the pending approval after the last level;
//       2 leaves it not passed ("2") at its level; 3 rejects it ("3") and voids the contract as
//       wx_xshtzf does (only at "订单确认")
//   SP_GHTJ (jxsh, record number, htbh, person, time, explanation)
//       stores the change explanation in the contract's approval record and resubmits the
//       contract ("4") at the same level; only a contract that did not pass ("2", or "4" again)
void registerApprovalProcedures(ProcedureRegistry& registry);

} // namespace tarvik
