#include "core/startup.h"

#include "core/datam2.h"
#include "core/formrules.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace tarvik {

QString StartFunctionTarget(const QString& startFunctionCode) {
    return startFunctionCode == QLatin1String("CLJS") ? QStringLiteral("YSCL") : QString();
}

QString ParentSystemDirectory() {
    QDir dir(GetExeDir());
    dir.cdUp();
    return dir.absolutePath();
}

namespace {

bool startDetached(const QString& program, const QString& workingDir) {
    if (!QFileInfo(program).isExecutable()) return false;
    return QProcess::startDetached(program, {}, workingDir);
}

} // namespace

int RunStartSequence(const QStringList& arguments, StartHooks hooks) {
    SetApplicationTitle(QString::fromUtf8(kStartTitle));
    Tdm module(arguments, hooks.connections);
    if (module.StartupAborted()) return 0;
    InstallFormRules();
    Tdm2 module2(module);
    if (hooks.createHotlineModule) hooks.createHotlineModule();
    if (!hooks.runMessageLoop) hooks.runMessageLoop = [] { return QApplication::exec(); };
    if (!hooks.startProgram) hooks.startProgram = startDetached;

    if (module.StartMode == QLatin1String("1")) {
        LoginOutcome outcome;
        {
            // The automatic login and the main window's start follow each other without a pause:
            // the system parameters both ask for come from one read of the table.
            const SystemParameterSnapshot parameters;
            outcome = hooks.login ? hooks.login(true) : LoginOutcome{};
            if (outcome.LoggedIn && hooks.createMainWindow) hooks.createMainWindow(false);
        }
        if (outcome.LoggedIn) return hooks.runMessageLoop();
        if (outcome.UpgradeStarted != QLatin1String("1")) {
            module.ParentSystemDir = ParentSystemDirectory();
            const QString program = QDir(module.ParentSystemDir).filePath(QStringLiteral("qirn"));
            if (!hooks.startProgram(program, module.ParentSystemDir))
                MessageBox(QStringLiteral("运行失败，您未安装销售系统或者该系统已经损坏！"),
                           QStringLiteral("警告"), MsgIcon::Warning);
        }
        return 0;
    }

    const LoginOutcome outcome = hooks.login ? hooks.login(false) : LoginOutcome{};
    if (!outcome.LoggedIn) return 0;
    if (hooks.createMainWindow) hooks.createMainWindow(outcome.BackgroundUpdate);
    return hooks.runMessageLoop();
}

} // namespace tarvik
