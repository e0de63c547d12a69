#pragma once

// The named statements of the showroom and telephone forms: showroom visits, web visits, call
// records, test drives, negotiation quotes, their pick lists, statistics and imports.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& TrafficStatements();
inline QString TrafficSql(const char* name) {
    return TrafficStatements().text(name);
}

} // namespace tarvik
