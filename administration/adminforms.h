#pragma once

namespace tarvik {

// Registers the administration forms of the system tree with the dispatcher.
void RegisterAdminForms();

} // namespace tarvik
