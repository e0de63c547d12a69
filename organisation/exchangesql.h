#pragma once

// The named statements of the manufacturer exchange forms: notices and their receipts, letters,
// training applications and notices, published files, tasks and fund plans.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& ExchangeStatements();
inline QString ExchangeSql(const char* name) {
    return ExchangeStatements().text(name);
}

} // namespace tarvik
