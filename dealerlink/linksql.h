#pragma once

// The named statements of the link with other dealer systems.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& DealerLinkStatements();
inline QString LinkSql(const char* name) {
    return DealerLinkStatements().text(name);
}

} // namespace tarvik
