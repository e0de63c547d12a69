#pragma once

namespace tarvik {

// Gives the current operator of cds_czygl a role chosen from the role list: the operator's rights
// become exactly the role's, in one server transaction. Always answers true (done).
bool AssignOperatorRole();

} // namespace tarvik
