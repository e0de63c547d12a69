/*
 * Shows a web page inside a work form with a small navigation bar. The constructor builds the bar
 * and the browser but loads nothing; the page appears once DispatchArgument() passes an address.
 * The buttons then act on the browser's own history.
 */
#include "devices/bbs.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/web/webbrowser.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

Tbbsf::Tbbsf(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("bbsf"));
    setWindowTitle(QStringLiteral("BBS"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    auto button = [this, bar](const char* name, const char* caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    search_spbtn = button("search_spbtn", "后退");
    new_spbtn = button("new_spbtn", "前进");
    open_spbtn = button("open_spbtn", "刷新");
    close_spbtn = button("close_spbtn", "关闭"); // has no action
    WebBrowser1 = CreateWebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // The browser object is not itself the widget, its view() is; the stretch of 1 gives the view
    // the height the bar leaves.
    layout->addWidget(WebBrowser1->view(), 1);
    connect(search_spbtn, &QToolButton::clicked, this, [this] { RunGuarded([this] { back(); }); });
    connect(new_spbtn, &QToolButton::clicked, this, [this] { RunGuarded([this] { forward(); }); });
    connect(open_spbtn, &QToolButton::clicked, this, [this] { RunGuarded([this] { WebBrowser1->Refresh(); }); });
}

// The function code is ignored: whatever the argument holds is taken as the address to open.
void Tbbsf::DispatchArgument(const QString&, const QString& argument) {
    WebBrowser1->Navigate(QUrl(argument));
}

// GoBack() answering false, as forward() expects of GoForward(), brings up a message instead of a
// silent click.
void Tbbsf::back() {
    if (!WebBrowser1->GoBack()) ShowPlainMessage(QStringLiteral("无效网页"));
}

void Tbbsf::forward() {
    if (!WebBrowser1->GoForward()) ShowPlainMessage(QStringLiteral("无效网页"));
}

} // namespace tarvik
