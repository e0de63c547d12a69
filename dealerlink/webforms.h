#pragma once

// The two windows that show other makers' web pages: the sales web site window "销售网站" (the
// operator logs in to the maker's web system there and opens the page that the copying fills), and
// the plain page host "webf" of the contract upload with its field setter. Closing either hides it;
// one instance of each lives for the run.

#include "platform/web/webpage.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tarvik {

class WebBrowserForm : public QWidget { // TWebBrowserForm_f
    Q_OBJECT
  public:
    explicit WebBrowserForm(QWidget* parent = nullptr);
    ~WebBrowserForm() override;

    QWidget* Panel1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QTabWidget* bsSkinPageControl1;
    QWidget* bsSkinTabSheet1;
    WebPage* WebBrowser1;

    // "打开": the address is kept as the start page (a file that cannot be written is passed over)
    // and opened.
    void Button1Click();
    // The menu's first opening: the page at the address, shown in the address box.
    void OpenAt(const QString& address);
};

// The sales web site window of the run; null until the menu "销售网站" has opened it.
WebBrowserForm* SalesWebSite();

class WebPageHost : public QWidget { // Twebf
    Q_OBJECT
  public:
    explicit WebPageHost(QWidget* parent = nullptr);

    WebPage* WebBrowser1;

    // Opens the page, shows the window in its normal state and returns once the page is complete;
    // PageError when it is not complete in time.
    void ShowPage(const QString& url);
    // Sets the top document's first element of that name or id: a select or a text input takes
    // the value, a radio input is checked when its value is the value (true either way); any other
    // element takes nothing (false). PageError when the page lacks the element.
    bool SetPageField(const QString& element, const QString& value);
};

// The page host of the run, made on first use.
WebPageHost& PageHost();

} // namespace tarvik
