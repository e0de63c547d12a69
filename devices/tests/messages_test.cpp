// The text-message dialog on the simulated gateway library and the bulk sender on a loopback web
// gateway, both against the in-process server on the demo database: the account boxes' two states,
// the gateway's answers and their words, the records written through wx_fdx, the error log, and
// the recipient list emptied at every close.

#include "buildpaths.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "devices/devicesql.h"
#include "devices/dxqf_u.h"
#include "devices/fdx_sp.h"
#include "platform/devices/fakedevices.h"
#include "platform/devices/loopbackgateway.h"
#include "platform/devices/simulatorwindow.h"
#include "platform/text/gbk.h"
#include "platform/win/inifile.h"
#include "testing/loggedinclient.h"
#include "testing/statementcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture for the single and list dialog, and the base of the bulk sender's fixture. It joins the
// logged-in client, whose data module holds the shared recipient list, with a gateway that records
// its calls.
class MessagesTest : public LoggedInTest {
  protected:
    void SetUp() override {
        // The base has to run first: it brings up the client whose program folder holds the
        // configuration written next.
        LoggedInTest::SetUp();
        ini().WriteString(QStringLiteral("sms"), QStringLiteral("gateway"), QStringLiteral("sms.gateway.test"));
        ini().WriteString(QStringLiteral("sms"), QStringLiteral("proxy"), QStringLiteral("proxy.test"));
    }
    // Each call makes a new object on the same file, so tests can change a setting at any time
    // before the form under test reads it.
    IniFile ini() { return IniFile(QDir(client().programDir()).filePath(QStringLiteral("configure.ini"))); }
    // Gives a whole result as one string, fields parted by "|" and rows by ",", so that one
    // comparison checks the values, their order and the number of rows. An empty field leaves
    // nothing between its bars, as in "123|name|". No rows at all give an empty string, the same
    // as one row with a single empty field.
    QString rows(const QString& sql) {
        QStringList out;
        PrivateQuery q;
        q.open(sql);
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList row;
            for (int i = 0; i < q->FieldCount(); ++i)
                row << q->Fields(i).AsString().trimmed();
            out << row.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(','));
    }
    // Appends to the list that the dialog sends to. The name ends in the last digit of the number,
    // 13900000002 giving 客户2, which lets the record checks tell the recipients apart. The list
    // belongs to the data module and not to the dialog, so it stays filled until a dialog closes.
    void addRecipients(const QStringList& numbers) {
        for (const QString& n : numbers) {
            dm->cds_phone->Append();
            dm->cds_phone->FieldByName(QStringLiteral("phone")).SetAsString(n);
            dm->cds_phone->FieldByName(QStringLiteral("yhmc")).SetAsString(QStringLiteral("客户") + n.right(1));
            dm->cds_phone->Post();
        }
    }
    // The dialog as a caller opens it, run through the script while it is shown.
    void open(const std::function<void(Tfdx&)>& script, const QString& mobile = QString()) {
        Tfdx dialog;
        dialog.SmsAccountKey = DealerCode;
        dialog.SmsSenderCode = OperatorCode;
        dialog.setProperty("RecipientMobile", mobile);
        dialog.setProperty("RecipientName", QStringLiteral("赵先生"));
        // The script must be registered before the dialog is shown, as it runs while ExecModal is
        // under way. It has to end with reject(), which closes the dialog and brings control back
        // to the test. The cast holds because the only dialog expected here is the Tfdx made
        // above.
        dialogs().expectModal(QStringLiteral("fdx"), [&](QDialog& d) { script(static_cast<Tfdx&>(d)); });
        ExecModal(dialog);
    }
    // Tests steer it through connectResult and sendResults, whose entries are used up one per
    // message, and read what the dialog did from calls.
    FakeSmsGateway gateway;
};

} // namespace

TEST(DeviceStatements, EveryStatementPreparesOnEveryBackend) {
    // Only what DeviceStatements() lists is tried, so a statement missing from that list is not
    // covered here.
    ExpectStatementsPrepare(DeviceStatements());
}

TEST_F(MessagesTest, AStoredAccountConnectsAtOpeningWithoutTheProxy) {
    open(
        [&](Tfdx& d) {
            // The account comes from the demo data, so the dialog is connected before the script
            // does anything. Connected means that the account boxes are locked, the message boxes
            // are open, Button2 (connect) is off and both send buttons, Button3 for one number and
            // Button1 for the list, are on.
            EXPECT_TRUE(d.connectedToGateway());
            EXPECT_EQ(d.Edit3->text(), QStringLiteral("8001001"));
            EXPECT_EQ(d.Edit5->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(d.Edit3->isReadOnly());
            EXPECT_FALSE(d.Edit1->isReadOnly());
            EXPECT_FALSE(d.Button2->isEnabled());
            EXPECT_TRUE(d.Button3->isEnabled() && d.Button1->isEnabled());
            EXPECT_EQ(d.focusWidget(), d.Memo1) << "the caller filled the number";
            d.reject();
        },
        QStringLiteral("13900000001"));
    // The whole list is compared, so a proxy call or a second connection would fail the test. The
    // disconnect belongs to the closing of the dialog.
    EXPECT_EQ(gateway.calls,
              QStringList({"Sms_Connect(sms.gateway.test,8001001,yuanlan,demo-only,100,0)", "Sms_DisConnect"}));
}

TEST_F(MessagesTest, WithoutAnAccountTheOperatorConnectsByHand) {
    // With no stored account the dialog has nothing to connect with at opening and starts in its
    // other state.
    client().server().exec("delete from dxk");
    struct Case {
        const char* account;
        const char* name;
        int result;
        const char* word; // nothing when empty
        bool stored;
    };
    // The order matters: success stores the account and locks its boxes, so the one accepted
    // attempt comes last. The first two rows are refused for their input although the gateway
    // would answer 0, and -9 is a refusal for which the dialog has no words.
    const Case cases[] = {
        {"", "x", 0, "登录帐号不能为空。", false},
        {"123", " ", 0, "登录名称不能为空。", false},
        {"123", "name", -1, "连接服务器失败", false},
        {"123", "name", -2, "连接服务器超时", false},
        {"123", "name", -3, "登录失败，帐号有误", false},
        {"123", "name", -4, "登录失败，相同帐号已在别处登录", false},
        {"123", "name", -9, "", false},
        {"123", "name", 0, "", true}, // the password may be empty
    };
    open([&](Tfdx& d) {
        EXPECT_FALSE(d.connectedToGateway());
        EXPECT_TRUE(d.Edit3->text().isEmpty());
        EXPECT_FALSE(d.Edit3->isReadOnly());
        EXPECT_TRUE(d.Edit1->isReadOnly());
        EXPECT_TRUE(d.Memo1->isReadOnly());
        EXPECT_FALSE(d.Button3->isEnabled() || d.Button1->isEnabled());
        // With no account the operator has to begin at the account box, not at the message.
        EXPECT_EQ(d.focusWidget(), d.Edit3);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.word);
            d.Edit3->setText(QString::fromLatin1(c.account));
            d.Edit4->setText(QString::fromLatin1(c.name));
            gateway.connectResult = c.result;
            gateway.calls.clear();
            // A message is announced only for rows that have one, so the silent -9 is also checked
            // for showing nothing.
            if (*c.word) dialogs().expect(QStringLiteral("提示"), QString::fromUtf8(c.word));
            d.Button2->click();
            // This holds even for the rows with an empty account or name, so the proxy is set
            // before the boxes are checked.
            EXPECT_EQ(gateway.calls.first(), QStringLiteral("Sms_Proxy(0,proxy.test,8080,0,0)"));
            EXPECT_EQ(d.connectedToGateway(), c.stored);
            // A refused attempt must leave the table empty. After the accepted one the row ends in
            // a bar, since the password is stored empty.
            EXPECT_EQ(rows(QStringLiteral("select zh, mc, mm from dxk where fwzh = '100001'")),
                      c.stored ? QStringLiteral("123|name|") : QString());
        }
        // After the manual connection the boxes and buttons stand as they do after an automatic
        // one.
        EXPECT_TRUE(d.Edit3->isReadOnly());
        EXPECT_FALSE(d.Edit1->isReadOnly() || d.Memo1->isReadOnly());
        EXPECT_TRUE(d.Button3->isEnabled() && !d.Button2->isEnabled());
        // A double-click opens one account box and the connect button; sending goes on.
        QTest::mouseDClick(d.Edit4, Qt::LeftButton);
        EXPECT_FALSE(d.Edit4->isReadOnly());
        EXPECT_TRUE(d.Edit3->isReadOnly());
        EXPECT_TRUE(d.Button2->isEnabled() && d.Button3->isEnabled());
        d.reject();
    });
}

TEST_F(MessagesTest, OneMessageIsSentAndRecordedWithTheDealer) {
    // The count is kept as text and put into the later query, which subtracts it. The test
    // therefore does not depend on how many records the demo data holds.
    const QString before = rows(QStringLiteral("select count(*) from dxjl"));
    open([&](Tfdx& d) {
        // Number and text are both missing here, and the number is asked for first. The text is
        // asked for only once a number is there.
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("请输入接收手机。"));
        d.Button3->click();
        // The letters and the hyphen are dropped as they are typed: 139, 0000 and 0001 remain and
        // make the eleven digits.
        QTest::keyClicks(d.Edit1, QStringLiteral("139abc0000-0001"));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("13900000001")) << "the mobile takes digits only";
        d.Edit2->clear();
        QTest::keyClicks(d.Edit2, QStringLiteral("Mr Zhao 1"));
        EXPECT_EQ(d.Edit2->text(), QStringLiteral("1")) << "the receiver takes digits only from the keyboard";
        QTest::keyClick(d.Edit2, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.Memo1) << "Enter moves to the text";
        // The digit filter acts on keys only. A name set by code passes, and the record below
        // shows that it is stored whole.
        d.Edit2->setText(QStringLiteral("Mr Zhao")); // as the callers fill it
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("请输入发送内容。"));
        d.Button3->click();
        // The blanks around the text must not reach the record, and the apostrophe must get
        // through the insert without ending the SQL string.
        d.Memo1->setPlainText(QStringLiteral("  It's Tuesday.  "));
        // One result for each of the four clicks that follow. Only the 3 is a success; -1 and -2
        // have their own words and -7 has none.
        gateway.sendResults = {3, -1, -2, -7};
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("信息已成功发送，帐户剩余短信量为【99】条。"));
        d.Button3->click();
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("连接服务器失败"));
        d.Button3->click();
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("连接服务器超时"));
        d.Button3->click();
        d.Button3->click(); // refused without a word
        d.reject();
    });
    // Four messages went to the gateway and one was accepted, so exactly one record is added.
    EXPECT_EQ(rows(QStringLiteral("select count(*) - ") + before + QStringLiteral(" from dxjl")), QStringLiteral("1"));
    // The empty place between the last two bars is fgsh, which is recorded as empty. The time of
    // sending is checked by its length alone, since its value changes with every run.
    EXPECT_EQ(rows(QStringLiteral("select zh, czy, lxdh, fsxx, yhmc, jxsh, fgsh, length(fssj) from dxjl where lxdh = "
                                  "'13900000001' and fsxx like 'It%'")),
              QStringLiteral("8001001|%1|13900000001|It's Tuesday.|Mr Zhao|100001||14").arg(OperatorCode));
}

TEST_F(MessagesTest, TheListRunAsksAfterFailuresAndSumsUp) {
    struct Case {
        const char* name;
        QList<int> results;
        QVector<std::pair<const char*, bool>> questions; // asked, answered Yes
        const char* summary;                             // none when empty
        int sends;
    };
    // 0 counts as sent just as 1 does, so {1, -5, 0} sums up to 2. In the second row the run goes
    // on after the failed first number and also reaches 2. In the third the answer No comes after
    // the second number, so the last result is never used and only two sends are seen.
    const Case cases[] = {
        {"a refusal below -2 is passed over silently", {1, -5, 0}, {}, "信息已成功发送，共【2】条。", 3},
        {"Yes after a failure goes on", {-1, 1, 1}, {{"连接服务器失败,是否继续下一条发送？", true}},
         "信息已成功发送，共【2】条。", 3},
        {"No after a time-out ends without the summary", {1, -2, 1}, {{"连接服务器超时,是否继续下一条发送？", false}},
         "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list has to be filled anew for each case because closing the dialog empties it.
        addRecipients({"13900000001", "13900000002", "13900000003"});
        gateway.calls.clear();
        // The assignment also throws away a result that an earlier case left unused.
        gateway.sendResults = c.results;
        open([&](Tfdx& d) {
            d.Memo1->setPlainText(QStringLiteral("周末有活动"));
            for (const auto& [question, yes] : c.questions)
                dialogs().expectAnswer(QStringLiteral("提示"), QString::fromUtf8(question), yes);
            if (*c.summary) dialogs().expect(QStringLiteral("提示"), QString::fromUtf8(c.summary));
            d.Button1->click();
            EXPECT_EQ(d.Edit1->text(), QString()) << "the list run leaves the single number alone";
            // Sending does not take the numbers off the list; a second click would go to all three
            // again.
            EXPECT_EQ(dm->cds_phone->RecordCount(), 3) << "the list stays until the dialog closes";
            d.reject();
        });
        // Counts the attempts, refused ones included, which is how a run that was broken off
        // differs from one that only had failures.
        EXPECT_EQ(gateway.calls.filter(QStringLiteral("Sms_Send")).size(), c.sends);
        EXPECT_EQ(dm->cds_phone->RecordCount(), 0);
    }
}

TEST_F(MessagesTest, AnEmptyListIsToldFirstAndClosingEmptiesTheList) {
    open([&](Tfdx& d) {
        // The dialog opens on an empty list. The missing numbers are reported before the missing
        // text.
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("没有合适群发的手机号码！"));
        d.Button1->click(); // even with no text
        // This number is added while the dialog is open and is never sent to. Closing removes it
        // all the same, so it cannot slip into the next list run.
        addRecipients({"13900000001"});
        d.reject();
    });
    EXPECT_EQ(dm->cds_phone->RecordCount(), 0);
    EXPECT_EQ(gateway.calls.last(), QStringLiteral("Sms_DisConnect"));
}

TEST_F(MessagesTest, AFailedRecordIsToldAndTheRunGoesOn) {
    // The trigger makes the database refuse the record of one number while the gateway still
    // accepts the message, so sending and recording can be told apart.
    client().server().exec(
        "create trigger dxjl_refused before insert on dxjl when new.lxdh = '13900000002' begin select "
        "raise(abort, 'refused'); end");
    addRecipients({"13900000001", "13900000002", "13900000003"});
    gateway.sendResults = {1, 1, 1};
    open([&](Tfdx& d) {
        d.Memo1->setPlainText(QStringLiteral("周末有活动"));
        // The warning about the record comes during the run and the sum at its end. The sum stays
        // at 3 because it counts accepted messages, not stored records.
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("短信记录失败，请手工记录后调整。"));
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("信息已成功发送，共【3】条。"));
        d.Button1->click();
        d.reject();
    });
    // The refused number is missing between its neighbours, so the failed insert did not undo the
    // first record or stop the third. The order by clause fixes the order in the joined string.
    EXPECT_EQ(rows(QStringLiteral("select lxdh, yhmc from dxjl where fsxx = '周末有活动' order by lxdh")),
              QStringLiteral("13900000001|客户1,13900000003|客户3"));
}

// ---------------------------------------------------------------- the bulk sender

namespace {

// Adds a web gateway on this computer to the message fixture. The bulk form takes its customers
// from the shared customer dataset and sends one HTTP request per mobile; the server gives out the
// prepared answers in turn and keeps the requests.
class BulkTest : public MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        // The address is known only once the server member exists, so it is written for every test
        // and the form finds this test's server.
        ini().WriteString(QStringLiteral("sms"), QStringLiteral("webgateway"), web.host());
        // The error log starts empty, so the tests can compare the whole table instead of
        // searching for their own rows.
        client().server().exec("delete from cxycjlb");
    }
    // The select takes the place of the customer search. It has to give the columns lxdh for the
    // number and yhmc for the name.
    void customers(const QString& select) { OpenWith(*dm->cds_khda, select); }
    // The decoded values of a request.
    static QStringList values(const QByteArray& target) {
        QStringList out;
        // The target is split before it is decoded, so an encoded "&" or "=" inside the message
        // stays part of its value. Decoding first would cut the text at those signs. The bytes are
        // then read as GBK, the encoding in which the message is sent.
        for (const QByteArray& pair : target.mid(target.indexOf('?') + 1).split('&')) {
            const QList<QByteArray> kv = pair.split('=');
            out << QString::fromLatin1(kv.value(0)) + QLatin1Char('=') +
                       GbkToString(QByteArray::fromPercentEncoding(kv.value(1)));
        }
        return out;
    }
    LoopbackHttpServer web;
};

} // namespace

TEST_F(BulkTest, OnlyMobilesAreSentAndEachResultIsRecordedOrLogged) {
    // One customer for each kind of number: a plain mobile, a landline, an empty number, a mobile
    // with blanks around it and a second plain mobile. Three of the five are fit for a message.
    customers(QStringLiteral(
        "select '13900000001' as lxdh, '赵先生' as yhmc union all select '05718888888', '钱女士' union all "
        "select '', '孙先生' union all select ' 13900000004 ', '李先生' union all select '13900000005', '周女士'"));
    // The answers go to the three mobiles in order. "12,345" gives the positive code 12 and is a
    // success, "-3,1" gives -3 with its own words, and "OK" has no comma and counts as a network
    // failure.
    web.answers = {"12,345", "-3,1", "OK"};
    Tdxqf_f form;
    // The text holds a blank, "&", "=" and "%", each of which would damage the request if it were
    // not encoded.
    form.Memo1->setPlainText(QStringLiteral("春节 特惠&满=减 100%"));
    dialogs().expectAnswer(QStringLiteral("提示！"), QStringLiteral("您确定要发送短信吗？"), true);
    // The total counts all five customers, also the two that were passed over, while the success
    // count takes only the accepted message.
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("共发送【5】条。成功【1】条"));
    form.Button1Click();
    EXPECT_TRUE(form.Button1->isEnabled());
    // The requests are indexed below, so a wrong number of them has to end the test here.
    ASSERT_EQ(web.requests.size(), 3);
    EXPECT_TRUE(web.requests[0].target.startsWith("/SDK/Sms_Send.asp?CorpID="));
    EXPECT_EQ(web.requests[0].method, "GET");
    EXPECT_EQ(values(web.requests[0].target),
              QStringList({"CorpID=8001001", "LoginName=yuanlan", "passwd=demo-only", "send_no=13900000001",
                           "msg=春节 特惠&满=减 100%"}));
    EXPECT_EQ(rows(QStringLiteral("select lxdh, yhmc, czy, jxsh from dxjl where fsxx like '春节%'")),
              QStringLiteral("13900000001|赵先生|%1|100001").arg(OperatorCode));
    // The two failures are logged with the number trimmed of its blanks. The landline and the
    // empty number leave no row: being passed over is not an error.
    EXPECT_EQ(rows(QStringLiteral("select jxsh, fgsh, cx, ccxx, dn, czy, length(sj) from cxycjlb order by dn")),
              QStringLiteral("100001||客户档案群发|目标号码有误|13900000004|后台|12,"
                             "100001||客户档案群发|网络故障|13900000005|后台|12"));
}

// A demonstration with simulated devices sends through the simulator's gateway, not the configured one.
TEST_F(BulkTest, TheSimulatorsGatewayTakesTheMessagesOfADemonstration) {
    customers(QStringLiteral("select '13900000001' as lxdh, '赵先生' as yhmc"));
    // The simulator has to exist while the form sends. The configured address still names the
    // recording server, so the empty request list below shows that the message took the other way.
    DeviceSimulatorWindow simulator;
    Tdxqf_f form;
    form.Memo1->setPlainText(QStringLiteral("到店有礼"));
    dialogs().expectAnswer(QStringLiteral("提示！"), QStringLiteral("您确定要发送短信吗？"), true);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("共发送【1】条。成功【1】条"));
    form.Button1Click();
    EXPECT_TRUE(web.requests.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select lxdh from dxjl where fsxx = '到店有礼'")), QStringLiteral("13900000001"));
}

TEST_F(BulkTest, NoSendsNothing) {
    customers(QStringLiteral("select '13900000001' as lxdh, '赵先生' as yhmc"));
    Tdxqf_f form;
    // The form is asked to send with an empty text box, and the answer No ends the run before any
    // request or summary.
    dialogs().expectAnswer(QStringLiteral("提示！"), QStringLiteral("您确定要发送短信吗？"), false);
    form.Button1Click();
    EXPECT_TRUE(web.requests.isEmpty());
    EXPECT_TRUE(form.Button1->isEnabled());
}

TEST_F(BulkTest, AGatewayThatDoesNotAnswerIsANetworkFailure) {
    // Replaces the address that SetUp wrote with a port on this computer where normally nothing
    // listens, so the connection fails at once and no outside host is needed.
    ini().WriteString(QStringLiteral("sms"), QStringLiteral("webgateway"), QStringLiteral("127.0.0.1:1"));
    customers(QStringLiteral("select '13900000001' as lxdh, '赵先生' as yhmc"));
    Tdxqf_f form;
    dialogs().expectAnswer(QStringLiteral("提示！"), QStringLiteral("您确定要发送短信吗？"), true);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("共发送【1】条。成功【0】条"));
    form.Button1Click();
    // The log was emptied in SetUp, so the single value also shows that the failure was written
    // once.
    EXPECT_EQ(rows(QStringLiteral("select ccxx from cxycjlb")), QStringLiteral("网络故障"));
}

TEST(BulkAnswers, ResultCodes) {
    const struct {
        const char* body;
        int code;
        const char* text;
    } cases[] = {
        {"7,12,34", 7, ""},   {"0,", 0, "网络故障"}, {"-2,x", -2, "非法来源IP地址或帐号密码有误"},
        {"-9,", -9, "短信内容含有过滤关键字"}, {"-10,", -10, ""}, {"15", 0, "网络故障"},
        {"abc,1", 0, "网络故障"}, {"", 0, "网络故障"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const int code = Tdxqf_f::ResultCode(c.body);
        EXPECT_EQ(code, c.code);
        // Only codes of 0 and below have a text to look up; a positive one is a success. A
        // negative code without words of its own, such as -10, gives an empty text.
        if (code <= 0) {
            EXPECT_EQ(Tdxqf_f::ResultText(code), QString::fromUtf8(c.text));
        }
    }
}

// The simulated first telephone box of a demonstration records into the file it is given, so that a
// recorded call's record names a file that 放音 plays, and writes its wave copy; a folder that does not
// exist fails the recording.
TEST(SimulatedPhoneBox, RecordsIntoTheGivenFileAndWritesItsWaveCopy) {
    QTemporaryDir dir;
    // While it exists, PhoneBox() answers with the simulated device, so it has to be made before
    // the first call.
    DeviceSimulatorWindow simulator;
    const QString recording = dir.filePath(QStringLiteral("20261218100000000.msg"));
    const QString wave = dir.filePath(QStringLiteral("20261218100000000.wav"));
    ASSERT_TRUE(PhoneBox().StartRecordFile(0, recording));
    EXPECT_TRUE(QFile::exists(recording));
    PhoneBox().StopRecordFile(0);
    PhoneBox().RecordFileToWaveFile(recording, wave);
    QFile recorded(recording), copy(wave);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = recorded.readAll();
    // The recording is itself a wave file despite its .msg ending: "RIFF" at the start, four bytes
    // of size, then "WAVE" at offset 8. That is why the wave copy can be the same bytes.
    EXPECT_TRUE(bytes.startsWith("RIFF"));
    EXPECT_EQ(bytes.mid(8, 4), QByteArrayLiteral("WAVE"));
    // The header takes 44 bytes, and 4000 bytes of sound are half a second at 8000 bytes a second.
    EXPECT_GE(bytes.size(), 44 + 4000) << "half a second at least";
    EXPECT_EQ(copy.readAll(), bytes);
    // The folder "missing" was never made, and starting must report that with false instead of
    // creating it.
    EXPECT_FALSE(PhoneBox().StartRecordFile(0, dir.filePath(QStringLiteral("missing/1.msg"))));
}

namespace {

// The message dialog of a demonstration: the installation's gateway setting names this computer,
// and the provider's stand-in there takes the stored account and the messages.
class DemoMessagesTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        IniFile(QDir(client().programDir()).filePath(QStringLiteral("configure.ini")))
            .WriteString(QStringLiteral("sms"), QStringLiteral("gateway"), QStringLiteral("127.0.0.1"));
        // The gateway is set for the whole program, not for one dialog, so it must be in place
        // before a dialog opens and connects.
        SetSmsGateway(&standIn);
    }
    void TearDown() override {
        SetSmsGateway(nullptr);
        LoggedInTest::TearDown();
    }
    LoopbackSmsGateway standIn;
};

} // namespace

TEST(LoopbackSmsGateway, TakesOnlyAGatewaySettingThatNamesThisComputer) {
    // Blanks around the name, upper case, a port and the bracketed IPv6 form are all accepted.
    for (const char* host : {"127.0.0.1", " localhost ", "LOCALHOST", "127.0.0.1:9000", "::1", "[::1]:9000"})
        EXPECT_TRUE(IsLoopbackGatewayHost(QString::fromLatin1(host))) << host;
    for (const char* host : {"", "sms.gateway.test", "10.1.2.3", "127.0.0.2", "localhost.example"})
        EXPECT_FALSE(IsLoopbackGatewayHost(QString::fromLatin1(host))) << host;
    // The demo configuration that ./run writes names the stand-in.
    const IniFile demo(QStringLiteral(TARVIK_SOURCE_DIR "/tools/demo-configure.ini"));
    EXPECT_TRUE(IsLoopbackGatewayHost(demo.ReadString(QStringLiteral("sms"), QStringLiteral("gateway"))));
    LoopbackSmsGateway gateway;
    int id = 0;
    // Sending needs an earlier successful connection. The attempt with a foreign host in between
    // is refused too, and the last one shows that an empty password does not stop a local
    // connection.
    EXPECT_EQ(gateway.Sms_Send(QStringLiteral("13900000001"), QStringLiteral("x"), id), -1) << "not connected";
    EXPECT_EQ(gateway.Sms_Connect(QStringLiteral("sms.gateway.test"), 1, QStringLiteral("a"), QString(), 100, 0), -1);
    EXPECT_EQ(gateway.Sms_Connect(QStringLiteral("127.0.0.1"), 1, QStringLiteral("a"), QString(), 100, 0), 0);
}

TEST_F(DemoMessagesTest, ANewUserSendsAMessageOnTheDemo) {
    // Counted on the server before the dialog opens, so the final check sees exactly the one
    // record this message adds.
    const int before = client().server().scalar(QStringLiteral("select count(*) from dxjl")).toInt();
    Tfdx dialog;
    dialog.SmsAccountKey = DealerCode;
    dialog.SmsSenderCode = OperatorCode;
    dialog.setProperty("RecipientMobile", QStringLiteral("13900000001"));
    dialog.setProperty("RecipientName", QStringLiteral("赵先生"));
    dialogs().expectModal(QStringLiteral("fdx"), [&](QDialog& d) {
        auto& f = static_cast<Tfdx&>(d);
        // The stored account is used at opening just as with a real gateway, so the script can go
        // straight to the text.
        EXPECT_TRUE(f.connectedToGateway()) << "the demo's stored account connects to the stand-in";
        f.Memo1->setPlainText(QStringLiteral("您好，您预订的车辆已到店。"));
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("信息已成功发送，帐户剩余短信量为【999】条。"));
        f.Button3->click();
        d.reject();
    });
    ExecModal(dialog);
    // Shows that the dialog and its success message really appeared; an expectation left over
    // would mean that the script or the send never ran.
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(client().server().scalar(QStringLiteral("select count(*) from dxjl")).toInt(), before + 1);
}
