// The iCrEAM link on the loopback stand-in: finding the client program and its settings, the
// login and its cookie, request bodies in GBK, answers into datasets, refusals, the copy log, the
// prospect and reception imports, the login dialog and the query form with its batch.
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "dealerlink/outsideforms.h"
#include "dealerlink/outsidestandin.h"
#include "dealerlink/outsidesystem.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/win/fakewindows.h"
#include "platform/win/inifile.h"
#include "platform/win/protectedsetting.h"
#include "platform/win/system.h"
#include "prospects/gkjdxj.h"
#include "prospects/klnr.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

class OutsideLink : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        brand_ = DealerBrand;
        DealerBrand = S("斯柯达");
        SetProtectedStoreKeyFile(dir.filePath(QStringLiteral("store.key")));
        QFile::remove(GetExeDir() + QStringLiteral("/System.ini"));
        today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        standIn.password = QStringLiteral("pw-test");
        // The engine reads the server's address from the files written below, so the server has to
        // listen before they are written.
        standIn.listen();
        standIn.loadDemo(today);
        standIn.writeClientFiles(dir.path());
        // The name is in another case than the one searched for, and the path decides where the
        // settings are read, so it has to point into the folder just filled.
        windows.processes << ProcessEntry{4242, QStringLiteral("info_qirn.EXE"),
                                          dir.filePath(QStringLiteral("INFO_QIRN.exe"))};
    }
    void TearDown() override {
        DealerBrand = brand_;
        SetProtectedStoreKeyFile(QString());
        QFile::remove(GetExeDir() + QStringLiteral("/System.ini"));
        FormsTest::TearDown();
    }
    // Locating comes first because it fills the address, entity and version that the login request
    // sends; if it fails, no login is tried.
    bool login() {
        return engine.LocateOutsideClient() &&
               engine.LoginOutsideSystem(QStringLiteral("demo"), QStringLiteral("pw-test"),
                                         QStringLiteral("10.0.0.5"));
    }
    // Walks the whole dataset and leaves it at its end, so a test that needs the current row has
    // to move there again.
    QStringList column(ClientDataSet& ds, const char* field) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QString::fromLatin1(field)).AsString();
        return out;
    }

    // Members are destroyed in reverse order: the engine goes before the server it talks to, and
    // the folder with the settings goes last.
    QTemporaryDir dir;
    FakeWindows windows;
    OutsideStandIn standIn;
    Tcopy_iCrEAM_f engine;
    QString today, brand_;
};

} // namespace

TEST_F(OutsideLink, FindsTheClientProgramAndLogsInWithItsSettingsKeepingOnlyTheCookie) {
    // With no process to be found the operator is told to start the client, and nothing is read or
    // sent.
    windows.processes.clear();
    dialogs().expect(ApplicationTitle(), S("iCrEAM系统还未运行,请先登录iCrEAM系统再进行此操作"));
    EXPECT_FALSE(engine.LocateOutsideClient());
    windows.processes << ProcessEntry{4242, QStringLiteral("INFO_QIRN.exe"),
                                      dir.filePath(QStringLiteral("INFO_QIRN.exe"))}
                      << ProcessEntry{4343, QStringLiteral("INFO_QIRN.exe"),
                                      QStringLiteral("/elsewhere/INFO_QIRN.exe")};
    ASSERT_TRUE(engine.LocateOutsideClient());
    EXPECT_EQ(engine.ClientFolder, dir.path() + u'/') << "the first copy in the process list";
    EXPECT_EQ(engine.EntityCode, QStringLiteral("SVW8001"));
    EXPECT_EQ(engine.EntityBranch, QStringLiteral("SVW800101"));
    EXPECT_EQ(engine.MainUrl, standIn.mainUrl());
    EXPECT_EQ(engine.ClientVersion, QStringLiteral("3.2.1"));
    EXPECT_EQ(engine.OuterAccess, QStringLiteral("10041001"))
        << "the entity's row found without regard to case";

    // The server's own text is shown for a wrong password. The code tables are there even after
    // this refused login, because they are fetched before the login request is sent.
    dialogs().expect(ApplicationTitle(), S("用户名或密码错误"));
    EXPECT_FALSE(engine.LoginOutsideSystem(QStringLiteral("demo"), QStringLiteral("wrong"),
                                           QStringLiteral("10.0.0.5")));
    EXPECT_TRUE(engine.SessionCookie.isEmpty());
    EXPECT_EQ(column(engine.SeriesTable, "SERIES_NAME"), (QStringList{S("明锐"), S("速派")}))
        << "loaded on the way";
    // The refused attempt has already fetched the code tables, so the second login may add exactly
    // one request, the login itself.
    const int getsAfterFirst = int(standIn.requests.size());
    ASSERT_TRUE(engine.LoginOutsideSystem(QStringLiteral("demo"), QStringLiteral("pw-test"),
                                          QStringLiteral("10.0.0.5")));
    EXPECT_FALSE(engine.SessionCookie.isEmpty());
    EXPECT_EQ(standIn.requests.size(), getsAfterFirst + 1) << "the code tables load once a run";
    EXPECT_EQ(standIn.requests.last().body,
              QByteArray(
                  "action=LOGIN_ASC&USER_CODE=demo&PASSWORD=pw-test&ENTITY_CODE=SVW8001&CLIENT_VERSION=3.2.1&"
                  "IS_OUTER_ACCESS=10041001&IP=10.0.0.5&BRANCH_CODE=SVW800101"));
}

// 孙先生 becomes six bytes in GBK, two for each character, and so six percent codes. A field with "="
// and no value keeps its "=", a line without one goes out bare, and a blank becomes %20, not a
// plus sign.
TEST_F(OutsideLink, BodiesAreGbkAndBareNamesStay) {
    EXPECT_EQ(
        Tcopy_iCrEAM_f::FormBody({S("TT_POTENTIAL_CUSTOMER.CUSTOMER_NAME=孙先生"), QStringLiteral("GENDER="),
                                  QStringLiteral("FETCH_FIRST2000"), QStringLiteral("A=a b&c")}),
        QByteArray(
            "TT_POTENTIAL_CUSTOMER.CUSTOMER_NAME=%CB%EF%CF%C8%C9%FA&GENDER=&FETCH_FIRST2000&A=a%20b%26c"));
    struct Case {
        const char* text;
        QStringList pieces;
    };
    // Empty pieces are kept: ";a;" gives three pieces and an empty text gives one empty piece, so
    // callers cannot take an empty result as the sign for no text.
    for (const Case& c :
         {Case{"", {""}}, Case{"a;b", {"a", "b"}}, Case{";a;", {"", "a", ""}}, Case{"abc", {"abc"}}})
        EXPECT_EQ(Tcopy_iCrEAM_f::SplitText(QString::fromLatin1(c.text), QStringLiteral(";")), c.pieces)
            << c.text;
}

// The first element of a dataset, C, only supplies the columns and is not a row. Dataset and body
// are found without regard to case, a text of 45 characters is cut to 40, and a row may lack an
// attribute, as U2 lacks NOTE.
TEST_F(OutsideLink, AnswersBecomeDatasetsOfFortyCharacterTexts) {
    const QString longValue(45, u'x');
    engine.LoadResponseXml(
        S("<?xml version=\"1.0\" encoding=\"utf-8\"?><R><HEAD><RESULT SUCCESS=\"1\"/></HEAD><body>"
          "<dataset NAME=\"tm_user\"><C USER_ID=\"\" USER_NAME=\"\" NOTE=\"\"/>"
          "<R USER_ID=\"U1\" USER_NAME=\"张伟\" NOTE=\"") +
        longValue + S("\"/><R USER_ID=\"U2\" USER_NAME=\"\"/></dataset></body></R>"));
    ClientDataSet users;
    engine.XmlDatasetToClientDataSet(QStringLiteral("TM_USER"), users);
    ASSERT_TRUE(users.Active());
    EXPECT_EQ(users.FieldNames(), (QStringList{"USER_ID", "USER_NAME", "NOTE"})) << "in attribute order";
    EXPECT_EQ(column(users, "USER_NAME"), (QStringList{S("张伟"), QString()}));
    EXPECT_EQ(column(users, "NOTE").first(), QString(40, u'x'));
    // A dataset missing from the answer closes the target instead of leaving the rows of the
    // previous answer in it.
    engine.XmlDatasetToClientDataSet(QStringLiteral("TM_MODEL"), users);
    EXPECT_FALSE(users.Active()) << "no such dataset";

    // The reverse of a missing attribute is an error: B has no column, since the columns are fixed
    // by the first element.
    engine.LoadResponseXml(
        S("<R><HEAD/><BODY><DATASET NAME=\"X\"><C A=\"\"/><R A=\"1\" B=\"2\"/></DATASET></BODY></R>"));
    EXPECT_THROW(engine.XmlDatasetToClientDataSet(QStringLiteral("X"), users), DataSetError)
        << "a column the first row lacks";
    EXPECT_THROW(engine.LoadResponseXml(S("<R><HEAD>")), Error);
}

// A refusal ends the session: the cookie is emptied so that the next use has to log in again. The
// message on a double logon is replaced by a Chinese sentence, other refusals are shown as sent,
// and an answer without a verdict counts as refused with no reason.
TEST_F(OutsideLink, RefusalsGiveTheSessionUpWithTheirWarnings) {
    ASSERT_TRUE(login());
    ClientDataSet found;
    struct Case {
        const char* refusal; // null: an answer without a verdict
        const char* warning;
    };
    const Case cases[] = {
        {"User duplicated logon at 10:00",
         "获取失败，请重新点击“取”按钮，\n失败原因：该用户已重新登陆系统！"},
        {"数据库忙", "获取失败，请重新点击“取”按钮，\n失败原因：数据库忙"},
        {nullptr, "获取失败，请重新点击“取”按钮，\n失败原因："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // The login is repeated in each round because the refusal of the round before has emptied
        // the cookie. The refusal set below affects just the one answer that follows it.
        ASSERT_TRUE(login());
        if (c.refusal)
            standIn.refuseNext = S(c.refusal);
        else
            standIn.rawNext = "<ROOT><HEAD><RESULT MSG=\"\"/></HEAD><BODY/></ROOT>";
        dialogs().expectWarning(S(c.warning));
        EXPECT_FALSE(engine.QueryReceptions(today, today, QString(), QString(), found));
        EXPECT_TRUE(engine.SessionCookie.isEmpty());
    }
    ASSERT_TRUE(login());
    // An answer that is not well-formed is no refusal: it throws instead of showing a warning.
    standIn.rawNext = "<ROOT><HEAD>";
    EXPECT_THROW(engine.QueryReceptions(today, today, QString(), QString(), found), Error);
}

TEST_F(OutsideLink, SearchesTranslateSeriesAndConsultantsAndTheLogKeepsNoSecret) {
    engine.LogSwitch = QStringLiteral("1");
    // The log has one file a day, for instance log/err261217_copy.log. It is removed first so that
    // the checks below read only what this test wrote.
    const QString log = QDir(GetExeDir())
                            .filePath(QStringLiteral("log/err") + QDate::currentDate().toString("yyMMdd") +
                                      QStringLiteral("_copy.log"));
    QFile::remove(log);
    ASSERT_TRUE(login());
    ClientDataSet found;
    ASSERT_TRUE(engine.QueryReceptions(today, today, QString(), QString(), found));
    // The server sends codes; the names come from the series and user tables loaded at login. A
    // code table that was not loaded would show up here as untranslated values.
    EXPECT_EQ(column(found, "INTENT_SERIES"), (QStringList{S("明锐"), S("速派"), S("明锐")}));
    EXPECT_EQ(column(found, "CONSULTANT"), (QStringList{S("张伟"), S("李娜"), S("张伟")}));
    EXPECT_EQ(standIn.requests.last().fields.value("action"), QStringLiteral("QUERY_SHOWROOM_RECEPTION"));
    ASSERT_TRUE(engine.QueryProspects(today, today, QString(), QStringLiteral("13900002222"), found));
    EXPECT_EQ(column(found, "CUSTOMER_NAME"), QStringList{S("钱女士")});
    EXPECT_EQ(column(found, "CREATE_BY"), QStringList{S("李娜")}) << "from the consultant";
    EXPECT_TRUE(standIn.requests.last().body.contains("&FETCH_FIRST2000")) << "bare names as they are";

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    // Underscores appear as %5F in this log entry, while in the posted bodies they stay plain.
    EXPECT_TRUE(written.contains(QStringLiteral("url:action=QUERY%5FALL%5FASC%5FINFO")));
    EXPECT_TRUE(written.contains(S("钱女士")));
    // The log records requests and answers, yet neither the session cookie nor the password may
    // reach it. It does hold customer names, so the file has to be closed to group and others.
    EXPECT_FALSE(written.contains(engine.SessionCookie));
    EXPECT_FALSE(written.contains(QStringLiteral("pw-test")));
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);
}

namespace {

// Each import test starts logged in, with an empty new-prospect editor and without stored
// prospects or visits of the demo phones. A failed login in SetUp ends the test before its body
// runs.
class OutsideImport : public OutsideLink {
  protected:
    void SetUp() override {
        OutsideLink::SetUp();
        ASSERT_TRUE(login());
        // The demo phones begin with 139000, so this clears what an earlier test imported; a
        // prospect left from the same day would be updated instead of added.
        exec(S("delete from jxs_gkjd where lxdh like '139000%'; delete from klb where dh like '139000%'"));
        Tgkjdxjf::PrepareNewProspect(QStringLiteral("ld"));
        editor = std::make_unique<Tgkjdxjf>();
        editor->OpenMode = QStringLiteral("new");
        editor->show();
    }
    // Takes any SQL expression over the columns of the prospect with 孙先生's phone. It relies on
    // there being one such row, which the tests check by counting.
    QString prospect(const char* columns) {
        return text(S("select %1 from jxs_gkjd where lxdh = '13900001111'").arg(QLatin1String(columns)));
    }
    std::unique_ptr<Tgkjdxjf> editor;
};

} // namespace

TEST_F(OutsideImport, AProspectComesWithItsFollowUpsAndASecondImportThatDayUpdatesIt) {
    // An empty customer number makes the import look the customer up by the phone first.
    ASSERT_TRUE(engine.ImportProspect(QString(), QStringLiteral("13900001111"), editor.get()));
    EXPECT_EQ(prospect("khdw || '|' || xxly || '|' || nld || '|' || zw || '|' || xb || '|' || KHLB || '|' || "
                       "gcxz || '|' "
                       "|| FQFK || '|' || gcyt || '|' || czy || '|' || zhjg || '|' || lffs"),
              S("孙先生|朋友推荐|30-39|一般职员/技术人员|男|B|首购|是|个人|张伟|待定|来店"));
    // The prospect's number begins with G, and the next follow-up is set seven days after today.
    EXPECT_EQ(prospect("substr(zyh, 1, 1) || '|' || jqrq || '|' || xcgjrq"),
              S("G|") + QDate::currentDate().toString("yyyyMMdd") + u'|' +
                  QDate::currentDate().addDays(7).toString("yyyyMMdd"));
    const QString number = prospect("zyh");
    EXPECT_EQ(text(S("select gjnr || '|' || fs || '|' || memo || '|' || bh from jxs_gkjdnr where zyh = '%1'")
                       .arg(number)),
              S("介绍车辆/资源;试乘试驾;|来店|其他|1"));
    // After the import the editor shows a stored prospect, so it leaves "new"; saving it must not
    // add the same prospect again.
    EXPECT_EQ(editor->OpenMode, QStringLiteral("edit"));
    EXPECT_TRUE(editor->xbMale->isChecked());

    // The name is changed behind the import's back, so its return to 孙先生 proves that the second
    // import wrote to the same row.
    exec(S("update jxs_gkjd set khdw = '改过' where zyh = '%1'").arg(number));
    ASSERT_TRUE(engine.ImportProspect(QStringLiteral("C1001"), QStringLiteral("13900001111"), editor.get()));
    EXPECT_EQ(count(S("select count(*) from jxs_gkjd where lxdh = '13900001111'")), 1);
    EXPECT_EQ(prospect("khdw"), S("孙先生"));
    EXPECT_EQ(count(S("select count(*) from jxs_gkjdnr where zyh = '%1'").arg(number)), 1)
        << "the follow-ups replaced";
}

// Updating the prospect, dropping its old follow-ups and inserting the new ones stand or fall
// together. The insert comes after the other changes, so a failure there shows whether they are
// taken back.
TEST_F(OutsideImport, AFailingFollowUpLeavesTheProspectAndItsOldFollowUps) {
    ASSERT_TRUE(engine.ImportProspect(QString(), QStringLiteral("13900001111"), editor.get()));
    const QString number = prospect("zyh");
    // Both rows get texts that the import would never write; if either is different afterwards,
    // part of the failed import was kept.
    exec(S("update jxs_gkjd set khdw = '原来' where zyh = '%1'; update jxs_gkjdnr set gjnr = '旧的' where "
           "zyh = '%1'")
             .arg(number));
    InjectFailure(client().server(), TestBackend::Sqlite, "insert", "jxs_gkjdnr");
    EXPECT_FALSE(engine.ImportProspect(QStringLiteral("C1001"), QStringLiteral("13900001111"), editor.get()));
    EXPECT_EQ(prospect("khdw"), S("原来"));
    EXPECT_EQ(text(S("select gjnr from jxs_gkjdnr where zyh = '%1'").arg(number)), S("旧的"));
}

// The wording depends on what was searched: without a customer number the phone is reported as
// unknown, with one the customer is.
TEST_F(OutsideImport, UnknownPhonesAndCustomersAreToldAndChangeNothing) {
    dialogs().expectInfo(S("没有找到此联系手机的客户！"));
    EXPECT_FALSE(engine.ImportProspect(QString(), QStringLiteral("13900009999"), editor.get()));
    dialogs().expectInfo(S("没有找到此客户！"));
    EXPECT_FALSE(engine.ImportProspect(QStringLiteral("C404"), QStringLiteral("13900009999"), editor.get()));
    EXPECT_EQ(count(S("select count(*) from jxs_gkjd where lxdh = '13900009999'")), 0);
}

TEST_F(OutsideImport, TheLoginDialogKeepsThePasswordProtectedAndTheQueryFormImportsThePick) {
    engine.SessionCookie.clear();
    IniFile ini(GetExeDir() + QStringLiteral("/System.ini"));
    ini.WriteString(QStringLiteral("iCr"), QStringLiteral("yh"), QStringLiteral("demo"));
    // A password stored in the clear still has to be accepted and shown in the dialog; the login
    // then replaces it with a protected one.
    ini.WriteString(QStringLiteral("iCr"), QStringLiteral("mm"),
                    QStringLiteral("pw-test")); // stored in the clear earlier
    TiCrEAM_f login(engine);
    // The handler is registered before the dialog is opened, since ExecuteOtherLogin does not
    // return until the dialog is closed.
    dialogs().expectModal(QStringLiteral("iCrEAM_f"), [](QDialog& d) {
        auto& f = static_cast<TiCrEAM_f&>(d);
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("demo"));
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("pw-test"));
        f.Button1->click();
    });
    ASSERT_TRUE(login.ExecuteOtherLogin());
    EXPECT_FALSE(engine.SessionCookie.isEmpty());
    // The file is opened anew to see what was really written. The stored text has to differ from
    // the password and still give it back when unprotected.
    const QString stored = IniFile(GetExeDir() + QStringLiteral("/System.ini")).ReadString("iCr", "mm");
    EXPECT_NE(stored, QStringLiteral("pw-test"));
    EXPECT_EQ(UnprotectText(stored), QStringLiteral("pw-test"));

    TiCrEAM_gkjdf query(engine);
    query.ShowProspects(editor.get());
    dialogs().expectModal(QStringLiteral("iCrEAM_gkjdf"), [&](QDialog&) {
        EXPECT_EQ(query.kdrq1_dtp->date(), QDate::currentDate());
        // The query form searches as soon as it opens, without a click. For prospects the batch
        // button stays off; it is for receptions only.
        EXPECT_EQ(query.khxx_cds.RecordCount(), 2) << "searched at once for today";
        EXPECT_FALSE(query.piLiang_sbt->isEnabled());
        query.khxx_cds.Last();
        // Each question is expected just before the click that raises it. The refused one leaves
        // the form open with its list, and the confirmed one imports the row under the cursor and
        // closes the form.
        dialogs().expectQuestion(S("确定导入客户信息钱女士吗？"), false);
        query.bsSkinSpeedButton2->trigger();
        EXPECT_TRUE(query.isVisible()) << "cancelled: the form stays";
        dialogs().expectQuestion(S("确定导入客户信息钱女士吗？"), true);
        query.bsSkinSpeedButton2->trigger();
    });
    EXPECT_EQ(query.PickOtherCustomer(), QStringLiteral("C1002"));
    EXPECT_EQ(dm->cds_gkjdxj->FieldByName("lxdh").AsString(), QStringLiteral("13900002222"));
}

TEST_F(OutsideImport, TheBatchStoresEachReceptionOnceAndSpendsANumberForEveryListing) {
    // A visit of 钱女士 at her arrival is stored already; 孙先生 is listed twice.
    exec(S("insert into klb (zyh, jxsh, dh, rq, sj) values ('0000000001', '100001', '13900002222', '%1', "
           "'101500')")
             .arg(QDate::currentDate().toString("yyyyMMdd")));
    // The repeated entry is copied out before it is appended, giving four listings for three
    // visitors. One of these is stored already, so only two new visits may be written.
    auto& receptions = standIn.datasets["TT_SHOWROOM_RECEPTION"];
    const OutsideStandIn::Row again = receptions[1];
    receptions.append(again);
    PrivateQuery visits;
    // The condition is never true: this opens an empty dataset that still has the fields of klb.
    visits.open(S("select * from klb where 1 = 0"));
    Tklnrf traffic(&visits.ds());
    TiCrEAM_gkjdf query(engine);
    query.ShowReceptions(&traffic, &visits.ds());
    QString first;
    dialogs().expectModal(QStringLiteral("iCrEAM_gkjdf"), [&](QDialog&) {
        EXPECT_TRUE(query.piLiang_sbt->isEnabled());
        ASSERT_EQ(query.khxx_cds.RecordCount(), 4);
        dialogs().expect(S("提示"), S("批量保存成功。"));
        query.piLiang_sbt->trigger();
    });
    query.PickOtherCustomer();
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    EXPECT_EQ(count(S("select count(*) from klb where dh = '13900001111'")), 1);
    EXPECT_EQ(count(S("select count(*) from klb where dh = '13900002222'")), 1);
    // The two times are stored differently: the arrival keeps its seconds, 093000, while the
    // leaving time is cut to hours and minutes, 1005.
    EXPECT_EQ(text(S("select sj || '|' || ldsj || '|' || jdr || '|' || cx || '|' || lb from klb where dh = "
                     "'13900001111'")),
              S("093000|1005|张伟|明锐|首次到店"));
    EXPECT_EQ(text(S("select coalesce(ldsj, '') from klb where dh = '13900003333'")), S("1140"));
    // A number for every listing: 周先生, listed third, has the third.
    const QString sun = text(S("select zyh from klb where dh = '13900001111' and rq = '%1'").arg(day));
    const QString zhou = text(S("select zyh from klb where dh = '13900003333'"));
    // 孙先生 has the first number and 周先生 the third, so they differ by 2. The one between them was
    // spent on 钱女士, whose visit was not stored again.
    EXPECT_EQ(zhou.right(4).toInt() - sun.right(4).toInt(), 2);
}

TEST_F(OutsideImport, TheTrafficEditorsFetchTakesThePickedReception) {
    engine.SessionCookie.clear();
    PrivateQuery visits;
    visits.open(S("select * from klb where 1 = 0"));
    // The import writes into a row that is already being inserted, as in the editor, so the row
    // has to be opened before the call.
    visits->Append();
    Tklnrf traffic(&visits.ds());
    // Date and time come as one text of 14 digits. The import takes the last six for the arrival,
    // 110000, and four for the leaving time, 1140.
    traffic.OtherReceptionTime = QDate::currentDate().toString("yyyyMMdd") + QStringLiteral("110000");
    traffic.OtherLeaveTime = QDate::currentDate().toString("yyyyMMdd") + QStringLiteral("114000");
    traffic.OtherConsultant = S("张伟");
    traffic.OtherCustomerName = S("周先生");
    traffic.OtherSeries = S("明锐");
    ASSERT_TRUE(login());
    ASSERT_TRUE(engine.ImportReceptionToTraffic(QStringLiteral("13900003333"), &traffic, visits.ds()));
    EXPECT_EQ(visits->FieldByName("khdw").AsString() + u'|' + visits->FieldByName("ldsj").AsString() + u'|' +
                  visits->FieldByName("sj").AsString(),
              S("周先生|1140|110000"));
    visits->Edit();
    visits->FieldByName("zyh").SetAsString(QStringLiteral("0261299001")); // as the editor's save numbers it
    // Zero is the number of rows that failed to save. The visit must really be on the server, or
    // the second fetch below would have nothing to find.
    ASSERT_EQ(visits->ApplyUpdates(0), 0);
    // Taken again: the stored visit is found and nothing is added.
    ASSERT_TRUE(engine.ImportReceptionToTraffic(QStringLiteral("13900003333"), &traffic, visits.ds()));
    EXPECT_EQ(visits->ChangeCount(), 0);
}

// The two brands send different requests. The 上海大众 one writes unfilled fields as "NAME=" and ends
// in FETCH_FIRST=1000; the 斯柯达 one sends several of them as bare names and ends in FETCH_FIRST2000
// without a "=".
TEST_F(OutsideLink, TheProspectSearchesSendTheirFieldsInOrder) {
    ASSERT_TRUE(login());
    ClientDataSet found;
    DealerBrand = S("上海大众");
    ASSERT_TRUE(engine.QueryProspectsVw(today, today, S("孙"), QStringLiteral("139"), found));
    const QByteArray vw = standIn.requests.last().body;
    EXPECT_TRUE(
        vw.startsWith("TT_POTENTIAL_CUSTOMER.CUSTOMER_NAME=%CB%EF&TT_POTENTIAL_CUSTOMER.GENDER=&"
                      "TT_POTENTIAL_CUSTOMER.CUSTOMER_STATUS=&TT_POTENTIAL_CUSTOMER.CARD_FOUND_TIME_BEGIN=" +
                      today.toLatin1()))
        << vw.constData();
    EXPECT_TRUE(vw.contains(
        "MOBILE_TEL=139&action=QUERY_PCUSTOMER_INFO_VW&FLAG=1&TT_POTENTIAL_CUSTOMER.INTENT_LEVEL=&"));
    EXPECT_TRUE(vw.contains(
        "NEXT_FOLLOW_DATE_END=&TT_POTENTIAL_CUSTOMER.FIRST_TEST_DRIVER=&TT_CUSTOMER_INTENT.IS_TEST_"
        "DRIVE=&TT_SUCCESS.DELIVERY_TAG=&CHECK_SERIES_CAR=&TT_TRACE_VISIT.VIST_TIME_BEGIN=&"));
    EXPECT_TRUE(vw.endsWith("TT_CUSTOMER_INTENT.INTENT_MODEL=&FETCH_FIRST=1000"));
    DealerBrand = S("斯柯达");
    ASSERT_TRUE(engine.QueryProspects(today, today, QString(), QString(), found));
    const QByteArray plain = standIn.requests.last().body;
    EXPECT_TRUE(plain.startsWith("action=QUERY_PCUSTOMER_INFO&TT_POTENTIAL_CUSTOMER.CUSTOMER_NAME=&"));
    EXPECT_TRUE(
        plain.contains("&FLAG=1&TT_POTENTIAL_CUSTOMER.INTENT_LEVEL&TT_POTENTIAL_CUSTOMER.CONSULTANT&"));
    EXPECT_TRUE(plain.contains(
        "NEXT_FOLLOW_DATE_END&TT_POTENTIAL_CUSTOMER.BIRTHDAY_BEGIN&TT_POTENTIAL_CUSTOMER."
        "BIRTHDAY_END&TT_CUSTOMER_INTENT.IS_TEST_DRIVE&TT_CUSTOMER_INTENT.INTENT_SERIES&TT_TRACE_"
        "VISIT.VIST_TIME_BEGIN&"));
    EXPECT_TRUE(plain.endsWith("TT_CUSTOMER_INTENT.INTENT_MODEL&FETCH_FIRST2000"));
}

// For this brand the class comes from the reasons in the intent, and A is looked at before B: with
// both filled in the customer is an A. For 斯柯达 the same demo customer is imported as a B.
TEST_F(OutsideImport, TheShanghaiImportTakesIntentsFirstAndTheFirstReasonForTheClass) {
    DealerBrand = S("上海大众");
    // The intent gives both an A and a B reason: the class is A.
    for (auto& row : standIn.datasets["TT_CUSTOMER_INTENT"])
        for (auto& [name, value] : row)
            if (name == QLatin1String("A_REASON") && row.first().second == QLatin1String("C1001"))
                value = S("一周内");
    ASSERT_TRUE(engine.ImportProspectVw(QString(), QStringLiteral("13900001111"), editor.get()));
    // The customer query is the last request, so the lookup by phone that supplied the customer
    // number is the one before it.
    EXPECT_EQ(standIn.requests[standIn.requests.size() - 2].fields.value("action"),
              QStringLiteral("QUERY_SHOWROOM_RECEPTION_VW"))
        << "the customer found through the reception of the phone";
    EXPECT_EQ(prospect("KHLB || '|' || xxly || '|' || CX || '|' || XH || '|' || PJYQ || '|' || sj || '|' || "
                       "gcyt || '|' || coalesce(FQFK, '-')"),
              S("A|朋友推荐|明锐|明锐 1.4T|关注油耗|否|个人|-"))
        << "a pay-way code of the other brand's table leaves the column alone";
    // Follow-ups are numbered through both sources: the intent's row takes bh 1 and has no way of
    // contact, so fs stays null, and the visit recorded by the consultant follows as bh 2.
    const QString number = prospect("zyh");
    EXPECT_EQ(text(S("select gjnr || '|' || coalesce(fs, '-') || '|' || bh from jxs_gkjdnr where zyh = '%1' "
                     "and bh = 1")
                       .arg(number)),
              S("关注油耗|-|1"))
        << "the intent's row comes first";
    EXPECT_EQ(text(S("select gjnr || '|' || fs || '|' || memo from jxs_gkjdnr where zyh = '%1' and bh = 2")
                       .arg(number)),
              S("到店看车|拜访|有意向"));
}

namespace {

// The import's save through the real socket server, on every backend.
class OutsideImportOnServer : public OverSocket<OnBackend<OutsideImport>> {};
TARVIK_ON_EVERY_BACKEND(OutsideImportOnServer);

} // namespace

// The same rollback as in the test on the local database, but the save crosses the socket and runs
// on each backend, whose own way of failing an insert is chosen by GetParam. The count also rules
// out a second follow-up left beside the old one.
TEST_P(OutsideImportOnServer, AFailingFollowUpInsertLeavesTheProspectAndItsFollowUps) {
    ASSERT_TRUE(engine.ImportProspect(QString(), QStringLiteral("13900001111"), editor.get()));
    const QString number = prospect("zyh");
    exec(S("update jxs_gkjd set khdw = '原来' where zyh = '%1'; update jxs_gkjdnr set gjnr = '旧的' where "
           "zyh = '%1'")
             .arg(number));
    InjectFailure(client().server(), GetParam(), "insert", "jxs_gkjdnr");
    EXPECT_FALSE(engine.ImportProspect(QStringLiteral("C1001"), QStringLiteral("13900001111"), editor.get()));
    EXPECT_EQ(prospect("khdw"), S("原来"));
    EXPECT_EQ(text(S("select gjnr from jxs_gkjdnr where zyh = '%1'").arg(number)), S("旧的"));
    EXPECT_EQ(count(S("select count(*) from jxs_gkjdnr where zyh = '%1'").arg(number)), 1);
}
