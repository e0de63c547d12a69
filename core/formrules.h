#pragma once

// The rules of the core that every form action and entry form of the platform applies: errors end
// in the data module's application-wide rule, right codes are the operator's (CheckCzyQx), and
// document forms check the dealer's required-field table. The start sequence installs them once the
// data module exists; test fixtures do the same.

namespace tarvik {

void InstallFormRules();

} // namespace tarvik
