#pragma once

namespace tarvik {

// Registers the report forms with the form registry.
void RegisterReportForms();

} // namespace tarvik
