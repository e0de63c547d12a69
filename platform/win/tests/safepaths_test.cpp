/*
 * Pins down how stored text becomes a file path or an address without leaving the folder or server
 * it belongs to. JoinUnderFolder, UrlOnHost and ConfiguredUrl are run through tables that pair
 * each input with its exact result or with nullptr for a refusal. A refusal comes back as an empty
 * string or an invalid QUrl, with the reason in an optional output argument. The last test follows
 * such values one step further, to the shell opener, which it replaces with a recorder.
 */
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Names from the database joined under a folder: the harmless ones land inside it, every way out
// of it is refused with a reason.
TEST(JoinUnderFolder, NamesStayInsideTheirFolder) {
    const QString folder = QStringLiteral("/opt/tarvik/call");
    struct Case {
        const char* name;
        const char* joined; // nullptr: refused
    };
    // A part that is exactly ".." is refused wherever it stands, even in sub/../a.wav, which would
    // end up inside the folder after all. Dots within a longer name, as in a..b.wav, are ordinary
    // characters. Backslashes count as separators, so 2026\12\a.wav gives the same path as its
    // slash form and ..\..\etc\passwd is refused like ../../etc/passwd. Drive letters are refused
    // with or without a separator after them.
    const Case cases[] = {
        {"20261224101010123.msg", "/opt/tarvik/call/20261224101010123.msg"},
        {"潜在客户模板.xls", "/opt/tarvik/call/潜在客户模板.xls"},
        {"2026/12/a.wav", "/opt/tarvik/call/2026/12/a.wav"},
        {"2026\\12\\a.wav", "/opt/tarvik/call/2026/12/a.wav"},
        {"./a.wav", "/opt/tarvik/call/a.wav"},
        {"a..b.wav", "/opt/tarvik/call/a..b.wav"},
        {"..a.wav", "/opt/tarvik/call/..a.wav"},
        {"../a.wav", nullptr},
        {"..", nullptr},
        {" .. ", nullptr},
        {"sub/../../a.wav", nullptr},
        {"sub/../a.wav", nullptr},
        {"..\\..\\etc\\passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"\\\\server\\share\\a.wav", nullptr},
        {"//server/share/a.wav", nullptr},
        {"C:\\Windows\\a.wav", nullptr},
        {"c:a.wav", nullptr},
        {"a.wav\nb", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {".", nullptr},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        // Starts out filled, so the checks below prove that success clears the reason and not
        // merely that nobody wrote to it.
        QString why = QStringLiteral("old");
        const QString joined = JoinUnderFolder(folder, name, &why);
        if (c.joined) {
            EXPECT_EQ(joined, QString::fromUtf8(c.joined));
            EXPECT_TRUE(why.isEmpty());
        } else {
            EXPECT_TRUE(joined.isEmpty()) << joined.toStdString();
            EXPECT_FALSE(why.isEmpty());
        }
    }
    // A folder given with its separator, or relative, keeps the same rule.
    EXPECT_EQ(JoinUnderFolder(QStringLiteral("/opt/call/"), QStringLiteral("a.wav")),
              QStringLiteral("/opt/call/a.wav"));
    // A relative folder stays relative; it is not resolved against the current directory.
    EXPECT_EQ(JoinUnderFolder(QStringLiteral("call"), QStringLiteral("a.wav")), QStringLiteral("call/a.wav"));
    EXPECT_TRUE(JoinUnderFolder(QStringLiteral("call"), QStringLiteral("../a.wav")).isEmpty());
    // The root already ends in its separator, so no second one may be added.
    EXPECT_EQ(JoinUnderFolder(QStringLiteral("/"), QStringLiteral("a.wav")), QStringLiteral("/a.wav"));
    QString why;
    JoinUnderFolder(QStringLiteral("/opt/call"), QStringLiteral("../x"), &why);
    // Users read this sentence, so its exact wording is fixed here, with both the name and the
    // folder in it.
    EXPECT_EQ(why, QStringLiteral("文件名“../x”指向文件夹 /opt/call 之外，不能使用。"));
}

// Stored paths appended to "http://" and the server: the address stays on the server (and its port),
// whatever the path holds; a path that would move it to another host is refused.
TEST(UrlOnHost, AddressesStayOnTheirServer) {
    struct Case {
        const char* host;
        const char* path;
        const char* url; // nullptr: refused
    };
    const Case cases[] = {
        {"10.1.2.3", "/upload/notice/通知.doc", "http://10.1.2.3/upload/notice/%E9%80%9A%E7%9F%A5.doc"},
        {"10.1.2.3:8080", "/xsbbs/index.asp?dm=YL01", "http://10.1.2.3:8080/xsbbs/index.asp?dm=YL01"},
        {"server.dealer", "/a b.doc#p2", "http://server.dealer/a%20b.doc#p2"},
        {"10.1.2.3", "/../x.doc", "http://10.1.2.3/../x.doc"},
        {"10.1.2.3", "/a\\b.doc", "http://10.1.2.3/a%5Cb.doc"},
        {"10.1.2.3", "//evil.example/x", "http://10.1.2.3//evil.example/x"},
        {"10.1.2.3", "?x=1", "http://10.1.2.3?x=1"},
        {"[::1]:8080", "/x", "http://[::1]:8080/x"},
        {"10.1.2.3", "@evil.example/x.doc", nullptr},
        {"10.1.2.3", "\\@evil.example/x.doc", nullptr},
        {"10.1.2.3", "%2F@evil.example/x.doc", nullptr},
        {"10.1.2.3", ".evil.example/x.doc", nullptr},
        {"10.1.2.3", "x.doc", nullptr},
        {"10.1.2.3", ":81/x.doc", nullptr},
        {"10.1.2.3:8080", ":81/x.doc", nullptr},
        {"10.1.2.3", " /x.doc", nullptr},
        {"", "/x.doc", nullptr},
        {"user@10.1.2.3", "/x.doc", nullptr},
        {"evil.example/x?", "/x.doc", nullptr},
        {"10.1.2.3 evil", "/x.doc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " + " + c.path);
        QString why = QStringLiteral("old");
        const QUrl url = UrlOnHost(QString::fromUtf8(c.host), QString::fromUtf8(c.path), &why);
        if (c.url) {
            // Compared in encoded form, so that a space must show as %20 and a backslash as %5C.
            EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.url));
            EXPECT_TRUE(why.isEmpty());
        } else {
            EXPECT_FALSE(url.isValid()) << url.toString().toStdString();
            EXPECT_FALSE(why.isEmpty());
        }
    }
    QString why;
    UrlOnHost(QStringLiteral("10.1.2.3"), QStringLiteral("@evil.example/x"), &why);
    EXPECT_EQ(why, QStringLiteral("地址“@evil.example/x”不在服务器 10.1.2.3 上，不能打开。"));
}

// The other schemes keep the same hold, and a configured address (with or without its own scheme and
// a folder of its own) takes the path after its folder, on its host.
TEST(UrlOnHost, OtherSchemesAndConfiguredAddressesStayOnTheirServer) {
    // The reason argument may be nullptr when the caller has no use for it.
    EXPECT_EQ(UrlOnHost(QStringLiteral("10.1.2.3:21"), QStringLiteral("/a b/x.txt"), nullptr, UrlScheme::Ftp)
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("ftp://10.1.2.3:21/a%20b/x.txt"));
    EXPECT_FALSE(
        UrlOnHost(QStringLiteral("10.1.2.3:21"), QStringLiteral("@evil.example/x"), nullptr, UrlScheme::Ftp)
            .isValid());
    EXPECT_EQ(
        UrlOnHost(QStringLiteral("portal.example"), QStringLiteral("/irj/portal"), nullptr, UrlScheme::Https)
            .toString(),
        QStringLiteral("https://portal.example/irj/portal"));
    struct Case {
        const char* address;
        const char* path;
        UrlScheme scheme;
        const char* url; // nullptr: refused
    };
    const Case cases[] = {
        {"www.vendor.example", "", UrlScheme::Http, "http://www.vendor.example"},
        {"portal.example:8443/", "/irj/portal", UrlScheme::Https, "https://portal.example:8443/irj/portal"},
        {"http://portal.example", "/irj/portal", UrlScheme::Https, "http://portal.example/irj/portal"},
        {"HTTPS://10.1.2.3/jp/", "/upgrade/pic_jp/a.jpg", UrlScheme::Http,
         "https://10.1.2.3/jp/upgrade/pic_jp/a.jpg"},
        {"10.1.2.3/jp", "/upgrade/pic_jp/a.jpg", UrlScheme::Http, "http://10.1.2.3/jp/upgrade/pic_jp/a.jpg"},
        {"10.1.2.3", "@evil.example/x", UrlScheme::Http, nullptr},
        {"user@10.1.2.3", "/x", UrlScheme::Http, nullptr},
        {"", "/x", UrlScheme::Http, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " + " + c.path);
        const QUrl url = ConfiguredUrl(QString::fromUtf8(c.address), QString::fromUtf8(c.path), c.scheme);
        if (c.url)
            EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.url));
        else
            EXPECT_FALSE(url.isValid()) << url.toString().toStdString();
    }
}

// A local file is opened as that file, even when its name reads like an address and it is missing.
TEST(ShellOpenFile, OpensTheFileNeverAGuessedAddress) {
    QUrl opened;
    SetShellOpener([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    QTemporaryDir dir;
    const QString odd = dir.filePath(QStringLiteral("evil.example"));
    // The file was never created, and the call still succeeds: the path is handed to the opener
    // without a check that the file exists.
    EXPECT_TRUE(ShellOpenFile(odd));
    EXPECT_EQ(opened, QUrl::fromLocalFile(odd));
    // A relative path has no leading slash to mark it as a file, so this is the form most easily
    // taken for a web address.
    EXPECT_TRUE(ShellOpenFile(QStringLiteral("evil.example/x")));
    EXPECT_TRUE(opened.isLocalFile()) << opened.toString().toStdString();
    EXPECT_FALSE(ShellOpenFile(QString()));
    EXPECT_FALSE(ShellOpenUrl(QUrl()));
    // The opener refers to the local variable above and must not outlive it.
    SetShellOpener(nullptr);
}

} // namespace
