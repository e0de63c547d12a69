#pragma once

// The named statements of the prospect list, its audit, assignment and follow-up audit, the
// new-prospect chooser and the prospect imports.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& KhListStatements();
inline QString KhListSql(const char* name) {
    return KhListStatements().text(name);
}

} // namespace tarvik
