#pragma once

namespace tarvik {

// Registers the insurance agency's forms by class name.
void RegisterInsuranceForms();

} // namespace tarvik
