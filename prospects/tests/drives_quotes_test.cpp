// Test drives, web visits and negotiation quotes on the demo database: the numbers drawn when a
// record is first saved, the declaration filled from its template, the refusals of deletes, and a
// quote with lines in all five line tables saved, approved, withdrawn and deleted in one
// transaction each, nothing of it stored when one line table is refused.

#include "buildpaths.h"
#include "core/datam.h"
#include "core/pub.h"
#include "platform/office/zipfile.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"
#include "prospects/gkbjml.h"
#include "prospects/gkbjnr.h"
#include "prospects/htgk.h"
#include "prospects/khscsjml.h"
#include "prospects/khscsjnr.h"
#include "prospects/visitforms.h"
#include "prospects/wlklml.h"
#include "prospects/wlklnr.h"
#include "testing/formstest.h"
#include "testing/loggedinclient.h"

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Shared shortcuts to the server's data. They read the database directly, past the forms' own
// datasets, so a check sees what was really stored.
class DrivesQuotesTest : public LoggedInTest {
  protected:
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    void exec(const QString& sql) { client().server().exec(sql); }
    // Unlike a form's search this adds no dealer to the condition; a test that wants one dealer's
    // rows says so itself.
    int count(const QString& table, const QString& where = QStringLiteral("1=1")) {
        return scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt();
    }
    // The server's date as eight digits. Record numbers are compared with this and not with a
    // local date, since the two could differ.
    QString today() { return scalar(QStringLiteral("select sys_date()")).toString(); }
};

} // namespace

// ---------------------------------------------------------------- test drives

// Another workstation deletes the test drive while it is open: the save is refused, told by the refused
// row and then in the form's own words, the form stays open and nothing is written.
TEST_F(DrivesQuotesTest, ATestDriveDeletedMeanwhileIsRefusedInItsOwnWordsAfterTheRowsAndTheFormStaysOpen) {
    Tkhscsjmlf list;
    dialogs().expectModal(QStringLiteral("khscsjnrf"), [&](QDialog& d) {
        // The form and the list work on the same dataset, so the test fills the new record through
        // the list while the form is open.
        list.cds_khscsj->FieldByName("khmc").SetAsString(QStringLiteral("钱七"));
        list.cds_khscsj->FieldByName("xh").SetAsString(QStringLiteral("朗逸"));
        dialogs().expectInfo(QStringLiteral("信息保存成功。"));
        static_cast<Tkhscsjnrf&>(d).saveTestDrive();
    });
    list.newAction->run();
    // The open action takes the list's current row, so the cursor is put on the record first.
    ASSERT_TRUE(list.cds_khscsj->Locate(QStringLiteral("khmc"), QStringLiteral("钱七")));
    dialogs().expectModal(QStringLiteral("khscsjnrf"), [&](QDialog& d) {
        list.cds_khscsj->Edit();
        list.cds_khscsj->FieldByName("memo").SetAsString(QStringLiteral("再次保存"));
        // Deleted on the server after the edit has begun, so the save finds no row left to update.
        exec(QStringLiteral("delete from khscsj where khmc = '钱七'"));
        // Two messages in this order: the general one for the refused row, then the form's own.
        dialogs()
            .expect(ApplicationTitle(), QStringLiteral("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(QStringLiteral("信息保存失败。"));
        static_cast<Tkhscsjnrf&>(d).saveTestDrive();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        // The form did not close by itself, so the test closes it; otherwise openAction would not
        // come back.
        d.reject();
    });
    list.openAction->run();
    // The refused save must not have put the record back either.
    EXPECT_EQ(count(QStringLiteral("khscsj"), QStringLiteral("khmc = '钱七'")), 0);
}

TEST_F(DrivesQuotesTest, ATestDriveNeedsANameAndAModelAndKeepsItsNumber) {
    Tkhscsjmlf list;
    const int before = count(QStringLiteral("khscsj"));
    dialogs().expectModal(QStringLiteral("khscsjnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Tkhscsjnrf&>(d);
        // The checks run in order and stop at the first failure: with both fields empty the name
        // alone is asked for, and the model once the name is there.
        dialogs().expectInfo(QStringLiteral("客户名称不能为空，请重输。"));
        entry.saveTestDrive();
        list.cds_khscsj->FieldByName("khmc").SetAsString(QStringLiteral("赵六"));
        dialogs().expectInfo(QStringLiteral("车型不能为空，请重输。"));
        entry.saveTestDrive();
        // The number is drawn after the checks have passed, so refused saves use up none.
        EXPECT_TRUE(list.cds_khscsj->FieldByName("zyh").AsString().trimmed().isEmpty()) << "no number taken";
        list.cds_khscsj->FieldByName("xh").SetAsString(QStringLiteral("朗逸"));
        dialogs().expectInfo(QStringLiteral("信息保存成功。"));
        entry.saveTestDrive();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    list.newAction->run();
    ASSERT_EQ(count(QStringLiteral("khscsj")), before + 1);
    const QString zyh =
        scalar(QStringLiteral("select zyh from khscsj where khmc = '赵六'")).toString().trimmed();
    // The number is the server's year and month followed by four more characters: 202612 and four
    // digits make up the 10 for a record of December 2026.
    EXPECT_EQ(zyh.left(6), today().left(6));
    EXPECT_EQ(zyh.size(), 10);
    const QString sj = scalar(QStringLiteral("select sj from khscsj where khmc = '赵六'")).toString();
    EXPECT_EQ(sj.size(), 6);

    // Opened again and saved: the number, the day and the time stay.
    ASSERT_TRUE(list.cds_khscsj->Locate(QStringLiteral("khmc"), QStringLiteral("赵六")));
    dialogs().expectModal(QStringLiteral("khscsjnrf"), [&](QDialog& d) {
        // Changes a field that has nothing to do with the number, so that the second save has
        // something to write.
        list.cds_khscsj->Edit();
        list.cds_khscsj->FieldByName("memo").SetAsString(QStringLiteral("再次保存"));
        dialogs().expectInfo(QStringLiteral("信息保存成功。"));
        static_cast<Tkhscsjnrf&>(d).saveTestDrive();
    });
    list.openAction->run();
    // One row matching the new memo together with the old zyh and sj shows that the second save
    // updated the record and neither renumbered it nor added another.
    EXPECT_EQ(
        count(
            QStringLiteral("khscsj"),
            QStringLiteral("khmc = '赵六' and memo = '再次保存' and zyh = '%1' and sj = '%2'").arg(zyh, sj)),
        1);
}

TEST_F(DrivesQuotesTest, TheDeclarationIsFilledFromItsTemplateOnTheDesktop) {
    // Both directories are temporary and vanish with the test: one stands for the program
    // directory with its excel folder, the other for the operator's desktop.
    QTemporaryDir program, desktop;
    QDir(program.path()).mkpath(QStringLiteral("excel"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_RESOURCES "/excel/试驾声明_模板.docx"),
                            program.filePath(QStringLiteral("excel/试驾声明_模板.docx"))));
    SetExeDir(program.path());
    DesktopDir = desktop.path();
    QString opened;
    // Takes the place of opening the file in its application: the path is noted and success
    // reported. The lambda refers to a local variable, so it is taken out again right after the
    // print.
    SetShellOpener([&opened](const QUrl& url) {
        opened = url.toLocalFile();
        return true;
    });
    // Written straight to the server with the second date of the licence period left out, to see
    // how a missing value prints.
    exec(QStringLiteral(
        "insert into khscsj (zyh, jxsh, rq, khmc, xh, nl, sjrq, sjkssj, jszrq1) values ('2612000001', "
        "'100001', sys_date(), '钱七', '朗逸', '35', '20261203', '143000', '20200101')"));
    Tkhscsjmlf list;
    // The record is found through a search on the second page and then located, as printing takes
    // the current row.
    list.tabs()->setCurrentIndex(1);
    list.searchAction->run();
    ASSERT_TRUE(list.cds_khscsj->Locate(QStringLiteral("khmc"), QStringLiteral("钱七")));
    list.printAction->run();
    SetShellOpener(nullptr);
    SetExeDir(QString());
    // The customer's name goes into the file name, in the place where the template has its own
    // suffix.
    const QString target = QDir(desktop.path()).filePath(QStringLiteral("试驾声明(钱七).docx"));
    EXPECT_EQ(opened, target);
    // A .docx is a zip archive with its text in word/document.xml, so the result can be checked
    // without an office program.
    ZipReader zip(target);
    ASSERT_TRUE(zip.isOpen());
    const QString text = QString::fromUtf8(zip.read(QStringLiteral("word/document.xml")));
    // The search is made in the raw XML, so a phrase is found only when no tag stands in the
    // middle of it.
    EXPECT_TRUE(text.contains(QStringLiteral("本人钱七，年龄35岁")));
    // 20261203 and 143000 become day and hour; the 30 minutes are not printed.
    EXPECT_TRUE(text.contains(QStringLiteral("2026年12月03日14时")));
    EXPECT_TRUE(text.contains(QStringLiteral("自2020年01月01日至年月日")))
        << "an empty date prints empty parts";
    EXPECT_FALSE(text.contains(QStringLiteral("<#"))) << "every placeholder is filled";

    // Without the template the operator is told so.
    SetExeDir(desktop.path());
    // The program directory is now the desktop one, which has no excel folder, so the same print
    // finds no template.
    dialogs().expect(QStringLiteral("错误"), QStringLiteral("未找到模板文件,请联系管理员!"));
    list.printAction->run();
    // The program directory is a setting of the whole process, so it is put back for the tests
    // that follow.
    SetExeDir(QString());
}

TEST_F(DrivesQuotesTest, AProspectLeavesThePendingPageOnceItHasATestDrive) {
    // Picks a prospect of the dealer that has no test drive yet. Null links are left out of the
    // inner list, because in SQL "not in" a list with a null is not true for any row.
    const QString zyh = scalar(QStringLiteral("select zyh from jxs_gkjd where jxsh = '100001' and zyh not in "
                                              "(select glzyh from khscsj where glzyh is not null) limit 1"))
                            .toString()
                            .trimmed();
    ASSERT_FALSE(zyh.isEmpty());
    Tkhscsjmlf list;
    // Without the date limit the chosen prospect is listed whatever its day.
    list.useDates->setChecked(false);
    list.tabs()->setTabVisible(0, true);
    list.tabs()->setCurrentIndex(0);
    // The pending page is fed by the shared dataset in dm, and the new test drive is made for its
    // current row.
    ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), zyh));
    dialogs().expectModal(QStringLiteral("khscsjnrf"), [&](QDialog& d) {
        // The link to the prospect is already in the new record when the form opens, before
        // anything is typed.
        EXPECT_EQ(list.cds_khscsj->FieldByName("glzyh").AsString().trimmed(), zyh);
        list.cds_khscsj->FieldByName("khmc").SetAsString(QStringLiteral("孙八"));
        list.cds_khscsj->FieldByName("xh").SetAsString(QStringLiteral("帕萨特"));
        dialogs().expectInfo(QStringLiteral("信息保存成功。"));
        static_cast<Tkhscsjnrf&>(d).saveTestDrive();
    });
    list.newForPendingProspect();
    EXPECT_FALSE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), zyh)) << "the refresh after the save";
}

// ---------------------------------------------------------------- web visits

TEST_F(DrivesQuotesTest, WebVisitsSaveWithTheirDefaultsAndLinkedOnesStay) {
    Twlklmlf list;
    // Two visits in a row, each saved just as the form opened, so the defaults alone have to
    // satisfy the checks and the two numbers must differ.
    for (int i = 0; i < 2; ++i) {
        dialogs().expectModal(QStringLiteral("wlklnrf"),
                              [](QDialog& d) { static_cast<Twlklnrf&>(d).saveVisit(); });
        list.newAction->run();
    }
    ASSERT_EQ(count(QStringLiteral("wlklb"), QStringLiteral("jxsh = '100001'")), 2)
        << "two numbers, no clash";
    const QString zyh = scalar(QStringLiteral("select min(zyh) from wlklb")).toString();
    // The number starts with 0 and then year and month in four digits: 20261218 would give 02612.
    EXPECT_TRUE(zyh.startsWith(QLatin1Char('0') + today().mid(2, 4)));
    // Sets the link directly on the server, as if a prospect had been made from this visit.
    exec(QStringLiteral("update wlklb set glzyh = 'G1' where zyh = '%1'").arg(zyh));
    // The list still holds the row without its link. The search fetches it again, so the delete
    // sees the link and refuses.
    list.searchAction->run();
    ASSERT_TRUE(list.cds_wlklml->Locate(QStringLiteral("zyh"), zyh));
    dialogs().expectInfo(QStringLiteral("该网络客流已生成潜客，不能删除。"));
    list.deleteAction->run();
    EXPECT_EQ(count(QStringLiteral("wlklb")), 2);
}

// Another workstation deletes the web visit while it is open: the save is refused, told by the refused
// row and then in the form's own words, and the form stays open.
TEST_F(DrivesQuotesTest, AWebVisitDeletedMeanwhileIsRefusedInItsOwnWordsAfterTheRowsAndTheFormStaysOpen) {
    Twlklmlf list;
    dialogs().expectModal(QStringLiteral("wlklnrf"),
                          [](QDialog& d) { static_cast<Twlklnrf&>(d).saveVisit(); });
    list.newAction->run();
    // The visit just saved is the only row of the table, so the lowest number is its number.
    const QString zyh = scalar(QStringLiteral("select min(zyh) from wlklb")).toString().trimmed();
    list.searchAction->run();
    ASSERT_TRUE(list.cds_wlklml->Locate(QStringLiteral("zyh"), zyh));
    dialogs().expectModal(QStringLiteral("wlklnrf"), [&](QDialog& d) {
        list.cds_wlklml->Edit();
        list.cds_wlklml->FieldByName("memo").SetAsString(QStringLiteral("再次保存"));
        // The row disappears between the edit and the save, which is what the save has to notice.
        exec(QStringLiteral("delete from wlklb where zyh = '%1'").arg(zyh));
        dialogs()
            .expect(ApplicationTitle(), QStringLiteral("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(QStringLiteral("信息保存失败。"));
        static_cast<Twlklnrf&>(d).saveVisit();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        d.reject();
    });
    list.openAction->run();
    // The refused save wrote no row in place of the deleted one.
    EXPECT_EQ(count(QStringLiteral("wlklb")), 0);
}

// ---------------------------------------------------------------- negotiation quotes

namespace {

// Fills a quote that can be saved: customer, delivery date and car, and one line in each of the
// four other line tables. It expects the editor of a new quote, whose header already accepts
// values.
void fillQuote(Tgkbjnrf& editor) {
    editor.cds_gkbjml->FieldByName("khdw").SetAsString(QStringLiteral("周先生"));
    editor.cds_gkbjml->FieldByName("yjjcrq").SetAsString(QStringLiteral("20261231"));
    // The car's row exists from the start, so it is edited; the other four tables are empty and
    // get a row appended.
    editor.cds_gkbjcl->Edit();
    editor.cds_gkbjcl->FieldByName("cx").SetAsString(QStringLiteral("朗逸"));
    editor.cds_gkbjcl->FieldByName("sjjg").SetAsString(QStringLiteral("120000"));
    editor.cds_gkbjcl->Post();
    // Appends one row from pairs of field name and value. The Post ends the row's edit, so the
    // line is complete in its dataset before the quote is saved.
    auto line = [](ClientDataSet* ds, const QVector<QPair<const char*, QVariant>>& values) {
        ds->Append();
        for (const auto& v : values)
            ds->FieldByName(QString::fromLatin1(v.first)).SetValue(v.second);
        ds->Post();
    };
    line(editor.cds_gkbjbx, {{"bh", 1}, {"xz", QStringLiteral("车损险")}, {"bf", 3000.0}});
    line(editor.cds_gkbjjp,
         {{"bh", 1}, {"clh", QStringLiteral("ZS01")}, {"clmc", QStringLiteral("脚垫")}, {"xsjg", 500.0}});
    line(editor.cds_gkbjsp, {{"bh", 1}, {"jfxm", QStringLiteral("上牌费")}, {"jfje", 200.0}});
    line(editor.cds_gkbjsf, {{"bh", 1}, {"fylb", QStringLiteral("购置税")}, {"fyje", 10000.0}});
}

} // namespace

// The quote's chooser holds every pending prospect of the dealer: audited or not, of every salesperson
// (the operator here a salesperson who sees only his own on the lists), with a contract or not, beyond the
// chooser's first hundred; its box unticked says so, and a prospect of another salesperson is taken.
using QuoteChooserOfASalesperson = AsSalesperson<DrivesQuotesTest>;

TEST_F(QuoteChooserOfASalesperson, TheQuotesProspectChooserListsEveryPendingProspectWithTheCustomerInSight) {
    // Adds 110 prospects, more than the chooser's hundred. Adding 100 to i makes the numbers run
    // from G261200101 to G261200210, clear of the low number G261200001 that is used below.
    QStringList rows;
    for (int i = 1; i <= 110; ++i)
        rows << QStringLiteral("('100001', 'G2612%1', '王芳', '客户%1', '待定')").arg(i + 100, 5, 10, QLatin1Char('0'));
    exec(QStringLiteral("insert into jxs_gkjd (jxsh, zyh, czy, khdw, zhjg) values ") + rows.join(QLatin1Char(',')));
    // A pending prospect that a contract names.
    exec(QStringLiteral("update xsht set gkjdh = 'G261200001' where htbh = '2612000001'"));
    // The expected size comes from the database, so the demo's own pending prospects are counted
    // with the 110 new ones.
    const int pending = count(QStringLiteral("jxs_gkjd"), QStringLiteral("jxsh = '100001' and zhjg = '待定'"));
    ASSERT_GT(pending, 100);
    Tgkbjmlf list;
    list.tabs()->setCurrentIndex(1);
    dialogs().expectModal(QStringLiteral("gkbjnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tgkbjnrf&>(d);
        // A dialog inside a dialog: the chooser opens from the editor, so its handler is
        // registered inside the editor's, before chooseProspect is called.
        dialogs().expectModal(QStringLiteral("htgkf"), [&](QDialog& c) {
            auto& chooser = static_cast<Thtgkf&>(c);
            // The chooser shows the shared dataset in dm, so what it lists can be counted there
            // directly.
            ClientDataSet* p = dm->cds_gkjd;
            EXPECT_EQ(p->RecordCount(), pending) << "every pending prospect of the dealer";
            int unaudited = 0;
            // Goes through the whole list and counts the rows with an empty qrr; if the list held
            // back the unaudited ones, this would stay 0.
            for (p->First(); !p->Eof(); p->Next())
                if (p->FieldByName(QStringLiteral("qrr")).AsString().trimmed().isEmpty()) ++unaudited;
            EXPECT_GT(unaudited, 0) << "the demo's prospects are not audited yet";
            EXPECT_FALSE(chooser.approvedOnly->isChecked()) << "the box says what the list holds";
            EXPECT_TRUE(p->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001"))) << "a contract's prospect";
            const QStringList fields = chooser.grid->visibleFieldNames();
            // Asserted first, as the comparison below takes two names from the list.
            ASSERT_GE(fields.size(), 2);
            EXPECT_EQ(fields.mid(0, 2), (QStringList{"zyh", "khdw"}));
            // The column must begin left of the viewport's right edge, or the operator would have
            // to scroll to see whom he picks.
            EXPECT_LT(chooser.grid->columnViewportPosition(chooser.grid->modelColumnOf(QStringLiteral("khdw"))),
                      chooser.grid->viewport()->width())
                << "the customer's name is in sight";
            // Another salesperson's prospect.
            ASSERT_TRUE(p->Locate(QStringLiteral("zyh"), QStringLiteral("G261100001")));
            // Takes the row just located and closes the chooser, after which chooseProspect goes
            // on in the editor.
            chooser.choose();
        });
        editor.chooseProspect();
        // Both the prospect's number and the customer's name are carried over into the quote.
        EXPECT_EQ(FieldText(editor.cds_gkbjml, QStringLiteral("gkjdbh")), QStringLiteral("G261100001"));
        EXPECT_EQ(FieldText(editor.cds_gkbjml, QStringLiteral("khdw")), QStringLiteral("蒋女士"));
        // The editor now holds unsaved changes, so closing it asks first; the answer yes lets it
        // close.
        dialogs().expectAnswer(QStringLiteral("警告信息"), QStringLiteral("确认放弃保存吗？"), true);
        d.reject();
    });
    list.newAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

// The expected delivery date typed with its separators is kept whole in its box (the column holds
// eight characters) and stored as its digits, whether the box is left first or the quote saved at once;
// a date that is none is still refused.
TEST_F(DrivesQuotesTest, TheDeliveryDateTypedWithItsSeparatorsIsStoredAsItsDigits) {
    Tgkbjmlf list;
    list.tabs()->setCurrentIndex(1);
    // leaveFirst tells whether the box is left before the save, which are two separate ways for
    // the date to reach the column. A refusal text means that the quote is not stored.
    struct Case {
        const char* typed;
        bool leaveFirst;
        const char* refusal; // nullptr: stored
    };
    const Case cases[] = {{"2026-12-30", true, nullptr},
                          {"2026/12/29", false, nullptr},
                          {"2026-13-30", true, "非法日期，请修改。            "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs().expectModal(QStringLiteral("gkbjnrf"), [&](QDialog& d) {
            auto& editor = static_cast<Tgkbjnrf&>(d);
            fillQuote(editor);
            // The typed date also serves as the customer's name, which lets the checks at the end
            // find the quote of each case.
            editor.cds_gkbjml->FieldByName("khdw").SetAsString(QString::fromLatin1(c.typed));
            auto* box = qobject_cast<QLineEdit*>(editor.control(QStringLiteral("yjjcrq")));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            // fillQuote has already put 20261231 into the box. Selecting it all makes the typed
            // text replace it.
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            // Ten characters are typed for a column of eight, so a box limited to the column's
            // size would have cut off the last two.
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed)) << "the box kept what was typed";
            if (c.refusal) {
                dialogs().expect(QStringLiteral("警告信息"), QString::fromUtf8(c.refusal));
                // Month 13 makes no date, so check_rq shows the message and returns false; the
                // editor is then given up without saving.
                EXPECT_FALSE(editor.check_rq());
                dialogs().expectAnswer(QStringLiteral("警告信息"), QStringLiteral("确认放弃保存吗？"), true);
                d.reject();
                return;
            }
            if (c.leaveFirst) {
                // check_rq is called in place of really leaving the box. It accepts the date and
                // writes the digits into the field: 2026-12-30 becomes 20261230.
                EXPECT_TRUE(editor.check_rq());
                EXPECT_EQ(FieldText(editor.cds_gkbjml, QStringLiteral("yjjcrq")),
                          QString::fromLatin1(c.typed).remove(QRegularExpression(QStringLiteral("[-/]"))));
            }
            dialogs().expectInfo(QStringLiteral("信息保存成功."));
            // For 2026/12/29 nothing has turned the text into digits before this point, so the
            // save has to do it.
            editor.saveQuote();
        });
        list.newAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
    }
    // Read from the server, since the field in the editor could be right and the stored value
    // still be cut short.
    EXPECT_EQ(scalar(QStringLiteral("select yjjcrq from gkbjml where khdw = '2026-12-30'")).toString().trimmed(),
              QStringLiteral("20261230"));
    EXPECT_EQ(scalar(QStringLiteral("select yjjcrq from gkbjml where khdw = '2026/12/29'")).toString().trimmed(),
              QStringLiteral("20261229"));
    EXPECT_EQ(count(QStringLiteral("gkbjml"), QStringLiteral("khdw = '2026-13-30'")), 0);
}

// Another workstation deletes a stored quote while it is open: the save is refused, told by the
// refused row and then in the editor's own words, the editor stays open and nothing is written.
TEST_F(DrivesQuotesTest, AQuoteDeletedMeanwhileIsRefusedInItsOwnWordsAndTheEditorStaysOpen) {
    Tgkbjmlf list;
    list.tabs()->setCurrentIndex(1);
    dialogs().expectModal(QStringLiteral("gkbjnrf"), [&](QDialog& d) {
        fillQuote(static_cast<Tgkbjnrf&>(d));
        dialogs().expectInfo(QStringLiteral("信息保存成功."));
        static_cast<Tgkbjnrf&>(d).saveQuote();
    });
    list.newAction->run();
    const QString zyh =
        scalar(QStringLiteral("select zyh from gkbjml where khdw = '周先生'")).toString().trimmed();
    // Fetches the list again so that the new quote can be located and opened.
    list.refresh();
    ASSERT_TRUE(list.cds_gkbjml->Locate(QStringLiteral("zyh"), zyh));
    dialogs().expectModal(QStringLiteral("gkbjnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tgkbjnrf&>(d);
        editor.cds_gkbjml->Edit();
        editor.cds_gkbjml->FieldByName("memo").SetAsString(QStringLiteral("再次保存"));
        // Removes just the header on the server, behind the open editor, so the save has no header
        // row to update.
        exec(QStringLiteral("delete from gkbjml where zyh = '%1'").arg(zyh));
        dialogs()
            .expect(ApplicationTitle(), QStringLiteral("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(QStringLiteral("信息保存失败"));
        editor.saveQuote();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        // The refused edit is still in the editor, so closing it asks whether to give it up.
        dialogs().expectAnswer(QStringLiteral("警告信息"), QStringLiteral("确认放弃保存吗？"), true);
        d.reject();
    });
    list.openAction->run();
    EXPECT_EQ(count(QStringLiteral("gkbjml"), QStringLiteral("zyh = '%1'").arg(zyh)), 0);
}

TEST_F(DrivesQuotesTest, AQuoteWithLinesInAllFiveTablesIsSavedApprovedWithdrawnAndDeleted) {
    Tgkbjmlf list;
    list.tabs()->setCurrentIndex(1);
    dialogs().expectModal(QStringLiteral("gkbjnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tgkbjnrf&>(d);
        EXPECT_FALSE(editor.approveAction->isEnabled());
        // A new quote has no delivery date yet, and the save stops there with its message. The
        // editor stays open, so the same quote can be filled in and saved next.
        dialogs().expect(QStringLiteral("警告"), QStringLiteral("预计交车日期输入有误，请重新输入！"));
        editor.saveQuote();
        fillQuote(editor);
        dialogs().expectInfo(QStringLiteral("信息保存成功."));
        editor.saveQuote();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    list.newAction->run();
    const QString zyh =
        scalar(QStringLiteral("select zyh from gkbjml where khdw = '周先生'")).toString().trimmed();
    ASSERT_EQ(zyh.size(), 10);
    EXPECT_EQ(zyh.left(6), today().left(6));
    // One line in each table, all under the header's number, though the lines were entered before
    // that number was drawn.
    for (const QString& table : QuoteLineTables())
        EXPECT_EQ(count(table, QStringLiteral("zyh = '%1'").arg(zyh)), 1) << table.toStdString();
    // The lines for insurance, accessories, plates and tax come to 3000 + 500 + 200 + 10000 =
    // 13700 and are left out: the total is 120000 and not 133700.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select hjje from gkbjml where zyh = '%1'").arg(zyh)).toDouble(),
                     120000.0)
        << "the total is the car's actual price alone";
    // State 1 is a pending quote; the approval below turns it into 2.
    EXPECT_EQ(scalar(QStringLiteral("select zt from gkbjml where zyh = '%1'").arg(zyh)).toString(),
              QStringLiteral("1"));

    // Approve.
    ASSERT_TRUE(list.cds_gkbjml->Locate(QStringLiteral("zyh"), zyh));
    dialogs().expectModal(QStringLiteral("gkbjnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tgkbjnrf&>(d);
        // The two actions exclude each other here: a pending quote can be approved but not
        // withdrawn.
        EXPECT_TRUE(editor.approveAction->isEnabled());
        EXPECT_FALSE(editor.withdrawAction->isEnabled());
        // The question comes first and is answered with yes; the message of success follows once
        // the new state is stored.
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("要审核该顾客商谈报价信息吗？"), mbYes);
        dialogs().expectInfo(QStringLiteral("顾客商谈报价审核成功。"));
        editor.approveQuote();
    });
    list.openAction->run();
    EXPECT_EQ(scalar(QStringLiteral("select zt from gkbjml where zyh = '%1'").arg(zyh)).toString(),
              QStringLiteral("2"));

    // An approved quote is not deleted.
    list.refresh();
    // The list was read before the approval, so it is refreshed above, and the delete then judges
    // the quote by its present state.
    ASSERT_TRUE(list.cds_gkbjml->Locate(QStringLiteral("zyh"), zyh));
    dialogs().expectInfo(QStringLiteral("该计划已经审核，不能删除。"));
    list.deleteAction->run();
    EXPECT_EQ(count(QStringLiteral("gkbjml"), QStringLiteral("zyh = '%1'").arg(zyh)), 1);

    // Withdraw, then delete with every line.
    dialogs().expectModal(QStringLiteral("gkbjnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tgkbjnrf&>(d);
        EXPECT_FALSE(editor.saveAction->isEnabled()) << "only a pending quote is saved again";
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("要撤销该顾客商谈报价信息吗？"), mbYes);
        dialogs().expectInfo(QStringLiteral("顾客商谈报价撤销成功。"));
        editor.withdrawQuote();
    });
    list.openAction->run();
    // Needed again after the withdrawal: with the old row the list would still take the quote for
    // an approved one and refuse to delete it.
    list.refresh();
    ASSERT_TRUE(list.cds_gkbjml->Locate(QStringLiteral("zyh"), zyh));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("确认要删除吗？"), mbYes);
    dialogs().expectInfo(QStringLiteral("删除成功。"));
    list.deleteAction->run();
    EXPECT_EQ(count(QStringLiteral("gkbjml"), QStringLiteral("zyh = '%1'").arg(zyh)), 0);
    // The lines must go with their header, or they would stay behind under a number that no quote
    // has any more.
    for (const QString& table : QuoteLineTables())
        EXPECT_EQ(count(table, QStringLiteral("zyh = '%1'").arg(zyh)), 0) << table.toStdString();
}

TEST_F(DrivesQuotesTest, AQuoteWhoseFourthLineTableIsRefusedSavesNothing) {
    // The plate lines refuse a negative fee.
    exec(QStringLiteral("create trigger gkbjsp_fee before insert on gkbjsp when new.jfje < 0 "
                        "begin select raise(abort, '缴费金额不能为负'); end"));
    // The quotes already stored are counted first, so the check does not depend on the demo data
    // holding none.
    const int quotes = count(QStringLiteral("gkbjml"));
    Tgkbjmlf list;
    list.tabs()->setCurrentIndex(1);
    dialogs().setLenient(true); // the server's reason and the failure are shown
    dialogs().expectModal(QStringLiteral("gkbjnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tgkbjnrf&>(d);
        fillQuote(editor);
        // Changes the fee of the line that fillQuote posted. The editor's dataset takes the -1; it
        // is the server's trigger that refuses it during the save.
        editor.cds_gkbjsp->Edit();
        editor.cds_gkbjsp->FieldByName("jfje").SetAsFloat(-1);
        editor.cds_gkbjsp->Post();
        editor.saveQuote();
        EXPECT_NE(d.result(), QDialog::Accepted) << "the editor stays open";
        // Drops what the refused save left in the editor, so the failed quote is not carried any
        // further.
        editor.discardEdits();
    });
    list.newAction->run();
    // Neither a header nor a line is left, not even in the tables that come before the refused
    // one. Without one transaction around the whole save, their rows would remain as half a quote.
    EXPECT_EQ(count(QStringLiteral("gkbjml")), quotes);
    for (const QString& table : QuoteLineTables())
        EXPECT_EQ(count(table, QStringLiteral("1=1")), 0) << table.toStdString();
}
