// The browser of the run on the web engine: the fields a browser sends of each form (as the page's
// scripts leave them), pages, history, submitted forms, the cookies every browser shares, what is
// not fetched and a stopped page.
#include "platform/web/webbrowser.h"
#include "platform/devices/loopbackgateway.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Joins raw pairs without any encoding, so a value's own ampersand stays as it is: a with the
// value x & y and d with on give a=x & y&d=on.
QString fieldsOf(const HtmlForm& f) {
    QStringList out;
    for (const auto& [name, value] : f.fields)
        out << name + QLatin1Char('=') + value;
    return out.join(QLatin1Char('&'));
}

// Waits for the browser's next finished page and answers its address.
QUrl nextPage(WebBrowser& b) {
    // The spy is attached after the caller's Navigate or GoBack, which works because the signal
    // comes from the event loop that wait runs. A time-out is recorded as a failure but does not
    // leave the test, and the caller gets an empty address.
    QSignalSpy done(&b, &WebBrowser::DocumentComplete);
    EXPECT_TRUE(done.wait(10000));
    return done.isEmpty() ? QUrl() : done.takeFirst().at(0).toUrl();
}

} // namespace

// What a browser would send of each form, read from the page once it has loaded.
TEST(HtmlForms, TheFieldsABrowserSends) {
    // Rows cover what the reading script decides: buttons, nameless, disabled and unchecked
    // elements are left out, a checked box without a value sends on, and an empty password still
    // counts. A single select with nothing chosen sends its first option, and an option without a
    // value attribute sends its text, hence m=甲.
    const struct {
        const char* html;
        const char* name;
        const char* method;
        const char* action;
        const char* fields;
    } cases[] = {
        {"<FORM name=\"logonForm\" method=POST action='/irj/portal'><input name=j_user><INPUT type=password "
         "name=\"j_password\" value=''><input type=submit name=go value=Go></form>",
         "logonForm", "post", "/irj/portal", "j_user=&j_password="},
        {"<form id=f><input type=hidden name=a value=\"x &amp; y\"><input type=checkbox name=c><input "
         "type=checkbox name=d checked><input type=radio name=r value=2 checked><input value=nameless></form>",
         "f", "get", "", "a=x & y&d=on&r=2"},
        {"<form name=s><select name=k><option value=1>一<option value=2 selected>二</select><select name=m>"
         "<option>甲</option><option>乙</option></select><textarea name=t>a&lt;b</textarea></form>",
         "s", "get", "", "k=2&m=甲&t=a<b"},
        {"<form name=unclosed action=next><input name=q value=1>", "unclosed", "get", "next", "q=1"},
        // The page's own scripts have run: what they put in a field is what is sent.
        {"<form name=js><input name=token><input name=gone value=1 disabled></form>"
         "<script>document.forms.js.token.value = 'set ' + (1 + 1);</script>",
         "js", "get", "", "token=set 2"},
    };
    // Row i is served at the path i: target /3 loses its slash and picks cases[3]. The handler
    // holds the table by reference, so the table has to outlive the server.
    LoopbackHttpServer site([&](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Answer a;
        a.contentType = "text/html; charset=utf-8";
        a.body = cases[r.target.mid(1).toInt()].html;
        return a;
    });
    QWidget host;
    WebBrowser* b = CreateWebBrowser(&host);
    // One browser shows the rows in turn; as each row's form has another name, forms left from the
    // previous page would fail the lookup.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.html);
        b->Navigate(site.url("/" + QByteArray::number(qulonglong(i))));
        nextPage(*b);
        const HtmlForm* form = b->Form(QString::fromUtf8(c.name));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->name, QString::fromUtf8(c.name));
        EXPECT_EQ(form->method, QString::fromUtf8(c.method));
        EXPECT_EQ(form->action, QString::fromUtf8(c.action));
        EXPECT_EQ(fieldsOf(*form), QString::fromUtf8(c.fields));
    }
    // No page is needed here: setValue changes a field that exists and adds none, so y is refused.
    HtmlForm f;
    f.fields = {{"x", ""}};
    EXPECT_TRUE(f.setValue(QStringLiteral("x"), QStringLiteral("1")));
    EXPECT_FALSE(f.setValue(QStringLiteral("y"), QStringLiteral("1"))) << "no such element";
    EXPECT_EQ(f.value(QStringLiteral("x")), QStringLiteral("1"));
}

// Pages, links' history, forms sent by POST and GET, and the cookies every browser shares.
TEST(WebBrowser, NavigatesKeepsHistorySubmitsAndSharesCookies) {
    // Paths with no branch of their own get the last answer, with a relative POST form and a GET
    // form, so both / and /second have logon and search.
    LoopbackHttpServer site([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Answer a;
        a.contentType = "text/html; charset=utf-8";
        if (r.target == "/login") {
            a.headers << qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/"));
            a.body = "<p>welcome</p>";
        } else if (r.target.startsWith("/find")) {
            a.body = "<p>found</p>";
        } else if (r.target == "/gbk") {
            a.contentType = "text/html; charset=GBK";
            a.body = "<form name=g method=post action=/login><input name=w value=1></form>";
        } else {
            a.body = "<p>" + r.target + "</p><form name=logon method=post action=login><input name=user>"
                     "<input type=password name=pw></form><form name=search action=/find><input name=q></form>";
        }
        return a;
    });
    QWidget host;
    WebBrowser* b = CreateWebBrowser(&host);
    EXPECT_FALSE(b->GoBack()) << "no history yet";
    b->Navigate(site.url("/"));
    EXPECT_EQ(nextPage(*b), site.url("/"));
    EXPECT_TRUE(b->Text().contains(QStringLiteral("/")));
    EXPECT_EQ(b->Form(QStringLiteral("nothing")), nullptr);
    ASSERT_NE(b->Form(QStringLiteral("LOGON")), nullptr) << "found as the document finds it";
    EXPECT_FALSE(b->GoBack());
    EXPECT_FALSE(b->GoForward());

    b->Navigate(site.url("/second"));
    EXPECT_EQ(nextPage(*b), site.url("/second"));
    // A true answer means only that the step has begun; the page itself arrives with the next
    // DocumentComplete.
    ASSERT_TRUE(b->GoBack());
    EXPECT_EQ(nextPage(*b), site.url("/"));
    EXPECT_FALSE(b->GoBack());
    ASSERT_TRUE(b->GoForward());
    EXPECT_EQ(nextPage(*b), site.url("/second"));
    EXPECT_FALSE(b->GoForward());
    b->Refresh();
    EXPECT_EQ(nextPage(*b), site.url("/second"));
    // Back and forward show the pages the browser kept, as a browser does; 刷新 asks again.
    QByteArrayList targets;
    for (const LoopbackHttpServer::Request& r : site.requests)
        targets << r.target;
    // Navigate accounts for / and the first /second, Refresh for the other one; the steps back and
    // forward add nothing.
    EXPECT_EQ(targets, QByteArrayList({"/", "/second", "/second"}));

    ASSERT_NE(b->Form(QStringLiteral("search")), nullptr);
    // Form points into the browser's own list, which the next completed page replaces, so the test
    // edits and sends a copy.
    HtmlForm search = *b->Form(QStringLiteral("search"));
    search.setValue(QStringLiteral("q"), QStringLiteral("远澜 E3&"));
    b->Submit(search);
    EXPECT_EQ(nextPage(*b).path(), QStringLiteral("/find"));
    // The value travels as UTF-8 bytes in percent form, 远 as E8 BF 9C, with the space as + and the
    // ampersand as %26 so that it does not start another field.
    EXPECT_EQ(site.requests.last().target, "/find?q=%E8%BF%9C%E6%BE%9C+E3%26");

    EXPECT_EQ(b->Form(QStringLiteral("logon")), nullptr) << "the shown page's forms only";
    // Leaves /find for /second, whose logon form names its action login; against that page's
    // address it becomes /login.
    b->GoBack();
    nextPage(*b);
    ASSERT_NE(b->Form(QStringLiteral("logon")), nullptr);
    HtmlForm logon = *b->Form(QStringLiteral("logon"));
    logon.setValue(QStringLiteral("user"), QStringLiteral("d100001"));
    logon.setValue(QStringLiteral("pw"), QStringLiteral("a b=c"));
    b->Submit(logon);
    EXPECT_EQ(nextPage(*b), site.url("/login")) << "relative to the page";
    EXPECT_EQ(site.requests.last().method, "POST");
    EXPECT_EQ(site.requests.last().body, "user=d100001&pw=a+b%3Dc");
    EXPECT_EQ(site.requests.last().headers.value("content-type"), "application/x-www-form-urlencoded");

    // A page in GBK sends its form in GBK.
    b->Navigate(site.url("/gbk"));
    nextPage(*b);
    ASSERT_NE(b->Form(QStringLiteral("g")), nullptr);
    HtmlForm g = *b->Form(QStringLiteral("g"));
    g.setValue(QStringLiteral("w"), QStringLiteral("中"));
    b->Submit(g);
    nextPage(*b);
    // 中 is the bytes D6 D0 in GBK; sent as UTF-8 it would be E4 B8 AD.
    EXPECT_EQ(site.requests.last().body, "w=%D6%D0");

    // Another browser of the run knows the session.
    WebBrowser* other = CreateWebBrowser(&host);
    other->Navigate(site.url("/portal"));
    nextPage(*other);
    // The cookie came from /login with Path=/, so it goes with /portal as well.
    EXPECT_EQ(site.requests.last().headers.value("cookie"), "session=abc");
}

// Only web addresses are fetched; a stopped page is neither shown nor signalled.
TEST(WebBrowser, OtherSchemesAndStoppedPages) {
    LoopbackHttpServer site([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Answer a;
        a.contentType = "text/html; charset=utf-8";
        if (r.target == "/never") a.status = 0;
        a.body = "<p>page " + r.target + "</p>";
        return a;
    });
    QWidget host;
    WebBrowser* b = CreateWebBrowser(&host);
    b->Navigate(QUrl(QStringLiteral("file:///etc/passwd")));
    // A refused address still completes a document, carrying that address and the refusal text, so
    // whoever waits for the page gets an end.
    EXPECT_EQ(nextPage(*b).scheme(), QStringLiteral("file"));
    EXPECT_TRUE(b->Text().startsWith(QStringLiteral("无法打开网页")));
    EXPECT_TRUE(site.requests.isEmpty());

    // Attached after the refused page was told, so the count below starts from zero.
    QSignalSpy done(b, &WebBrowser::DocumentComplete);
    b->Navigate(site.url("/never"));
    b->Stop();
    b->Navigate(site.url("/next"));
    ASSERT_TRUE(done.wait(10000));
    // The one signal is for /next, so the stopped load gave none before it.
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).toUrl(), site.url("/next"));
    EXPECT_EQ(b->LocationURL(), site.url("/next"));
}
