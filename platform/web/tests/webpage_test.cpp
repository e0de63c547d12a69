// The web engine comes with the first page, not with the program; the page of the run on a real page
// of three frames and one of another origin: elements found by name or id, the first of a name,
// values set as data, options, and what counts as missing.
#include "platform/web/webpage.h"

#include <QCoreApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

const char* const kPage = R"(<html><body>
<input name="top1" value="t">
<iframe srcdoc="<p>one</p>"></iframe>
<iframe srcdoc="<p>two</p>"></iframe>
<iframe srcdoc="<input name='buyerName' value='a'><input name='buyerName' value='b'>
  <input id='byId' type='Radio' value='x'>
  <select name='servicetype0'><option value='01'>保养</option><option value='02'>一般维修</option></select>"></iframe>
<iframe sandbox srcdoc="<input name='closed'>"></iframe>
</body></html>)";

bool engineLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

// A program that shows no web page does not load the engine nor make the OpenGL context its pages
// share (both cost every start of the client); the first page brings them.
TEST(WebEnginePage, TheEngineAndItsSharedContextComeWithTheFirstPage) {
    EXPECT_FALSE(engineLoaded());
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    QWidget host;
    WebPage* page = CreateWebPage(&host);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(engineLoaded());
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    page->Navigate(QUrl(QStringLiteral("about:blank")));
    EXPECT_TRUE(WaitForPage(*page, 30000));
}

TEST(WebEnginePage, ReachesTheWorkFrameAndTreatsAnotherOriginAsMissing) {
    if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX").isEmpty()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.html"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kPage);
    f.close();

    QWidget host;
    WebPage* page = CreateWebPage(&host);
    page->Navigate(QUrl::fromLocalFile(file));
    ASSERT_TRUE(WaitForPage(*page, 30000));

    EXPECT_EQ(page->Property(kTopDocument, QStringLiteral("top1"), QStringLiteral("value")).toString(), "t");
    EXPECT_EQ(page->Property(2, QStringLiteral("buyerName"), QStringLiteral("value")).toString(), "a")
        << "the first element of the name";
    const QString tricky = QStringLiteral("O'Brien \"粤B\" </script>);alert(1)//");
    page->SetProperty(2, QStringLiteral("buyerName"), QStringLiteral("value"), tricky);
    EXPECT_EQ(page->Property(2, QStringLiteral("buyerName"), QStringLiteral("value")).toString(), tricky);
    EXPECT_EQ(page->Property(2, QStringLiteral("byId"), QStringLiteral("type")).toString().toUpper(),
              "RADIO");
    page->SetProperty(2, QStringLiteral("byId"), QStringLiteral("checked"), true);
    EXPECT_TRUE(page->Property(2, QStringLiteral("byId"), QStringLiteral("checked")).toBool());
    const auto options = page->Options(2, QStringLiteral("servicetype0"));
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[1], qMakePair(QString::fromUtf8("一般维修"), QStringLiteral("02")));

    for (const auto& [frame, name] :
         {std::pair{2, "top1"}, {0, "buyerName"}, {3, "closed"}, {7, "buyerName"}}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(page->Property(frame, QString::fromLatin1(name), QStringLiteral("value")), PageError);
    }
}
