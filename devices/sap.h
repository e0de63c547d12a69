#pragma once

// The manufacturer's portal "SAP NetWeaver": a hidden browser logs the dealer in at the portal with
// the dealer's portal account (`SapUser`, `SapPassword`), then the visible browser shows the portal.
// Created anew and shown modally by 整车订单 (ZFCJH) and the menu's 订单管理 when vehicle orders go
// through the portal. The portal's host is a setting of the installation: configure.ini beside the
// program, [portal] host (a host name, or an address with scheme and port; https unless it says).

#include <QDialog>
#include <QUrl>

namespace tarvik {

class WebBrowser;

class Tsapf : public QDialog {
    Q_OBJECT
  public:
    explicit Tsapf(QWidget* parent = nullptr);

    WebBrowser* WebBrowser1; // the portal
    WebBrowser* WebBrowser2; // the logon, hidden

    // The portal's entry page on the configured host; empty when no host is set.
    static QUrl PortalAddress();

  private:
    void WebBrowser2DocumentComplete(const QUrl& url);

    QUrl portal_;
    bool loggingOn_ = false; // the logon was sent; its answer is awaited
    bool loggedOn_ = false;
};

// While the window lives, every right-button press, right double click and context-menu request
// meant for it or a widget in it is thrown away before it arrives; the rest of the application keeps
// its right-clicks (grid pop-up menus and the like).
void BlockRightClicks(QWidget* window);
bool RightClicksBlocked(const QWidget* window);

} // namespace tarvik
