#pragma once

// The embedded web browser of the forms that show web pages inside the client: navigation with a
// history, the page's forms by name with their fields, and submitting a form. The browser of the run
// is a view of the web engine (engineview.h: loaded with the first page), with the page's scripts;
// it reads the forms of each page once the page has loaded, asynchronously, and then tells that the
// document is complete. Every browser of the run keeps its cookies in one jar, so that a logon made
// in one is known to the others. Only web addresses (http, https) are opened. Tests install a
// factory of their own.

#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVector>
#include <functional>

class QWidget;

namespace tarvik {

// A form of the shown page: its name, where it goes and how, and its fields in document order.
struct HtmlForm {
    QString name;
    QString action; // as written in the page (relative to the page)
    QString method; // "get" or "post"
    QVector<QPair<QString, QString>> fields;
    // Sets the "value" attribute of the field of that name; false when the form has none.
    bool setValue(const QString& element, const QString& value);
    QString value(const QString& element) const;
};

class WebBrowser : public QObject {
    Q_OBJECT
  public:
    explicit WebBrowser(QObject* parent = nullptr) : QObject(parent) {}
    // The view that shows the page (owned by the browser's parent widget).
    virtual QWidget* view() const = 0;
    virtual void Navigate(const QUrl& url) = 0;
    // False when there is no page to go back or forward to.
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual void Refresh() = 0;
    // Stops loading: a page still on its way is not shown and no completion is signalled for it.
    virtual void Stop() = 0;
    virtual QUrl LocationURL() const = 0;
    // The shown page's form of that name (or id), as the page held it when it had loaded, with the
    // fields a browser sends (inputs of type submit, button, reset, image and file, unchecked boxes
    // and fields without a name left out); null when the page has none.
    virtual HtmlForm* Form(const QString& name) = 0;
    // Sends the form to its action (relative to the shown page) by its method, with its fields: the
    // page's form of that name with those values (fields it lacks added), else a form of those
    // fields alone.
    virtual void Submit(const HtmlForm& form) = 0;
    // The shown page's text, as its document read when it had loaded.
    virtual QString Text() const = 0;

  signals:
    // A page has finished loading (also one that failed: it shows the failure and holds no form).
    void DocumentComplete(const QUrl& url);
};

using WebBrowserFactory = std::function<WebBrowser*(QWidget* parent)>;
// A new browser whose view is a child of parent.
WebBrowser* CreateWebBrowser(QWidget* parent);
void SetWebBrowserFactory(WebBrowserFactory factory); // nullptr: the browser of the run

} // namespace tarvik
