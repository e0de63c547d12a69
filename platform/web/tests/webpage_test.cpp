// The page of the run on a real page of three frames and one of another origin: elements found by
// name or id, the first of a name, values set as data, options, and what counts as missing.
#include "platform/web/webpage.h"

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

} // namespace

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
