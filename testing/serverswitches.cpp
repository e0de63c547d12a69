#include "testing/serverswitches.h"

#include "appserver/appserver.h"
#include "appserver/writerights.h"

namespace tarvik {

void ServerTestSwitches::holdWriteRights(AppServer& server, bool on) {
    server.setWriteRightsHeld(on);
}

void ServerTestSwitches::auditUndeclaredWrites(const QString& file) {
    WriteAudit::setFile(file);
}

} // namespace tarvik
