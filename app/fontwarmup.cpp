#include "app/fontwarmup.h"

#include <dlfcn.h>

namespace tarvik {

FontConfigWarmUp::FontConfigWarmUp() {
    // Fontconfig is loaded with Qt's GUI library; it is looked up rather than linked, so that a
    // Qt without it (another platform integration) only skips this.
    using InitFunction = int (*)();
    const auto init = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init) return;
    try {
        thread_ = std::thread([init] { init(); });
    } catch (...) {
        // No thread: Qt reads the configuration itself when it needs it.
    }
}

FontConfigWarmUp::~FontConfigWarmUp() {
    wait();
}

void FontConfigWarmUp::wait() {
    if (thread_.joinable()) thread_.join();
}

} // namespace tarvik
