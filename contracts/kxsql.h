#pragma once

// The named statements of invoicing, invoice changes, the payments list and its statistics (see
// platform/data/namedstatements.h).

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& KxStatements();
inline QString KxSql(const char* name) {
    return KxStatements().text(name);
}

} // namespace tarvik
