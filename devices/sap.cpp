/*
 * Logs on to a web portal in a hidden browser and then opens the portal in a visible one. The
 * constructor sends the hidden browser to the configured address; each page it completes comes to
 * WebBrowser2DocumentComplete(), where two flags tell the steps apart: waiting for the logon form,
 * waiting for the answer, done. The visible browser gets its address only at the answer. Without a
 * configured host a note takes its place. An application-wide event filter keeps right clicks away
 * from the window.
 */
#include "devices/sap.h"

#include "core/pubdevices.h"
#include "core/sharedroutines.h"
#include "platform/ui/errorboundary.h"
#include "platform/web/webbrowser.h"
#include "platform/win/inifile.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace tarvik {

namespace {

// Throws away right-button presses, right double clicks and context-menu requests meant for the
// portal window or any widget in it; other windows keep theirs. It lives with the portal window.
class RightClickFilter : public QObject {
  public:
    // The window is also the filter's parent, so the filter is destroyed with it. Qt then drops it
    // from the application, and window_ is not used after the window is gone.
    explicit RightClickFilter(QWidget* window) : QObject(window), window_(window) {}

  protected:
    // Installed on the application, the filter sees an event before its receiver does, and
    // returning true drops it. Widgets the browser creates later are covered too, because the
    // ancestor test is made at each event.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        bool rightClick = false;
        switch (event->type()) {
        case QEvent::ContextMenu:
            rightClick = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            rightClick = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
            break;
        default:
            break;
        }
        if (!rightClick || !receiver->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(receiver);
        return widget == window_ || window_->isAncestorOf(widget);
    }

  private:
    QWidget* window_;
};

const char* kFilterName = "right_click_filter";

bool sameSite(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

void BlockRightClicks(QWidget* window) {
    // The filter is found again by its object name among the window's direct children, so a second
    // call installs nothing more.
    if (RightClicksBlocked(window)) return;
    auto* filter = new RightClickFilter(window);
    filter->setObjectName(QLatin1String(kFilterName));
    qApp->installEventFilter(filter);
}

bool RightClicksBlocked(const QWidget* window) {
    return window && window->findChild<QObject*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly);
}

QUrl Tsapf::PortalAddress() {
    const QString host = IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")))
                             .ReadString(QStringLiteral("portal"), QStringLiteral("host"))
                             .trimmed();
    if (host.isEmpty()) return QUrl();
    const QUrl url = ConfiguredUrl(host, QStringLiteral("/irj/portal"), UrlScheme::Https);
    // An address that does not parse or has no host comes back as an empty QUrl. The constructor
    // then has a single test for "no portal".
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

Tsapf::Tsapf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sapf"));
    setWindowTitle(QStringLiteral("SAP NetWeaver"));
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    WebBrowser2 = CreateWebBrowser(this);
    WebBrowser2->setObjectName(QStringLiteral("WebBrowser2"));
    // The logon view stays in the layout but takes no room: width 0 and hidden. The visible view
    // has the stretch factor and fills the window.
    WebBrowser2->view()->setFixedWidth(0);
    WebBrowser2->view()->hide();
    WebBrowser1 = CreateWebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    layout->addWidget(WebBrowser2->view());
    layout->addWidget(WebBrowser1->view(), 1);
    connect(WebBrowser2, &WebBrowser::DocumentComplete, this,
            [this](const QUrl& url) { RunGuarded([&] { WebBrowser2DocumentComplete(url); }); });

    portal_ = PortalAddress();
    if (portal_.isEmpty()) {
        // Said in the window: the portal cannot be reached without its host.
        auto* note = new QLabel(QStringLiteral("没有设置厂家门户网站的地址（configure.ini [portal] host），无法打开门户网站。"), this);
        note->setObjectName(QStringLiteral("no_portal_label"));
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note);
        WebBrowser1->view()->hide();
    } else {
        WebBrowser2->Navigate(portal_);
    }
    BlockRightClicks(this);
}

// The order of the tests matters. While loggingOn_ is set, the next completed page is taken as the
// answer to the logon and is not searched for a form; once loggedOn_ is set, later pages in the
// hidden browser are ignored. So the logon is sent once per window.
void Tsapf::WebBrowser2DocumentComplete(const QUrl& url) {
    if (loggingOn_) {
        // The portal answered the logon: the session is known, the portal is shown.
        loggingOn_ = false;
        loggedOn_ = true;
        WebBrowser2->Stop();
        WebBrowser1->Navigate(portal_);
        return;
    }
    if (loggedOn_) return;
    HtmlForm* form = WebBrowser2->Form(QStringLiteral("logonForm"));
    if (!form) return; // a page without the logon form is left alone
    // The account goes to the configured portal only: the page and the form's target both on it.
    if (!sameSite(url, portal_) || !sameSite(url.resolved(QUrl(form->action)), portal_)) return;
    // The values go into a copy of the form. If one of the two fields is missing, nothing is
    // submitted and loggingOn_ stays false, so a later page can still be tried.
    HtmlForm logon = *form;
    if (!logon.setValue(QStringLiteral("j_user"), SapUser) ||
        !logon.setValue(QStringLiteral("j_password"), SapPassword))
        return;
    // Set before Submit(), so that the completion of the answer finds the flag already in place.
    loggingOn_ = true;
    WebBrowser2->Submit(logon);
}

} // namespace tarvik
