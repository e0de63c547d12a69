#pragma once

namespace tarvik {

// Registers the link's forms with the form registry and the link itself as the client's link with
// other dealer systems.
void RegisterDealerLinkForms();

} // namespace tarvik
