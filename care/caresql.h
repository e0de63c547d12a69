#pragma once

// The named statements of customer care: the archive, its family members, its pick lists, its
// audit and the copy to the after-sales system.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& CareStatements();
inline QString CareSql(const char* name) {
    return CareStatements().text(name);
}

} // namespace tarvik
