/*
 * Builds the two windows that show web pages: one with an address bar for the operator, and one
 * without, driven by other code. The most recently built WebBrowserForm is the one SalesWebSite
 * returns, while PageHost builds its window on demand. In the second window ShowPage must come
 * before SetPageField, which works on the elements of the page then loaded.
 */
#include "dealerlink/webforms.h"

#include "platform/win/inifile.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

constexpr int kPageTimeoutMs = 60000;

// Guarded pointers turn null when their window is destroyed, so neither accessor below can hand
// out a dead window.
QPointer<WebBrowserForm> salesWebSite;
QPointer<WebPageHost> pageHost;

QFont songFont() {
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    return f;
}

QString systemIni() {
    return QDir(GetExeDir()).filePath(QStringLiteral("System.ini"));
}

// An address as typed or stored: a page shipped beside the client may be named by its path there.
QUrl pageAddress(const QString& address) {
    // Only a page inside the program's folder: a path climbing out of it is no page beside the client.
    const QString beside = JoinUnderFolder(GetExeDir(), address.trimmed());
    // A relative name such as "help/index.html" is opened from disk when that file exists.
    // Everything else goes to fromUserInput, which supplies a missing scheme.
    if (!beside.isEmpty() && QFileInfo(address.trimmed()).isRelative() && QFileInfo::exists(beside))
        return QUrl::fromLocalFile(beside);
    return QUrl::fromUserInput(address);
}

} // namespace

WebBrowserForm::WebBrowserForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("webbrowserform_f"));
    setWindowTitle(QString());
    setFont(songFont());
    resize(886, 552);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(39);
    auto* bar = new QHBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("地址"), Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(457);
    Edit1->setStyleSheet(QStringLiteral("color: blue"));
    Button1 = new QPushButton(QStringLiteral("打开"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    bar->addWidget(Label1);
    bar->addWidget(Edit1);
    bar->addWidget(Button1);
    bar->addStretch(1);
    layout->addWidget(Panel1);
    bsSkinPageControl1 = new QTabWidget(this);
    bsSkinPageControl1->setObjectName(QStringLiteral("bsSkinPageControl1"));
    bsSkinPageControl1->setFont(QFont(QStringLiteral("Arial")));
    // Made without a parent; addTab below hands it to the tab control, which then owns it.
    bsSkinTabSheet1 = new QWidget;
    auto* tab = new QVBoxLayout(bsSkinTabSheet1);
    tab->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = CreateWebPage(bsSkinTabSheet1);
    tab->addWidget(WebBrowser1->view());
    bsSkinPageControl1->addTab(bsSkinTabSheet1, QStringLiteral("销售网站"));
    layout->addWidget(bsSkinPageControl1, 1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    // A second form takes the place of the first as the sales web site.
    salesWebSite = this;
}

WebBrowserForm::~WebBrowserForm() = default;

void WebBrowserForm::Button1Click() {
    // Saved before navigating and as typed, so the address is remembered even when the page does
    // not open.
    IniFile(systemIni()).WriteString(QStringLiteral("default"), QStringLiteral("url"), Edit1->text());
    WebBrowser1->Navigate(pageAddress(Edit1->text()));
}

void WebBrowserForm::OpenAt(const QString& address) {
    // Navigates directly rather than through Button1Click, so an address opened by code does not
    // replace the one stored in System.ini.
    WebBrowser1->Navigate(pageAddress(address));
    Edit1->setText(address);
}

WebBrowserForm* SalesWebSite() {
    // Null until a form has been built and again after it is destroyed, so callers have to check.
    return salesWebSite.data();
}

WebPageHost::WebPageHost(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("webf"));
    setWindowTitle(QString());
    setFont(songFont());
    resize(870, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = CreateWebPage(this);
    layout->addWidget(WebBrowser1->view());
}

void WebPageHost::ShowPage(const QString& url) {
    WebBrowser1->Navigate(QUrl::fromUserInput(url));
    // Only a hidden window is placed; a visible one stays where the operator moved it.
    if (!isVisible()) {
        // Centred on the main window (the active window), else on the screen.
        const QWidget* over = QApplication::activeWindow();
        const QRect area = over && over != this ? over->frameGeometry()
                                                : (screen() ? screen()->availableGeometry() : QRect());
        // Subtracting the window's own centre gives its top left corner: over an area of 1000 by
        // 800 at the origin, a window of 870 by 500 goes to 65, 150.
        if (area.isValid()) move(area.center() - rect().center());
    }
    showNormal();
    raise();
    // Blocks until the page has loaded or a minute has passed. On a timeout the window stays open
    // and the caller gets the exception.
    if (!WaitForPage(*WebBrowser1, kPageTimeoutMs)) throw PageError(QStringLiteral("页面打开超时：") + url);
}

bool WebPageHost::SetPageField(const QString& element, const QString& value) {
    const auto property = [&](const char* name) {
        // Upper case makes the comparisons below independent of how the page spells tag and type.
        return WebBrowser1->Property(kTopDocument, element, QString::fromLatin1(name)).toString().toUpper();
    };
    const QString tag = property("tagName");
    if (tag == QLatin1String("SELECT")) {
        WebBrowser1->SetProperty(kTopDocument, element, QStringLiteral("value"), value);
        return true;
    }
    if (tag != QLatin1String("INPUT")) return false;
    const QString type = property("type");
    if (type == QLatin1String("TEXT")) {
        WebBrowser1->SetProperty(kTopDocument, element, QStringLiteral("value"), value);
        return true;
    }
    // True means the element is of a kind handled here, not that it changed: a radio button with
    // value "1" asked for "2" is left alone and still gives true.
    if (type != QLatin1String("RADIO")) return false;
    if (WebBrowser1->Property(kTopDocument, element, QStringLiteral("value")).toString() == value)
        WebBrowser1->SetProperty(kTopDocument, element, QStringLiteral("checked"), true);
    return true;
}

WebPageHost& PageHost() {
    // Built at the first call, and again if the earlier window was destroyed, so ask for it each
    // time rather than keep the reference.
    if (!pageHost) pageHost = new WebPageHost;
    return *pageHost;
}

} // namespace tarvik
