// The session bus of the start: an environment that can reach one keeps it untouched; only where
// none can be reached does D-Bus get the address that fails at once.
#include "platform/win/sessionbus.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// An environment of nothing but the given variables.
QProcessEnvironment environment(const QList<QPair<QString, QString>>& variables) {
    // A default-constructed environment is empty and takes nothing from the running process, so
    // the machine's own bus variables cannot affect a case.
    QProcessEnvironment e;
    for (const auto& [name, value] : variables)
        e.insert(name, value);
    return e;
}

} // namespace

TEST(SessionBus, ReachableWhereAnAddressTheSessionsSocketOrDbusLaunchIsThere) {
    if (QFileInfo(QStringLiteral("/usr/bin/dbus-launch")).isExecutable())
        GTEST_SKIP() << "dbus-launch is installed here: every environment can start a bus";
    QTemporaryDir runtime, withSocket, bin, withLauncher;
    // An ordinary file stands in for the socket, which is enough because its presence under the
    // name "bus" is what makes the second case reachable.
    QFile socket(withSocket.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    QFile launcher(withLauncher.filePath(QStringLiteral("dbus-launch")));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.close();
    // A newly created file has no execute permission, and without it this launcher would not
    // count.
    launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Cases that must not find a launcher point PATH at a folder without a runnable one. In the
    // third case the launcher is in the second PATH folder, so the search has to go on past the
    // first.
    const struct {
        const char* what;
        QProcessEnvironment environment;
        bool reachable;
    } cases[] = {
        {"an address given", environment({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}}), true},
        {"the session's socket", environment({{"XDG_RUNTIME_DIR", withSocket.path()}, {"PATH", bin.path()}}), true},
        {"dbus-launch on the path", environment({{"PATH", bin.path() + ":" + withLauncher.path()}}), true},
        {"a runtime folder without a socket", environment({{"XDG_RUNTIME_DIR", runtime.path()}, {"PATH", bin.path()}}),
         false},
        {"a file named dbus-launch that cannot run",
         environment({{"PATH", withSocket.path()}, {"XDG_RUNTIME_DIR", bin.path()}}), false},
        {"nothing at all", environment({}), false},
    };
    // The table holds only folder paths, so a file added now still counts when the loop runs. It
    // is left without execute permission for the case of the launcher that cannot run.
    QFile(withSocket.filePath(QStringLiteral("dbus-launch"))).open(QIODevice::WriteOnly);
    for (const auto& c : cases)
        EXPECT_EQ(SessionBusReachable(c.environment), c.reachable) << c.what;
}

// A session bus address of the user's own stays as it is.
TEST(SessionBus, AnAddressGivenIsLeftAsItIs) {
    const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Kept separately, so that a variable that was set but empty is not mistaken for one that was
    // not set when it is restored.
    const bool had = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/4242/bus");
    SkipSessionBusSearchWhenThereIsNone();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("unix:path=/run/user/4242/bus"));
    if (had)
        qputenv("DBUS_SESSION_BUS_ADDRESS", before);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
