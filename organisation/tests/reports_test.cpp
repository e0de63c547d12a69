// The dealer's reports to the manufacturer: competitor monitoring, violation, document-reissue and
// market reports. Save checks in order, numbers drawn on the server (per month, per dealer where
// the kind says so), the lists' filters, what each status allows, and the attachments on a loopback
// FTP server: stored in active mode under a name of their own, removed again when the report is
// not saved, and left alone when unchanged.
#include "core/datam.h"
#include "core/datam2.h"
#include "organisation/jzppjc.h"
#include "organisation/organisationforms.h"
#include "organisation/orgreports.h"
#include "organisation/orgsql.h"
#include "organisation/reportsql.h"
#include "organisation/sczlbb.h"
#include "organisation/wgjbbg.h"
#include "organisation/zdscxxfk.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/loopbackftp.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/statementcheck.h"
#include "testing/testparams.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The tests enter reports through the modal editors, as a user would, and read the result from the
// server's tables. Attachments go to a loopback FTP server that a test creates itself and names to
// the client with useFtp(). Some tests run on the backends over the socket, the others on the
// plain fixture.
class Reports : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    void SetUp() override {
        FormsTest::SetUp();
        for (const char* table : {"jzppjc", "wgjbbg", "sczlbbbg", "zdscxxfk"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        // The datasets are closed so that a list starts without rows or an earlier search; the
        // monitoring search test opens and deletes on such a closed list.
        for (ClientDataSet* ds : {dm2->cds_jzppjc, dm2->cds_wgjbbg, dm2->cds_sczlbb, dm->cds_zdscxxfk})
            ds->Close();
    }
    void TearDown() override {
        // The loopback port must not outlast the test, so the standard FTP port 21 is put back.
        // The check of dm matters because TearDown also runs after a SetUp that failed.
        if (dm) dm->FtpPort = 21;
        FormsTest::TearDown();
    }
    // The attachment server of the test, as the login's settings name it.
    void useFtp(quint16 port) {
        // The password has to match the one given to LoopbackFtpServer. The base folder ends in a
        // slash and is put directly before the file name, which gives urls such as
        // fj/WGJB20261217100000.jpg.
        dm->ServerAddress = QStringLiteral("127.0.0.1");
        dm->FtpPort = port;
        dm->FtpUser = QStringLiteral("dealer");
        dm->FtpPassword = QStringLiteral("pw");
        dm->FtpBaseFolder = QStringLiteral("fj/");
    }
    QString file(const char* name, int bytes = 1200) {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'a'));
        return path;
    }
    // Edit is called just from browsing. A new row that is still being inserted, or one already in
    // editing, keeps its state, so several fields can be put one after another into the same
    // pending row.
    static void put(ClientDataSet* ds, const char* field, const QString& value) {
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QString::fromLatin1(field)).SetAsString(value);
    }
    // A competitor row entered through 新建 and saved.
    void newMonitoring(Tjzppjcf& list, const char* week, const char* brand) {
        // The three fields are the ones the save insists on. The script does not close the editor,
        // since a successful save does that itself.
        dialogs().expectModal(QStringLiteral("jzppjcnrf"), [&](QDialog& d) {
            auto& editor = static_cast<Tjzppjcnrf&>(d);
            put(editor.master(), "zs", S(week));
            put(editor.master(), "jcpp", S(brand));
            put(editor.master(), "hdlx", S("降价促销"));
            dialogs().expectInfo(S("信息保存成功。"));
            editor.SaveAction->run();
        });
        list.NewAction->run();
    }
    QTemporaryDir dir_;
};

using ReportsOnEveryBackend = OnBackend<OverSocket<Reports>>;

} // namespace

// Needs no fixture or rows: the statements are merely prepared, which finds text that one of the
// databases does not accept.
TEST(ReportStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(ReportStatements());
}

// ---------------------------------------------------------------- competitor monitoring

TEST_P(ReportsOnEveryBackend, MonitoringNumbersContinueTheMonthOverAllDealersAndAnEditDrawsNone) {
    // The two rows separate the rules of numbering. 2026120007 belongs to another dealer but to
    // the same month, so the next number is 2026120008. 2026110009 is this dealer's own but from
    // November, so it must not lead to a number ending in 10.
    exec(QStringLiteral("insert into jzppjc (jxsh, zyh, yf) values ('100002', '2026120007', '202612')"));
    exec(QStringLiteral("insert into jzppjc (jxsh, zyh, yf) values ('100001', '2026110009', '202611')"));
    Tjzppjcf list;
    newMonitoring(list, "1", "别克");
    newMonitoring(list, "2", "大众");
    EXPECT_EQ(text(QStringLiteral("select zyh from jzppjc where jcpp = '别克'")),
              QStringLiteral("2026120008"));
    EXPECT_EQ(text(QStringLiteral("select zyh from jzppjc where jcpp = '大众'")),
              QStringLiteral("2026120009"));
    EXPECT_EQ(text(QStringLiteral(
                  "select yf || rq || rtrim(czymc) || rtrim(jxsh) from jzppjc where jcpp = '大众'")),
              S("20261220261217管理员100001"));
    EXPECT_EQ(dm2->cds_jzppjc->RecordCount(), 2) << "a list opened by 新建 holds the rows entered since";
    // An edit keeps its number and its day of entry.
    setToday(QStringLiteral("20270105"));
    // The date was moved to January 2027 before this, so a number or entry day drawn afresh would
    // show at once. The first row is the one entered with the brand 别克.
    dm2->cds_jzppjc->First();
    dialogs().expectModal(QStringLiteral("jzppjcnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tjzppjcnrf&>(d);
        put(editor.master(), "jcpp", S("别克新"));
        dialogs().expectInfo(S("信息保存成功。"));
        editor.SaveAction->run();
    });
    list.OpenAction->run();
    // The number 2026120008 and the day 20261217 are joined here, both from the first save.
    EXPECT_EQ(text(QStringLiteral("select zyh || rq from jzppjc where jcpp = '别克新'")),
              QStringLiteral("202612000820261217"));
    // Two new rows and the seeded one of November make three; a fourth would mean that the edit
    // had been stored as a new row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jzppjc where jxsh = '100001'")), 3);
}

// The server refuses the new row: told in the editor's words, nothing written, the editor open; the
// next save stores it under the number it drew.
TEST_P(ReportsOnEveryBackend, ARefusedMonitoringRowIsToldInItsWordsAndTheEditorStaysOpen) {
    // Set before the editor opens, so that the first insert of the new row is the one refused.
    InjectFailure(client().server(), backend(), "insert", "jzppjc");
    Tjzppjcf list;
    dialogs().expectModal(QStringLiteral("jzppjcnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tjzppjcnrf&>(d);
        put(editor.master(), "zs", S("2"));
        put(editor.master(), "jcpp", S("丰田"));
        put(editor.master(), "hdlx", S("推广活动"));
        // Lenient mode stays off in this test, so the editor's own sentence is the one message
        // provided for.
        dialogs().expectInfo(S("信息保存失败，请重试。"));
        editor.SaveAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(count(QStringLiteral("select count(*) from jzppjc")), 0);
        // Lifted while the editor is open, because the second save has to send the same pending
        // row without the fields being entered again.
        LiftFailure(client().server(), backend(), "insert", "jzppjc");
        dialogs().expectInfo(S("信息保存成功。"));
        editor.SaveAction->run();
        EXPECT_FALSE(editor.isVisible());
    });
    list.NewAction->run();
    // Exactly one row: the refused attempt must not have left a second copy behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jzppjc where jcpp = '丰田'")), 1);
}

// Creates the instances of the TEST_P cases above; the tests below use TEST_F and do not depend on
// it.
TARVIK_ON_EVERY_BACKEND(ReportsOnEveryBackend);

TEST_F(Reports, MonitoringSaveChecksInOrderAndAClosedEditorAsksBeforeDroppingTheRow) {
    struct Case {
        const char *week, *brand, *type, *message;
    };
    // In each case a single field lacks its value, and the message names that field. The brand of
    // two blanks shows that spaces count as empty.
    const Case cases[] = {
        {"", "别克", "新品上市", "请选择第几周．"},
        {"3", "  ", "新品上市", "监测品牌不能为空．"},
        {"3", "别克", "", "请选择竞争品牌的活动类型．"},
    };
    Tjzppjcf list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs().expectModal(QStringLiteral("jzppjcnrf"), [&](QDialog& d) {
            auto& editor = static_cast<Tjzppjcnrf&>(d);
            put(editor.master(), "zs", S(c.week));
            put(editor.master(), "jcpp", S(c.brand));
            put(editor.master(), "hdlx", S(c.type));
            dialogs().expectInfo(S(c.message));
            editor.SaveAction->run();
            // Closing with a pending row asks first. The answer Yes drops it, so the next case
            // starts from a fresh row.
            dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
            editor.reject();
        });
        list.NewAction->run();
        EXPECT_EQ(dm2->cds_jzppjc->RecordCount(), 0) << "Yes dropped the pending row";
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from jzppjc")), 0);
}

TEST_F(Reports, MonitoringSearchAddsOnlyTheTermsThatHoldAValue) {
    // Three rows of the dealer in three months, and one of another dealer that would raise the
    // counts if the search did not keep to the dealer.
    const char* rows[] = {
        "('100001', '2026100001', '202610', '1')", "('100001', '2026110001', '202611', '2')",
        "('100001', '2026120001', '202612', '2')", "('100002', '2026120002', '202612', '2')"};
    for (const char* r : rows)
        exec(QStringLiteral("insert into jzppjc (jxsh, zyh, yf, zs) values %1").arg(QLatin1String(r)));
    struct Case {
        const char *from, *to, *week;
        int rows;
    };
    // An empty month or 所有 means that the term is left out of the search. From 202611 without an
    // end finds November and December, so 2; both limits at 202611 find 1, which shows that they
    // are inclusive; week 2 alone finds 2, as the other dealer's row does not count.
    const Case cases[] = {{"", "", "所有", 3},       {"202611", "", "所有", 2},
                          {"", "202611", "所有", 2}, {"202611", "202611", "所有", 1},
                          {"", "", "2", 2},          {"202610", "", "1", 1}};
    Tjzppjcf list;
    // 打开 and 删除 on a closed list do nothing and say nothing.
    list.OpenAction->run();
    list.DeleteAction->run();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to + " " + c.week);
        list.FromMonth->setValue(QString::fromLatin1(c.from));
        list.ToMonth->setValue(QString::fromLatin1(c.to));
        list.WeekBox->setCurrentText(S(c.week));
        list.SearchAction->run();
        EXPECT_EQ(dm2->cds_jzppjc->RecordCount(), c.rows);
    }
    // The last case left a filter behind. With the terms emptied the list holds the three rows
    // again, so one deletion has to leave two on the server and two in the list.
    list.FromMonth->setValue(QString());
    list.ToMonth->setValue(QString());
    list.WeekBox->setCurrentIndex(0);
    list.SearchAction->run();
    dialogs().expectAnswer(S("提示"), S("确认要删除这份监测周报吗？"), true);
    dialogs().expectInfo(S("该份监测周报删除成功。"));
    list.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jzppjc where jxsh = '100001'")), 2);
    EXPECT_EQ(dm2->cds_jzppjc->RecordCount(), 2);
}

// ---------------------------------------------------------------- violation reports

TEST_F(Reports, AViolationReportIsNumberedStoredWithItsAttachmentAndConfirmedOnlyOnceSaved) {
    // It listens on a port of its own, which useFtp passes on to the client's settings.
    LoopbackFtpServer server("pw");
    useFtp(server.port());
    Twgjbbgf list;
    const QString local = file("证据.v1/照片.jpg");
    // The folder's name has a dot too. The extension has to come from the file's name, so the
    // stored name must end in .jpg and not in something taken from the folder.
    QDir().mkpath(dir_.filePath(S("证据.v1")));
    QFile(local).open(QIODevice::WriteOnly);
    QFile f(local);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(2000, 'j'));
    f.close();
    dialogs().expectModal(QStringLiteral("wgjbbgnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Twgjbbgnrf&>(d);
        // Refusals in their order.
        dialogs().expectInfo(S("被举报方名称不能为空。"));
        // Both fields are still empty, yet just the name is complained about. Once it is filled
        // the same action reaches the description, which shows the order of the checks.
        editor.SaveAction->run();
        put(editor.master(), "bjhjxsjc", S("某汽车商行"));
        dialogs().expectInfo(S("事件描述不能为空。"));
        editor.SaveAction->run();
        put(editor.master(), "ms", S("跨区域低价销售"));
        // 确认 before the first save is refused: the report has no number yet.
        dialogs().expectInfo(S("请先保存该举报报告。"));
        editor.ConfirmAction->run();
        dialogs().expectOpenFile(local);
        editor.Attachment->choose();
        dialogs().expectInfo(S("信息保存成功。"));
        editor.SaveAction->run();
        // The editor stays open after this save, since confirming is a separate step that needs
        // the number just drawn.
        EXPECT_FALSE(editor.SaveAction->isEnabled()) << "saved once";
        EXPECT_EQ(editor.StatusEdit->text(), S("未确认"));
        dialogs().expectInfo(S("信息确认成功。"));
        editor.ConfirmAction->run();
    });
    list.NewAction->run();
    // The text joins the number 2026120001, the status 2, the confirming operator 管理员 and the day
    // 20261217.
    EXPECT_EQ(text(QStringLiteral("select zyh || zt || rtrim(qrr) || qrrq from wgjbbg")),
              S("20261200012管理员20261217"));
    // The stored name is made of the base folder, the letters WGJB, the time 20261217100000 down
    // to the second, and the extension of the chosen file.
    EXPECT_EQ(text(QStringLiteral("select url from wgjbbg")), QStringLiteral("fj/WGJB20261217100000.jpg"));
    // The transfer has to be finished on the server's side before its list of uploads is read.
    server.wait();
    ASSERT_EQ(server.uploads().size(), 1);
    EXPECT_EQ(server.uploads().first().mode, QStringLiteral("active"));
    EXPECT_EQ(server.uploads().first().bytes.size(), 2000);
    // A confirmed report opens without 保存; the approval labels follow the failed level.
    exec(QStringLiteral("update wgjbbg set zt = '4', zxjlspjg = '2'"));
    // The row was changed directly on the server, so the list is searched again before the report
    // is opened.
    list.SearchAction->run();
    dialogs().expectModal(QStringLiteral("wgjbbgnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Twgjbbgnrf&>(d);
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        // Status '4' alone does not name the level; with zxjlspjg at '2' the label tells that the
        // centre manager's approval failed.
        EXPECT_EQ(editor.StatusEdit->text(), S("中心经理审批未通过"));
        editor.reject();
    });
    list.OpenAction->run();
}

TEST_F(Reports, AFailedSaveRemovesItsUploadAndSameSecondUploadsNeverShareAName) {
    // The server starts with a file under the very name this second would give. The upload has to
    // move aside to a name ending in _1, or it would overwrite the other report's document.
    LoopbackFtpServer server("pw", {{"fj/WGJB20261217100000.doc", "another report's"}});
    useFtp(server.port());
    const QString local = file("举报.doc");
    // The attachment goes up before the row is inserted, so a failing insert leaves an uploaded
    // file that the editor must remove again.
    InjectFailure(client().server(), backend(), "insert", "wgjbbg");
    Twgjbbgf list;
    dialogs().expectModal(QStringLiteral("wgjbbgnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Twgjbbgnrf&>(d);
        put(editor.master(), "bjhjxsjc", S("某商行"));
        put(editor.master(), "ms", S("描述"));
        dialogs().expectOpenFile(local);
        editor.Attachment->choose();
        dialogs().expectInfo(S("信息保存失败，请重试。"));
        editor.SaveAction->run();
        EXPECT_TRUE(editor.SaveAction->isEnabled());
        EXPECT_TRUE(OrgText(editor.master(), "url").isEmpty()) << "the row does not name a removed file";
        dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
        editor.reject();
    });
    list.NewAction->run();
    server.wait();
    ASSERT_EQ(server.uploads().size(), 1);
    // uploads() keeps a record of what was received, even after a deletion, while files() holds
    // what is there now. The name is therefore looked up in the one and must be missing from the
    // other.
    EXPECT_EQ(server.uploads().first().name, QByteArray("fj/WGJB20261217100000_1.doc"))
        << "the taken name is kept";
    EXPECT_FALSE(server.files().contains("fj/WGJB20261217100000_1.doc")) << "the upload went again";
    // The contents are compared as well, since a file that had been overwritten would still be
    // found by its name.
    EXPECT_EQ(server.files().value("fj/WGJB20261217100000.doc"), QByteArray("another report's"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from wgjbbg")), 0);
}

// The reissue and the market report refused by the server: told in the editor's words, their upload
// removed again and the row naming the file it named before, the editor open; the next save stores the
// report with the file uploaded anew.
TEST_F(Reports, AReissueOrMarketReportTheServerRefusesRemovesItsUploadAndKeepsTheEditorOpen) {
    LoopbackFtpServer server("pw");
    useFtp(server.port());
    const QString local = file("补办.doc");
    // The market report already names a stored file, so a refused save has an earlier url to go
    // back to; the new reissue report has none.
    exec(QStringLiteral("insert into zdscxxfk (jxsh, bgh, tbrq, zt, xxztc, xxlb, xxly, url) values "
                        "('100001', '2026120001', '20261201', '1', '宏观政策', '价格', '报纸', "
                        "'fj/WGJB20261201080000.pdf')"));
    // The server refuses the first save, then takes the second; between them the editor is checked.
    const auto refusedThenSaved = [&](DocumentForm& editor, ReportAttachment* attachment, FormAction* save,
                                      const char* event, const char* table, const QString& urlBefore) {
        // One server serves both reports, so the uploads are counted from where they stand. The
        // reissue goes from 0 to 2, one refused and one kept, and the market report from 2 to 4.
        const qsizetype before = server.uploads().size();
        // The path is written into the box directly, so no file dialog has to be expected.
        attachment->box()->setText(local);
        InjectFailure(client().server(), backend(), event, table);
        // The server's own message or the dataset's reconcile form may come first.
        dialogs().setLenient(true);
        dialogs().setLenientModals(true);
        save->run();
        dialogs().setLenient(false);
        dialogs().setLenientModals(false);
        EXPECT_EQ(dialogs().texts().last(), S("信息保存失败，请重试。"));
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(save->isEnabled());
        // The row must again hold what it held before the attempt: an empty url for the reissue,
        // and the earlier PDF for the market report.
        EXPECT_EQ(OrgText(editor.master(), "url"), urlBefore);
        server.wait();
        ASSERT_EQ(server.uploads().size(), before + 1);
        EXPECT_FALSE(server.files().contains(server.uploads().last().name)) << "the upload went again";
        // From here the same editor saves again. The box still holds the local path, so the file
        // is sent a second time, under the name that the row finally keeps.
        LiftFailure(client().server(), backend(), event, table);
        dialogs().expectInfo(S("信息保存成功。"));
        save->run();
        server.wait();
        ASSERT_EQ(server.uploads().size(), before + 2);
        EXPECT_TRUE(server.files().contains(server.uploads().last().name));
        EXPECT_EQ(OrgText(editor.master(), "url"), QString::fromLatin1(server.uploads().last().name));
    };
    Tsczlbbf reissues;
    dialogs().expectModal(QStringLiteral("sczlbbnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tsczlbbnrf&>(d);
        put(editor.master(), "bbnr", S("合格证"));
        put(editor.master(), "bbyy", S("丢失"));
        put(editor.master(), "dph", QStringLiteral("LSVAB1234"));
        // A new report reaches the server as an insert and the stored market report as an update,
        // so the failure has to be set on the matching statement.
        refusedThenSaved(editor, editor.Attachment, editor.SaveAction, "insert", "sczlbbbg", QString());
    });
    reissues.NewAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from sczlbbbg where url like 'fj/SCZL%'")), 1);
    Tzdscxxfk_f markets;
    // The market report is on the server already and has to be fetched by a search before it can
    // be opened.
    markets.SearchAction->run();
    dialogs().expectModal(QStringLiteral("zdscbg_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tzdscbg_f&>(d);
        refusedThenSaved(editor, editor.Attachment, editor.SaveAction, "update", "zdscxxfk",
                         QStringLiteral("fj/WGJB20261201080000.pdf"));
        EXPECT_FALSE(editor.SaveAction->isEnabled()) << "saved, the editor stays open without 保存";
        editor.reject();
    });
    markets.OpenAction->run();
    // The day in the name is now 20261217, so the row names the new upload and no longer the file
    // of 1 December.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zdscxxfk where url like 'fj/WGJB20261217%'")), 1);
}

TEST_F(Reports, AnAttachmentThatCannotGoStopsTheSaveBeforeAnythingIsWritten) {
    // Listening for a moment makes the system hand out a free port. Once it is closed nobody
    // answers there, so a connection to it fails quickly and without any real host.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 nobody = closed.serverPort();
    closed.close();
    struct Case {
        const char* path; // "" a file that exists
        quint16 port;
        const char *caption, *message;
    };
    const QString local = file("a.txt");
    // Both cases use the dead port. The first still gets the message about the missing file, so
    // the path is checked before a connection is tried; the second has a real file and fails on
    // the network.
    const Case cases[] = {
        {"/nowhere/没有.doc", nobody, "警告", "找不到指定的附件，请检查路径！"},
        {"", nobody, "警告", "附件上传失败，请检查网络是否畅通！"},
    };
    Twgjbbgf list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        useFtp(c.port);
        dialogs().expectModal(QStringLiteral("wgjbbgnrf"), [&](QDialog& d) {
            auto& editor = static_cast<Twgjbbgnrf&>(d);
            put(editor.master(), "bjhjxsjc", S("某商行"));
            put(editor.master(), "ms", S("描述"));
            editor.Attachment->box()->setText(*c.path ? S(c.path) : local);
            dialogs().expect(S(c.caption), S(c.message));
            editor.SaveAction->run();
            // The attachment goes first and the number is drawn after it, so a failed transfer
            // does not use up a number.
            EXPECT_TRUE(OrgText(editor.master(), "zyh").isEmpty()) << "no number drawn";
            dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
            editor.reject();
        });
        list.NewAction->run();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from wgjbbg")), 0);
}

// ---------------------------------------------------------------- document reissue reports

TEST_F(Reports, AReissueReportIsDeletableAndSavableOnlyUntilProcessedAndAcceptedOnlyAtTwo) {
    Tsczlbbf list;
    dialogs().expectModal(QStringLiteral("sczlbbnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tsczlbbnrf&>(d);
        EXPECT_FALSE(editor.AcceptAction->isEnabled());
        // Each step saves first, gets the message for its field and then fills it. As the later
        // fields are still empty at that moment, the messages also show the order of the checks.
        const struct {
            const char *field, *value, *message;
        } steps[] = {{"bbnr", "合格证", "补办内容不能为空。"},
                     {"bbyy", "丢失", "补办原因不能为空。"},
                     {"dph", "LSVAB1234", "底盘号不能为空。"}};
        for (const auto& s : steps) {
            dialogs().expectInfo(S(s.message));
            editor.SaveAction->run();
            put(editor.master(), s.field, S(s.value));
        }
        dialogs().expectInfo(S("信息保存成功。"));
        editor.SaveAction->run();
    });
    list.NewAction->run();
    // The text joins the number 2026120001, the status 1 and the entry day 20261217.
    EXPECT_EQ(text(QStringLiteral("select zyh || zt || rq from sczlbbbg")),
              QStringLiteral("2026120001120261217"));
    struct Case {
        const char* status;
        bool save, accept, deletable;
        const char* shown;
    };
    // Saving and deleting are allowed at 0 and 1, accepting just at 2, and nothing at 3. A report
    // with status 0 shows an empty text in the list, not the digit.
    const Case cases[] = {{"0", true, false, true, ""},
                          {"1", true, false, true, "未处理"},
                          {"2", false, true, false, "已处理通过"},
                          {"3", false, false, false, "已验收"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The status is set behind the client's back, so the search that follows is needed to
        // bring it into the list. cljg at '1' is what makes status 2 read as passed.
        exec(QStringLiteral("update sczlbbbg set zt = '%1', cljg = '1'").arg(QLatin1String(c.status)));
        list.SearchAction->run();
        ASSERT_EQ(dm2->cds_sczlbb->RecordCount(), 1);
        EXPECT_EQ(dm2->cds_sczlbb->FieldByName(QStringLiteral("zt")).DisplayText(), S(c.shown));
        dialogs().expectModal(QStringLiteral("sczlbbnrf"), [&](QDialog& d) {
            auto& editor = static_cast<Tsczlbbnrf&>(d);
            EXPECT_EQ(editor.SaveAction->isEnabled(), c.save);
            EXPECT_EQ(editor.AcceptAction->isEnabled(), c.accept);
            editor.reject();
        });
        list.OpenAction->run();
        // Just the refusals are tried in the loop. A deletion that succeeds would take away the
        // single row the later cases need.
        if (!c.deletable) {
            dialogs().expectInfo(S("改申请报告已经受理不能删除。"));
            list.DeleteAction->run();
        }
    }
    // The loop ended at status 3, where accepting is not possible, so the report is put back to 2.
    exec(QStringLiteral("update sczlbbbg set zt = '2'"));
    list.SearchAction->run();
    dialogs().expectModal(QStringLiteral("sczlbbnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tsczlbbnrf&>(d);
        dialogs().expectAnswer(S("提示"), S("确认要对该补办资料进行验收吗？"), true);
        dialogs().expectInfo(S("补办资料验收成功。"));
        editor.AcceptAction->run();
    });
    list.OpenAction->run();
    // Accepting writes status 3, the operator and the day in one step.
    EXPECT_EQ(text(QStringLiteral("select zt || rtrim(ysr) || ysrq from sczlbbbg")), S("3管理员20261217"));
    // Back to 1, because an accepted report can no longer be deleted.
    exec(QStringLiteral("update sczlbbbg set zt = '1'"));
    list.SearchAction->run();
    dialogs().expectAnswer(S("提示"), S("确认要删除该补办报告吗？"), true);
    dialogs().expectInfo(S("该份补办报告删除成功。"));
    list.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from sczlbbbg")), 0);
}

// ---------------------------------------------------------------- market reports

TEST_F(Reports, MarketReportsAreCountedPerDealerListedByWholeMonthsAndDeletedUntilReviewed) {
    // Another dealer already has number 2026120005 in this month. The new report must still get
    // 2026120001, because market reports are counted per dealer, unlike the monitoring numbers.
    exec(QStringLiteral(
        "insert into zdscxxfk (jxsh, bgh, tbrq, zt) values ('100002', '2026120005', '20261201', '1')"));
    Tzdscxxfk_f list;
    dialogs().expectModal(QStringLiteral("zdscbg_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tzdscbg_f&>(d);
        EXPECT_TRUE(editor.StatusLabel->text().isEmpty());
        // As in the reissue test, a refused save comes before each value is filled in, which shows
        // the order of the three checks.
        const struct {
            const char *field, *value, *message;
        } steps[] = {{"xxztc", "宏观政策", "提报主题不能为空。"},
                     {"xxlb", "价格", "信息类别不能为空。"},
                     {"xxly", "报纸", "信息来源不能为空。"}};
        for (const auto& s : steps) {
            dialogs().expectInfo(S(s.message));
            editor.SaveAction->run();
            put(editor.master(), s.field, S(s.value));
        }
        dialogs().expectInfo(S("信息保存成功。"));
        editor.SaveAction->run();
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        // The editor stays open after saving, so the script has to close it.
        editor.reject();
    });
    list.NewAction->run();
    EXPECT_EQ(text(QStringLiteral("select bgh || zt from zdscxxfk where jxsh = '100001'")),
              QStringLiteral("20261200011"));
    // The dates lie on the edges of the range searched next: 1 January and 31 March belong to it
    // and 1 April does not. The statuses 2 and 3 then serve as the deletable and the refused
    // report.
    exec(QStringLiteral(
        "insert into zdscxxfk (jxsh, bgh, tbrq, zt) values ('100001', '2014010001', '20140101', '2'), "
        "('100001', '2014030001', '20140331', '3'), ('100001', '2014040001', '20140401', '4')"));
    list.FromMonth->setValue(QStringLiteral("201401"));
    list.ToMonth->setValue(QStringLiteral("201403"));
    list.SearchAction->run();
    EXPECT_EQ(dm->cds_zdscxxfk->RecordCount(), 2) << "1 January to 31 March";
    // Status 3 counts as reviewed, so the deletion is refused without a question. The report of
    // January has status 2 and can still go after a Yes.
    ASSERT_TRUE(dm->cds_zdscxxfk->Locate(QStringLiteral("bgh"), QStringLiteral("2014030001"), {}));
    dialogs().expectInfo(S("该计划已经审核，不能删除。"));
    list.DeleteAction->run();
    ASSERT_TRUE(dm->cds_zdscxxfk->Locate(QStringLiteral("bgh"), QStringLiteral("2014010001"), {}));
    dialogs().expectAnswer(S("提示"), S("确认要删除吗？"), true);
    dialogs().expectInfo(S("删除成功。"));
    list.DeleteAction->run();
    // The report entered above and the three inserted rows make four, less the one deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zdscxxfk where jxsh = '100001'")), 3);
}

TEST_F(Reports, AMarketReportKeepsItsUnchangedStoredAttachmentAndIsConfirmedOnce) {
    LoopbackFtpServer server("pw");
    useFtp(server.port());
    // The url names a file that exists neither locally nor on the loopback server. Saving can
    // therefore succeed just when an unchanged attachment is recognised and left alone.
    exec(QStringLiteral("insert into zdscxxfk (jxsh, bgh, tbrq, zt, xxztc, xxlb, xxly, url) values "
                        "('100001', '2026120001', '20261201', '1', '宏观政策', '价格', '报纸', "
                        "'fj/WGJB20261201080000.pdf')"));
    Tzdscxxfk_f list;
    list.SearchAction->run();
    dialogs().expectModal(QStringLiteral("zdscbg_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tzdscbg_f&>(d);
        EXPECT_EQ(editor.Attachment->box()->text(), QStringLiteral("fj/WGJB20261201080000.pdf"));
        EXPECT_EQ(editor.StatusLabel->text(), S("未确认"));
        // Another field is changed, so that there is something to save while the box still holds
        // the stored url.
        put(editor.master(), "tbrdh", QStringLiteral("0571-8888"));
        dialogs().expectInfo(S("信息保存成功。"));
        editor.SaveAction->run();
        dialogs().expectInfo(S("信息确认成功。"));
        // Confirming follows in the same opening, after the save, and moves the status from 1 to
        // 2.
        editor.ConfirmAction->run();
    });
    list.OpenAction->run();
    // The url is the old one, followed by the telephone number 0571-8888 and the status 2.
    EXPECT_EQ(text(QStringLiteral("select url || tbrdh || zt from zdscxxfk")),
              QStringLiteral("fj/WGJB20261201080000.pdf0571-88882"));
    EXPECT_TRUE(server.uploads().isEmpty());
    // The list is not searched again before this second opening, so the confirmed status must have
    // reached the client's own row too. It now blocks both saving and confirming.
    dialogs().expectModal(QStringLiteral("zdscbg_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tzdscbg_f&>(d);
        EXPECT_EQ(editor.StatusLabel->text(), S("已确认"));
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        EXPECT_FALSE(editor.ConfirmAction->isEnabled());
        editor.reject();
    });
    list.OpenAction->run();
}
