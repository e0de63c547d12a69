// The manufacturer's portal logs on with the dealer's account at the configured host only, then
// shows the portal; right-clicks end for the run; the forum page's buttons.

#include "core/pubdevices.h"
#include "devices/bbs.h"
#include "devices/sap.h"
#include "platform/devices/loopbackgateway.h"
#include "platform/ui/dialogs.h"
#include "platform/web/fakewebbrowser.h"
#include "platform/win/inifile.h"
#include "testing/loggedinclient.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The session cookie of the portal at that host and port. A browser sends a host's cookies to each
// of its ports, and the portals of the tests are servers on ports of one host.
QByteArray portalSession(const LoopbackHttpServer::Request& r) {
    // Example: a Host header of `h:4711` splits into `h` and `4711` and gives
    // `portal_session=ok4711`, so the cookie of one test server is not taken for that of another.
    // `value(1)` yields an empty part when the header has no port, where plain indexing would run
    // past the list.
    return "portal_session=ok" + r.headers.value("host").split(':').value(1);
}

// A portal: its entry page asks for the logon until the session cookie comes back.
LoopbackHttpServer::Answer portalPage(const LoopbackHttpServer::Request& r, const QByteArray& logonAction) {
    // The answer depends on the request alone: a POST sets the cookie, a request with the cookie
    // gets the home page, anything else gets the form. The posted account is not checked here; the
    // tests read it from the recorded requests. `logonAction` becomes the form's target, which
    // lets a test aim the form at another server.
    LoopbackHttpServer::Answer a;
    a.contentType = "text/html; charset=utf-8";
    if (r.method == "POST") {
        // `Path=/` makes the browser return the cookie for each path of the host, not just for
        // those beside the logon address.
        a.headers << qMakePair(QByteArray("Set-Cookie"), portalSession(r) + "; Path=/");
        a.body = "<p>登录成功</p>";
    } else if (r.headers.value("cookie").contains(portalSession(r))) {
        // A search within the header, since it may also carry the cookies that other ports of the
        // same host have set.
        a.body = "<h1>门户首页</h1>";
    } else {
        a.body = "<form name=\"logonForm\" method=\"post\" action=\"" + logonAction +
                 "\"><input name=\"j_user\"><input type=\"password\" name=\"j_password\"></form>";
    }
    return a;
}

class PortalTest : public LoggedInTest {
  protected:
    // The password holds an `&` on purpose: it must arrive escaped in a posted form but unchanged
    // in the field list of the fake browser.
    void SetUp() override {
        LoggedInTest::SetUp();
        SapUser = QStringLiteral("d100001");
        SapPassword = QStringLiteral("s3cret&1");
    }
    // Only a direct child of the application is looked up. After a test that installed no filter
    // the lookup gives null, and deleting null does nothing.
    void TearDown() override {
        // The filter stays for the run; the next test starts without it.
        delete qApp->findChild<QObject*>(QStringLiteral("right_click_filter"), Qt::FindDirectChildrenOnly);
        LoggedInTest::TearDown();
    }
    // Tests call this before they create the `Tsapf` that is to use the address. `PortalAddress`
    // follows a later change as well, so a test may switch hosts halfway.
    void setPortalHost(const QString& host) {
        IniFile(QDir(client().programDir()).filePath(QStringLiteral("configure.ini")))
            .WriteString(QStringLiteral("portal"), QStringLiteral("host"), host);
    }
    // Each comparison adds 0 or 1. A logon form is sent by POST, so a count of 0 means that the
    // server was never given the account.
    static int posts(const LoopbackHttpServer& site) {
        int n = 0;
        for (const LoopbackHttpServer::Request& r : site.requests)
            n += r.method == "POST";
        return n;
    }
};

// Stands for an ordinary widget with a menu of its own. The context-menu handler doesn't call the
// base class, so no real menu opens and holds up the test. `presses` counts right-button presses
// only; a left press goes on to the line edit uncounted.
class RightClickCounter : public QLineEdit {
  public:
    int menus = 0, presses = 0;

  protected:
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
    void mousePressEvent(QMouseEvent* e) override {
        presses += e->button() == Qt::RightButton;
        QLineEdit::mousePressEvent(e);
    }
};

// Counts the mouse presses and context-menu requests that reach the widget it watches.
class RightClickWatcher : public QObject {
  public:
    int right = 0, left = 0;

  protected:
    // `right` takes both context-menu requests and right-button presses, `left` the presses of any
    // other button. Returning false passes the event on, so watching changes nothing for the
    // widget.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ContextMenu) ++right;
        if (e->type() == QEvent::MouseButtonPress)
            ++(static_cast<QMouseEvent*>(e)->button() == Qt::RightButton ? right : left);
        return false;
    }
};

} // namespace

// Runs the whole logon against a real local server: the form is fetched, filled and posted, then
// the visible browser opens the portal with the session cookie. The second half sends mouse events
// to widgets inside and outside the portal window and compares what reaches them.
TEST_F(PortalTest, LogsOnAtTheConfiguredHostThenShowsThePortalWithoutRightClicks) {
    LoopbackHttpServer site([](const LoopbackHttpServer::Request& r) { return portalPage(r, "/irj/portal"); });
    // The host is written with a trailing slash, yet the address expected below is `/irj/portal`
    // with a single one.
    setPortalHost(site.base() + QStringLiteral("/"));
    RightClickCounter box;
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(&box, &menu);
    EXPECT_EQ(box.menus, 1) << "before the portal, right-clicks work";

    Tsapf portal;
    EXPECT_EQ(portal.windowTitle(), QStringLiteral("SAP NetWeaver"));
    EXPECT_TRUE(portal.windowState() & Qt::WindowMaximized);
    // `WebBrowser2` does the logon out of sight at zero width; `WebBrowser1` is the one the user
    // sees.
    EXPECT_EQ(portal.WebBrowser2->view()->maximumWidth(), 0);
    // The visible browser is watched, not the logon browser, so its first completed document
    // already comes after the logon. The wait keeps the event loop running and fails after ten
    // seconds.
    QSignalSpy shown(portal.WebBrowser1, &WebBrowser::DocumentComplete);
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(shown.at(0).at(0).toUrl(), site.url("/irj/portal"));
    ASSERT_EQ(site.requests.size(), 3);
    EXPECT_EQ(site.requests[0].method, "GET");
    EXPECT_EQ(site.requests[1].method, "POST");
    // The `&` of `s3cret&1` has to travel as `%26`; left as it is, it would end the field and the
    // server would read a shorter password.
    EXPECT_EQ(site.requests[1].body, "j_user=d100001&j_password=s3cret%261");
    EXPECT_EQ(site.requests[2].headers.value("cookie"), portalSession(site.requests[2])) << "the portal opens logged on";
    EXPECT_TRUE(portal.WebBrowser1->Text().contains(QStringLiteral("门户首页")));

    // Right-clicks inside the portal window are thrown away; other windows keep theirs, and once the
    // portal is gone nothing is blocked.
    EXPECT_TRUE(RightClicksBlocked(&portal));
    auto* inside = new RightClickCounter;
    // The portal becomes the owner and deletes the widget along with itself; the test must not
    // delete it.
    inside->setParent(&portal);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::RightButton, {});
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(inside, &menu);
    QApplication::sendEvent(inside, &press);
    QApplication::sendEvent(inside, &left);
    EXPECT_EQ(inside->menus, 0);
    // The left press sent above is not part of this count, so zero speaks of the right button
    // alone.
    EXPECT_EQ(inside->presses, 0);
    // The page's own widget (where the engine takes its mouse) hears of no right-click either.
    QWidget* page = portal.WebBrowser1->view()->focusProxy();
    ASSERT_NE(page, nullptr);
    RightClickWatcher watcher;
    // Qt runs filters installed on the application before those of a single widget, so the watcher
    // sees only the events that the application's filters let through.
    page->installEventFilter(&watcher);
    QApplication::sendEvent(page, &menu);
    QApplication::sendEvent(page, &press);
    QApplication::sendEvent(page, &left);
    EXPECT_EQ(watcher.right, 0);
    // The left press arriving shows that the watcher does receive events, without which the zero
    // above would prove nothing.
    EXPECT_EQ(watcher.left, 1);
    page->removeEventFilter(&watcher);
    QApplication::sendEvent(&box, &menu);
    QApplication::sendEvent(&box, &press);
    // One menu from before the portal opened and one from now make 2; the two sent to `inside`
    // went to another counter.
    EXPECT_EQ(box.menus, 2) << "outside the portal, right-clicks work while it is open";
    EXPECT_EQ(box.presses, 1);
    {
        // A second portal is closed and destroyed while the first is still open, so the next event
        // checks that the filter copes with a portal that no longer exists.
        Tsapf second;
        second.close();
    }
    QApplication::sendEvent(&box, &menu);
    EXPECT_EQ(box.menus, 3) << "a closed and freed portal blocks nothing";
}

// The account is sent only where the page and the logon form's target are the configured host.
TEST_F(PortalTest, TheAccountGoesNowhereElse) {
    // This server would accept a logon like the real one, so an account sent here by mistake shows
    // up in its recorded requests.
    LoopbackHttpServer elsewhere([](const LoopbackHttpServer::Request& r) { return portalPage(r, "/irj/portal"); });
    const QByteArray foreignAction = QStringLiteral("http://localhost:%1/irj/portal").arg(elsewhere.port()).toLatin1();
    LoopbackHttpServer site([&](const LoopbackHttpServer::Request& r) {
        // The second case configures the host with `/moved` appended, so the entry page is asked
        // for at `/moved/irj/portal` and redirected. The form found there posts back to its own
        // server: page and target agree with each other but not with the configured host.
        if (r.target == "/moved/irj/portal") {
            LoopbackHttpServer::Answer a;
        a.contentType = "text/html; charset=utf-8";
            a.status = 302;
            a.headers << qMakePair(QByteArray("Location"), elsewhere.url("/irj/portal").toEncoded());
            return a;
        }
        return portalPage(r, foreignAction);
    });
    const struct {
        const char* name;
        QString host;
    } cases[] = {
        {"a logon form that posts to another host", site.base()},
        {"a portal that sends the browser to another host", site.base() + QStringLiteral("/moved")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setPortalHost(c.host);
        Tsapf portal;
        // Waiting for the logon browser's page matters, since a count of posts taken before the
        // form has loaded would be zero in any case.
        QSignalSpy logon(portal.WebBrowser2, &WebBrowser::DocumentComplete);
        ASSERT_TRUE(logon.wait(10000));
        EXPECT_NE(portal.WebBrowser2->Form(QStringLiteral("logonForm")), nullptr);
        // The servers outlive both cases and their request lists keep growing, so these counts
        // cover the earlier case too.
        EXPECT_EQ(posts(site), 0);
        EXPECT_EQ(posts(elsewhere), 0);
    }
}

TEST_F(PortalTest, WithoutAPortalHostNothingIsFetched) {
    // Must exist before the `Tsapf`, whose browsers are then fakes listed in `created` in the
    // order they are made: 0 and 1 belong to the first portal, 2 and 3 to the second.
    FakeWebBrowsers browsers;
    Tsapf portal;
    ASSERT_EQ(browsers.created.size(), 2);
    for (const auto& b : browsers.created)
        EXPECT_TRUE(b->calls.isEmpty());
    EXPECT_NE(portal.findChild<QLabel*>(QStringLiteral("no_portal_label")), nullptr);
    // A page without the logon form is left alone; the logon form is filled and sent once.
    setPortalHost(QStringLiteral("https://portal.example:8443"));
    EXPECT_EQ(Tsapf::PortalAddress(), QUrl(QStringLiteral("https://portal.example:8443/irj/portal")));
    setPortalHost(QStringLiteral("portal.example"));
    EXPECT_EQ(Tsapf::PortalAddress(), QUrl(QStringLiteral("https://portal.example/irj/portal")));
    Tsapf second;
    FakeWebBrowser* hidden = browsers.created[2]; // the logon browser is made first
    FakeWebBrowser* shownOne = browsers.created[3];
    EXPECT_EQ(hidden->calls, QStringList({"Navigate(https://portal.example/irj/portal)"}));
    const QUrl page(QStringLiteral("https://portal.example/irj/portal"));
    // Completes the page with no forms at all. That this sends nothing shows in the single
    // submission counted after the next completion.
    hidden->complete(page);
    HtmlForm logon;
    logon.name = QStringLiteral("logonForm");
    logon.method = QStringLiteral("post");
    logon.fields = {{"j_user", ""}, {"j_password", ""}, {"lang", "zh"}};
    hidden->complete(page, {logon});
    ASSERT_EQ(hidden->submitted.size(), 1);
    // Just the two account fields are filled in; `lang` keeps its value and the order of the
    // fields stays.
    EXPECT_EQ(hidden->submitted[0].fields, (QVector<QPair<QString, QString>>{{"j_user", "d100001"},
                                                                            {"j_password", "s3cret&1"},
                                                                            {"lang", "zh"}}));
    EXPECT_TRUE(shownOne->calls.isEmpty()) << "the portal opens once the logon is answered";
    // After the submission, a page without the logon form counts as the answer: the hidden browser
    // stops and the visible one navigates.
    hidden->complete(page);
    EXPECT_EQ(hidden->calls.last(), QStringLiteral("Stop"));
    EXPECT_EQ(shownOne->calls, QStringList({"Navigate(https://portal.example/irj/portal)"}));
    hidden->complete(page, {logon});
    EXPECT_EQ(hidden->submitted.size(), 1) << "logged on once";
}

TEST_F(PortalTest, TheForumButtons) {
    FakeWebBrowsers browsers;
    Tbbsf forum;
    FakeWebBrowser* b = browsers.created.value(0);
    ASSERT_NE(b, nullptr);
    forum.DispatchArgument(QStringLiteral("BBS"), QStringLiteral("http://10.0.0.5/xsbbs/index.asp?dm=0001"));
    EXPECT_EQ(b->calls, QStringList({"Navigate(http://10.0.0.5/xsbbs/index.asp?dm=0001)"}));
    // No page has been completed yet, so there is nothing to go back or forward to, and each of
    // the two clicks must bring its message.
    dialogs().expect(ApplicationTitle(), QStringLiteral("无效网页"));
    forum.search_spbtn->click();
    dialogs().expect(ApplicationTitle(), QStringLiteral("无效网页"));
    forum.new_spbtn->click();
    EXPECT_EQ(dialogs().pending(), 0);
    // Two completed pages give the forum a history, enough for one step back and one forward.
    b->complete(QUrl(QStringLiteral("http://10.0.0.5/xsbbs/index.asp?dm=0001")));
    b->complete(QUrl(QStringLiteral("http://10.0.0.5/xsbbs/topic.asp?id=1")));
    forum.search_spbtn->click(); // back: no message
    forum.new_spbtn->click();    // forward: no message
    forum.open_spbtn->click();
    forum.close_spbtn->click(); // nothing
    // `mid(1)` drops the first navigation. The first GoBack and GoForward come from the clicks
    // that ended in a message, the second pair from those that worked, and Refresh from
    // `open_spbtn`.
    EXPECT_EQ(b->calls.mid(1), QStringList({"GoBack", "GoForward", "GoBack", "GoForward", "Refresh"}));
    EXPECT_EQ(dialogs().boxes().size(), 2);
    EXPECT_EQ(forum.windowTitle(), QStringLiteral("BBS"));
}
