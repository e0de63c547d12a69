/*
 * Lists processes by walking the numbered folders of /proc and looks a program up in that list by
 * name or whole entry. Each call reads /proc afresh, so an answer holds for that moment only.
 */
#include "platform/win/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvik {

namespace {

QString readProcFile(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty string, which sends the caller on to its next source.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(f.readAll());
}

} // namespace

QList<ProcessEntry> RunningProcesses() {
    QList<ProcessEntry> list;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Folders such as /proc/sys are not processes; only numeric names are.
        if (!ok) continue;
        const QString base = QStringLiteral("/proc/") + entry;
        ProcessEntry p;
        p.pid = pid;
        // The program file when we may read the link (our own processes), else the first word of
        // the command line, else the kernel's short name.
        QString exe = QFile::symLinkTarget(base + QStringLiteral("/exe"));
        // Linux adds this 10-character suffix when the program's file was removed or replaced
        // while running; left on, it would spoil the name comparison.
        if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
        // Arguments in cmdline are separated by NUL characters.
        if (exe.isEmpty()) exe = readProcFile(base + QStringLiteral("/cmdline")).section(QChar(0), 0, 0);
        if (exe.isEmpty()) exe = readProcFile(base + QStringLiteral("/comm")).trimmed();
        if (exe.isEmpty()) continue; // ended while we looked
        p.exePath = exe;
        p.name = QFileInfo(exe).fileName();
        list.append(p);
    }
    return list;
}

bool IsProcessRunning(const QString& programName) {
    if (programName.isEmpty()) return false;
    QStringList wanted{programName};
    // "Viewer.exe" is looked for as "Viewer.exe" and as "Viewer".
    if (programName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) wanted << programName.chopped(4);
    const QList<ProcessEntry> processes = RunningProcesses();
    for (const ProcessEntry& p : processes)
        for (const QString& w : wanted)
            if (p.name.compare(w, Qt::CaseInsensitive) == 0 || p.exePath.compare(w, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

} // namespace tarvik
