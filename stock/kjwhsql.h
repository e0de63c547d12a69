#pragma once

// The named statements of the in-stock maintenance: the plan rows with their vehicles, the items,
// and the server operations that plan, confirm and import.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& MaintenanceStatements();
inline QString MaintenanceSql(const char* name) {
    return MaintenanceStatements().text(name);
}

} // namespace tarvik
