#pragma once

// What the web engine's library (libtarvik_webengine.so, webenginepage.cpp) gives the client: a view
// that loads pages, keeps their history and runs scripts asynchronously. The library is loaded with
// the first page (webengine.cpp), so that a run that shows none never loads the engine nor sets up
// what it needs; this header is all the two sides share, and holds no engine header.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

namespace tarvik {

class EngineView {
  public:
    virtual ~EngineView() = default;
    // The view, a child of the parent it was made for; the EngineView goes with it.
    virtual QWidget* widget() const = 0;
    virtual void load(const QUrl& url) = 0;
    // Shows a page of the client's own (a message), as a finished load.
    virtual void setHtml(const QString& html) = 0;
    virtual QUrl url() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    // Runs the script in the top document; done gets its value (an invalid QVariant when the page
    // went away first). Never waits: done is called from the event loop.
    virtual void runScript(const QString& script, std::function<void(const QVariant&)> done) = 0;

    std::function<void()> loadStarted;
    // Every load that ends, also one stopped or replaced by another (ok false).
    std::function<void(bool ok)> loadFinished;
    // A load of the top document that reached its end (ok) or failed, with its address; one stopped
    // or replaced by another is not told here.
    std::function<void(bool ok, const QUrl& url)> loadCompleted;
};

// The engine's library, loaded on first use; PageError (webpage.h) when it cannot be loaded.
EngineView* CreateEngineView(QWidget* parent);

} // namespace tarvik

// The one function the library exports.
extern "C" tarvik::EngineView* tarvik_create_engine_view(QWidget* parent);
using CreateEngineViewFunction = tarvik::EngineView* (*)(QWidget* parent);
