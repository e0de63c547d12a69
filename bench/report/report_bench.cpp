// A 1,000-page list report: 40 rows a page, five columns, a repeated header, page numbers and a
// page total. How long until the preview shows its first page, how long to lay out every page,
// and how long to write all pages to a PDF file.

#include "platform/data/clientdataset.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tarvik;
using namespace tarvik::report;

namespace {

constexpr int kRowsPerPage = 40;

std::unique_ptr<ClientDataSet> makeRows(int rows) {
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("cds_xsht"));
    ds->AddFieldDef("htbh", FieldType::String, 20);
    ds->AddFieldDef("yhmc", FieldType::String, 40);
    ds->AddFieldDef("cx", FieldType::String, 40);
    ds->AddFieldDef("qyrq", FieldType::String, 8);
    ds->AddFieldDef("je", FieldType::Bcd);
    ds->CreateDataSet();
    for (int i = 1; i <= rows; ++i) {
        ds->Append();
        ds->Fields(0).SetAsString(QStringLiteral("HT%1").arg(i, 8, 10, QChar('0')));
        ds->Fields(1).SetAsString(QStringLiteral("客户%1").arg(i));
        ds->Fields(2).SetAsString(QStringLiteral("车型%1").arg(i % 17));
        ds->Fields(3).SetAsString(QStringLiteral("202612%1").arg(i % 28 + 1, 2, 10, QChar('0')));
        ds->Fields(4).SetAsFloat(100000 + i * 1.25);
        ds->Post();
    }
    ds->First();
    return ds;
}

ReportObject cell(const QString& name, double x, double w, const QString& text,
                  const QString& format = QString()) {
    ReportObject o;
    o.name = name;
    o.x = x;
    o.width = w;
    o.height = 6;
    o.text = text;
    o.format = format;
    o.frame = FrameAll;
    return o;
}

ReportTemplate listTemplate() {
    ReportTemplate t;
    t.title = "合同清单";
    Band pageHeader{.name = "PageHeader1", .type = BandType::PageHeader, .height = 8};
    pageHeader.objects = {cell("Title", 0, 120, "合同清单"),
                          cell("Page", 120, 70, "第[PAGE#]页 共[TOTALPAGES]页")};
    Band header{.name = "Header1", .type = BandType::Header, .height = 6};
    header.repeat = true;
    header.objects = {cell("H1", 0, 35, "合同编号"), cell("H2", 35, 45, "客户"), cell("H3", 80, 40, "车型"),
                      cell("H4", 120, 30, "签约日期"), cell("H5", 150, 40, "金额")};
    Band data{.name = "MasterData1", .type = BandType::MasterData, .height = 6};
    data.dataLink = "xsht";
    data.objects = {cell("D1", 0, 35, "[xsht.htbh]"), cell("D2", 35, 45, "[xsht.yhmc]"),
                    cell("D3", 80, 40, "[xsht.cx]"), cell("D4", 120, 30, "[xsht.qyrq]", "yyyy-MM-dd"),
                    cell("D5", 150, 40, "[xsht.je]", "#,##0.00")};
    Band footer{.name = "PageFooter1", .type = BandType::PageFooter, .height = 8};
    footer.objects = {cell("Sum", 0, 190, "本页合计：[SUM(xsht.je)]", "#,##0.00")};
    // 297 - 20 margins - 8 header - 6 column header - 8 footer leaves room for 42 rows; the page
    // is made to hold exactly kRowsPerPage.
    t.page.bottom = 297 - 10 - 8 - 6 - 8 - kRowsPerPage * 6 - 1;
    t.bands = {pageHeader, header, data, footer};
    return t;
}

struct Fixture {
    std::unique_ptr<ClientDataSet> rows;
    Report report;
    explicit Fixture(int pages) : rows(makeRows(pages * kRowsPerPage)) {
        report.SetTemplate(listTemplate());
        report.SetDataSet("xsht", rows.get());
    }
};

// From opening the preview to its first page painted on the screen.
void BM_PreviewFirstPage(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        ReportPreview preview(f.report);
        benchmark::DoNotOptimize(preview.PageCount());
        state.PauseTiming();
        preview.FinishPreparing();
        if (preview.PageCount() != state.range(0)) state.SkipWithError("wrong page count");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewFirstPage)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Laying out every page (what the preview does right after showing the first one).
void BM_PrepareAllPages(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.report.Prepare()->pageCount());
}
BENCHMARK(BM_PrepareAllPages)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Laying out and writing every page to a PDF file.
void BM_AllPagesToPdf(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    QTemporaryDir dir;
    for (auto _ : state)
        f.report.Prepare()->exportToPdf(dir.filePath("bench.pdf"));
    state.counters["pdf_bytes"] = double(QFileInfo(dir.filePath("bench.pdf")).size());
}
BENCHMARK(BM_AllPagesToPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
