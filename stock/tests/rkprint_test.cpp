// The receiving documents, printed over demo notes through the shipped templates and the real
// engine to PDF, and read back with pdftotext: the receiving note from both lists, the two notes
// of the WEXAM editor and the PDI request sheet.
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/ui/dbcontrols.h"
#include "platform/win/system.h"
#include "stock/clrk.h"
#include "stock/pdisqd.h"
#include "stock/rkdxj.h"
#include "stock/rkml.h"
#include "stock/rksql.h"
#include "stock/tests/receivingfixture.h"
#include "buildpaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Each test runs a print action, which leaves a preview window on screen, and then calls
// printedPages() to export that preview to PDF and get its text back. A second print action must
// wait until printedPages() has closed the first preview, because the helper expects to find
// exactly one.
class ReceivingPrint : public ReceivingTest {
  protected:
    void SetUp() override {
        ReceivingTest::SetUp();
        const QString folder = GetExeDir() + QStringLiteral("/report");
        QDir().mkpath(folder);
        for (const char* name : {"rkd.rmf", "wexam_rkd.rmf", "wexam_gjrkd.rmf", "pdisqd.rmf"}) {
            const QString target = folder + u'/' + QLatin1String(name);
            // QFile::copy never overwrites, so a template left by an earlier test has to go first;
            // otherwise the copy returns false and the assertion below stops the set-up.
            QFile::remove(target);
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/") + QLatin1String(name), target))
                << name;
        }
    }
    void TearDown() override {
        // A test that stopped at a failed assertion can leave its preview open, and the next test
        // would then count two.
        for (report::ReportPreview* p : previews())
            p->close();
        QApplication::processEvents();
        ReceivingTest::TearDown();
    }
    static QList<report::ReportPreview*> previews() {
        QList<report::ReportPreview*> out;
        // A closed preview may still exist as a top-level widget, so only the visible ones count.
        // Windows of other classes give a null cast and are passed over.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible()) out << p;
        return out;
    }
    // The pages of the one preview that printing opened, each page's text without blanks (the PDF
    // reader places them by distance); the preview is closed.
    QStringList printedPages() {
        const QList<report::ReportPreview*> shown = previews();
        // An EXPECT is used because ASSERT macros work only in functions returning void. With no
        // preview the empty list goes back, and the caller's own check of the page count fails in
        // turn.
        EXPECT_EQ(shown.size(), 1) << "one preview";
        if (shown.isEmpty()) return {};
        // The counter is raised before use, giving doc1.pdf, doc2.pdf and so on, so a test that
        // prints twice never reads the PDF of its first printing.
        const QString pdf = dir_.filePath(QStringLiteral("doc%1.pdf").arg(++printed_));
        shown[0]->ExportToPdf(pdf);
        shown[0]->close();
        QApplication::processEvents();
        QStringList pages;
        // Pages holding only whitespace are dropped, so the size of the result counts pages with
        // text and its indexes skip the blank ones.
        for (const QString& page : report::testing::PdfPages(pdf))
            if (!page.trimmed().isEmpty()) pages << blankless(page);
        return pages;
    }
    static QString blankless(QString text) {
        text.remove(QRegularExpression(QStringLiteral("\\s+")));
        return text;
    }
    // The text must already be blankless, as printedPages() returns it; the parts are stripped
    // here, so "4 辆" is searched as "4辆". A part matches anywhere in the text, so "入库数：4" would
    // also be found in "入库数：40". A missing part doesn't stop the loop, so one run reports them
    // all.
    static void expectAll(const QString& text, const QStringList& parts) {
        for (const QString& part : parts)
            EXPECT_TRUE(text.contains(blankless(part))) << part.toStdString() << " missing in\n"
                                                        << text.toStdString();
    }
    QTemporaryDir dir_;
    int printed_ = 0;
};

// The figures agree with each other: four vehicles, 433,000.00 in digits, and the same sum in
// words, where 肆拾叁万 is 430,000 and 叁仟 is 3,000.
TEST_F(ReceivingPrint, TheListPrintsTheChosenNoteWithEveryVehicleAndTheTotals) {
    Tclrkf list;
    list.ksrq->setValue(S("20261101"));
    list.SearchAction->run();
    moveTo(list.cds_rkd, "zyh", S("2026120001"));
    list.PrintAction->run();
    const QStringList pages = printedPages();
    ASSERT_EQ(pages.size(), 1);
    expectAll(pages[0],
              {S("车辆入库单"), S("入库单号：2026120001"), S("入库日期：2026-12-05"), S("批次号：P2612001"),
               S("打印日期：2026年12月17日"), S("供货单位：远澜汽车销售有限公司"), S("仓库：总库"),
               S("接货员：陈静"), S("入库人：李娜"), S("入库数：4"), S("备注：演示数据"),
               // every vehicle with its papers and price
               S("LYLS5CA26TK000102"), S("LYLS5CA26TK000103"), S("LYLE3CA26TK000202"), S("LYLE3CA26TK000203"),
               S("E15T26000103"), S("WCA26K000202"), S("星河灰"), S("YLE3015LAT26JYXBLK"), S("2026-11-19"),
               S("143,000.00"),
               // the totals and the signatures
               S("4 辆"), S("433,000.00"), S("进价合计（大写）：肆拾叁万叁仟元整"), S("制单：管理员"),
               S("仓库保管员签字：")});
    // This chassis number belongs to note 2026120002, which is in the same list, so finding it
    // would mean that the lines were not limited to the chosen note.
    EXPECT_FALSE(pages[0].contains(S("LYLS5CA26TK000104"))) << "a vehicle of another note";
}

TEST_F(ReceivingPrint, TheStockInListPrintsEveryListedNoteOnItsOwnPageWithItsOwnLines) {
    Trkmlf list;
    list.ksrq->setValue(S("20261101"));
    list.SearchAction->run();
    // The order matters as well as the content, since page i is compared with notes[i] below.
    ASSERT_EQ(column(list.cds_rkml, "zyh"), QStringList({S("2026110001"), S("2026120001"), S("2026120002")}));
    list.PrintAction->run();
    const QStringList pages = printedPages();
    // Fatal, because the loop below indexes pages[0] to pages[2].
    ASSERT_EQ(pages.size(), 3);
    // The vehicle count expected on a page is the size of vins, so the first note must print "2 辆"
    // and the second "4 辆".
    const struct {
        const char* zyh;
        QStringList vins;
        const char* total;
    } notes[] = {
        {"2026110001", {S("LYLS5CA26TK000101"), S("LYLE3CA26TK000201")}, "195,500.00"},
        {"2026120001",
         {S("LYLS5CA26TK000102"), S("LYLS5CA26TK000103"), S("LYLE3CA26TK000202"), S("LYLE3CA26TK000203")},
         "433,000.00"},
        {"2026120002", {S("LYLS5CA26TK000104"), S("LYLE3CA26TK000204")}, "213,500.00"},
    };
    const QStringList all = {S("LYLS5CA26TK000101"), S("LYLE3CA26TK000201"), S("LYLS5CA26TK000102"),
                             S("LYLS5CA26TK000103"), S("LYLE3CA26TK000202"), S("LYLE3CA26TK000203"),
                             S("LYLS5CA26TK000104"), S("LYLE3CA26TK000204")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(notes[i].zyh);
        expectAll(pages[i], QStringList({S("入库单号：") + S(notes[i].zyh), S(notes[i].total),
                                         S("%1 辆").arg(notes[i].vins.size())}) +
                                notes[i].vins);
        // Each page is also searched for the vehicles of the other two notes: six must be absent
        // from the first page, four from the second and six from the third.
        for (const QString& vin : all) {
            if (!notes[i].vins.contains(vin)) {
                EXPECT_FALSE(pages[i].contains(vin)) << vin.toStdString();
            }
        }
    }
}

TEST_F(ReceivingPrint, TheWexamEditorPrintsTheNoteAndTheValuationNote) {
    // The dealer code is changed on the note and on its lines alike, so that both belong to the
    // dealer set below. The other notes keep theirs, which leaves this one alone in the list.
    exec(S("update jxsrkml set jxsh = 'WEXAM' where zyh = '2026120002'"));
    exec(S("update jxsrknr set jxsh = 'WEXAM' where zyh = '2026120002'"));
    const QString dealer = DealerCode;
    DealerCode = QStringLiteral("WEXAM");
    Tclrkf list;
    list.ksrq->setValue(S("20261101"));
    list.SearchAction->run();
    ASSERT_EQ(column(list.cds_rkd, "zyh"), QStringList({S("2026120002")}));
    // Filled inside the modal script and checked after the editor has closed; the script captures
    // both by reference.
    QStringList note, valuation;
    dialogs().expectModal(QStringLiteral("rkdxjf"), [&](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        e.FormShow();
        ASSERT_TRUE(e.PrintNoteAction->isVisible());
        ASSERT_TRUE(e.PrintValuationAction->isVisible());
        e.PrintNoteAction->run();
        // Reading the pages also closes the preview, so the valuation note printed next is again
        // the only one open.
        note = printedPages();
        e.PrintValuationAction->run();
        valuation = printedPages();
        e.reject();
    });
    list.OpenAction->run();
    // Put back before the page checks, since a failed ASSERT there leaves the test at once and the
    // variable outlives it.
    DealerCode = dealer;
    ASSERT_EQ(note.size(), 1);
    // The two prices add up to the total: 143,000.00 + 70,500.00 = 213,500.00, in words 贰拾壹万
    // (210,000) and 叁仟伍佰 (3,500).
    expectAll(note[0], {S("车辆入库单"), S("入库单号：2026120002"), S("入库数量：2 辆"), S("入库人：陈静"),
                        S("LYLS5CA26TK000104"), S("LYLE3CA26TK000204"), S("E15L26000204"), S("WCA26K000104"),
                        S("2026-12-14"), S("143,000.00"), S("70,500.00"), S("213,500.00"),
                        S("进价合计（大写）：贰拾壹万叁仟伍佰元整")});
    ASSERT_EQ(valuation.size(), 1);
    expectAll(valuation[0], {S("估价入库单"), S("入库单号：2026120002"), S("YLS5015TAT26QJXWHT"),
                             S("LYLE3CA26TK000204"), S("213,500.00"), S("159,800.00"), S("239,600.00"),
                             S("估价合计（大写）：贰拾壹万叁仟伍佰元整"), S("入库人：陈静")});
}

TEST_F(ReceivingPrint, ThePdiSheetPrintsItsVehiclesAndTexts) {
    // The sheet works on this shared dataset, so it is opened with the note's four vehicles before
    // the form is created.
    OpenWith(*dm->cds_pdi, ReceivingSql("pdi_of_note"),
             {{QStringLiteral("jxsh"), S("100001")}, {QStringLiteral("zyh"), S("2026120001")}});
    Tpdisqd_f sheet;
    ASSERT_TRUE(dm->cds_pdi->Locate(QStringLiteral("dph"), S("LYLE3CA26TK000203")));
    // Takes off the row found above, which leaves the three vehicles that both printings must
    // count.
    sheet.DeleteAction->run();

    // Empty boxes print empty variables.
    sheet.PrintAction->run();
    QStringList pages = printedPages();
    ASSERT_EQ(pages.size(), 1);
    // With no month or day entered the sentence closes up to "请在月日前", with nothing standing in for
    // the missing values.
    expectAll(pages[0], {S("PDI申请单"), S("售后服务部：请在月日前完成以下车辆的PDI检查"), S("共 3 辆")});

    sheet.month_edt->setText(S(" 12 "));
    sheet.day_edt->setText(S("20"));
    sheet.sqr_edt->setText(S("张伟"));
    sheet.sqrq_edt->setText(S("2026-12-17"));
    sheet.jsr_edt->setText(S("王强"));
    sheet.jsrq_edt->setText(S("2026-12-18"));
    sheet.memo_edt->setPlainText(S("请优先检查白色车辆\n检查后送洗"));
    // Printed again from the same open sheet, so the vehicle taken off earlier must still be
    // missing.
    sheet.PrintAction->run();
    pages = printedPages();
    ASSERT_EQ(pages.size(), 1);
    expectAll(pages[0],
              {S("售后服务部：请在12月20日前完成以下车辆的PDI检查"), S("申请人：张伟"),
               S("申请日期：2026-12-17"), S("接收人：王强"), S("接收日期：2026-12-18"),
               S("请优先检查白色车辆"), S("检查后送洗"), S("LYLS5CA26TK000102"), S("LYLS5CA26TK000103"),
               S("LYLE3CA26TK000202"), S("N2600102"), S("E15L26000202"), S("曜石黑"), S("共 3 辆")});
    EXPECT_FALSE(pages[0].contains(S("LYLE3CA26TK000203"))) << "a vehicle taken off the sheet";
    sheet.reject();
}

} // namespace
