#pragma once

// The named statements of receiving: the note editor and list, the manufacturer file import, the
// scanner's price lookup, the receiving statistics and the PDI request sheet.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& ReceivingStatements();
inline QString ReceivingSql(const char* name) {
    return ReceivingStatements().text(name);
}

} // namespace tarvik
