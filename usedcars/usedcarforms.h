#pragma once

namespace tarvik {

// Registers the used-car forms with the form registry.
void RegisterUsedCarForms();

} // namespace tarvik
