#pragma once

// Every form of the client that the dispatcher opens by its class name, registered at once: the
// client does it at start, and the tests that check the registry against the function codes.

namespace tarvik {

void RegisterAllForms();

} // namespace tarvik
