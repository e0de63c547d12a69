#pragma once

// The named statements of the rebate forms: the dealer's rebates, their statistics, the rebate
// types, the strategy lines and vehicle records a batch books rebates on, and the buyer's
// information of a vehicle.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& RebateStatements();
inline QString RebateSql(const char* name) {
    return RebateStatements().text(name);
}

} // namespace tarvik
