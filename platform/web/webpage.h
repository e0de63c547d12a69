#pragma once

// A web page shown inside the client, as the routines that fill in and read pages of other makers'
// web systems drive it: navigation, whether the page is still loading, and the elements of the top
// document or of one of its frames, by name or id, with their properties. Every call is
// synchronous and bounded by a time-out. The page of the run is a view of the web engine's library,
// loaded with the first page (engineview.h); tests install pages of their own (fakewebpage.h).

#include "platform/data/errors.h"

#include <QObject>
#include <QPair>
#include <QUrl>
#include <QVariant>
#include <QVector>
#include <functional>

class QWidget;

namespace tarvik {

// The page has no such element (or frame), or did not answer in time.
class PageError : public Error {
  public:
    using Error::Error;
};

inline constexpr int kTopDocument = -1;

class WebPage : public QObject {
    Q_OBJECT
  public:
    explicit WebPage(QObject* parent = nullptr) : QObject(parent) {}
    virtual QWidget* view() const = 0;
    virtual void Navigate(const QUrl& url) = 0;
    virtual QUrl Location() const = 0;
    virtual bool Busy() const = 0;
    virtual int ReadyState() const = 0; // 4 once the page is complete

    // A property ("value", "checked", "tagName", "type", "innerHTML") of the first element whose
    // name or id is `element`, in the top document (kTopDocument) or in the frame of the top
    // document with that index (from 0). A frame of another origin counts as missing. Values are
    // handed to the page as data, never as script. PageError when the element is missing.
    virtual QVariant Property(int frame, const QString& element, const QString& property) = 0;
    virtual void SetProperty(int frame, const QString& element, const QString& property,
                             const QVariant& value) = 0;
    // The options of a select element: inner HTML and value of each, in order.
    virtual QVector<QPair<QString, QString>> Options(int frame, const QString& element) = 0;

  signals:
    void LoadFinished(bool ok);
};

using WebPageFactory = std::function<WebPage*(QWidget* parent)>;
// A new page whose view is a child of parent.
WebPage* CreateWebPage(QWidget* parent);
void SetWebPageFactory(WebPageFactory factory); // nullptr: the page of the run

// Processes events until the page is no longer busy and complete; false after timeoutMs.
bool WaitForPage(WebPage& page, int timeoutMs);

} // namespace tarvik
