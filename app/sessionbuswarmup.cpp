#include "app/sessionbuswarmup.h"
#include "platform/data/logcategories.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace tarvik {

SessionBusWarmUp::SessionBusWarmUp() {
    if (!QCoreApplication::instance()) return;
    try {
        thread_ = std::thread([] { QDBusConnection::sessionBus(); });
    } catch (...) {
        LogCaught();
        // No thread: the first label asks for the bus itself.
    }
}

SessionBusWarmUp::~SessionBusWarmUp() {
    if (thread_.joinable()) thread_.join();
}

} // namespace tarvik
