#pragma once

// The named statements of the quality damage forms: the records, their entry with its lookups of
// check items, fault categories and inspectors, and the handling's server procedures.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& DamageStatements();
inline QString DamageSql(const char* name) {
    return DamageStatements().text(name);
}

} // namespace tarvik
