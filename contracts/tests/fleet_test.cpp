// Fleet-customer applications: the save's checks and its number, header and lines stored together
// or not at all, an attachment that cannot be sent stopping the save, deletion kept to unreviewed
// applications, the statistics, and the bulk purchase contract read back from the written file.
#include "buildpaths.h"
#include "contracts/dkhsq.h"
#include "contracts/dkhsqnr.h"
#include "contracts/kpfj.h"
#include "contracts/tests/contractfixture.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/moneytext.h"
#include "platform/office/docxtemplate.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The tests drive the list and editor forms through their own handlers and then read the tables on
// the server, so a value counts as stored when a query finds it, whatever a dataset shows. Each
// dialog has to be announced to dialogs() before the step that raises it. The handler given to
// expectModal does its work while the call that opened the form is still running.
class Fleet : public ContractTest {
  protected:
    // The tests start without the demo's application.
    void SetUp() override {
        ContractTest::SetUp();
        // This runs after the base class has set up the server. With both tables empty, a plain
        // count or an unkeyed select of zyh sees just the rows the test itself made.
        exec(QStringLiteral("delete from dkhsqnr; delete from dkhsqbg"));
    }
    void exec(const QString& sql) { client().server().exec(sql); }
    // The search runs here, so rows a test inserts beforehand are in the list. Rows stored later
    // need another search(). The range from 2000 to 2030 takes in the 2026 dates the tests use.
    Tdkhsqf* openList() {
        auto* list = new Tdkhsqf;
        list->Dates.from->setValue(QStringLiteral("20000101"));
        list->Dates.to->setValue(QStringLiteral("20301231"));
        list->show();
        list->search();
        return list;
    }
    // The values go by position: the first is gmdwmc, the last customer_tele. A shorter list
    // leaves the later fields as they were, and more than four values would run past the array.
    // The fields are set in the shared dataset dm2->cds_dkhsq, so the form must already have
    // opened its record there.
    void fill(Tdkhsqnrf& f, const QStringList& header) {
        const char* fields[] = {"gmdwmc", "address", "customer_name", "customer_tele"};
        ClientDataSet* ds = dm2->cds_dkhsq;
        for (int i = 0; i < header.size(); ++i)
            ds->FieldByName(QString::fromLatin1(fields[i])).SetAsString(header[i]);
        Q_UNUSED(f);
    }
    // Series and colour are fixed, so lines differ by model, number and price. The boxes are
    // filled first because addLineClick makes the line from what they hold.
    void line(Tdkhsqnrf& f, const char* model, const char* num, const char* price) {
        f.carBox->setText(S("远澜S5"));
        f.modelBox->setText(S(model));
        f.colourBox->setText(S("珍珠白"));
        f.numEdit->setText(QString::fromLatin1(num));
        f.priceEdit->setText(QString::fromLatin1(price));
        f.addLineClick();
    }
};

TEST_F(Fleet, AnApplicationIsCheckedNumberedAndStoredWithItsLinesOrNotAtAll) {
    Tdkhsqf* list = openList();
    dialogs().expectModal(QStringLiteral("dkhsqnrf"), [&](QDialog& d) {
        auto& f = static_cast<Tdkhsqnrf&>(d);
        EXPECT_TRUE(f.save_btn->isEnabled());
        // Each entry holds one more value than the entry before, so the check for the next field
        // is the one that refuses. With purchaser and address given, for example, the missing
        // contact person is reported.
        const std::pair<QStringList, const char*> checks[] = {
            {{}, "购买单位不允许为空。"},
            {{S("市交通局")}, "联系地址不允许为空。"},
            {{S("市交通局"), S("解放路1号")}, "用户联系人不允许为空。"},
            {{S("市交通局"), S("解放路1号"), S("赵科长")}, "用户联系电话不允许为空。"},
        };
        for (const auto& [header, message] : checks) {
            fill(f, header);
            dialogs().expectInfo(S(message));
            f.save_btnClick();
        }
        fill(f, {S("市交通局"), S("解放路1号"), S("赵科长"), QStringLiteral("0571-1234567")});
        // The header is complete by now and the line boxes are still untouched, so the car series
        // is the box that gets refused.
        for (const char* message : {"车系不允许为空。"}) {
            dialogs().expectInfo(S(message));
            f.addLineClick();
        }
        line(f, "S5 1.5T 自动豪华型", "2", "100000");
        // The quantity 3 is what the trigger below refuses. The line with 2 passes it, so a save
        // that did not put header and lines in one transaction would leave rows behind for the two
        // counts to find.
        line(f, "S5 1.5T 自动旗舰型", "3", "120000");
        // The lines refuse half-way: nothing is stored, the form stays.
        exec(S("create trigger refuse_line before insert on dkhsqnr when new.num = 3 "
               "begin select raise(abort, 'injected failure'); end"));
        // The failing save raises dialogs that are not announced one by one. Leniency covers just
        // this call and is switched off straight after it, and the form's own message is then
        // looked up among the recorded texts.
        dialogs().setLenient(true);
        dialogs().setLenientModals(true); // the shared reconcile dialog tells the refused row
        f.save_btnClick();
        dialogs().setLenient(false);
        dialogs().setLenientModals(false);
        EXPECT_TRUE(dialogs().texts().contains(S("信息保存失败，请重试。")));
        EXPECT_EQ(text(S("select count(*) from dkhsqbg")), "0");
        EXPECT_EQ(text(S("select count(*) from dkhsqnr")), "0");
        exec(S("drop trigger refuse_line"));
        // The recorded texts are cleared before the second try. Nothing is typed again: the same
        // form must save the header and lines it kept after the refusal.
        dialogs().clear();
        dialogs().expectInfo(S("信息保存成功。"));
        f.save_btnClick();
    });
    // The form opens inside this call, so the handler above has run to its end when it returns. A
    // pending count of 0 then shows that each announced dialog really came.
    list->newApplication();
    EXPECT_EQ(dialogs().pending(), 0);
    const QString zyh = text(S("select zyh from dkhsqbg"));
    EXPECT_FALSE(zyh.isEmpty());
    EXPECT_EQ(text(S("select zt || '|' || jxsh || '|' || czymc from dkhsqbg")), S("1|100001|管理员"));
    // Both lines must carry the number given to the header, which is what ties them to the
    // application.
    EXPECT_EQ(text(S("select count(*) from dkhsqnr where zyh = '%1'").arg(zyh)), "2");

    // The statistics count vehicles and amounts per model and price.
    list->Tabs->setCurrentIndex(1);
    // The search follows the tab that is showing, so the tab is changed first. The two lines have
    // different models and prices, which gives two rows in the shared dm->cds_tmp.
    list->searchShownTab();
    EXPECT_EQ(dm->cds_tmp->RecordCount(), 2);
    list->Tabs->setCurrentIndex(0);
    list->close();
}

// 审核 shows its tab with the opinion to type; the date button stands beside its date on the page;
// the digit boxes take digits only, Backspace beeps and keeps the text.
TEST_F(Fleet, TheReviewShowsItsTabTheDateButtonStandsBesideItsBoxAndDigitBoxesTakeDigitsOnly) {
    exec(S("insert into dkhsqbg (zyh, jxsh, zt, rq, gmdwmc) values ('R1', '100001', '1', '20261201', 'A')"));
    Tdkhsqf* list = openList();
    int beeps = 0;
    // The replacement counts into a local variable by reference, so it has to be taken out again
    // before the test returns.
    SetBeeper([&beeps] { ++beeps; });
    dialogs().expectModal(QStringLiteral("dkhsqnrf"), [&](QDialog& d) {
        auto& f = static_cast<Tdkhsqnrf&>(d);
        // Pending events are handled first so that the positions and visibility checked below are
        // the settled ones.
        QApplication::processEvents();
        QWidget* date = f.control(QStringLiteral("rq"));
        auto* button = f.findChild<QWidget*>(QStringLiteral("rq_button"));
        ASSERT_TRUE(date && button);
        EXPECT_EQ(button->parentWidget(), date->parentWidget()) << "on the page of its date";
        EXPECT_TRUE(button->isVisible());
        EXPECT_GE(button->mapTo(&f, QPoint(0, 0)).x(), date->mapTo(&f, QPoint(date->width(), 0)).x());
        // tabRect is given in the tab bar's own coordinates. It is moved into the form's
        // coordinates, as the button is, so that the two rectangles can be compared.
        const QRect firstTab = f.Pages->tabBar()->tabRect(0).translated(f.Pages->tabBar()->mapTo(&f, QPoint(0, 0)));
        EXPECT_FALSE(QRect(button->mapTo(&f, QPoint(0, 0)), button->size()).intersects(firstTab));

        for (QLineEdit* box : {f.numEdit, f.priceEdit, qobject_cast<QLineEdit*>(f.control(QStringLiteral("postcode")))}) {
            SCOPED_TRACE(box->objectName().toStdString());
            box->setFocus();
            box->clear();
            // The letter must be dropped between the digits, so typing 12a3 leaves 123.
            QTest::keyClicks(box, QStringLiteral("12a3"));
            EXPECT_EQ(box->text(), QStringLiteral("123"));
            // The counter is reset after the typing, so a beep for the refused letter cannot be
            // mistaken for the one Backspace must give.
            beeps = 0;
            QTest::keyClick(box, Qt::Key_Backspace);
            EXPECT_EQ(box->text(), QStringLiteral("123"));
            EXPECT_EQ(beeps, 1);
        }

        ASSERT_TRUE(f.review_btn->isVisible());
        // Both tab controls are first set to a known page, so that the page and the tab reached
        // afterwards are the work of the review button.
        f.Pages->setCurrentIndex(1);
        f.Notes->setCurrentIndex(0);
        f.review_btn->run();
        EXPECT_EQ(f.Pages->currentIndex(), 0);
        EXPECT_EQ(f.Notes->tabText(f.Notes->currentIndex()), S("审核"));
        auto* opinion = qobject_cast<QLineEdit*>(f.control(QStringLiteral("swdbyj")));
        ASSERT_TRUE(opinion);
        EXPECT_FALSE(opinion->isReadOnly());
        EXPECT_TRUE(f.save_btn->isEnabled());
        d.reject();
    });
    dialogs().setLenient(true);
    list->openApplication();
    dialogs().setLenient(false);
    SetBeeper({});
    list->close();
}

TEST_F(Fleet, AnAttachmentThatCannotBeSentStopsTheSave) {
    QTemporaryDir dir;
    // The file really exists, so the save gets past the check for a missing attachment and reaches
    // the sender.
    const QString path = dir.path() + QStringLiteral("/report.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();
    // The sender is shared by the whole program. This one reports failure for each file, and it is
    // cleared at the end so that later tests do not inherit it.
    SetInvoicePictureSender([](const QString&, const QString&) { return false; });
    Tdkhsqf* list = openList();
    dialogs().expectModal(QStringLiteral("dkhsqnrf"), [&](QDialog& d) {
        auto& f = static_cast<Tdkhsqnrf&>(d);
        fill(f, {S("市交通局"), S("解放路1号"), S("赵科长"), QStringLiteral("0571-1234567")});
        f.attachmentEdit->setText(path);
        dialogs().expect(S("警告"), S("附件上传失败，请检查网络是否畅通！"));
        f.save_btnClick();
        // The refused save leaves the edits unsaved, so leaving the form asks whether to drop
        // them. The answer has to be queued before reject().
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        d.reject();
    });
    list->newApplication();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(text(S("select count(*) from dkhsqbg")), "0");
    SetInvoicePictureSender({});
    list->close();
}

// An attachment that is not there is refused with its warning before anything is sent; another
// workstation deletes the stored application meanwhile: the save is refused, told by the reconcile
// dialog and then in the form's own words, the form stays open and nothing is written.
TEST_F(Fleet, AMissingAttachmentAndAnApplicationDeletedMeanwhileAreRefusedInTheirWordsWithTheFormOpen) {
    Tdkhsqf* list = openList();
    dialogs().expectModal(QStringLiteral("dkhsqnrf"), [&](QDialog& d) {
        auto& f = static_cast<Tdkhsqnrf&>(d);
        fill(f, {S("市交通局"), S("解放路1号"), S("赵科长"), QStringLiteral("0571-1234567")});
        dialogs().expectInfo(S("信息保存成功。"));
        f.save_btnClick();
    });
    list->newApplication();
    const QString zyh = text(S("select zyh from dkhsqbg"));
    ASSERT_FALSE(zyh.isEmpty());
    // The list was searched before the application existed. It has to search again to have a row
    // that openApplication can open.
    list->search();
    dialogs().expectModal(QStringLiteral("dkhsqnrf"), [&](QDialog& d) {
        auto& f = static_cast<Tdkhsqnrf&>(d);
        // The change to gcyt gives the save something to write. It also serves as a probe: the
        // field must still be empty on the server after the missing attachment is refused.
        dm2->cds_dkhsq->Edit();
        dm2->cds_dkhsq->FieldByName(QStringLiteral("gcyt")).SetAsString(S("公务用车"));
        f.attachmentEdit->setText(QStringLiteral("/nonexistent/report.rar"));
        dialogs().expect(S("警告"), S("找不到指定的附件，请检查路径！"));
        f.save_btnClick();
        EXPECT_EQ(text(S("select coalesce(gcyt, '') from dkhsqbg")), QString());
        // Without the bad path the next save passes the attachment check and reaches the server,
        // where the row is deleted first.
        f.attachmentEdit->clear();
        exec(S("delete from dkhsqbg"));
        // The shared reconcile dialog tells the refused row.
        dialogs().expectModal(QStringLiteral("ReconcileErrorForm"), [](QDialog& r) { r.reject(); });
        dialogs().expectInfo(S("信息保存失败，请重试。"));
        f.save_btnClick();
        EXPECT_TRUE(d.isVisible());
        // The queue is checked before the discard question is added, since that question would
        // itself count as pending.
        EXPECT_EQ(dialogs().pending(), 0);
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        d.reject();
    });
    list->openApplication();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(text(S("select count(*) from dkhsqbg")), "0");
    list->close();
}

TEST_F(Fleet, OnlyTheDealersUnreviewedApplicationsAreDeleted) {
    // D1 is the dealer's own but reviewed (zt 2), D2 is the dealer's own and unreviewed (zt 1),
    // and D3 is unreviewed but belongs to dealer 200002.
    exec(S("insert into dkhsqbg (zyh, jxsh, zt, rq, gmdwmc) values ('D1', '100001', '2', '20261201', 'A'), "
           "('D2', '100001', '1', '20261201', 'B'), ('D3', '200002', '1', '20261201', 'C');"
           "insert into dkhsqnr (zyh, car_pb, num) values ('D2', 'X', 1), ('D3', 'Y', 1)"));
    Tdkhsqf* list = openList();
    ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("zyh"), QStringLiteral("D1")));
    // The question comes before the state is judged, so even a reviewed application is confirmed
    // first and then refused.
    dialogs().expectAnswer(S("提示"), S("确认要删除这份申请报告吗？"), true);
    dialogs().expectInfo(S("申请报告已经审核，不能删除。"));
    list->deleteApplication();
    // deleteApplication works on the row the list stands on, hence the Locate before each call.
    ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("zyh"), QStringLiteral("D2")));
    dialogs().expectAnswer(S("提示"), S("确认要删除这份申请报告吗？"), true);
    dialogs().expectInfo(S("  该份申请报告删除成功。 "));
    list->deleteApplication();
    // D2 is gone together with its line, while D3 keeps its own, so the lines are deleted by
    // application number.
    EXPECT_EQ(rows(S("select zyh from dkhsqbg order by zyh")), "D1,D3");
    EXPECT_EQ(rows(S("select zyh from dkhsqnr order by zyh")), "D3");
    // The server keeps to the rule whatever the client asked.
    EXPECT_THROW(client().server().exec(S("exec wx_deldkhsq '100001', 'D1'")), std::exception);
    list->close();
}

TEST_F(Fleet, TheBulkPurchaseContractIsFilledFromTheApplication) {
    // The purchaser's name contains a slash, which cannot stand in a file name. The written file
    // must have an underscore there.
    exec(S("insert into dkhsqbg (zyh, jxsh, zt, rq, gmdwmc, address, postcode, customer_tele, czy_tele) values "
           "('D1', '100001', '1', '20261215', '市交通局/车队', '解放路1号', '310000', '0571-1', '0571-2');"
           "insert into dkhsqnr (zyh, xh, color, memo, num, price) values "
           "('D1', 'A', '白', '天窗', 2, 100000), ('D1', 'B', '黑', '', 3, 120000), ('D1', 'C', '灰', '', 5, 90000)"));
    Tdkhsqf* list = openList();
    ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("zyh"), QStringLiteral("D1")));
    QTemporaryDir dir;
    // Only the template and the folder are passed. The application is the one the list was placed
    // on by Locate.
    const QString written =
        PrintFleetContract(QStringLiteral(TARVIK_RESOURCES) + S("/excel/汽车批量采购合同_模板.docx"), dir.path());
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(written.endsWith(S("汽车批量采购合同(市交通局_车队).docx"))) << written.toStdString();
    DocxTemplate doc;
    ASSERT_TRUE(doc.open(written));
    // One heading row, three lines and one total row make 5.
    EXPECT_EQ(doc.rowCount(0), 5);
    EXPECT_EQ(doc.rowTexts(0, 1), (QStringList{"1", "A", S("天窗"), S("白"), "100000", "2", "200000", ""}));
    // The amount is price times number: 90000 * 5 = 450000.
    EXPECT_EQ(doc.rowTexts(0, 3).mid(0, 7), (QStringList{"3", "C", "", S("灰"), "90000", "5", "450000"}));
    // The numbers add up to 2 + 3 + 5 = 10 and the amounts to 200000 + 360000 + 450000 = 1010000.
    EXPECT_EQ(doc.rowTexts(0, 4).mid(0, 3), (QStringList{S("合计"), "10", "1010000"}));
    EXPECT_TRUE(doc.placeholders().isEmpty()) << doc.placeholders().join(',').toStdString();
    list->close();

    // Without lines nothing is written.
    exec(S("delete from dkhsqnr"));
    list = openList();
    ASSERT_TRUE(list->dataSet()->Locate(QStringLiteral("zyh"), QStringLiteral("D1")));
    dialogs().expectInfo(S("没有购车记录,不需要打印!"));
    EXPECT_TRUE(PrintFleetContract(QStringLiteral(TARVIK_RESOURCES) + S("/excel/汽车批量采购合同_模板.docx"), dir.path())
                    .isEmpty());
    list->close();
}

} // namespace
