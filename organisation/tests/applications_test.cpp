// The secondary-outlet applications: the status filter, a new application numbered on the server with
// its archive (a ".rar" of any case up to 804,800 bytes) uploaded in passive mode under the "fgs" tag,
// no second upload after a refused save, a failed transfer writing nothing, the review begun closing
// the application to changes, the series picker of sales company "X01" and the review pages.
#include "core/datam.h"
#include "core/pub.h"
#include "organisation/fgs.h"
#include "organisation/fgssq.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "organisation/tests/orgtestfiles.h"
#include "platform/data/clientdataset.h"
#include "platform/devices/loopbackftp.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class Applications : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Three applications of dealer 100001 in states 1, 2 and 8, and one of dealer 100002. The
        // foreign one is also in state 8, so a search that forgot the dealer would show it both
        // under "所有" and under "总经理已审批". Only 2026110003 carries values of the fifth review.
        exec(QStringLiteral("delete from fgssqml"));
        exec(QStringLiteral("insert into fgssqml (jxsh, zyh, fgsmc, zt, shr5, shrq5, shyj5) values "
                            "('100001', '2026110001', '甲网点', '1', null, null, null), "
                            "('100001', '2026110002', '乙网点', '2', null, null, null), "
                            "('100001', '2026110003', '丙网点', '8', '钱部长', '20261120', '同意'), "
                            "('100002', '2026110004', '别家', '8', null, null, null)"));
    }
    void TearDown() override {
        // The tests point the shared dm at another port, so it is put back before the base class
        // tears down. The check covers a setup that ended without dm.
        if (dm) dm->FtpPort = 21;
        FormsTest::TearDown();
    }
    void registerForms(FormRegistry& r) override {
        // RegisterOrganisationForms takes no registry, so the one to fill has to be set first.
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    void useFtp(LoopbackFtpServer& server) {
        dm->ServerAddress = QStringLiteral("127.0.0.1");
        dm->FtpPort = server.port();
        dm->FtpUser = QStringLiteral("dealer");
        dm->FtpPassword = QStringLiteral("pw");
        dm->FtpBaseFolder = QStringLiteral("fj/");
    }
    // Leaves the cursor at the end, so a test that needs a current row has to locate it again.
    static QStringList numbers(ClientDataSet* ds) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << OrgText(ds, "zyh");
        return out;
    }
    // The script is registered before the action runs, because the action does not return until
    // the modal editor is done. The cast relies on the dialog name: only an editor named
    // "fgssqnrf" may be expected here.
    void inEditor(FormAction* action, const std::function<void(Tfgssqnrf&)>& script) {
        dialogs().expectModal(QStringLiteral("fgssqnrf"),
                              [&](QDialog& d) { script(static_cast<Tfgssqnrf&>(d)); });
        action->run();
    }
    // Reads one column of one application straight from the database, so a test sees what was
    // stored and not what the list still holds.
    QString application(const char* column, const char* zyh) {
        return text(QStringLiteral("select %1 from fgssqml where zyh = '%2'")
                        .arg(QLatin1String(column), QLatin1String(zyh)));
    }
    QTemporaryDir dir;
};

using ApplicationFault = OnBackend<OverSocket<Applications>>;

} // namespace

TEST_F(Applications, TheStatusBoxFiltersTheDealersApplications) {
    Tfgssqf list;
    EXPECT_FALSE(list.cds_fgssqml->Active()) << "empty until the first search";
    const struct {
        const char* status;
        QStringList expected;
    } cases[] = {
        {"所有", {"2026110001", "2026110002", "2026110003"}},
        {"总经理已审批", {"2026110003"}},
        {"商务代表已审核", {"2026110002"}},
        {"市场总监已审核", {}},
    };
    // The same list is searched four times, so each search must also replace the rows of the one
    // before: three rows, then one, one and none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        list.StatusBox->setCurrentText(S(c.status));
        list.SearchAction->run();
        // The order of the list is not part of this test; sorting makes the comparison independent
        // of it.
        QStringList got = numbers(list.cds_fgssqml);
        got.sort();
        EXPECT_EQ(got, c.expected);
    }
}

// The archive's checks in order, then the upload: the stand-in gets one passive upload under
// base folder + "fgs" + the server's fourteen digits + ".RAR".
TEST_F(Applications, ANewApplicationIsNumberedAndItsArchiveChecked) {
    LoopbackFtpServer server("pw");
    useFtp(server);
    // The fixed clock makes the derived values predictable: request date 20261217, number prefix
    // 202612 and archive stamp 20261217090807.
    client().server().clock().set(QDateTime(QDate(2026, 12, 17), QTime(9, 8, 7)));
    const struct {
        const char* name; // "" the path typed does not exist
        qint64 size;
        const char* caption;
        const char* message; // "" saved
    } cases[] = {
        {"", 10, "警告", "找不到指定的附件，请检查路径！"},
        {"a.zip", 10, "提示", "上传的文件格式必须为rar，请核对。"},
        {"b.rar.txt", 10, "提示", "上传的文件格式必须为rar，请核对。"},
        {"c.rar", 804801, "警告信息", "文件大于800K，请处理后再上传！             "},
        {"d.RAR", 804800, "提示", "信息保存成功。 "},
    };
    Tfgssqf list;
    inEditor(list.NewAction, [&](Tfgssqnrf& editor) {
        ClientDataSet* ds = list.cds_fgssqml;
        EXPECT_EQ(OrgText(ds, "sqr"), OperatorName);
        EXPECT_EQ(OrgText(ds, "xsgsdm"), QStringLiteral("X01"));
        EXPECT_EQ(OrgText(ds, "fxc"), S("华东大区"));
        EXPECT_EQ(OrgText(ds, "swdb"), S("杭州办事处"));
        EXPECT_EQ(OrgText(ds, "jxsjc"), DealerShortName.trimmed());
        EXPECT_EQ(OrgText(ds, "sqrq"), QStringLiteral("20261217"));
        EXPECT_EQ(OrgText(ds, "sfdlzt"), QStringLiteral("0"));
        // The outlet name is still empty, and this is the message that comes although the
        // attachment is not filled in either, so the name is checked first.
        dialogs().expect(S("提示"), S("请输入二级网点名称。"));
        editor.SaveAction->run();
        ds->FieldByName(QStringLiteral("fgsmc")).SetAsString(S("新网点"));
        // All cases run in one editor, so a refused save must leave it ready for the next try.
        // "b.rar.txt" shows that only the last extension counts, and 804801 against 804800 bytes
        // that the limit itself is still allowed.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            editor.AttachmentBox->setText(*c.name ? WriteSizedFile(dir, S(c.name), "Rar!", c.size)
                                                  : dir.filePath(QStringLiteral("missing.rar")));
            // The dialog is announced before the save that shows it; nothing pending afterwards
            // proves that it did appear.
            dialogs().expect(S(c.caption), S(c.message));
            editor.SaveAction->run();
            EXPECT_EQ(dialogs().pending(), 0);
        }
    });
    // Five saves with an attachment, one upload: the four refused by the checks never got as far
    // as the transfer.
    ASSERT_EQ(server.uploads().size(), 1);
    EXPECT_EQ(server.uploads().first().mode, QStringLiteral("passive"));
    EXPECT_EQ(server.uploads().first().bytes.size(), 804800);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fgssqml where fgsmc = '新网点'")), 1);
    const QString zyh = text(QStringLiteral("select zyh from fgssqml where fgsmc = '新网点'"));
    // The number is ten characters long, the year and month followed by four more; only the prefix
    // and the length are checked.
    EXPECT_TRUE(zyh.startsWith(QStringLiteral("202612"))) << zyh.toStdString();
    EXPECT_EQ(zyh.size(), 10);
    // Built as "fj/" + "fgs" + "20261217090807" + ".RAR"; the extension keeps the case of the
    // chosen file "d.RAR".
    EXPECT_EQ(text(QStringLiteral("select url from fgssqml where fgsmc = '新网点'")),
              QStringLiteral("fj/fgs20261217090807.RAR"));
    EXPECT_EQ(text(QStringLiteral("select zt from fgssqml where fgsmc = '新网点'")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("select jxsh from fgssqml where fgsmc = '新网点'")), DealerCode);
}

// An archive stored in the same second by another save keeps its file: the new one takes "_1".
TEST_F(Applications, AnArchiveNeverReplacesAnotherOne) {
    LoopbackFtpServer server("pw", {{QByteArray("fj/fgs20261217090807.rar"), QByteArray("other")}});
    useFtp(server);
    client().server().clock().set(QDateTime(QDate(2026, 12, 17), QTime(9, 8, 7)));
    Tfgssqf list;
    inEditor(list.NewAction, [&](Tfgssqnrf& editor) {
        list.cds_fgssqml->FieldByName(QStringLiteral("fgsmc")).SetAsString(S("同秒网点"));
        editor.AttachmentBox->setText(WriteSizedFile(dir, QStringLiteral("g.rar"), "Rar!", 300));
        dialogs().expect(S("提示"), S("信息保存成功。 "));
        editor.SaveAction->run();
    });
    EXPECT_EQ(text(QStringLiteral("select url from fgssqml where fgsmc = '同秒网点'")),
              QStringLiteral("fj/fgs20261217090807_1.rar"));
    // The url alone would not show an overwrite, so the bytes of the older file are compared too.
    EXPECT_EQ(server.files().value("fj/fgs20261217090807.rar"), QByteArray("other"));
}

// A refused save after the upload: the next save sends the archive no second time and keeps its name.
// A failed transfer writes nothing, and the next save tries the transfer again.
TEST_F(Applications, RetriesUploadOnlyWhatWasNotSent) {
    LoopbackFtpServer server("pw");
    useFtp(server);
    const QString archive = WriteSizedFile(dir, QStringLiteral("e.rar"), "Rar!", 5000);
    Tfgssqf list;
    inEditor(list.NewAction, [&](Tfgssqnrf& editor) {
        list.cds_fgssqml->FieldByName(QStringLiteral("fgsmc")).SetAsString(S("重试网点"));
        editor.AttachmentBox->setText(archive);
        // Here the server is reachable and only the transfer fails, which gives a different
        // message from the failed connection tested further down.
        server.setFailTransfers(true);
        dialogs().expect(S("警告"), S("附件上传失败，请检查网络是否畅通！"));
        editor.SaveAction->run();
        EXPECT_EQ(count(QStringLiteral("select count(*) from fgssqml where fgsmc = '重试网点'")), 0);
        server.setFailTransfers(false);
        // The transfer works again but the insert is made to fail, so this save ends with the
        // archive on the server and no row in the table.
        InjectFailure(client().server(), TestBackend::Sqlite, "insert", "fgssqml");
        // The save may show further dialogs whose text is not fixed here, so unannounced ones are
        // let through for this one save and only the last is checked.
        dialogs().setLenient(true);
        editor.SaveAction->run();
        dialogs().setLenient(false);
        EXPECT_EQ(dialogs().texts().back(), S("信息保存失败。  "));
        ASSERT_EQ(server.uploads().size(), 1) << "the transfer was tried again";
        // The name is taken from the row after the refused save, to be compared with what the
        // third save stores.
        const QString url = OrgText(list.cds_fgssqml, "url");
        LiftFailure(client().server(), TestBackend::Sqlite, "insert", "fgssqml");
        dialogs().expect(S("提示"), S("信息保存成功。 "));
        editor.SaveAction->run();
        EXPECT_EQ(server.uploads().size(), 1) << "no second upload";
        // The application's number is read only now because the server assigns it during the save;
        // the stored url must be the one from the refused attempt.
        EXPECT_EQ(application("url", OrgText(list.cds_fgssqml, "zyh").toLatin1().constData()), url);
    });
}

// Through the socket server, an unreachable attachment server writes no application.
TEST_P(ApplicationFault, AFailedConnectionWritesNoRow) {
    dm->ServerAddress = QStringLiteral("127.0.0.1");
    dm->FtpPort = 1; // nothing listens there
    Tfgssqf list;
    inEditor(list.NewAction, [&](Tfgssqnrf& editor) {
        list.cds_fgssqml->FieldByName(QStringLiteral("fgsmc")).SetAsString(S("断网网点"));
        editor.AttachmentBox->setText(WriteSizedFile(dir, QStringLiteral("f.rar"), "Rar!", 100));
        dialogs().expect(S("提示"), S("连接ftp服务器失败，请检查网络。"));
        editor.SaveAction->run();
        // The failed save leaves the typed values in the row, so closing the editor asks about
        // giving them up; the answer is yes.
        dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
        editor.reject();
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from fgssqml where fgsmc = '断网网点'")), 0);
}
// Parameterised tests run only once they are instantiated, which this does for each backend.
TARVIK_ON_EVERY_BACKEND(ApplicationFault);

// Compares an application in state 8 with one in state 1: the first opens with saving disabled and
// no series button, the second with both available. Deleting is then tried on the one in state 8,
// to show that the review does not stand in its way.
TEST_F(Applications, AReviewedApplicationCannotChangeButCanBeDeleted) {
    Tfgssqf list;
    list.SearchAction->run();
    ASSERT_TRUE(list.cds_fgssqml->Locate(QStringLiteral("zyh"), QStringLiteral("2026110003"), {}));
    inEditor(list.OpenAction, [&](Tfgssqnrf& editor) {
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        // isHidden tells whether the button itself was hidden, whatever the state of the windows
        // around it.
        EXPECT_TRUE(editor.SeriesButton->isHidden());
        // Pages count from zero, so index 4 is the fifth review, whose fields end in 5; the
        // expected name and date are those seeded in SetUp.
        editor.ReviewPages->setCurrentIndex(4);
        EXPECT_EQ(editor.ReviewPages->tabText(4), S("市场网络部部长"));
        EXPECT_EQ(ControlText(editor.control(QStringLiteral("shr5"))).trimmed(), S("钱部长"));
        EXPECT_EQ(ControlText(editor.control(QStringLiteral("shrq5"))).trimmed(), QStringLiteral("20261120"));
        editor.reject();
    });
    ASSERT_TRUE(list.cds_fgssqml->Locate(QStringLiteral("zyh"), QStringLiteral("2026110001"), {}));
    inEditor(list.OpenAction, [&](Tfgssqnrf& editor) {
        EXPECT_TRUE(editor.SaveAction->isEnabled());
        EXPECT_FALSE(editor.SeriesButton->isHidden());
        editor.reject();
    });
    ASSERT_TRUE(list.cds_fgssqml->Locate(QStringLiteral("zyh"), QStringLiteral("2026110003"), {}));
    // Answering no brings no success message and must keep the row, since the second attempt
    // deletes the same one.
    dialogs().expectAnswer(S("提示"), S(" 确认要删除该申请报告？  "), false);
    list.DeleteAction->run();
    dialogs().expectAnswer(S("提示"), S(" 确认要删除该申请报告？  "), true);
    dialogs().expect(S("提示"), S(" 该申请报告删除成功。 "));
    list.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fgssqml where zyh = '2026110003'")), 0);
}

// The picker offers the authorised series of the price list once each, all ticked; a double-click on
// the tick toggles it; 添加 joins the ticked ones without a trailing comma.
TEST_F(Applications, ThePickerJoinsTheTickedSeriesOfSalesCompanyX01) {
    // Switches off the price rows already in the database, so only the ones inserted next can be
    // offered. T1 and T5 both give "A型" and must appear once; an empty or null fl leaves just the
    // name, as in B and C. D is left out through its sqcx "Q9" and E through its zt '0'.
    exec(QStringLiteral("update pzjg set zt = '0'"));
    exec(QStringLiteral(
        "insert into pzjg (wlh, cxms, fl, sqcx, zt) values ('T1', 'A', '型', 'S5', '1'), "
        "('T2', 'B', '', 'E3', '1'), ('T3', 'C', null, 'E3', '1'), ('T4', 'D', '', 'Q9', '1'), "
        "('T5', 'A', '型', 'S5', '1'), ('T6', 'E', '', 'S5', '0')"));
    Tfgssqf list;
    inEditor(list.NewAction, [&](Tfgssqnrf& editor) {
        // Opens the picker from the series button and runs the script in it. The optional message
        // is announced after the picker and before the click, since it comes while the picker is
        // being shown.
        const auto pick = [&](const std::function<void(Tfgssqnrcxf&)>& script,
                              const char* message = nullptr) {
            dialogs().expectModal(QStringLiteral("fgssqnrcxf"),
                                  [&](QDialog& d) { script(static_cast<Tfgssqnrcxf&>(d)); });
            if (message) dialogs().expect(S("提示"), S(message)); // as it is shown
            editor.SeriesButton->click();
        };
        pick([&](Tfgssqnrcxf& picker) {
            QStringList shown;
            for (picker.cds_sqcx->First(); !picker.cds_sqcx->Eof(); picker.cds_sqcx->Next())
                shown << picker.cds_sqcx->FieldByName(QStringLiteral("sqcx")).AsString() + QLatin1Char(':') +
                             picker.cds_sqcx->FieldByName(QStringLiteral("zt")).AsString();
            // The zt read here is the picker's tick, "1" for ticked, so "B:1" means that B is
            // offered and ticked.
            EXPECT_EQ(shown, (QStringList{S("A型:1"), QStringLiteral("B:1"), QStringLiteral("C:1")}));
            picker.Add();
        });
        EXPECT_EQ(OrgText(list.cds_fgssqml, "sqcx"), S("A型,B,C"));
        pick([&](Tfgssqnrcxf& picker) {
            // Unticks the second row, B, so the joined text closes up to "A型,C". It replaces the
            // earlier "A型,B,C" and is not added to it.
            picker.Toggle(1);
            picker.Add();
        });
        EXPECT_EQ(OrgText(list.cds_fgssqml, "sqcx"), S("A型,C"));
        pick([&](Tfgssqnrcxf& picker) {
            // Toggling all three gives an empty text only if each opening starts with every row
            // ticked. Had B stayed unticked from the previous round, the result would be "B".
            for (int row : {0, 1, 2})
                picker.Toggle(row);
            picker.Add();
        });
        EXPECT_EQ(OrgText(list.cds_fgssqml, "sqcx"), QString());
        // Without sales company "X01": the message, and nothing to pick.
        exec(QStringLiteral("update jxssqk set xsgsdm = 'X02' where jxsh = '100001'"));
        pick(
            [&](Tfgssqnrcxf& picker) {
                // The picker still opens without the sales company, but empty, so the script can
                // only leave it.
                EXPECT_EQ(picker.cds_sqcx->RecordCount(), 0);
                picker.reject();
            },
            "未找到该销售公司的授权车系.");
        dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
        editor.reject();
    });
    // A dealer without a sales company gets no new application.
    exec(QStringLiteral("delete from jxssqk where jxsh = '100001'"));
    // Only the message is announced and no editor, so the new application must be turned down
    // before an editor opens.
    dialogs().expect(S("提示"), S("未找到该销售公司的授权车系."));
    list.NewAction->run();
}
