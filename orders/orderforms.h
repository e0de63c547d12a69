#pragma once

namespace tarvik {

// Registers the forms of order plans and vehicle orders by class name.
void RegisterOrderForms();

} // namespace tarvik
