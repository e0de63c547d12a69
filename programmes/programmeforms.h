#pragma once

namespace tarvik {

// Registers the forms of the maker's marketing programmes with the form registry.
void RegisterProgrammeForms();

} // namespace tarvik
