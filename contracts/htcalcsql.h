#pragma once

// The named statements of the contract amounts, strategy lines and vehicle choice.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& HtcalcStatements();
inline QString HtcalcSql(const char* name) {
    return HtcalcStatements().text(name);
}

} // namespace tarvik
