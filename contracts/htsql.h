#pragma once

// The named statements of the sales contract record, its editor and its save, confirmation and
// revocation (see platform/data/namedstatements.h).

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& HtStatements();
inline QString HtSql(const char* name) {
    return HtStatements().text(name);
}

} // namespace tarvik
