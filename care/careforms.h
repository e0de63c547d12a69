#pragma once

namespace tarvik {

// Registers the forms of customer care by class name.
void RegisterCareForms();

} // namespace tarvik
