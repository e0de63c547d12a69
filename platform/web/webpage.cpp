#include "platform/web/webpage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <unistd.h>

namespace tarvik {

WebPage* CreateWebEnginePage(QWidget* parent); // webenginepage.cpp

namespace {
WebPageFactory& factory() {
    static WebPageFactory f;
    return f;
}
} // namespace

WebPage* CreateWebPage(QWidget* parent) {
    return factory() ? factory()(parent) : CreateWebEnginePage(parent);
}

void SetWebPageFactory(WebPageFactory f) {
    factory() = std::move(f);
}

void PrepareWebPages() {
    if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qgetenv("QTWEBENGINE_DISABLE_SANDBOX").isEmpty())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool WaitForPage(WebPage& page, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (page.Busy() || page.ReadyState() != 4) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

} // namespace tarvik
