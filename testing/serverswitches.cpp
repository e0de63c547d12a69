#include "testing/serverswitches.h"

#include "appserver/appserver.h"
#include "appserver/writerights.h"

namespace tarvik::testing {

void ServerSwitches::holdWriteRights(AppServer& server, bool on) {
    server.setWriteRightsHeld(on);
}

void ServerSwitches::auditUndeclaredWrites(const QString& file) {
    WriteAudit::setFile(file);
}

} // namespace tarvik::testing
