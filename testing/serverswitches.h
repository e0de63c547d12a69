#pragma once

// The server's switches that only tests turn: no option, setting or environment of the appserver
// program reaches them, as their setters are the server's own, open to this class alone.

#include <QString>
#include <QStringList>

namespace tarvik {

class AppServer;

class ServerTestSwitches {
  public:
    // Whether the sessions that begin after are held to the declared function rights (on by
    // default): the tests of the database's own rules (another dealer's rows, stale rows) write
    // through every path a client has without them.
    static void holdWriteRights(AppServer& server, bool on);
    // Lets the writes no writerights.txt line names through into the file (empty: refused again),
    // for finding what a change of the forms writes; see writeAudit (appserver/writerights.h).
    static void auditUndeclaredWrites(const QString& file);
    // Loads the schema copy the rules judge statements on from the image at path, or builds it and
    // stores it there (empty: built, as ever): see SchemaCopyImage (appserver/sessionrules.h). The
    // file is trusted as the program's own schema, so no server outside the tests reads one.
    static void keepSchemaCopyImage(const QString& path);
    // The process's schema copy made afresh, as a process makes it first: the rows of its
    // catalogues, and whether it was loaded from the image (for the tests of the image).
    static QStringList remakeSchemaCopy(bool* loaded);
};

} // namespace tarvik
