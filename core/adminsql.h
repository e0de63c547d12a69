#pragma once

// The named statements of the administration forms: operators, their rights and the roles.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& AdminStatements();
inline QString AdminSql(const char* name) {
    return AdminStatements().text(name);
}

} // namespace tarvik
