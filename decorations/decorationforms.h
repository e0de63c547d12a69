#pragma once

namespace tarvik {

// Registers the decoration forms by class name.
void RegisterDecorationForms();

} // namespace tarvik
