#pragma once

namespace tarvik {

// Registers the dealer organisation's forms with the form registry.
void RegisterOrganisationForms();

} // namespace tarvik
