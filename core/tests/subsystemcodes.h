#pragma once

// Rows of two subsystems' function codes, as their registrations add them, for the tests of the core's
// dispatch: the core's test program links no subsystem, so neither their forms nor their rows are
// there unless a test adds them.
#include "core/dispatch.h"

namespace tarvik::testing {

inline void addSubsystemCodesOfTheCoreTests() {
    AddFunctionCodes({
        {"DHJL", "B0107", 0, "Tdhjlmlf", "电话记录", DispatchSpecial::None, nullptr, nullptr},
        {"YSCL", "B0401", 0, "Thtxzf", "合同选择", DispatchSpecial::ContractChooser, "预收处理", nullptr},
    });
}

} // namespace tarvik::testing
