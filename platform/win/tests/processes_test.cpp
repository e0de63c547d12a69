/*
 * Checks process lookup against processes that are certain to exist: the test program itself, and
 * a copy of sleep started under a name of its own. The remaining tests cover file names made from
 * customer names and the desktop folder, the latter by pointing the environment at an empty home
 * for the length of one call.
 */
#include "platform/win/processes.h"
#include "platform/win/system.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(Processes, ListHoldsThisProgram) {
    const QList<ProcessEntry> list = RunningProcesses();
    const qint64 self = QCoreApplication::applicationPid();
    auto it = std::find_if(list.begin(), list.end(), [self](const ProcessEntry& p) { return p.pid == self; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->name, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

TEST(Processes, FindsAProgramByNameWithoutCaseAndByItsPath) {
    QTemporaryDir dir;
    // The process id keeps the name apart from other running programs. With five digits it has 16
    // characters, one more than Linux keeps in its short process name.
    const QString name = QStringLiteral("TarvikProbe%1").arg(QCoreApplication::applicationPid());
    const QString path = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);

    EXPECT_FALSE(IsProcessRunning(name));

    QProcess probe;
    probe.start(path, {QStringLiteral("60")});
    ASSERT_TRUE(probe.waitForStarted());

    EXPECT_TRUE(IsProcessRunning(name.toUpper()));
    // An .exe ending is ignored in the name asked for, in any case, although the running file has
    // none.
    EXPECT_TRUE(IsProcessRunning(name.toLower() + QStringLiteral(".EXE")));
    EXPECT_TRUE(IsProcessRunning(path));
    EXPECT_FALSE(IsProcessRunning(name + QStringLiteral("x")));
    EXPECT_FALSE(IsProcessRunning(QString()));

    probe.kill();
    // A killed child stays in the process table until its parent collects it, so the wait has to
    // come before the last check.
    probe.waitForFinished();
    EXPECT_FALSE(IsProcessRunning(name));
}

TEST(SafeFileNames, CustomerNamesBecomeFileNamesInTheFolder) {
    // In the second case the slashes turn into underscores and the leading dots are gone, while
    // dots further in stay. Where nothing usable is left, a single underscore is the name, so the
    // result is never empty here.
    const std::pair<const char*, const char*> cases[] = {
        {"张三", "张三"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"A/B\\C:D*E?F\"G<H>I|J", "A_B_C_D_E_F_G_H_I_J"},
        {"  远澜\t公司 ", "远澜_公司"},
        {"..", "_"},
        {"", "_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileName(QString::fromUtf8(c.first)), QString::fromUtf8(c.second)) << c.first;
}

TEST(DesktopFolder, MadeWhenTheHomeHasNone) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // The desktop's place can be set in a file under the configuration folder, so that folder is
    // moved as well; otherwise the user's own setting could lead outside the temporary home.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    const QString desktop = GetDesktopDir();
    // The old environment is put back before the checks, so a failing check cannot leave later
    // tests with the temporary home.
    qputenv("HOME", oldHome);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_TRUE(desktop.startsWith(home.path())) << desktop.toStdString();
    EXPECT_TRUE(QFileInfo(desktop).isDir()) << desktop.toStdString();
}
