#pragma once

// The named statements of the vehicle query: the vehicle records of the dealer, their counts by
// series, day, month and status, the purchase-price log, rebates and the customer archive of a
// vehicle.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& VehicleQueryStatements();
inline QString VehicleQuerySql(const char* name) {
    return VehicleQueryStatements().text(name);
}

} // namespace tarvik
