#pragma once

// The named statements of the PDI inspection and its check items.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& PdiStatements();
inline QString PdiSql(const char* name) {
    return PdiStatements().text(name);
}

} // namespace tarvik
