/*
 * Drives the preview window as an operator would: paging, zooming, searching, changing the page
 * setup, printing and exporting. PreviewFixture supplies a report of forty one-row pages, where a
 * page's number equals its row's number; FilteredListFixture supplies a long list with totals.
 * ScriptedDialogs answers the dialogs, so an answer has to be queued before the step that opens
 * the dialog. Several tests change the dataset or the setup after the preview is built and check
 * that the laid-out pages still hold the rows first asked for.
 */
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/testing/ui/widgetfinders.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::report;
using tarvik::report::testing::MakeBand;
using tarvik::report::testing::MakeDataSet;
using tarvik::report::testing::Memo;
using tarvik::report::testing::PageTexts;
using tarvik::report::testing::PdfPages;
using tarvik::report::testing::ReadPreview;

namespace {

// One row per page: forty pages.
struct PreviewFixture : ::testing::Test {
    void SetUp() override {
        QList<QVariantList> rows;
        for (int i = 1; i <= 40; ++i)
            rows.append({QString("第%1行").arg(i)});
        data = MakeDataSet("cds", {"mc:s"}, rows);
        ReportTemplate t;
        t.title = "预览测试";
        Band master = MakeBand("MasterData1", BandType::MasterData, 20,
                               {Memo("Text", 0, 0, 100, 10, "[d.mc]", FrameAll)});
        // The link "d" ties three places together: the band, the memo's [d.mc] and the SetDataSet
        // call below.
        master.dataLink = "d";
        master.newPageAfter = true;
        t.bands = {MakeBand("PageFooter1", BandType::PageFooter, 8,
                            {Memo("No", 0, 0, 100, 8, "[PAGE#]/[TOTALPAGES]")}),
                   master};
        report.SetTemplate(t);
        report.SetDataSet("d", data.get());
    }
    // Declared before report, so it is destroyed after it: the report was handed a plain pointer
    // to this dataset.
    std::unique_ptr<ClientDataSet> data;
    Report report;
};

TEST_F(PreviewFixture, ShowsTheFirstPageAtOnceAndNavigates) {
    ReportPreview preview(report);
    // Only the first page is laid out before the window shows.
    EXPECT_FALSE(preview.Prepared()->complete);
    EXPECT_EQ(preview.PageCount(), 1);
    auto* view = tarvik::testing::findByName<QLabel>(&preview, "PageView");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->pixmap().isNull());
    // Lays out the remaining pages at once instead of waiting for them, so the counts below are
    // final.
    preview.FinishPreparing();
    EXPECT_EQ(preview.PageCount(), 40);
    EXPECT_EQ(tarvik::testing::findByName<QLabel>(&preview, "PageCountLabel")->text(), "/ 40 页");

    EXPECT_TRUE(tarvik::testing::clickButton(&preview, "下页"));
    EXPECT_EQ(preview.PageIndex(), 1);
    EXPECT_TRUE(tarvik::testing::clickButton(&preview, "末页"));
    EXPECT_EQ(preview.PageIndex(), 39);
    EXPECT_TRUE(tarvik::testing::clickButton(&preview, "下页")); // stays on the last page
    EXPECT_EQ(preview.PageIndex(), 39);
    EXPECT_TRUE(tarvik::testing::clickButton(&preview, "上页"));
    EXPECT_EQ(preview.PageIndex(), 38);
    auto* box = tarvik::testing::findByName<QSpinBox>(&preview, "PageBox");
    // The box counts pages from 1 and PageIndex from 0, so 7 gives index 6.
    box->setValue(7);
    EXPECT_EQ(preview.PageIndex(), 6);
    EXPECT_TRUE(tarvik::testing::clickButton(&preview, "首页"));
    EXPECT_EQ(preview.PageIndex(), 0);
}

TEST_F(PreviewFixture, ZoomChangesThePictureSize) {
    ReportPreview preview(report);
    auto* view = tarvik::testing::findByName<QLabel>(&preview, "PageView");
    // The width at the starting zoom serves as the 100% measure, so the test does not depend on
    // the screen's resolution. The tolerance of 2 below allows for rounding to whole pixels.
    int full = view->pixmap().width();
    auto* zoom = tarvik::testing::findByName<QComboBox>(&preview, "ZoomBox");
    zoom->setCurrentIndex(zoom->findText("50%"));
    EXPECT_DOUBLE_EQ(preview.Zoom(), 0.5);
    EXPECT_NEAR(view->pixmap().width(), full / 2, 2);
    preview.SetZoom(2.0);
    // Setting the zoom in code has to move the combo box as well, just as the box moved the zoom
    // above.
    EXPECT_EQ(zoom->currentText(), "200%");
    EXPECT_NEAR(view->pixmap().width(), full * 2, 2);
}

TEST_F(PreviewFixture, ExportsEveryPageToTheChosenPdf) {
    QTemporaryDir dir;
    QString file = dir.filePath("out.pdf");
    tarvik::testing::ScriptedDialogs dialogs;
    dialogs.expectSaveFile(file);
    ReportPreview preview(report);
    EXPECT_TRUE(tarvik::testing::clickButton(&preview, "导出PDF"));
    ASSERT_EQ(dialogs.fileDialogs().size(), 1);
    // The proposed file name is the template's title with .pdf added.
    EXPECT_EQ(dialogs.fileDialogs()[0].request.fileName, "预览测试.pdf");
    QStringList pages = PdfPages(file);
    // Nothing here calls FinishPreparing, so the export itself has to lay out the pages still
    // missing; otherwise the file would hold fewer than forty.
    ASSERT_EQ(pages.size(), 40);
    EXPECT_TRUE(pages[39].contains("第40行"));
    EXPECT_TRUE(pages[39].contains("40/40"));
}

TEST_F(PreviewFixture, CancelledDialogsDoNothing) {
    tarvik::testing::ScriptedDialogs dialogs;
    // An empty file name stands for a cancelled save dialog. The modal answer after it is for the
    // print dialog, in the order the two are opened below.
    dialogs.expectSaveFile(QString());
    dialogs.expectModal([](QDialog& d) { d.reject(); });
    ReportPreview preview(report);
    preview.ExportToPdf();
    preview.PrintReport();
    // Zero pending answers shows that both dialogs really opened and were cancelled, rather than
    // being skipped.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(PreviewFixture, ShowReportOpensAWindowThatFreesItself) {
    // QPointer turns null when the window is deleted, which lets the last check see that closing
    // it also freed it.
    QPointer<QWidget> window = report.ShowReport();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "预览测试");
    if (qEnvironmentVariableIsSet("TARVIK_SCREENSHOTS")) {
        window->resize(900, 700);
        static_cast<ReportPreview*>(window.data())->FinishPreparing();
        window->grab().save(qEnvironmentVariable("TARVIK_SCREENSHOTS") + "/report_preview.png");
    }
    window->close();
    // No event loop runs in the test, so a deletion put off with deleteLater would wait; this
    // delivers it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

} // namespace

namespace {

TEST_F(PreviewFixture, APreviewOpenedFromAModalDialogTakesClicks) {
    QDialog dialog;
    QPointer<QWidget> window;
    bool closedByClick = false;
    // Fires once dialog.exec() has started its loop, so the preview opens while the dialog is
    // already modal.
    QTimer::singleShot(0, &dialog, [&] {
        window = report.ShowReport();
        window->activateWindow();
        // Through the window system, as a user's click comes: a window blocked by the dialog drops it.
        if (QWidget* close = tarvik::testing::findByName(window, QStringLiteral("CloseButton")))
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                              close->mapTo(window.data(), close->rect().center()));
        // Closing may also have freed the window, so a null pointer counts as closed. If the
        // button is not found, the window stays visible and the test fails.
        closedByClick = !window || !window->isVisible();
        // Ends exec(); without it the test would hang in the dialog's loop.
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(closedByClick);
}

TEST_F(PreviewFixture, FindsTextOnTheFollowingPages) {
    tarvik::testing::ScriptedDialogs dialogs;
    ReportPreview preview(report);
    auto* find = tarvik::testing::findByName<QLineEdit>(&preview, "FindEdit");
    find->setText("第12行");
    EXPECT_TRUE(tarvik::testing::clickButton(&preview, "查找"));
    // Row 12 is on the twelfth page, index 11. The search from there for row 1 passes pages 13 to
    // 40 and goes round to index 0; the closing 行 keeps 第1行 from matching 第10行 or 第11行.
    EXPECT_EQ(preview.PageIndex(), 11);
    // From the page after the current one, round to the first again.
    EXPECT_TRUE(preview.FindText("第1行"));
    EXPECT_EQ(preview.PageIndex(), 0);
    dialogs.expectInfo("没有找到\"第99行\"。");
    EXPECT_FALSE(preview.FindText("第99行"));
    // A failed search leaves the page where it was.
    EXPECT_EQ(preview.PageIndex(), 0);
}

TEST_F(PreviewFixture, PageSetupLaysTheReportOutAgain) {
    tarvik::testing::ScriptedDialogs dialogs;
    ReportPreview preview(report);
    preview.FinishPreparing();
    // Queues the answer to the setup dialog, and a warning if one is expected, before clicking the
    // button that opens it. Orientation 0 is portrait and 1 landscape.
    auto setUp = [&](const QString& paper, int orientation, double left, const QString& warning = QString()) {
        dialogs.expectModal("PageSetupDialog", [=](QDialog& d) {
            auto* box = tarvik::testing::findByName<QComboBox>(&d, "Paper");
            box->setCurrentIndex(box->findText(paper));
            tarvik::testing::findByName<QComboBox>(&d, "Orientation")->setCurrentIndex(orientation);
            tarvik::testing::findByName<QDoubleSpinBox>(&d, "MarginLeft")->setValue(left);
            d.accept();
        });
        if (!warning.isEmpty()) dialogs.expectWarning(warning);
        tarvik::testing::clickButton(&preview, "页面设置");
    };
    setUp("A5", 1, 20);
    EXPECT_DOUBLE_EQ(preview.Prepared()->pageWidth(), 210);
    EXPECT_DOUBLE_EQ(preview.Prepared()->pageHeight(), 148);
    EXPECT_EQ(preview.PageCount(), 40);
    // The memo sits at x 0 in its band, so its place on the page is the left margin itself, 20.
    EXPECT_DOUBLE_EQ(preview.Prepared()->pages[0].items[0].rect.left(), 20);
    // Margins wider than the paper are refused and change nothing.
    setUp("A5", 0, 150, "纸张大小或边距不正确。");
    // A5 upright is 148 wide, less than the margin of 150. The width is still the 210 of the
    // accepted landscape setup, not 148, so the refused values were not taken over in part.
    EXPECT_DOUBLE_EQ(preview.Prepared()->pageWidth(), 210);
}

// A list of 120 rows, every other one without a quantity, over several pages: a header on each
// page, a count and a sum at the end.
struct FilteredListFixture : ::testing::Test {
    void SetUp() override {
        QList<QVariantList> rows;
        for (int i = 1; i <= 120; ++i)
            rows.append({QString("R%1").arg(i, 3, 10, QChar('0')), i % 2 ? i : 0});
        data = MakeDataSet("cds", {"mc:s", "sl:n"}, rows);
        ReportTemplate t;
        t.title = "筛选打印";
        Band header = MakeBand("Header1", BandType::Header, 8, {Memo("Caption", 0, 0, 100, 8, "名称")});
        header.repeat = true;
        Band master = MakeBand("MasterData1", BandType::MasterData, 10,
                               {Memo("Name", 0, 0, 60, 10, "[d.mc]"), Memo("Qty", 60, 0, 40, 10, "[d.sl]")});
        master.dataLink = "d";
        Band footer = MakeBand("Footer1", BandType::Footer, 10,
                               {Memo("Total", 0, 0, 190, 10, "共[COUNT()]行 合计[SUM(d.sl)]")});
        t.bands = {header, master, footer};
        report.SetTemplate(t);
        report.SetDataSet("d", data.get());
    }
    // The names printed, page by page, from the pages' texts.
    static QList<QStringList> namesOf(const QStringList& pages) {
        static const QRegularExpression name(QStringLiteral("R\\d{3}"));
        return tarvik::report::testing::MatchesOnPages(pages, name);
    }
    std::unique_ptr<ClientDataSet> data;
    Report report;
};

// A print routine filters and sorts the shared dataset, asks for the preview and puts the dataset
// back at once: every page laid out afterwards, the print and the export hold what was asked for.
TEST_F(FilteredListFixture, EveryPageAndItsPrintAndExportHoldTheRowsFilteredWhenThePreviewWasAskedFor) {
    tarvik::testing::ScriptedDialogs dialogs;
    // Filter and index have to be in place before the preview is built, and are undone straight
    // after. Pages laid out from the live dataset would then show 120 rows in ascending order.
    data->SetFilter("sl > 0");
    data->SetFiltered(true);
    data->AddIndex("down", "mc", "mc");
    data->SetIndexName("down");
    ReportPreview preview(report);
    data->SetFiltered(false);
    data->SetIndexName(QString());
    data->Last();

    QStringList expected;
    // The index runs downwards on mc, so the list goes from R119 to R001 in steps of two.
    for (int i = 119; i >= 1; i -= 2)
        expected << QString("R%1").arg(i, 3, 10, QChar('0'));
    QTemporaryDir dir;
    const auto out = ReadPreview(preview, dialogs, dir.path());
    for (const auto& [what, pages] : out.named()) {
        SCOPED_TRACE(what);
        ASSERT_GE(pages.size(), 3);
        QStringList all;
        for (const QStringList& page : namesOf(pages)) {
            EXPECT_FALSE(page.isEmpty());
            all << page;
        }
        // Joining the pages in order and comparing the whole list catches rows lost, repeated or
        // swapped at a page break.
        EXPECT_EQ(all, expected);
        EXPECT_TRUE(pages.last().contains("共60行")) << pages.last().toStdString();
        EXPECT_TRUE(pages.last().contains("合计3600")) << pages.last().toStdString();
    }
    EXPECT_EQ(dialogs.pending(), 0);

    // A new page setup lays the same rows out again.
    dialogs.expectModal("PageSetupDialog", [](QDialog& d) {
        tarvik::testing::findByName<QComboBox>(&d, "Orientation")->setCurrentIndex(1);
        d.accept();
    });
    tarvik::testing::clickButton(&preview, "页面设置");
    QStringList again;
    for (const QStringList& page : namesOf(PageTexts(*preview.Prepared())))
        again << page;
    EXPECT_EQ(again, expected);
}

// A document of one record printed from a list: the record the cursor stood on when the preview
// was asked for, though the routine moves on to the next one before the operator turns a page.
TEST_F(FilteredListFixture, ACurrentRowDocumentKeepsTheRowItWasAskedFor) {
    // Index 1 is the master band between header and footer. The change is made in the report's own
    // template, before the preview is built.
    Band& master = report.Template().bands[1];
    master.currentRowOnly = true;
    master.newPageAfter = true;
    data->SetRecNo(7);
    ReportPreview preview(report);
    // Moves the cursor to row 8 before the layout is finished. Both that layout and the one after
    // the page setup still have to print row 7.
    data->Next();
    preview.FinishPreparing();
    tarvik::testing::ScriptedDialogs dialogs;
    dialogs.expectModal("PageSetupDialog", [](QDialog& d) {
        tarvik::testing::findByName<QComboBox>(&d, "Orientation")->setCurrentIndex(1);
        d.accept();
    });
    tarvik::testing::clickButton(&preview, "页面设置");
    const QStringList pages = PageTexts(*preview.Prepared());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(namesOf(pages), QList<QStringList>{{"R007"}});
}

} // namespace
