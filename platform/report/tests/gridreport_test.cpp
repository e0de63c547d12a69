/*
 * Runs grid columns through GridReport and reads back what it prints, first as PDF text and then
 * from the prepared items. With a template that has no data band, the report prints the columns
 * below the template's own title. With one that has a data band, the template keeps its single
 * band and the rows reach it under the link "grid".
 */
#include "platform/report/gridreport.h"
#include "platform/report/tests/reportfixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::report;
using namespace tarvik::report::testing;

namespace {

TEST(GridReport, PrintsTheShownColumnsWithCaptionsOnEveryPage) {
    QList<QVariantList> rows;
    // The amount is 1.5 times the row number, so the last row reads P080 and 120, which the final
    // check looks for.
    for (int i = 1; i <= 80; ++i)
        rows.append({QString("P%1").arg(i, 3, 10, QChar('0')), QString("客户%1").arg(i), "隐藏", i * 1.5});
    auto ds = MakeDataSet("cds_gkjd", {"gkjdh:s", "khmc:s", "memo:s", "je:n"}, rows);
    ds->FieldByName("khmc").SetDisplayLabel("客户名称");
    DataGrid grid;
    grid.setDataSet(ds.get());
    grid.setColumns({GridColumn("gkjdh", "接待号", 80), GridColumn("khmc"), GridColumn("memo"),
                     GridColumn("je", "金额")});
    grid.setColumnVisible("memo", false);

    GridReport report;
    ReportTemplate frame; // a page frame template: its title band stays first
    frame.bands = {
        MakeBand("ReportTitle1", BandType::ReportTitle, 10, {Memo("T", 0, 0, 100, 8, "潜客清单")})};
    report.SetTemplate(frame);
    report.SetGrid(grid);
    EXPECT_TRUE(report.PreviewPageBorder);

    QTemporaryDir dir;
    auto prepared = report.Prepare();
    prepared->exportToPdf(dir.filePath("g.pdf"));
    QStringList pages = PdfPages(dir.filePath("g.pdf"));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(TrimmedLines(pages[0])[0].startsWith("潜客清单"));
    for (const auto& p : pages) {
        QStringList lines = TrimmedLines(p);
        // Anchored at both ends, so a caption line that also holds the hidden memo column fails,
        // as does a page with no caption line or with two.
        EXPECT_TRUE(lines.filter(QRegularExpression("^接待号\\s+客户名称\\s+金额$")).size() == 1)
            << p.toStdString();
        EXPECT_FALSE(p.contains("隐藏"));
    }
    QString all = pages.join("");
    EXPECT_TRUE(all.contains(QRegularExpression("P080\\s+客户80\\s+120")));
}

TEST(GridReport, ATemplateWithItsOwnDataBandIsLeftAsItIs) {
    auto ds = MakeDataSet("cds", {"a:s"}, {{"x"}});
    GridReport report;
    ReportTemplate t;
    Band data = MakeBand("MasterData1", BandType::MasterData, 10, {Memo("A", 0, 0, 50, 8, "[grid.a]!")});
    // The link name is "grid" both in the memo's text and in the band's dataLink; the band runs
    // over the rows through it.
    data.dataLink = "grid";
    t.bands = {data};
    report.SetTemplate(t);
    report.SetColumns(ds.get(), {GridColumn("a")});
    EXPECT_EQ(report.Template().bands.size(), 1);
    auto prepared = report.Prepare();
    ASSERT_EQ(prepared->pages[0].items.size(), 1u);
    EXPECT_EQ(prepared->pages[0].items[0].text, "x!");
}

} // namespace
