#pragma once

// The named statements of the contract print centre, its documents and the decoration work order
// (see platform/data/namedstatements.h).

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& XshtdyStatements();
inline QString XshtdySql(const char* name) {
    return XshtdyStatements().text(name);
}

} // namespace tarvik
