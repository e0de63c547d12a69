#pragma once

// The named statements of the sales-funnel reports: prospect statistics, visitor traffic,
// indicators, lost customers, level and performance control tables. Texts may use
// "@days(expr)" for the day number of a "yyyymmdd" expression and "@minutes(expr)" for the
// minutes of a "hhmm" one (funnelparts.h); both are expanded when the set is made.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& FunnelStatements();
inline QString FunnelSql(const char* name) {
    return FunnelStatements().text(name);
}

} // namespace tarvik
