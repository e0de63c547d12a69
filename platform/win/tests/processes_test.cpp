#include "platform/win/processes.h"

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
    const QString name = QStringLiteral("TarvikProbe%1").arg(QCoreApplication::applicationPid());
    const QString path = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);

    EXPECT_FALSE(IsProcessRunning(name));

    QProcess probe;
    probe.start(path, {QStringLiteral("60")});
    ASSERT_TRUE(probe.waitForStarted());

    EXPECT_TRUE(IsProcessRunning(name.toUpper()));
    EXPECT_TRUE(IsProcessRunning(name.toLower() + QStringLiteral(".EXE")));
    EXPECT_TRUE(IsProcessRunning(path));
    EXPECT_FALSE(IsProcessRunning(name + QStringLiteral("x")));
    EXPECT_FALSE(IsProcessRunning(QString()));

    probe.kill();
    probe.waitForFinished();
    EXPECT_FALSE(IsProcessRunning(name));
}
