#pragma once

namespace tarvik {

// Registers the forms of the devices and messaging subsystem with the form registry.
void RegisterDeviceForms();

} // namespace tarvik
