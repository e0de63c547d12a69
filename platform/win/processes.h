#pragma once

#include <QList>
#include <QString>

namespace tarvik {

// One running process as the process list shows it.
struct ProcessEntry {
    qint64 pid = 0;
    QString name;    // file name of the program ("tarvik")
    QString exePath; // the whole program entry (full path when readable, else what is known)
};

// The processes running now, from /proc.
QList<ProcessEntry> RunningProcesses();

// True when a running program has this file name, compared without case, or (failing that) this
// whole program entry. A name ending in ".exe" also finds the program of that name without it,
// since the programs the client starts carry no extension here.
bool IsProcessRunning(const QString& programName);

} // namespace tarvik
