#pragma once

// The program version check and update: the version thread that reads the newest version from the
// version server during login, the update decision of the login, the shared-folder update and the
// forced upgrade. The update programs ("getpack", "bundlefetch", "bundleopen") lie beside the client
// and are started, never built here.

#include "core/datam.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

namespace tarvik {

// What the update steps read and write of the login form (the login form is one).
class LoginUpdateForm {
  public:
    virtual ~LoginUpdateForm() = default;
    QString UpgradeStarted;        // "1" once the login started an update program
    bool BackgroundUpdate = false; // the shared-folder download runs; the client stays hidden
    QString VersionServerAddress;  // system parameter "BB" (forced upgrade)
    QString PendingVersion;        // the version the shared-folder download fetches
    virtual void CloseForm() = 0;  // ends the login form's modal state
    virtual void HideForm() = 0;
    virtual void StartSharedFolderTimer() = 0;
    virtual void StopSharedFolderTimer() = 0;
};

inline constexpr const char* kUpdateAppName = "整车销售经销商客户端";
inline constexpr const char* kPackageName = "tarvik.rar";
inline constexpr const char* kClientProgram = "tarvik";
inline constexpr const char* kGetPack = "getpack";
inline constexpr const char* kBundleFetch = "bundlefetch";
inline constexpr const char* kBundleOpen = "bundleopen";

// True when candidate is newer than current: plain text comparison; an empty text is never newer.
bool IsNewerVersion(const QString& candidate, const QString& current);
// "http://" + host + "/UPGRADE/QIRN_XS/tarvik.rar" (UrlOnHost); empty for a host that is no plain host.
QString PackageAddress(const QString& host);
// The program folder with a trailing separator.
QString GetAppPath();
// True when a running process has that executable name (file name or whole path, no case).
bool FindProcess(const QString& exeName);

// Starting programs: the default starts them detached and answers false when the program is
// missing or cannot start. Tests replace it to record the command lines.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& args)>;
void SetProgramStarter(ProgramStarter starter); // nullptr: the default
bool StartProgram(const QString& program, const QStringList& args);

// Ending the program (the update takes over). The default quits the application at once; tests
// replace it.
void SetProgramEnder(std::function<void()> ender); // nullptr: the default
void EndProgram();

// The command lines of the update programs (full paths in the program folder).
bool StartGetPack(const QString& packageHost, const QString& version);
bool StartBundleFetch(const QString& packageHost, const QString& version);
bool StartBundleOpen();

// Reads the newest version once from the version server at `address` (its own connection) and
// hands it to the user-interface thread, which writes dm->LatestVersion. Errors end it silently.
// It frees itself when done.
class TipThread : public QThread {
    Q_OBJECT
  public:
    static TipThread* Start(const QString& address);
    // Waits until every version thread of the run has ended (program end, tests).
    static void WaitForAll();

  signals:
    void versionRead(const QString& version);

  protected:
    void run() override;

  private:
    TipThread(const QString& address, ConnectionFactory factory);
    QString address_;
    int port_;
    ConnectionFactory factory_;
};

// The login's update decision, after the password and operator checks. Answers false when the
// login ends here without logging in (the form has been closed or the program ended).
bool LoginUpdateDecision(LoginUpdateForm& form);
// One tick of the shared-folder timer: once the download has ended, publish and open the package.
void SharedFolderTimerTick(LoginUpdateForm& form);
// The forced upgrade of the login form (before logging in).
void ForcedUpgrade(LoginUpdateForm& form);

} // namespace tarvik
