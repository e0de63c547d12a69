/*
 * Tells whether a D-Bus session bus could be reached from an environment and, where none could,
 * sets an address that fails at once. The signs are tested from cheapest to dearest, so the search
 * path is walked only when the first two are missing.
 */
#include "platform/win/sessionbus.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace tarvik {

namespace {

// Where D-Bus looks for dbus-launch: its own folder, then the search path.
bool dbusLaunchFound(const QProcessEnvironment& environment) {
    QStringList folders{QStringLiteral("/usr/bin")};
    folders += environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QFileInfo program(QDir(folder).filePath(QStringLiteral("dbus-launch")));
        if (program.isFile() && program.isExecutable()) return true;
    }
    return false;
}

} // namespace

bool SessionBusReachable(const QProcessEnvironment& environment) {
    // The variable counts by being present, whatever it holds.
    if (environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))) return true;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")))) return true;
    return dbusLaunchFound(environment);
}

void SkipSessionBusSearchWhenThereIsNone() {
    if (SessionBusReachable(QProcessEnvironment::systemEnvironment())) return;
    // Changes this process's own environment, so it works only for what reads the variable
    // afterwards.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/no-session-bus");
}

} // namespace tarvik
