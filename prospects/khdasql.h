#pragma once

// The named statements of the prospect record: the editor, its pickers, levels and unlock records,
// the required-field settings, the follow-up entry and the follow-up records.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& KhdaStatements();
inline QString KhdaSql(const char* name) {
    return KhdaStatements().text(name);
}

} // namespace tarvik
