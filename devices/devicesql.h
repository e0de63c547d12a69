#pragma once

// The named statements of the devices and messaging forms: the text-message account and records,
// the briefing receivers, the staff finder and the service cards.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& DeviceStatements();
inline QString DeviceSql(const char* name) {
    return DeviceStatements().text(name);
}

} // namespace tarvik
