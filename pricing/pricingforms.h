#pragma once

namespace tarvik {

// Registers the pricing forms with the dispatcher.
void RegisterPricingForms();

} // namespace tarvik
