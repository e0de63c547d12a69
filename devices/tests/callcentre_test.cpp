// The hosted call centre against a loopback SOAP service: the request documents, the answer
// markers, and the window's log-in, call-out, recording download and log-out with their words.

#include "core/pubdevices.h"
#include "devices/XTCall.h"
#include "devices/webservice_crm.h"
#include "platform/devices/loopbackgateway.h"
#include "platform/win/inifile.h"
#include "platform/win/protectedsetting.h"
#include "testing/loggedinclient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::testing;

// Names and values are paired by position, and a value is escaped before it goes between its tags:
// C&1 must arrive as C&amp;1, or the request would not be well-formed XML.
TEST(CallCentreService, RequestsAndAnswerMarkers) {
    const QString request = CallCentreRequest({"centrexId", "calloutNo"}, {"C&1", "<139>"});
    EXPECT_EQ(request.toStdString(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><request><centrexId>C&amp;1</centrexId>"
                                      "<calloutNo>&lt;139&gt;</calloutNo></request>"));
    // Each row gives one answer and what the three readers must find in it. An element that is
    // missing reads as an empty string, so a refusal with -1 yields no call id and no recording
    // address, and neither does the plain text 出错！, which is not XML at all.
    const struct {
        const char* answer;
        const char* result;
        const char* callId;
        const char* address;
    } cases[] = {
        {"<response><result>0</result><calloutId>77</calloutId></response>", "0", "77", ""},
        {"<response><result>-1</result></response>", "-1", "", ""},
        {"<response><result>0</result><file>http://h/rec/20261218/20261218101010.wav</file></response>", "0", "",
         "http://h/rec/20261218/20261218101010.wav"},
        {"出错！", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // One of the answers holds Chinese text, so the literals are decoded as UTF-8 and not as
        // Latin-1.
        const QString answer = QString::fromUtf8(c.answer);
        EXPECT_EQ(CallCentreResult(answer), QString::fromUtf8(c.result));
        EXPECT_EQ(CallCentreCallId(answer), QString::fromUtf8(c.callId));
        EXPECT_EQ(CallCentreRecordingAddress(answer), QString::fromUtf8(c.address));
    }
    // The local name runs from the first "/20" on and stays one file of the recordings folder.
    EXPECT_EQ(CallCentreRecordingName("http://h/rec/20261218/20261218101010.wav"),
              QStringLiteral("20261218_20261218101010.wav"));
    // Three slashes and two ".." become one underscore each, which makes the five underscores; the
    // single dot before wav stays. A name that kept them could climb out of the folder.
    EXPECT_EQ(CallCentreRecordingName("http://h/20/../../etc.wav"), QStringLiteral("20_____etc.wav"));
}

namespace {

// A logged-in client whose configured call centre address leads to a loopback HTTP server. The
// test queues answers in outs, the window's requests use them up in order, and posted keeps the
// bodies that were sent.
class CallCentreWindow : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        SetProtectedStoreKeyFile(keys.filePath(QStringLiteral("store.key")));
        // These three live outside the fixture, so an account read by an earlier test would still
        // be there and the test without an account would depend on the order of the tests.
        CallCentreId = CallCentrePhone = CallCentrePassword = QString();
        ini().WriteString(QStringLiteral("callcentre"), QStringLiteral("address"),
                          QStringLiteral("http://") + service.host() + QStringLiteral("/CentrexService/remoting/caservice"));
        // The handler tells three requests apart: a GET ending in ?wsdl gets the service
        // description, another GET is taken for the recording, and the rest are SOAP calls, whose
        // bodies are noted.
        service.handler = [this](const LoopbackHttpServer::Request& r) -> QByteArray {
            if (r.method == "GET" && r.target.endsWith("?wsdl"))
                return "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" targetNamespace=\"http://ca.test\"/>";
            if (r.method == "GET") return "RIFF-recording";
            posted << QString::fromUtf8(r.body);
            // With nothing queued the call succeeds with result 0, so log-in and log-out need no
            // answer of their own.
            const QString out = outs.isEmpty() ? QStringLiteral("<response><result>0</result></response>") : outs.takeFirst();
            // The answer is an XML document carried as the text of ns:out. It has to be escaped
            // here, or its tags would become elements of the envelope.
            return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                   "<soap:Body><ns:r xmlns:ns=\"http://ca.test\"><ns:out>" +
                   out.toHtmlEscaped().toUtf8() + "</ns:out></ns:r></soap:Body></soap:Envelope>";
        };
    }
    void TearDown() override {
        // The key file lies in a temporary directory that goes with the fixture, so the setting is
        // taken back while that directory still exists.
        SetProtectedStoreKeyFile(QString());
        LoggedInTest::TearDown();
    }
    IniFile ini() { return IniFile(QDir(client().programDir()).filePath(QStringLiteral("configure.ini"))); }
    // Stores the account a window needs for its log-in. The password has a < in it so that the
    // log-in test can follow the escaping, and it is written through WriteProtected, which needs
    // the key file set in SetUp.
    void configure() {
        IniFile i = ini();
        i.WriteString(QStringLiteral("login"), QStringLiteral("CentrexId"), QStringLiteral("C01"));
        i.WriteString(QStringLiteral("login"), QStringLiteral("PhoneNo"), QStringLiteral("8001"));
        WriteProtected(i, QStringLiteral("login"), QStringLiteral("Password"), QStringLiteral("pa<ss"));
    }
    QTemporaryDir keys;
    LoopbackHttpServer service;
    QStringList posted, outs;
};

} // namespace

// configure() is not called here. The check must come before the first network access: not even
// the service description is fetched.
TEST_F(CallCentreWindow, WithoutAnAccountNothingIsSent) {
    TXTCall_F w;
    dialogs().expect(QStringLiteral("警告"), QStringLiteral("请先配置本地400电话！"));
    w.OpenCallWindow(QStringLiteral("13900000001"), QString(), QString());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(service.requests.isEmpty());
}

TEST_F(CallCentreWindow, LogInCallOutDownloadAndLogOut) {
    configure();
    TXTCall_F w;
    w.OpenerKind = QStringLiteral("khgh");
    w.OpenCallWindow(QStringLiteral("13900000001"), QString(), QString());
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.LoginState, QStringLiteral("1"));
    // The service description is fetched with GET and does not count here, so the one noted body
    // is the log-in.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted[0].contains(QStringLiteral("userLogin"))) << posted[0].toStdString();
    // The password travels to the service (escaped twice: in the request and in the envelope).
    EXPECT_TRUE(posted[0].contains(QStringLiteral("&lt;password&gt;pa&amp;lt;ss&lt;/password&gt;")));
    EXPECT_FALSE(ini().ReadString(QStringLiteral("login"), QStringLiteral("Password")).contains(QStringLiteral("pa<ss")));
    EXPECT_FALSE(w.SpeedButton1->isEnabled());
    EXPECT_TRUE(w.SpeedButton2->isEnabled() && w.SpeedButton3->isEnabled() && w.SpeedButton4->isEnabled());

    // Unticking the box opens the number for editing, and a call-out is refused until it is ticked
    // again. No answer is queued for the refused click, because it must not reach the service.
    w.CheckBox1->setChecked(false);
    EXPECT_TRUE(w.Edit1->isEnabled());
    dialogs().expect(QStringLiteral("警告"), QStringLiteral("请先锁定客户号码！"));
    w.SpeedButton2->click();
    w.CheckBox1->setChecked(true);
    // Answers are queued before the click, since the handler takes the first one as soon as the
    // request arrives.
    outs << QStringLiteral("<response><result>0</result><calloutId>C-77</calloutId></response>");
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("外呼成功！"));
    w.SpeedButton2->click();
    EXPECT_EQ(w.CallId, QStringLiteral("C-77"));

    // The recording's address points back at the same loopback server, where the handler's second
    // GET branch serves the bytes compared below.
    outs << QStringLiteral("<response><result>0</result><file>http://") + service.host() +
                QStringLiteral("/rec/20261218/20261218101010.wav</file></response>");
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("已找到文件，开始进行下载！"));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("下载完成！"));
    w.SpeedButton3->click();
    QFile file(QDir(client().programDir()).filePath(QStringLiteral("call/20261218_20261218101010.wav")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("RIFF-recording"));

    // A result of -1 must end in the one warning, without the message that a file was found.
    outs << QStringLiteral("<response><result>-1</result></response>");
    dialogs().expect(QStringLiteral("警告"), QStringLiteral("未能找到录音文件，下载失败！"));
    w.SpeedButton3->click();

    dialogs().expect(QStringLiteral("提示"), QStringLiteral("注销成功！"));
    w.SpeedButton6->click(); // exit logs out first
    EXPECT_EQ(w.LoginState, QStringLiteral("0"));
    EXPECT_FALSE(w.isVisible());
    // Type 2 in the last body shows that closing the window sent a log-out and did not just hide
    // it.
    EXPECT_TRUE(posted.last().contains(QStringLiteral("&lt;type&gt;2&lt;/type&gt;")));
}

TEST_F(CallCentreWindow, AServiceThatFailsShowsNothingAndChangesNothing) {
    configure();
    // This overwrites the address from SetUp with one where the fixture's service does not listen,
    // so the log-in gets no answer.
    ini().WriteString(QStringLiteral("callcentre"), QStringLiteral("address"), QStringLiteral("http://127.0.0.1:1/x"));
    TXTCall_F w;
    w.OpenCallWindow(QStringLiteral("13900000001"), QStringLiteral("C-1"), QString());
    // The state stays empty, which differs from the "0" that a log-out leaves. No dialog is
    // expected up to here, for the log-in or for the call-out.
    EXPECT_TRUE(w.LoginState.isEmpty());
    w.callOut();
    EXPECT_TRUE(w.CallId.isEmpty()) << "a failed call-out leaves no call id";
    // Without a call id download() stops at its own check and asks for an id or a call-out first.
    dialogs().expect(QStringLiteral("警告"), QStringLiteral("请输入电话ID或者先外呼！"));
    w.download();
    w.close();
}
