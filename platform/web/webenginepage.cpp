// The web engine's library (libtarvik_webengine.so): a Qt WebEngine view behind EngineView. It is
// the one unit that includes WebEngine headers; the client loads it with its first web page
// (webengine.cpp), after the application object exists.
#include "platform/web/engineview.h"

#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>

namespace {

class View : public tarvik::EngineView {
  public:
    explicit View(QWidget* parent) : view_(new QWebEngineView(parent)) {
        // The pages of the run share the default profile: one set of cookies, so that a logon made
        // in one view is known to the others. Pages ask for their icon only when shown in a tab.
        view_->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        QObject::connect(view_, &QObject::destroyed, [this] { delete this; });
        QObject::connect(view_, &QWebEngineView::loadStarted, [this] {
            if (loadStarted) loadStarted();
        });
        QObject::connect(view_, &QWebEngineView::loadFinished, [this](bool ok) {
            if (loadFinished) loadFinished(ok);
        });
        QObject::connect(view_->page(), &QWebEnginePage::loadingChanged, [this](const QWebEngineLoadingInfo& info) {
            const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
            if (loadCompleted && (ok || info.status() == QWebEngineLoadingInfo::LoadFailedStatus))
                loadCompleted(ok, info.url());
        });
    }
    QWidget* widget() const override { return view_; }
    void load(const QUrl& url) override { view_->load(url); }
    void setHtml(const QString& html) override { view_->setHtml(html); }
    QUrl url() const override { return view_->url(); }
    bool canGoBack() const override { return view_->history()->canGoBack(); }
    bool canGoForward() const override { return view_->history()->canGoForward(); }
    void back() override { view_->back(); }
    void forward() override { view_->forward(); }
    void reload() override { view_->reload(); }
    void stop() override { view_->stop(); }
    void runScript(const QString& script, std::function<void(const QVariant&)> done) override {
        // The page keeps the callback until it answers; one that closes first answers nothing, so
        // the callback is also told when the view goes.
        auto pending = std::make_shared<std::function<void(const QVariant&)>>(std::move(done));
        auto guard = std::make_shared<QMetaObject::Connection>();
        *guard = QObject::connect(view_, &QObject::destroyed, [pending] {
            if (*pending) std::exchange(*pending, nullptr)(QVariant());
        });
        view_->page()->runJavaScript(script, [pending, guard](const QVariant& v) {
            QObject::disconnect(*guard);
            if (*pending) std::exchange(*pending, nullptr)(v);
        });
    }

  private:
    QWebEngineView* view_;
};

} // namespace

extern "C" Q_DECL_EXPORT tarvik::EngineView* tarvik_create_engine_view(QWidget* parent) {
    // The engine draws through OpenGL, as it sets for itself when it starts before the application
    // object; it is set here before the first view.
    static const bool graphics = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
        return true;
    }();
    (void)graphics;
    return new View(parent);
}
