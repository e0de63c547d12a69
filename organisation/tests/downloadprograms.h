#pragma once

// The document download programs as scripts beside the client: each writes its arguments, one
// line per start, each argument in <>, into "<program>.log" in the program folder.

#include "core/update.h"
#include "organisation/downloads.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace tarvik::testing {

class DownloadPrograms {
  public:
    DownloadPrograms() {
        SetExeDir(dir_.path());
        // The scripts really start; the order of the starts is kept here, as the scripts may write theirs
        // in either order.
        SetProgramStarter([this](const QString& program, const QStringList& args) {
            order << QFileInfo(program).fileName() + QLatin1Char(' ') + args.value(2);
            return QFileInfo(program).isExecutable() && QProcess::startDetached(program, args, dir_.path());
        });
        for (const char* name : {kHttpDownloadProgram, kFtpDownloadProgram}) {
            QFile f(dir_.filePath(QLatin1String(name)));
            f.open(QIODevice::WriteOnly);
            // One write per start: two starts of one program run at once, and pieces written apart
            // would interleave their lines.
            f.write("#!/bin/sh\nline=\nfor a in \"$@\"; do line=\"$line<$a>\"; done\n"
                    "printf '%s\\n' \"$line\" >> \"$0.log\"\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        SetShellOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    ~DownloadPrograms() {
        // Back to the logged-in tests' rule: nothing starts.
        SetProgramStarter([](const QString&, const QStringList&) { return false; });
        SetShellOpener(nullptr);
        SetExeDir(QString());
    }
    // The command lines a program was started with (sorted), once `expected` starts have written theirs.
    QStringList started(const char* program, int expected) const {
        const QString path = dir_.filePath(QLatin1String(program) + QStringLiteral(".log"));
        QStringList lines;
        (void)QTest::qWaitFor(
            [&] {
                QFile f(path);
                lines.clear();
                if (f.open(QIODevice::ReadOnly))
                    lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                return lines.size() >= expected;
            },
            expected > 0 ? 20000 : 300);
        lines.sort();
        return lines;
    }
    QString serverUrl() const {
        return IniFile(dir_.filePath(QLatin1String(kDownloadSettingsFile)))
            .ReadString(QStringLiteral("HTTP"), QStringLiteral("Url"));
    }
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QStringList opened;
    QStringList order; // "program path" per start, in order

  private:
    QTemporaryDir dir_;
};

} // namespace tarvik::testing
