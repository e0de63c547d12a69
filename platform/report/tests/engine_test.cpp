/*
 * Prepares reports from templates and datasets built in memory and checks the pages that come out.
 * The fixture tests share one sales report: they prepare it, export it to a PDF in a temporary
 * folder and read back the text or the word positions, so layout, grouping and totals are judged
 * by what was printed. The rendering tests use a second template without data links, draw its page
 * to an image and compare pixels, either with a stored picture or between two values of one
 * variable.
 */
#include "platform/report/report.h"
#include "platform/report/tests/reportfixture.h"
#include "buildpaths.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::report;
using namespace tarvik::report::testing;

namespace {

// Thirty contracts of three salespeople, two lines each; contract n is worth n * 100.
struct SalesData {
    std::unique_ptr<ClientDataSet> contracts, lines;
    // Amounts are chosen so that totals can be worked out by hand: the lines of contract n are
    // worth n * 60 and n * 40, together its n * 100. Each row lists its values in the order of the
    // field names given to MakeDataSet.
    SalesData() {
        QList<QVariantList> ht, mx;
        for (int n = 1; n <= 30; ++n) {
            // Padded to four digits, as in HT0001, so that no contract number is the beginning of
            // another and a text search for one cannot hit a second.
            QString no = QString("HT%1").arg(n, 4, 10, QChar('0'));
            // Sellers come in unbroken runs because a group starts whenever the value changes from
            // one row to the next; mixed rows would print several groups for the same seller.
            QString seller = n <= 10 ? "甲" : n <= 25 ? "乙" : "丙";
            ht.append({no, QString("客户%1").arg(n), seller, n * 100.0});
            mx.append({no, no + "-件1", n * 60.0});
            mx.append({no, no + "-件2", n * 40.0});
        }
        // Detail rows in another order than their contracts: the link, not the order, matches them.
        std::reverse(mx.begin(), mx.end());
        contracts = MakeDataSet("cds_ht", {"htbh:s", "yhmc:s", "xsy:s", "je:n"}, ht);
        lines = MakeDataSet("cds_mx", {"htbh:s", "mc:s", "je:n"}, mx);
    }
};

// Uses nearly every band type around one master and one detail band. The tests compare printed
// text and positions in millimetres, so a changed text, height or offset here has to be followed
// in their expectations.
ReportTemplate SalesTemplate() {
    ReportTemplate t;
    t.title = "销售清单";
    ReportObject amount = Memo("HeaderAmount", 120, 1, 40, 6, "金额", FrameAll);
    Band pageHeader = MakeBand("PageHeader1", BandType::PageHeader, 10,
                               {Memo("Title", 0, 0, 100, 8, "销售清单"),
                                Memo("PageNo", 120, 0, 60, 8, "第[PAGE#]页/共[TOTALPAGES]页")});
    Band header = MakeBand("Header1", BandType::Header, 8,
                           {Memo("HeaderNo", 0, 1, 40, 6, "合同编号", FrameAll),
                            Memo("HeaderName", 40, 1, 80, 6, "客户", FrameAll), amount});
    header.repeat = true;
    Band group = MakeBand("GroupHeader1", BandType::GroupHeader, 8,
                          {Memo("Seller", 0, 1, 100, 6, "销售顾问：[ht.xsy]")});
    group.condition = "ht.xsy";
    // Finished before MakeBand is called, because the band gets a copy; later changes to je would
    // not reach the template.
    ReportObject je = Memo("Amount", 120, 0, 40, 7, "[ht.je]", FrameAll);
    je.format = "0.00";
    je.align = Qt::AlignRight | Qt::AlignVCenter;
    // The customer is written as [yhmc] without the link alias, unlike its neighbours, so that
    // looking up a bare field name is covered too.
    Band master = MakeBand(
        "MasterData1", BandType::MasterData, 7,
        {Memo("No", 0, 0, 40, 7, "[ht.htbh]", FrameAll), Memo("Name", 40, 0, 80, 7, "[yhmc]", FrameAll), je});
    master.dataLink = "ht";
    ReportObject lineAmount = Memo("LineAmount", 120, 0, 40, 6, "[mx.je]");
    lineAmount.format = "0.00";
    Band detail = MakeBand("DetailData1", BandType::DetailData, 6,
                           {Memo("LineName", 45, 0, 75, 6, "[mx.mc]"), lineAmount});
    // The detail rows are found by key: a line belongs to the master row whose htbh equals its
    // own.
    detail.dataLink = "mx";
    detail.master = "MasterData1";
    detail.masterFields = "htbh";
    detail.detailFields = "htbh";
    // Printed after the last row of a group, yet [ht.xsy] must still give the seller of the group
    // that ended, not of the row that follows. The same SUM(ht.je) stands in three bands and
    // covers a different range in each: the group here, the page in the page footer, the whole
    // report in the summary.
    ReportObject subtotal = Memo("Subtotal", 0, 1, 100, 6, "[ht.xsy]小计：[SUM(ht.je)]");
    subtotal.format = "0.00";
    Band groupFooter = MakeBand("GroupFooter1", BandType::GroupFooter, 8,
                                {subtotal, Memo("Count", 100, 1, 60, 6, "共[COUNT()]份")});
    // A footer with a text found nowhere else, so searching the output for it tells whether the
    // band was printed.
    Band secret =
        MakeBand("Secret1", BandType::Footer, 8, {Memo("SecretText", 0, 0, 100, 6, "不应出现的区域")});
    ReportObject total = Memo("Total", 0, 0, 180, 6, "合计：[SUM(ht.je)] 大写：[DX(SUM(ht.je))]");
    total.format = "0.00";
    Band summary = MakeBand("ReportSummary1", BandType::ReportSummary, 8, {total});
    Band pageFooter = MakeBand("PageFooter1", BandType::PageFooter, 8,
                               {Memo("Maker", 0, 1, 100, 6, "制表：[czymc]  本页[SUM(ht.je)]")});
    t.variables = {{"czymc", "未设置"}};
    // The position in this list matters to the tests: the current-row test reaches MasterData1 as
    // bands[3].
    t.bands = {pageHeader, header, group, master, detail, groupFooter, secret, summary, pageFooter};
    return t;
}

// Members are destroyed in reverse order, so the report goes before the link and the datasets
// whose addresses it was given, and the temporary folder goes last.
class ReportEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Report::SetMoneyTextFunction([](double x) { return QString("大写%1元").arg(x, 0, 'f', 0); });
        report.SetTemplate(SalesTemplate());
        report.SetDataSet("ht", data.contracts.get());
        link.Alias = "mx";
        link.DataSet = data.lines.get();
        report.AddDataLink(&link);
        // Replaces the template's default 未设置; the page footer check looks for this value.
        report.SetVariable("czymc", "管理员");
    }
    void TearDown() override { Report::SetMoneyTextFunction({}); }

    // Each call writes a new file, r1.pdf, r2.pdf and so on, so a test can export several times
    // without overwriting an earlier result.
    QString pdf(const std::shared_ptr<PreparedReport>& r) {
        QString file = dir.filePath(QString("r%1.pdf").arg(++files));
        r->exportToPdf(file);
        return file;
    }

    QTemporaryDir dir;
    int files = 0;
    SalesData data;
    DataLink link{"DB_mx"};
    Report report;
};

TEST_F(ReportEngineTest, MasterDetailPagesWithRepeatedHeadersGroupTotalsAndCapitalMoney) {
    // The band is named Secret1; the lower-case spelling checks that band names are matched
    // without regard to case.
    ASSERT_TRUE(report.SetBandVisible("secret1", false));
    auto prepared = report.Prepare();
    ASSERT_TRUE(prepared->complete);
    QStringList pages = PdfPages(pdf(prepared));
    ASSERT_EQ(pages.size(), prepared->pageCount());
    // The rows cannot fit on two pages. Of the 277 mm between the margins, page header, column
    // header and page footer take 26, leaving 251; thirty contracts of 7 + 2 * 6 mm, three groups
    // of 16 and the summary of 8 need 626.
    ASSERT_GE(pages.size(), 3);
    const int n = pages.size();

    QStringList all;
    for (int i = 0; i < n; ++i) {
        QStringList lines = TrimmedLines(pages[i]);
        // Two heading lines, a footer and at least one body line; the indexing below relies on
        // them.
        ASSERT_GE(lines.size(), 4);
        SCOPED_TRACE(pages[i].toStdString());
        // Page header first, the repeated column header right under it, page footer last.
        EXPECT_TRUE(lines[0].startsWith("销售清单"));
        EXPECT_TRUE(lines[0].endsWith(QString("第%1页/共%2页").arg(i + 1).arg(n)));
        EXPECT_TRUE(lines[1].contains(QRegularExpression("合同编号\\s+客户\\s+金额")));
        EXPECT_TRUE(lines.last().startsWith("制表：管理员"));
        // Drops the two heading lines and the footer, so the bodies of all pages join into one
        // list and a contract's lines still follow it directly when a page break falls between
        // them.
        all += lines.mid(2, lines.size() - 3);
    }
    // Every contract once, followed by exactly its own two lines.
    for (int k = 1; k <= 30; ++k) {
        QString no = QString("HT%1").arg(k, 4, 10, QChar('0'));
        int at = all.indexOf(QRegularExpression("^" + no + "\\s+客户" + QString::number(k) + "\\s+" +
                                                QString::number(k * 100) + "\\.00$"));
        ASSERT_GE(at, 0) << no.toStdString();
        // Either line may come first, since the detail rows were stored in reverse.
        EXPECT_TRUE(all[at + 1].contains(QRegularExpression(no + "-件[12]\\s+\\d+\\.00")));
        EXPECT_TRUE(all[at + 2].contains(QRegularExpression(no + "-件[12]\\s+\\d+\\.00")));
    }
    // Group headers and totals in order: 甲 1..10, 乙 11..25, 丙 26..30.
    QStringList groups = all.filter(QRegularExpression("^销售顾问：|小计："));
    // Subtotal and count are two objects side by side; the gap between them in the extracted text
    // varies, so runs of spaces become one.
    groups.replaceInStrings(QRegularExpression("\\s+"), " ");
    EXPECT_EQ(groups, QStringList({"销售顾问：甲", "甲小计：5500.00 共10份", "销售顾问：乙",
                                   "乙小计：27000.00 共15份", "销售顾问：丙", "丙小计：14000.00 共5份"}));
    EXPECT_EQ(all.last(), "合计：46500.00 大写：大写46500元");
    EXPECT_TRUE(all.filter("不应出现").isEmpty());
    // The page footer sums the contracts of its own page.
    double pageSums = 0;
    // Takes what follows 本页 in the last line. Text that is not a plain number converts to 0 and
    // would make the sum fall short.
    for (const auto& p : pages)
        pageSums += TrimmedLines(p).last().section("本页", 1).toDouble();
    EXPECT_DOUBLE_EQ(pageSums, 46500);
    // The datasets' cursors stay where the code left them.
    EXPECT_EQ(data.contracts->RecNo(), 1);
}

TEST_F(ReportEngineTest, HiddenBandsAreLeftOutOnlyWhenHidden) {
    EXPECT_FALSE(report.SetBandVisible("NoSuchBand", false));
    QString shown = PdfPages(pdf(report.Prepare())).join("");
    EXPECT_TRUE(shown.contains("不应出现的区域"));
    // Hiding the data band leaves out its rows, details, groups and footers.
    report.SetBandVisible("MasterData1", false);
    QString noData = PdfPages(pdf(report.Prepare())).join("");
    EXPECT_FALSE(noData.contains("HT0001"));
    EXPECT_FALSE(noData.contains("小计"));
    // The contracts are still in the dataset, so the zero shows that SUM counts printed rows only.
    EXPECT_TRUE(noData.contains("合计：0.00"));
}

// A document of one record printed from a list: the band marked for the current row prints the row
// the list stands on, with its details, and none of the other rows.
TEST_F(ReportEngineTest, ABandOfTheCurrentRowPrintsOnlyTheRowTheListStandsOn) {
    report.Template().bands[3].currentRowOnly = true;
    data.contracts->First();
    // Eleven steps from the first record lead to the twelfth, HT0012, worth 1200.
    for (int i = 1; i < 12; ++i)
        data.contracts->Next();
    const QString text = PdfPages(pdf(report.Prepare())).join("");
    EXPECT_TRUE(text.contains("HT0012"));
    EXPECT_TRUE(text.contains("HT0012-件1"));
    EXPECT_FALSE(text.contains("HT0011"));
    EXPECT_FALSE(text.contains("HT0013"));
    EXPECT_TRUE(text.contains("合计：1200.00"));
}

TEST_F(ReportEngineTest, ObjectsStandWhereTheTemplatePutsThem) {
    auto words = PdfWords(pdf(report.Prepare()));
    // Returns the first word on the page that matches exactly, so 100.00 does not find 1100.00; a
    // null rectangle means it was not found.
    auto find = [&](const QString& text, int page) {
        for (const auto& w : words)
            if (w.page == page && w.text == text) return w.box;
        return QRectF();
    };
    // Left margin 10 mm + object x + 0.5 mm inner padding; top margin 10 + page header 10 + 1.
    for (int page : {0, 1}) {
        QRectF header = find("合同编号", page);
        ASSERT_FALSE(header.isNull()) << page;
        EXPECT_NEAR(header.left(), 10.5, 0.6);
        EXPECT_NEAR(header.center().y(), 10 + 10 + 1 + 3, 1.0);
    }
    // Amounts are right-aligned against the frame at 10 + 160 mm.
    QRectF amount = find("100.00", 0);
    ASSERT_FALSE(amount.isNull());
    EXPECT_NEAR(amount.right(), 170 - 0.5, 0.6);
    // The page footer sits on the bottom margin: 297 - 10 - 8 + 1 + 3.
    QRectF footer;
    for (const auto& w : words)
        if (w.page == 0 && w.text.startsWith("制表")) footer = w.box;
    EXPECT_NEAR(footer.center().y(), 283, 1.0);
}

TEST_F(ReportEngineTest, StopsAfterTheFirstPagesWhenAsked) {
    auto first = report.Prepare(1);
    EXPECT_FALSE(first->complete);
    ASSERT_EQ(first->pageCount(), 1);
    auto whole = report.Prepare();
    EXPECT_GT(whole->pageCount(), 1);
}

TEST_F(ReportEngineTest, DataBandsWithoutRowsOrWithoutALinkPrintNothing) {
    // A link the code never set: the band and its header and footers are left out.
    report.SetDataSet("ht", nullptr);
    QString text = PdfPages(pdf(report.Prepare())).join("");
    EXPECT_FALSE(text.contains("合同编号"));
    EXPECT_TRUE(text.contains("合计：0.00"));
}

// Lines, frames with diagonals, ticked and empty boxes, a barcode, an angled label and rich
// text, rendered and compared with the stored picture of the same page.
ReportTemplate DrawingTemplate() {
    ReportTemplate t;
    // In member order: width, height, landscape, then the left, top, right and bottom margins. The
    // printable height of 60 mm holds the 50 mm band.
    t.page = {100, 70, false, 5, 5, 5, 5};
    ReportObject diag = Memo("Diag", 0, 0, 30, 15, "", FrameAll);
    diag.diagonal = Diagonal::Down;
    ReportObject angled = Memo("Angled", 32, 0, 10, 30, "竖排标签", FrameAll);
    angled.angle = 90;
    angled.align = Qt::AlignCenter;
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = "Line1";
    line.x = 0;
    line.y = 18;
    line.width = 30;
    line.height = 10;
    line.frameWidth = 0.5;
    ReportObject ticked;
    ticked.kind = ObjectKind::CheckBox;
    ticked.name = "Ticked";
    ticked.x = 45;
    ticked.width = ticked.height = 6;
    ticked.text = "[xj]";
    ReportObject empty = ticked;
    empty.name = "Empty";
    empty.x = 55;
    empty.text = "[aj]";
    ReportObject bar;
    bar.kind = ObjectKind::Barcode;
    bar.name = "Bar";
    bar.x = 45;
    bar.y = 10;
    bar.width = 40;
    bar.height = 15;
    bar.text = "LSV123";
    ReportObject rich;
    rich.kind = ObjectKind::RichText;
    rich.name = "Rich";
    rich.x = 0;
    rich.y = 32;
    rich.width = 80;
    rich.height = 12;
    rich.text = "<b>粗体</b> 普通 [xj]";
    ReportObject filled = Memo("Filled", 45, 28, 40, 8, "填充", FrameAll);
    filled.fill = QColor("#c0c0c0");
    filled.align = Qt::AlignCenter;
    // xj feeds both the first box and the rich text, while aj feeds only the second box. The last
    // test depends on that when it changes aj and expects no other pixel to move.
    t.variables = {{"xj", "√"}, {"aj", ""}};
    t.bands = {MakeBand("ReportTitle1", BandType::ReportTitle, 50,
                        {diag, angled, line, ticked, empty, bar, rich, filled})};
    return t;
}

TEST(ReportRendering, PageMatchesTheStoredPicture) {
    Report report;
    report.SetTemplate(DrawingTemplate());
    QImage page = report.Prepare()->renderPage(0, 100);
    QString referenceFile = QString(TARVIK_REPORT_TEST_DATA) + "/drawing_page.png";
    // With the variable set, the fresh page becomes the stored picture and is read back just
    // below; otherwise the file is left alone.
    if (qEnvironmentVariableIsSet("REPORT_UPDATE_REFERENCE")) page.save(referenceFile);
    QImage reference(referenceFile);
    ASSERT_FALSE(reference.isNull()) << referenceFile.toStdString();
    // The loop reads both images at the same coordinates, so different sizes must end the test
    // here.
    ASSERT_EQ(page.size(), reference.size());
    // Anti-aliasing and font versions move a few edge pixels; anything more is a real change.
    int differing = 0, ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            int a = qGray(page.pixel(x, y)), b = qGray(reference.pixel(x, y));
            if (std::abs(a - b) > 96) ++differing;
            if (b < 128) ++ink;
        }
    // Rules out an almost blank reference and keeps the next limit meaningful: with 2000 dark
    // pixels, fewer than 100 may differ.
    EXPECT_GT(ink, 1000);
    EXPECT_LT(differing, ink / 20) << "differing pixels: " << differing << " of " << ink << " inked";
}

TEST(ReportRendering, TheDrawingChangesWhenABoxIsTicked) {
    Report report;
    report.SetTemplate(DrawingTemplate());
    QImage before = report.Prepare()->renderPage(0, 100);
    report.SetVariable("aj", "1");
    QImage after = report.Prepare()->renderPage(0, 100);
    // Only the second box's rectangle differs: (5 + 55) mm .. (5 + 61) mm.
    QRect box(qRound(60 / 25.4 * 100), qRound(5 / 25.4 * 100), qRound(6 / 25.4 * 100),
              qRound(6 / 25.4 * 100));
    int inside = 0, outside = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) (box.contains(x, y) ? inside : outside)++;
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

} // namespace
