// tarvik: the dealer client. Reads "configure.ini" beside itself, logs in (interactively, or from
// six command-line arguments: dealer number, outlet, operator, password, line, start function) and
// opens the main window.
#include "app/allforms.h"
#include "app/fontwarmup.h"
#include "app/sessionbuswarmup.h"
#include "care/crm_dm.h"
#include "core/czlc.h"
#include "core/datam.h"
#include "core/login.h"
#include "core/mainf.h"
#include "core/startup.h"
#include "core/update.h"
#include "platform/devices/devices.h"
#include "platform/devices/ratingdevice.h"
#ifdef TARVIK_PCSC_READER
#include "platform/devices/pcscreader.h"
#endif
#include "platform/devices/simulatorwindow.h"
#include "platform/remote/socketconnection.h"
#include "platform/text/qttranslations.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/inifile.h"
#include "platform/win/sessionbus.h"
#include "platform/win/system.h"
#include "schemaupgrade/updb.h"

#include <QApplication>
#include <QLocale>
#include <cstring>
#include <memory>

using namespace tarvik;

namespace {

// The password of an automatic start stays out of the process list once it has been read.
void hidePasswordArgument(int argc, char** argv) {
    if (argc > 5) std::memset(argv[4], 'x', std::strlen(argv[4]));
}

} // namespace

int main(int argc, char** argv) {
    FontConfigWarmUp fonts; // fontconfig read while QApplication connects to the display
    // Dates, numbers and the calendar speak Chinese whatever the machine's locale is; every widget
    // created from here on takes it.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The web engine is no part of the start: the first web page loads it (platform/web/webengine.cpp).
    // Where the session has no D-Bus session bus, the first widget does not wait for a search for one.
    SkipSessionBusSearchWhenThereIsNone();
    Application app(argc, argv); // errors escaping an event handler end in the application-wide rule
    // Qt's font list and the stand-ins for Chinese text are made on the fonts' thread while the data
    // modules and the first window's controls are set up here; that thread is done before the
    // application goes.
    fonts.applicationReady();
    const FontWarmUpEnd fontsDone(fonts);
    // The session bus the first label's accessibility asks for is connected to (or found missing)
    // on a thread of its own meanwhile; that thread too is done before the application goes.
    const SessionBusWarmUp sessionBus;
    LoadQtTranslations(app);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    hidePasswordArgument(argc, argv);

    SetSchemaUpgradeRoutine([] { UpgradeDatabase(); });
    // The main window's layout is built while the server records the login.
    SetLoginMeanwhile({[] { PrepareMainWindow(); }, [] { DiscardPreparedMainWindow(); }});

    // Demonstrations: the simulated devices stand in for the workstation's counter and telephone
    // box, which are switched on for the run (the main window reads the request; configure.ini
    // stays as it is).
    std::unique_ptr<DeviceSimulatorWindow> simulator;
#ifdef TARVIK_PCSC_READER
    PcscCardReader cardReader; // the service cards' reader of this workstation, when one is attached
    SetCardReader(&cardReader);
#endif
    if (SimulatedDevicesRequested()) {
        simulator = std::make_unique<DeviceSimulatorWindow>();
        simulator->show();
    }
    // A demonstration's text messages go to the provider's stand-in on this computer when the
    // installation's gateway setting names it (the demo configuration does).
    LoopbackSmsGateway loopbackSms;
    if (!simulator && IsLoopbackGatewayHost(IniFile(GetExeDir() + QStringLiteral("/configure.ini"))
                                                .ReadString(QStringLiteral("sms"), QStringLiteral("gateway"))))
        SetSmsGateway(&loopbackSms);
    // The simulated rating device at the counter rates as TARVIK_SIMULATED_RATING says (1 when unset).
    SimulatedRatingDevice ratingDevice(qEnvironmentVariableIntValue("TARVIK_SIMULATED_RATING") > 0
                                           ? qEnvironmentVariableIntValue("TARVIK_SIMULATED_RATING")
                                           : 1);
    if (SimulatedDevicesRequested()) SetRatingDevice(&ratingDevice);

    StartHooks hooks;
    hooks.connections = [](const QString&,
                           const QString& serverObject) -> std::unique_ptr<AppServerConnection> {
        return std::make_unique<SocketConnection>(serverObject);
    };
    hooks.createHotlineModule = [] { CreateHotlineModule(); };
    hooks.login = [](bool automatic) { return RunLogin(automatic); };
    RegisterAllForms();
    hooks.createMainWindow = [](bool hidden) {
        Tmainf* window = CreateMainWindow();
        OpenNavigationPicture(*window);
        // While the shared-folder update runs the client works without a visible window.
        if (!hidden) window->showMaximized();
    };
    hooks.runMessageLoop = [] {
        const int code = QApplication::exec();
        delete mainf; // before the data modules go
        return code;
    };
    const int code = RunStartSequence(arguments, hooks);
    TipThread::WaitForAll();
    delete loginf;
    return code;
}
