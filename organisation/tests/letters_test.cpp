// Letters and parcels: the list's tabs, voiding, restoring, deleting and the receipt confirmation;
// the editor's new letter, its date check, the upload's checks in order, a new server number on
// every upload (both backends), the attachment sent to the FTP stand-in, and a failed transfer that
// writes no row and is sent again on the retry.
#include "core/datam.h"
#include "core/pub.h"
#include "organisation/hjxx.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "organisation/tests/exchangefixture.h"
#include "platform/devices/loopbackftp.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture with five letters chosen to catch a wrong filter. Dealer 100001 has three in December
// 2026, one for each state, and one in November outside the list's opening range. Dealer 100002
// has a letter with the same number as the first, so a statement that forgets the dealer would
// reach it too.
class Letters : public ExchangeTest {
  protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // In zt, '1' is not yet received, '0' voided and '2' received. Only the first letter has a
        // url; the others show what happens without an attachment.
        exec(S("delete from hjxx; insert into hjxx (fwzh, sqdh, fyrq, zt, lb, fyfs, jbr, jsbm, yjddrq, js, "
               "czydm, czymc, "
               "url) values "
               "('100001', '2026120001', '20261203', '1', '信函', '特快', '王芳', '销售部', '20261220', 1, "
               "'0001', "
               "'管理员', 'Hj20261203101010.pdf'), "
               "('100001', '2026120002', '20261208', '0', '包裹', '空运', '王芳', '销售部', '20261210', 2, "
               "'0001', "
               "'管理员', null), "
               "('100001', '2026120003', '20261211', '2', '发票', '海运', '王芳', '销售部', '20261215', 1, "
               "'0001', "
               "'管理员', null), "
               "('100001', '2026110009', '20261120', '1', '信函', '特快', '王芳', '销售部', '20261125', 1, "
               "'0001', "
               "'管理员', null), "
               "('100002', '2026120001', '20261203', '1', '信函', '特快', '别家', '销售部', '20261205', 1, "
               "'0009', "
               "'别家', null)"));
        // No fixture letter uses 市场部, so the tests can find the letter they upload by that
        // department without knowing its number.
        exec(S("delete from bm; insert into bm (bmmc) values ('销售部'), ('市场部')"));
    }
    // Reads the list's own data set, so the result follows the current search and tab.
    static QStringList numbers() { return column(dm->hjxxtmp_cds, "sqdh"); }
    // Selects by dealer and number together, since the number 2026120001 exists for both dealers.
    QString letter(const char* column, const char* sqdh) {
        return text(S("select %1 from hjxx where fwzh = '100001' and sqdh = '%2'")
                        .arg(QLatin1String(column), QLatin1String(sqdh)));
    }
    // Opens the editor from the list and runs the script inside it.
    void edit(FormAction* action, const std::function<void(Thjxx&)>& script) {
        // Registered before the action runs, because the action shows the editor modally and the
        // script has to be waiting for it.
        dialogs().expectModal(S("hjxx"), [&](QDialog& d) { script(static_cast<Thjxx&>(d)); });
        action->run();
    }
    // Sets the values a complete letter needs and leaves the arrival date and the attachment to
    // the caller. It writes to the shared data set, so the editor must already be open on the
    // right record.
    static void fill(Thjxx& e) {
        ClientDataSet* ds = dm->hjxxtmp_cds;
        PutText(ds, "lb", S("信函"));
        PutText(ds, "fyfs", S("特快"));
        PutText(ds, "jsbm", S("市场部"));
        (void)e;
    }
};

using LettersOnEveryBackend = OnBackend<OverSocket<Letters>>;

} // namespace

// Checks each tab's rows and actions first, then changes states. Voiding, restoring and deleting
// come last because they move letters between the tabs compared before.
TEST_F(Letters, TheTabsFilterTheMonthsLettersAndOfferTheirActions) {
    Thjxxgl list;
    // The list starts at the first day of the month, which is why letter 2026110009 is missing
    // from the numbers below.
    EXPECT_EQ(list.rq1_dtp->value(), S("20261201"));
    EXPECT_EQ(numbers(), (QStringList{S("2026120001"), S("2026120002"), S("2026120003")}));
    // restoreOn also stands for the delete action, because both are offered on the same tab.
    struct Case {
        int tab;
        QStringList found;
        bool voidOn, restoreOn;
        const char* count;
    };
    // Tab 0 shows every state; tabs 1, 2 and 3 show zt '1', '2' and '0', so the tab index is not
    // the stored code.
    const Case cases[] = {
        {0, {S("2026120001"), S("2026120002"), S("2026120003")}, false, false, "共计纪录数：3"},
        {1, {S("2026120001")}, true, false, "共计纪录数：1"},
        {2, {S("2026120003")}, false, false, "共计纪录数：1"},
        {3, {S("2026120002")}, false, true, "共计纪录数：1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        list.Tabs->setCurrentIndex(c.tab);
        EXPECT_EQ(numbers(), c.found);
        EXPECT_EQ(list.VoidAction->isEnabled(), c.voidOn);
        EXPECT_EQ(list.RestoreAction->isEnabled(), c.restoreOn);
        EXPECT_EQ(list.DeleteAction->isEnabled(), c.restoreOn);
        EXPECT_EQ(list.countLabel()->text(), S(c.count));
        EXPECT_EQ(list.grid()->visibleFieldNames().contains(S("url")), c.tab == 0)
            << "the mark shows on the first tab";
    }
    // Void on 未验收, restore and delete on 已作废.
    list.Tabs->setCurrentIndex(1);
    list.VoidAction->run();
    EXPECT_EQ(letter("zt", "2026120001"), S("0"));
    // The voided tab now holds two letters, the fixture's 2026120002 and the 2026120001 just
    // voided, so each action below first moves to the one it means.
    list.Tabs->setCurrentIndex(3);
    ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "sqdh", S("2026120002")));
    list.RestoreAction->run();
    EXPECT_EQ(letter("zt", "2026120002"), S("1"));
    ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "sqdh", S("2026120001")));
    // Answered with No first: the row must still be there. The same action answered with Yes then
    // removes it.
    dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的报告单吗？                "), false);
    list.DeleteAction->run();
    EXPECT_EQ(count(S("select count(*) from hjxx where fwzh = '100001' and sqdh = '2026120001'")), 1);
    dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的报告单吗？                "), true);
    list.DeleteAction->run();
    EXPECT_EQ(count(S("select count(*) from hjxx where fwzh = '100001' and sqdh = '2026120001'")), 0);
    // This dealer's only letter has the deleted number, so deleting by number alone would have
    // taken it as well.
    EXPECT_EQ(count(S("select count(*) from hjxx where fwzh = '100002'")), 1)
        << "another dealer's letter stays";
}

TEST_F(Letters, ReceiptConfirmationAndTheAttachmentInTheBrowser) {
    Thjxxgl list;
    // A voided letter is received all the same.
    ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "sqdh", S("2026120002")));
    // The dialog edits the list's current record, so the script writes the receiver and the date
    // straight into the shared data set and then confirms.
    dialogs().expectModal(S("hjsdqrf"), [this](QDialog& d) {
        auto& c = static_cast<Thjsdqrf&>(d);
        dm->hjxxtmp_cds->FieldByName(S("sjr")).SetAsString(S("赵收"));
        dm->hjxxtmp_cds->FieldByName(S("sdrq")).SetAsString(S("20261216"));
        dialogs().expect(S("提示"), S("函件信息确认成功."));
        c.ConfirmAction->run();
    });
    list.ReceiveAction->run();
    // Confirming takes the letter from '0' to '2' directly, without a restore in between.
    EXPECT_EQ(letter("zt", "2026120002"), S("2"));
    EXPECT_EQ(letter("sjr", "2026120002"), S("赵收"));
    // 退出 keeps nothing of what was typed.
    ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "sqdh", S("2026120003")));
    dialogs().expectModal(S("hjsdqrf"), [](QDialog& d) {
        dm->hjxxtmp_cds->FieldByName(S("sjr")).SetAsString(S("不留"));
        static_cast<Thjsdqrf&>(d).ExitAction->run();
    });
    list.ReceiveAction->run();
    // Both sides are checked: no pending change is left in the data set, and the stored receiver
    // is still empty.
    EXPECT_EQ(dm->hjxxtmp_cds->ChangeCount(), 0);
    EXPECT_EQ(letter("sjr", "2026120003"), QString());
    // The cursor is still on 2026120003, whose url is null.
    dialogs().expect(S("提示"), S("此通知没有附件！"));
    list.DownloadAction->run();
}

// The attachment opens on the server only: a stored path that would take the browser to another
// host (a user part, another port, a host of its own) is refused with the reason and nothing opens.
TEST_F(Letters, TheAttachmentOpensOnTheServerAndNowhereElse) {
    // The address carries its own port, so whatever a stored path adds comes right after "8080".
    dm->ServerAddress = S("files.example:8080");
    struct Case {
        const char* url;
        const char* opened; // nullptr: refused
    };
    // Only paths that start with a slash are opened. Put behind the address,
    // "@evil.example/Hj1.pdf" would turn files.example:8080 into the user part and evil.example
    // into the host. A bare file name is refused too, since it would run into the port. In the
    // second case the space and the Chinese characters are percent-encoded.
    const Case cases[] = {
        {"/upload/Hj20261203101010.pdf", "http://files.example:8080/upload/Hj20261203101010.pdf"},
        {"/upload/运单 1.pdf", "http://files.example:8080/upload/%E8%BF%90%E5%8D%95%201.pdf"},
        {"@evil.example/Hj1.pdf", nullptr},
        {"\\@evil.example/Hj1.pdf", nullptr},
        {":81/Hj1.pdf", nullptr},
        {".evil.example/Hj1.pdf", nullptr},
        {"Hj20261203101010.pdf", nullptr},
    };
    QList<QUrl> opened;
    // Records the address in place of starting a browser, and returns true to report that it was
    // opened.
    SetShellOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    Thjxxgl list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "sqdh", S("2026120001")));
        // The path is changed only in the client data set and never applied, so the stored row
        // keeps its url. CancelUpdates drops the change after the loop.
        dm->hjxxtmp_cds->Edit();
        dm->hjxxtmp_cds->FieldByName(S("url")).SetAsString(QString::fromUtf8(c.url));
        dm->hjxxtmp_cds->Post();
        if (!c.opened)
            dialogs().expect(
                S("提示"),
                S("地址“%1”不在服务器 files.example:8080 上，不能打开。").arg(QString::fromUtf8(c.url)));
        list.DownloadAction->run();
        // Makes sure the refusal was shown in this pass, so that a message still expected cannot
        // be met by a later case.
        EXPECT_EQ(dialogs().pending(), 0);
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QString::fromUtf8(c.opened));
        } else {
            EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
        }
    }
    dm->hjxxtmp_cds->CancelUpdates();
    // The opener refers to the local list of addresses, so it must be taken out before that list
    // goes away.
    SetShellOpener(nullptr);
}

// Runs against a local FTP server with a fresh letter: defaults, date box, refused uploads, a
// failed transfer, its retry, and finally a second upload of the saved letter with another file.
TEST_F(Letters, ANewLetterIsCheckedInOrderAndItsAttachmentGoesToTheServerFirst) {
    // The password given here has to match dm->FtpPassword below, and the port is read from the
    // running server.
    LoopbackFtpServer ftp("pw");
    dm->ServerAddress = S("127.0.0.1");
    dm->FtpPort = ftp.port();
    dm->FtpUser = S("dealer");
    dm->FtpPassword = S("pw");
    dm->FtpBaseFolder.clear();
    QTemporaryDir dir;
    // One file has an extension and one has none, because the stored name is formed differently
    // for each.
    const QString withExtension = dir.filePath(S("运单.pdf")), bare = dir.filePath(S("scan"));
    for (const QString& p : {withExtension, bare}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("letter");
    }
    Thjxxgl list;
    edit(list.NewAction, [&](Thjxx& e) {
        ClientDataSet* ds = dm->hjxxtmp_cds;
        EXPECT_EQ(OrgText(ds, "fwzh"), S("100001"));
        EXPECT_EQ(OrgText(ds, "zt"), S("1"));
        EXPECT_EQ(OrgText(ds, "jbr"), OperatorName);
        // The arrival date starts one day after the sending date: 20261217 gives 20261218.
        EXPECT_EQ(OrgText(ds, "yjddrq"), S("20261218"));
        EXPECT_EQ(OrgText(ds, "js"), S("1"));
        EXPECT_EQ(OrgText(ds, "fyrq"), S("20261217"));
        EXPECT_TRUE(e.UploadAction->isEnabled());

        // The expected arrival date: checked as it is left, a blank read as "0".
        dialogs().expect(S("警告信息"), S("日期格式不正确，请修改。            "));
        // Seven digits are refused. The next value has eight places and becomes 20261208, which is
        // accepted here although it lies before today; that comparison is made at the upload.
        type(e.ddrq_edt, S("2026121"));
        type(e.ddrq_edt, S("202612 8"));
        EXPECT_EQ(OrgText(ds, "yjddrq"), S("20261208"));

        struct Case {
            const char* field; // emptied ("" none)
            const char* arrival;
            QString path;
            const char* caption;
            const char* message;
        };
        // Follows the order of the checks: missing fields, an arrival before today, a missing
        // file. 20261216 is one day too early, so the last case uses 20261217 to get past the date
        // check and reach the file.
        const Case cases[] = {
            {"lb", "20261218", {}, "出错信息", "单据信息不完整，请修改。       "},
            {"jsbm", "20261218", {}, "出错信息", "单据信息不完整，请修改。       "},
            {"", "20261216", {}, "出错信息", "预计到达日期输入不正确，请修改。       "},
            {"", "20261217", dir.filePath(S("none.pdf")), "警告", "找不到指定的附件，请检查路径！"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            // Puts back what the previous pass cleared, so that each case has a single thing
            // wrong.
            fill(e);
            PutText(ds, "yjddrq", S(c.arrival));
            if (*c.field) ds->FieldByName(QString::fromUtf8(c.field)).Clear();
            e.url_edt->setText(c.path);
            dialogs().expect(S(c.caption), S(c.message));
            e.UploadAction->run();
            // Looks for the pair of values that fill() sets; no fixture letter has both, so any
            // hit would be a row written by a refused upload.
            EXPECT_EQ(
                count(
                    S("select count(*) from hjxx where fwzh = '100001' and lb = '信函' and jsbm = '市场部'")),
                0);
        }

        // A failed transfer writes no row; the retry sends the file again.
        ftp.setFailTransfers(true);
        fill(e);
        PutText(ds, "yjddrq", S("20261217")); // today is accepted
        e.url_edt->setText(withExtension);
        dialogs().expect(S("警告"), S("附件上传失败，请检查网络是否畅通！"));
        e.UploadAction->run();
        EXPECT_EQ(count(S("select count(*) from hjxx where jsbm = '市场部'")), 0);
        // The retry happens in the same opening with the same letter and path, which shows that a
        // failed transfer leaves the editor usable.
        ftp.setFailTransfers(false);
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        e.UploadAction->run();
        EXPECT_FALSE(ds->Active()) << "the letters are closed until the next search";
    });
    // Waits for the server before its list of uploads is read.
    ftp.wait();
    ASSERT_EQ(count(S("select count(*) from hjxx where jsbm = '市场部'")), 1);
    // The stored name is Hj, the date 20261217, the time 100000 and the extension of the chosen
    // file. The file's own name 运单 is not kept.
    EXPECT_EQ(text(S("select url from hjxx where jsbm = '市场部'")), S("Hj20261217100000.pdf"));
    EXPECT_TRUE(text(S("select sqdh from hjxx where jsbm = '市场部'")).startsWith(S("202612")));
    // Two transfers were tried, but only the completed one is recorded.
    ASSERT_EQ(ftp.uploads().size(), 1);
    EXPECT_EQ(ftp.uploads().first().mode, S("active"));
    EXPECT_EQ(ftp.uploads().first().bytes, QByteArray("letter"));
    EXPECT_EQ(list.dataSet()->Active(), false);
    EXPECT_EQ(list.countLabel()->text(), S("共计纪录数：0"));

    // A file without an extension keeps the fourteen digits at the end of its name.
    list.SearchAction->run();
    // The upload closed the data set, so it takes the search above to open it again before the
    // cursor can move.
    ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "jsbm", S("市场部")));
    edit(list.OpenAction, [&](Thjxx& e) {
        e.url_edt->setText(bare);
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        e.UploadAction->run();
    });
    ftp.wait();
    EXPECT_EQ(text(S("select url from hjxx where jsbm = '市场部'")), S("Hj20261217100000"));
    // Back to the standard FTP port, so that dm no longer points at the local server, which ends
    // with this test.
    dm->FtpPort = 21;
}

// Uploads the same letter twice without changing it. Each upload must give it another number.
TEST_P(LettersOnEveryBackend, EveryUploadNumbersTheLetterAnew) {
    Thjxxgl list;
    ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "sqdh", S("2026120001")));
    edit(list.OpenAction, [&](Thjxx& e) {
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        e.UploadAction->run();
    });
    // Found by dealer and sending date, because the number is the very thing that changes. The
    // date is unique among this dealer's letters, and dealer 100002 has one from the same day.
    const QString first = text(S("select sqdh from hjxx where fwzh = '100001' and fyrq = '20261203'"));
    // An upload leaves the list closed, so it is searched again before moving to the new number.
    list.SearchAction->run();
    ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "sqdh", first));
    edit(list.OpenAction, [&](Thjxx& e) {
        dialogs().expect(S("提示信息"), S("数据保存成功。           "));
        e.UploadAction->run();
    });
    const QString second = text(S("select sqdh from hjxx where fwzh = '100001' and fyrq = '20261203'"));
    EXPECT_TRUE(first.startsWith(S("202612")));
    EXPECT_NE(first, second);
    EXPECT_NE(first, S("2026120001"));
    // A received letter is shown only.
    list.SearchAction->run();
    ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "sqdh", S("2026120003")));
    edit(list.OpenAction, [&](Thjxx& e) {
        EXPECT_FALSE(e.UploadAction->isEnabled());
        e.CloseAction->run();
    });
}

// A receipt the server refuses is told as not confirmed, the letter stays unreceived and the dialog
// open; confirmed again once the server takes it.
TEST_P(LettersOnEveryBackend, ARefusedReceiptIsToldAndTheDialogStaysOpenUntilItIsConfirmed) {
    Thjxxgl list;
    ASSERT_TRUE(moveTo(dm->hjxxtmp_cds, "sqdh", S("2026120001")));
    // Only updates of this table are made to fail, so the query for zt inside the script still
    // works. It is set before the dialog opens and lifted with the same arguments.
    InjectFailure(client().server(), backend(), "update", "hjxx");
    dialogs().expectModal(S("hjsdqrf"), [this](QDialog& d) {
        auto& c = static_cast<Thjsdqrf&>(d);
        dm->hjxxtmp_cds->FieldByName(S("sjr")).SetAsString(S("钱收"));
        // Lets the server's message through without an exact text. The check on the last text then
        // requires the dialog's own refusal to come after it.
        dialogs().setLenient(true); // the server's own message comes first
        c.ConfirmAction->run();
        dialogs().setLenient(false);
        EXPECT_EQ(dialogs().texts().last(), S("函件信息确认失败,请重试."));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(letter("zt", "2026120001"), S("1"));
        // The receiver is not typed again, so finding 钱收 in the row at the end shows that the
        // refused attempt kept the entry.
        LiftFailure(client().server(), backend(), "update", "hjxx");
        dialogs().expect(S("提示"), S("函件信息确认成功."));
        c.ConfirmAction->run();
        // A successful confirmation closes the dialog by itself; the script does not.
        EXPECT_FALSE(d.isVisible());
    });
    list.ReceiveAction->run();
    EXPECT_EQ(letter("zt", "2026120001"), S("2"));
    EXPECT_EQ(letter("sjr", "2026120001"), S("钱收"));
}

// TEST_P bodies run only through an instantiation, which this line supplies for the two tests
// above.
TARVIK_ON_EVERY_BACKEND(LettersOnEveryBackend);
