#pragma once

// The named statements of the insurance agency: policies, their contracts, claims and statistics.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& InsuranceStatements();
inline QString BxSql(const char* name) {
    return InsuranceStatements().text(name);
}

} // namespace tarvik
