// Loading the web engine's library with the first web page. Until then the client carries none of
// the engine: its libraries, and the OpenGL context its pages share, are not loaded at start-up.
#include "platform/web/engineview.h"
#include "platform/web/webpage.h"
#include "platform/win/programlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QScopeGuard>
#include <QSurfaceFormat>
#include <dlfcn.h>
#include <unistd.h>

QT_BEGIN_NAMESPACE
// The context every context of the run shares (QtGui; what Qt::AA_ShareOpenGLContexts makes at start).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace tarvik {

namespace {

constexpr const char* kLibraryName = "libtarvik_webengine.so";

QtMessageHandler previousHandler = nullptr;

// Qt warns of the attribute set and of the engine started after the application object, which is what
// is meant here: what they ask for is made at that point. Other messages go on.
void quietAboutLateStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
    if (previousHandler) previousHandler(type, context, message);
}

// What the engine asks of the run before it starts: the OpenGL context its views share, made now as
// Qt makes it at start-up for Qt::AA_ShareOpenGLContexts (kept also where the display has no OpenGL
// and it cannot be created: the engine then draws in software, and expects the context object all
// the same), and Chromium's sandbox, which refuses to start for the superuser, left out for it.
void prepareEngine() {
    if (geteuid() == 0 && qgetenv("QTWEBENGINE_DISABLE_SANDBOX").isEmpty())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (QOpenGLContext::globalShareContext()) return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

// The engine's library, loaded as every library of the client's own is (platform/win/programlibrary.h).
CreateEngineViewFunction loadEngine(QString& error) {
    previousHandler = qInstallMessageHandler(quietAboutLateStart);
    prepareEngine();
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previousHandler); });
    void* library = LoadProgramLibrary(kLibraryName, QString(), {"tarvik_create_engine_view"}, error);
    return library ? reinterpret_cast<CreateEngineViewFunction>(dlsym(library, "tarvik_create_engine_view")) : nullptr;
}

} // namespace

EngineView* CreateEngineView(QWidget* parent) {
    static QString error;
    static const CreateEngineViewFunction create = loadEngine(error);
    if (!create) throw PageError(QStringLiteral("无法加载网页组件（%1）：%2").arg(QLatin1String(kLibraryName), error));
    return create(parent);
}

} // namespace tarvik
