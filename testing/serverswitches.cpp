/*
 * Passes each switch on to the server code that holds it: holdWriteRights acts on the one server
 * given, the other three go through static calls and take no server.
 */
#include "testing/serverswitches.h"

#include "appserver/appserver.h"
#include "appserver/sessionrules.h"
#include "appserver/writerights.h"

namespace tarvik {

void ServerTestSwitches::holdWriteRights(AppServer& server, bool on) {
    server.setWriteRightsHeld(on);
}

void ServerTestSwitches::auditUndeclaredWrites(const QString& file) {
    WriteAudit::setFile(file);
}

void ServerTestSwitches::keepSchemaCopyImage(const QString& path) {
    SchemaCopyImage::setPath(path);
}

QStringList ServerTestSwitches::remakeSchemaCopy(bool* loaded) {
    return SchemaCopyImage::remake(loaded);
}

} // namespace tarvik
