#pragma once

namespace tarvik {

// Registers the forms of this subsystem with the dispatcher.
void RegisterContractForms();

} // namespace tarvik
