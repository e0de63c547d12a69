// The attachment of an online message (在线消息, 附件下载) and of a notice (通知查看, 下载) on the demo
// database: whatever the stored url says, the address opened is on the application server's host;
// when the server's address is no host to keep it on, nothing opens and the operator is told.

#include "core/about.h"
#include "core/datam.h"
#include "core/ggxj.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/zxhf.h"
#include "platform/win/system.h"
#include "testing/loggedinclient.h"

#include <QLineEdit>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace attachmentlinks_test {

class AttachmentLinkTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        SetShellOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        server = QUrl(QStringLiteral("http://") + dm->ServerAddress);
        ASSERT_FALSE(server.host().isEmpty());
    }
    void TearDown() override {
        SetShellOpener(nullptr);
        LoggedInTest::TearDown();
    }
    // A message to the administrator and a notice to his dealer, each with the url given.
    void storeAttachment(const QString& url) {
        client().server().exec(QStringLiteral("delete from ywxx where bh = 'L000000001';"
                                              "delete from tzggnr where bh = 'L0001';"
                                              "delete from tzggml where bh = 'L0001'"));
        client().server().exec(
            QStringLiteral(
                "insert into ywxx (bh, rq, sj, fsbm, fsbmjc, fsrdm, fsrmc, fslb, jsbm, jsbmjc, jsrdm, "
                "jsrmc, zt, fsnr, url) values ('L000000001', '20261220', '080000', 'HQ', '总部', '9001', "
                "'赵总', '普通', '100001', '远澜', '%1', '管理员', '2', '附件请查收', '%2');"
                "insert into tzggml (bh, rq, bt, url, lb, zt) values ('L0001', '20261220', '通知', "
                "'%2', '政策', '1');"
                "insert into tzggnr (bh, fwzh, hzzt) values ('L0001', '100001', '0')")
                .arg(OperatorCode, QString(url).replace(QLatin1Char('\''), QStringLiteral("''"))));
        OpenWith(*dm->cds_ywxx, QStringLiteral("select * from ywxx where bh = 'L000000001'"));
        OpenWith(*dm->cds_tzgg, QStringLiteral("select * from tzggml where bh = 'L0001'"));
    }
    // How each form's attachment opens: the message's link, the notice's download.
    QVector<QUrl> openFromBothForms() {
        opened.clear();
        {
            Tzxhff read;
            read.show();
            read.DownloadClick();
        }
        {
            Tggxjf view;
            view.show();
            view.DownloadClick();
        }
        return opened;
    }
    QUrl server;
    QVector<QUrl> opened;
};

TEST_F(AttachmentLinkTest, AStoredUrlNeverLeadsTheLinkOffTheServer) {
    const struct {
        const char* url;
        const char* path; // where on the server the address leads
    } cases[] = {
        {"notice/may.doc", "/notice/may.doc"},
        {"@other.example/x.exe", "/@other.example/x.exe"},
        {"//other.example/x.exe", "//other.example/x.exe"},
        {"http://other.example/x.exe", "/http://other.example/x.exe"},
        {"/:81@other.example/x.exe", "/:81@other.example/x.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        storeAttachment(QString::fromUtf8(c.url));
        const QVector<QUrl> urls = openFromBothForms();
        ASSERT_EQ(urls.size(), 2);
        for (const QUrl& url : urls) {
            EXPECT_EQ(url.scheme(), QStringLiteral("http"));
            EXPECT_EQ(url.host(), server.host());
            EXPECT_EQ(url.port(), server.port());
            EXPECT_TRUE(url.userInfo().isEmpty());
            EXPECT_EQ(url.path(), QString::fromUtf8(c.path));
            // As a browser reads the text it is handed, too.
            EXPECT_EQ(QUrl(url.toString(QUrl::FullyEncoded)).host(), server.host());
        }
    }
    EXPECT_EQ(dialogs().pending(), 0);
}

// Without a server address to keep it on ("http:///other.example/x.exe" is other.example to a
// browser) neither form opens anything, and no receipt of the notice is recorded.
TEST_F(AttachmentLinkTest, WithoutAServerAddressNothingOpensAndTheOperatorIsTold) {
    storeAttachment(QStringLiteral("other.example/x.exe"));
    dm->ServerAddress.clear();
    const QString why = QStringLiteral("服务器地址“”不正确，不能打开。");
    dialogs().expectWarning(why).expectWarning(why);
    EXPECT_TRUE(openFromBothForms().isEmpty());
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(client()
                  .server()
                  .scalar(QStringLiteral("select hzzt from tzggnr where bh = 'L0001'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("0"));
}

} // namespace attachmentlinks_test
