#pragma once

// The start sequence of the client: data modules, the command line's automatic login or the
// login form, the main window, the message loop; a failed automatic login hands over to the sales
// program "qirn" in the parent folder of the program's folder.

#include "core/datam.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tarvik {

inline constexpr const char* kStartTitle = "VornelQIRN—整车销售";

// What the login form reports back to the start sequence.
struct LoginOutcome {
    bool LoggedIn = false;
    QString UpgradeStarted;        // "1" once the login started a program update
    bool BackgroundUpdate = false; // the packaged shared-folder update runs
};

// The pieces of the start that live in other units; the client's main fills them in.
struct StartHooks {
    ConnectionFactory connections;             // default: socket connections
    std::function<void()> createHotlineModule; // TCRM_dm_f
    // Automatic login: create the login form hidden, fill it from dm's start fields, run its
    // log-in action. Interactive: create the login form and show it modally.
    std::function<LoginOutcome(bool automatic)> login;
    // Creates Tmainf and Tczlcf; hidden: no visible window and no taskbar button.
    std::function<void(bool hidden)> createMainWindow;
    std::function<int()> runMessageLoop; // default: QApplication::exec()
    // Starts a program without arguments; false when it cannot be started. Default: detached.
    std::function<bool(const QString& program, const QString& workingDir)> startProgram;
};

// The function the main window opens for a start code: "CLJS" opens "YSCL"; others none ("").
QString StartFunctionTarget(const QString& startFunctionCode);

// Parent folder of the program's folder ("qirn" lies there).
QString ParentSystemDirectory();

// Runs the whole start; answers the program's exit code.
int RunStartSequence(const QStringList& arguments, StartHooks hooks);

} // namespace tarvik
