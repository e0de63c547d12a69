#pragma once

// The named statements of the application core (see platform/data/namedstatements.h).

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& CoreStatements();
// The text of a core statement by name.
inline QString CoreSql(const char* name) {
    return CoreStatements().text(name);
}

} // namespace tarvik
