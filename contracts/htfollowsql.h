#pragma once

// The named statements of a contract's follow-up steps: the editor's add-on actions, corrections,
// loan confirmation and plate registration (see platform/data/namedstatements.h).

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& HtFollowStatements();
inline QString HtFollowSql(const char* name) {
    return HtFollowStatements().text(name);
}

} // namespace tarvik
