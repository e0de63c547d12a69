#pragma once

// The named statements of the dealer's reports and requests to the manufacturer: competitor
// monitoring, violation, document-reissue and market reports, operation evaluations, remittances,
// test-drive car applications and staff salaries.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& ReportStatements();
inline QString ReportSql(const char* name) {
    return ReportStatements().text(name);
}

} // namespace tarvik
