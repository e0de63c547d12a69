/*
 * Compares version texts and starts the separate update programs when a newer version is known.
 * TipThread reads the newest version on a connection of its own and delivers it into
 * dm->LatestVersion. LoginUpdateDecision later uses that value to let the login go on, to end it
 * in favour of an update program, or to leave a download running that SharedFolderTimerTick
 * finishes. ForcedUpgrade reads the version itself on the calling thread and works before any
 * login. DeployKind picks the route in both, and the form's PendingVersion carries the chosen
 * version from the decision to the timer.
 */
#include "core/update.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/publogin.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/statements.h"
#include "platform/data/logcategories.h"
#include "platform/remote/socketconnection.h"
#include "platform/win/processes.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace tarvik {

namespace {

// Empty means the built-in behaviour, for this hook and for g_ender.
ProgramStarter g_starter;
std::function<void()> g_ender;

// Guards g_threads, which the TipThread constructor, the finished handler and WaitForAll change.
QMutex g_threadsMutex;
QSet<TipThread*> g_threads;

const QString kDamaged = QStringLiteral("升级程序已损坏，请下载安装程序重新进行安装。");
const QString kNoPackage =
    QStringLiteral("连接不到网络或者找不到升级包，请在系统设置中填写正确的共享升级包路径再重新登陆升级！");

QString upgradedText(const QString& version, const QString& tail) {
    return QStringLiteral("系统已升级到【") + version + QStringLiteral("】版本，") + tail;
}

QString programPath(const char* name) {
    return GetAppPath() + QLatin1String(name);
}

// An empty result means there is no shared folder, and callers test for it. Several trailing
// separators go too: "D:/up//" becomes "D:/up".
QString sharedFolder() {
    QString value;
    QueryString(CoreSql("update_shared_folder"), QStringLiteral("mc"), value,
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
    // Stored with a trailing separator; either kind is accepted.
    while (value.endsWith(QLatin1Char('\\')) || value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

// Copies a file over an existing one.
bool copyOver(const QString& from, const QString& to) {
    // The source is tested before the target is removed, so a missing source leaves the old target
    // in place. The removal is needed because QFile::copy refuses to overwrite.
    if (!QFileInfo::exists(from)) return false;
    if (QFileInfo::exists(to) && !QFile::remove(to)) return false;
    return QFile::copy(from, to);
}

// Failures are logged and swallowed, so callers can go on to close the form and end the program.
void closeMainConnection() {
    try {
        if (dm && dm->SocketConnection1->connected()) dm->SocketConnection1->close();
    } catch (...) {
        LogCaught();
    }
}

// Returns a on a tie or when b is empty: "3.05" and "3.07" give "3.07", "3.05" and "" give "3.05".
QString maxVersion(const QString& a, const QString& b) {
    return IsNewerVersion(b, a) ? b : a;
}

} // namespace

// The order goes character by character, so it follows the numbers where the parts have equal
// width: "2.10" is newer than "2.09". With an empty current, each non-empty candidate counts as
// newer.
bool IsNewerVersion(const QString& candidate, const QString& current) {
    return !candidate.isEmpty() && candidate > current;
}

QString PackageAddress(const QString& host) {
    return UrlOnHost(host, QStringLiteral("/UPGRADE/QIRN_XS/") + QLatin1String(kPackageName)).toString();
}

// Callers append file names directly, so the result has to end with a separator.
QString GetAppPath() {
    QString dir = GetExeDir();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

bool FindProcess(const QString& exeName) {
    return IsProcessRunning(exeName);
}

void SetProgramStarter(ProgramStarter starter) {
    g_starter = std::move(starter);
}

bool StartProgram(const QString& program, const QStringList& args) {
    // A replaced starter also bypasses the executable check and decides the result alone.
    if (g_starter) return g_starter(program, args);
    if (!QFileInfo(program).isExecutable()) return false;
    // The started program gets the program folder as its working directory, which is where the
    // package named in StartBundleOpen lies.
    return QProcess::startDetached(program, args, GetExeDir());
}

void SetProgramEnder(std::function<void()> ender) {
    g_ender = std::move(ender);
}

void EndProgram() {
    // With a replaced ender this function returns, so callers still need their own return after
    // it.
    if (g_ender) return g_ender();
    // The update program takes over: leave at once, without the usual closing questions.
    std::fflush(nullptr);
    // _Exit runs no destructors or exit handlers and flushes nothing, hence the explicit flush
    // before it.
    std::_Exit(0);
}

// The arguments are positional. The client is passed here by its bare name, whereas
// StartBundleFetch and StartBundleOpen pass its full path.
bool StartGetPack(const QString& packageHost, const QString& version) {
    return StartProgram(programPath(kGetPack),
                        {QString::fromUtf8(kUpdateAppName), QStringLiteral("login"), QStringLiteral("stbb"),
                         PackageAddress(packageHost), QLatin1String(kPackageName), version,
                         QLatin1String(kClientProgram)});
}

bool StartBundleFetch(const QString& packageHost, const QString& version) {
    return StartProgram(programPath(kBundleFetch),
                        {QString::fromUtf8(kUpdateAppName), PackageAddress(packageHost),
                         QLatin1String(kPackageName), version, programPath(kClientProgram)});
}

bool StartBundleOpen() {
    return StartProgram(programPath(kBundleOpen), {QLatin1String(kPackageName), programPath(kClientProgram)});
}

// --- TipThread

TipThread::TipThread(const QString& address, ConnectionFactory factory)
    : address_(address), port_(kDefaultServerPort), factory_(std::move(factory)) {
    // Runs on the thread that calls Start, which has already checked dm. Without a socket
    // connection the default port stays.
    if (auto* socket = qobject_cast<SocketConnection*>(dm->bb_sktcnt)) port_ = socket->port();
    // Registered before the thread starts, so WaitForAll cannot miss it.
    QMutexLocker lock(&g_threadsMutex);
    g_threads.insert(this);
}

TipThread* TipThread::Start(const QString& address) {
    if (!dm) return nullptr;
    // Everything the thread needs of the data module is copied here, on the user-interface thread:
    // the module may be gone before the thread runs (a quick failed login ends the program).
    auto* thread = new TipThread(address, dm->connectionFactory());
    // The result reaches the data module on the user-interface thread.
    connect(thread, &TipThread::versionRead, dm, [](const QString& version) {
        // Runs later from the event loop, when the data module may already be gone.
        if (dm) dm->LatestVersion = version;
    });
    // The thread object belongs to the thread that created it, so this handler runs there and not
    // in the worker. The entry leaves the set before deleteLater, which keeps WaitForAll from
    // picking up a deleted object.
    connect(thread, &QThread::finished, thread, [thread] {
        {
            QMutexLocker lock(&g_threadsMutex);
            g_threads.remove(thread);
        }
        thread->deleteLater();
    });
    thread->start();
    return thread;
}

void TipThread::WaitForAll() {
    for (;;) {
        TipThread* any = nullptr;
        {
            QMutexLocker lock(&g_threadsMutex);
            if (!g_threads.isEmpty()) any = *g_threads.begin();
        }
        if (!any) return;
        // Waits with the mutex released, so threads can still register or unregister meanwhile.
        // The entry is then removed here because the finished handler needs an event loop and may
        // not have run yet; its own later removal finds nothing and does no harm.
        any->wait();
        QMutexLocker lock(&g_threadsMutex);
        g_threads.remove(any);
    }
}

// The outer try covers the factory and the setup, since an exception leaving run() would end the
// whole program. The inner ones let a failed read still reach close(), and a failed close still
// deliver a version already read.
void TipThread::run() {
    try {
        std::unique_ptr<AppServerConnection> connection =
            factory_(QStringLiteral("bb_sktcnt"), QString::fromLatin1("jxs_jbbServer.bbData"));
        if (auto* socket = qobject_cast<SocketConnection*>(connection.get())) {
            socket->setBroker(nullptr);
            socket->setAddress(address_);
            socket->setPort(port_);
            socket->setConnectTimeout(5000);
            socket->setCallTimeout(30000);
        }
        QString version;
        bool read = false;
        try {
            const DataPacket packet =
                connection->getRecords(QStringLiteral("tmp_dsp"), CoreSql("update_latest_version"), {});
            const int column = packet.fieldIndex(QStringLiteral("bbh"));
            // A missing column or an empty result leaves read false. No signal is sent then, and
            // LatestVersion keeps its value.
            if (column >= 0 && !packet.rows.isEmpty()) {
                version = packet.rows.first().value(column).toString();
                read = true;
            }
        } catch (...) {
            LogCaught();
        }
        try {
            connection->close();
        } catch (...) {
            LogCaught();
        }
        if (read) emit versionRead(version);
    } catch (...) {
        LogCaught();
    }
}

// --- the login's decision

bool LoginUpdateDecision(LoginUpdateForm& form) {
    // Clears what an earlier call on the same form may have left.
    form.BackgroundUpdate = false;
    if (SkipUpdateCheck) return true;
    // One copy serves the comparison, the messages and the command line, even if the version
    // thread delivers in between. While the value is still empty it counts as not newer, so a slow
    // version server does not hold up the login.
    const QString latest = dm->LatestVersion;

    // Kinds "1" and "3" both use getpack and differ only in the host that serves the package.
    if (DeployKind == QLatin1String("1") || DeployKind == QLatin1String("3")) {
        if (!IsNewerVersion(latest, dm->ProgramVersion)) return true;
        if (!QFileInfo::exists(programPath(kGetPack))) {
            ShowInfo(kDamaged);
            form.CloseForm();
            return false;
        }
        const QString host = DeployKind == QLatin1String("3") ? dm->ServerWebAddress : dm->UpdateServerHost;
        // Ends the login whether or not the program started; a failed start only adds the message.
        // Callers return false after it.
        auto startGetPack = [&] {
            form.UpgradeStarted = QStringLiteral("1");
            if (!StartGetPack(host, latest)) ShowInfo(kDamaged);
            closeMainConnection();
            form.CloseForm();
        };
        // Mode "2" ends the login and asks for a new installation, "1" updates after the message,
        // and "0" lets the operator choose. Answering no, or a mode not listed here, goes on with
        // the login.
        if (dm->UpdateMode == QLatin1String("2")) {
            MessageBox(upgradedText(latest, QStringLiteral("请下载新系统重新安装后再使用！")),
                       QStringLiteral("警告"), MsgIcon::Warning);
            closeMainConnection();
            form.CloseForm();
            return false;
        }
        if (dm->UpdateMode == QLatin1String("1")) {
            ShowInfo(upgradedText(latest, QStringLiteral("点【确定】后自动更新系统！")));
            startGetPack();
            return false;
        }
        if (dm->UpdateMode == QLatin1String("0")) {
            if (MessageBox(upgradedText(latest, QStringLiteral("是否要更新系统？")), QStringLiteral("提示"),
                           MsgIcon::Question, {mbYes, mbNo}, mbYes) == mbYes) {
                startGetPack();
                return false;
            }
        }
        return true;
    }

    // Type "2": the dealer's shared folder first, the web server otherwise.
    const QString shared03 = SystemParameter(QStringLiteral("03"));
    if (IsNewerVersion(shared03, dm->ProgramVersion)) {
        ShowInfo(upgradedText(shared03, QStringLiteral("点【确定】后自动更新系统！")));
        const QString folder = sharedFolder();
        const QString local = GetAppPath() + QLatin1String(kPackageName);
        // The package is copied beside the client first, because StartBundleOpen looks for it
        // there. With no folder or a failed copy, control falls through to the download below.
        if (!folder.isEmpty() && copyOver(QDir(folder).filePath(QLatin1String(kPackageName)), local)) {
            if (StartBundleOpen()) {
                closeMainConnection();
                form.CloseForm();
                EndProgram();
                return false;
            }
            // The opener did not start, so the login goes on with the installed version.
            ShowInfo(kDamaged);
            return true;
        }
        // Fetch the newest version known, which the timer then records as the shared version.
        form.PendingVersion = maxVersion(shared03, latest);
        // With program "3.04", shared "3.05" and latest "3.07", "3.07" is fetched. The login goes
        // on while the download runs, and the timer takes over from there.
        if (StartBundleFetch(dm->UpdateServerHost, form.PendingVersion)) {
            form.BackgroundUpdate = true;
            form.StartSharedFolderTimer();
        } else {
            ShowInfo(kNoPackage);
        }
        return true;
    }
    // Reached only when the shared version is not newer than the program. The fetch program must
    // exist in each mode, but only mode "1" starts it; the others log in without a message.
    if (IsNewerVersion(latest, dm->ProgramVersion)) {
        if (!QFileInfo::exists(programPath(kBundleFetch))) {
            ShowInfo(kDamaged);
            form.CloseForm();
            return false;
        }
        if (dm->UpdateMode == QLatin1String("1")) {
            form.UpgradeStarted = QStringLiteral("1");
            ShowInfo(upgradedText(latest, QStringLiteral("点【确定】后自动更新系统！")));
            form.PendingVersion = latest;
            if (StartBundleFetch(dm->UpdateServerHost, latest)) {
                form.BackgroundUpdate = true;
                form.HideForm();
                form.StartSharedFolderTimer();
            }
        }
    }
    return true;
}

void SharedFolderTimerTick(LoginUpdateForm& form) {
    // While the fetch program runs, the tick does nothing and the timer keeps going. Afterwards
    // the timer is stopped first, so no further tick can start the same work again.
    if (FindProcess(QLatin1String(kBundleFetch))) return;
    form.StopSharedFolderTimer();
    const QString folder = sharedFolder();
    const QString local = GetAppPath() + QLatin1String(kPackageName);
    // The result of the fetch program is not known here; a package file beside the client is what
    // counts as success.
    if (QFileInfo::exists(local)) {
        const QString version = form.PendingVersion.isEmpty() ? dm->LatestVersion : form.PendingVersion;
        // The version is recorded only after the package has reached the shared folder, so other
        // clients are not told of a package that was not copied. A failed copy or recording does
        // not stop the local update.
        if (!folder.isEmpty() && copyOver(local, QDir(folder).filePath(QLatin1String(kPackageName)))) {
            try {
                dm->cds_tmp->Close();
                dm->cds_tmp->SetCommandText(CoreSql("update_shared_version"));
                dm->cds_tmp->ParamByName(QStringLiteral("mc")).value = version;
                dm->cds_tmp->Execute();
            } catch (...) {
                LogCaught();
            }
        }
        if (!StartBundleOpen()) {
            ShowInfo(kDamaged);
            return;
        }
        // Closed only now, after the recording above.
        closeMainConnection();
        form.CloseForm();
        EndProgram();
        return;
    }
    // The download ended without a package: say so and let the operator work on.
    form.BackgroundUpdate = false;
    ShowInfo(kNoPackage);
    // The main window stayed hidden during the download. It is found by its type, since the form
    // interface gives no access to it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w)) main->showMaximized();
}

// --- forced upgrade

void ForcedUpgrade(LoginUpdateForm& form) {
    // Each value other than "1" or "3", an empty one included, counts as kind "2".
    DeployKind = [] {
        const QString lx = SystemParameter(QStringLiteral("LX"));
        return (lx == QLatin1String("1") || lx == QLatin1String("3")) ? lx : QStringLiteral("2");
    }();
    // Kind "3" takes its version from the parameter and asks no version server.
    if (DeployKind == QLatin1String("3")) dm->LatestVersion = SystemParameter(QStringLiteral("03"));
    dm->UpdateServerHost = SystemParameter(QStringLiteral("GX"));

    if (DeployKind == QLatin1String("1") || DeployKind == QLatin1String("2")) {
        // Uses the data module's own version connection and blocks until the answer is in. On
        // failure or an empty result LatestVersion keeps its earlier value, and the question below
        // is still asked.
        try {
            form.VersionServerAddress = SystemParameter(QStringLiteral("BB"));
            if (auto* socket = qobject_cast<SocketConnection*>(dm->bb_sktcnt))
                socket->setAddress(form.VersionServerAddress);
            dm->bb_sktcnt->open();
            dm->cds_bbh->Close();
            dm->cds_bbh->SetCommandText(CoreSql("update_latest_version"));
            dm->cds_bbh->Open();
            if (!dm->cds_bbh->IsEmpty())
                dm->LatestVersion = dm->cds_bbh->FieldByName(QStringLiteral("bbh")).AsString();
            dm->cds_bbh->Close();
            dm->bb_sktcnt->close();
        } catch (...) {
            LogCaught();
        }
    }

    // The same version can be installed again, so both texts lead to the same choice.
    const QString question =
        IsNewerVersion(dm->LatestVersion, dm->ProgramVersion)
            ? QStringLiteral("发现新版本<") + dm->LatestVersion + QStringLiteral(">,是否需要升级？")
            : QStringLiteral("您当前使用的版本为<") + dm->ProgramVersion +
                  QStringLiteral(">，已经是最新版本，需要重新升级吗？");
    if (MessageBox(question, QStringLiteral("警告"), MsgIcon::Warning, {mbYes, mbNo}, mbYes) == mbNo) return;

    // Before any login of the run has set the web address, the update host stands in for it.
    QString host = dm->UpdateServerHost;
    if (DeployKind == QLatin1String("3") && !dm->ServerWebAddress.isEmpty()) host = dm->ServerWebAddress;
    // Each kind goes through getpack here, also "2", which the login serves with bundlefetch. If
    // the start fails, the form stays open for a normal login.
    if (!StartGetPack(host, dm->LatestVersion)) {
        ShowInfo(kDamaged);
        return;
    }
    form.CloseForm();
}

} // namespace tarvik
