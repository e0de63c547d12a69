// Importing a 10k-line sales price scheme workbook through the socket server: half of the schemes
// already stored (overwritten one by one), half new (sent together at the end), each line's verdict
// written back into the workbook.
#include "appserver/appserver.h"
#include "appserver/clock.h"
#include "bench/loopbackserver.h"
#include "bench/prospectfixture.h"
#include "contracts/xsjgfa.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

// Times one import of a price scheme workbook into a server that already holds every odd line's
// scheme. schemeFile() writes the workbook, and BM_PriceSchemeImport seeds the matching rows, runs
// the import and reads the same file back for the last verdict. The seeding and the sheet must
// build month, kind, series and model by the same formulas, or lines meant to overwrite would
// count as new.
QString schemeFile(const QString& dir, int rows) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
    const QStringList titles = PriceSchemeImportTitles();
    for (int c = 0; c < titles.size(); ++c)
        sheet.setValue(0, c, titles[c]);
    for (int r = 1; r <= rows; ++r) {
        sheet.setValue(r, 0, QStringLiteral("202612"));
        sheet.setValue(r, 2, r % 2 ? QStringLiteral("上半月计划") : QStringLiteral("下半月计划"));
        sheet.setValue(r, 3, QStringLiteral("车系%1").arg(r % 13));
        sheet.setValue(r, 4, QStringLiteral("型号%1").arg(r, 6, 10, QLatin1Char('0')));
        for (int c = 5; c <= 17; ++c)
            sheet.setValue(r, c, double(1000 + r + c));
        sheet.setValue(r, 18, QStringLiteral("20261201"));
        sheet.setValue(r, 19, QStringLiteral("管理员"));
    }
    const QString path = dir + QStringLiteral("/scheme.xlsx");
    wb.save(path);
    return path;
}

void BM_PriceSchemeImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    // The seeded rows carry this same dealer code in their insert text, so the two must change
    // together.
    DealerCode = QStringLiteral("A01");
    ServerDateCompact = QStringLiteral("20261218");
    for (auto _ : state) {
        state.PauseTiming();
        // A new server for each pass, since an import leaves its new lines stored and a second run
        // would find them all present.
        ProspectServer f(QStringLiteral("bench_unused"), 0, true);
        // The database has no operators to log in with; the statements are the import's own.
        f.server->setLoginRequired(false);
        LoopbackServer net(*f.server);
        auto conn = net.connect();
        {
            ClientDataSet seed(QStringLiteral("seed"));
            seed.SetRemoteServer(conn.get());
            seed.SetProviderName(QStringLiteral("dsp_tmp"));
            seed.SetCommandText(QStringLiteral(
                "insert into xsjgfa (yf, jxsh, lb, cx, xh, zt) values ('202612', 'A01', :lb, :cx, :xh, '0')"));
            for (int r = 1; r <= rows; r += 2) {
                seed.ParamByName(QStringLiteral("lb")).value =
                    r % 2 ? QStringLiteral("上半月计划") : QStringLiteral("下半月计划");
                seed.ParamByName(QStringLiteral("cx")).value = QStringLiteral("车系%1").arg(r % 13);
                seed.ParamByName(QStringLiteral("xh")).value = QStringLiteral("型号%1").arg(r, 6, 10, QLatin1Char('0'));
                seed.Execute();
            }
        }
        const QString path = schemeFile(f.dir.path(), rows);
        ClientDataSet list(QStringLiteral("cds_jgfa")), scratch(QStringLiteral("cds_tmp"));
        list.SetRemoteServer(conn.get());
        list.SetProviderName(QStringLiteral("dsp_httj"));
        scratch.SetRemoteServer(conn.get());
        scratch.SetProviderName(QStringLiteral("dsp_tmp"));
        state.ResumeTiming();
        const bool done = ImportPriceSchemes(path, true, list, scratch);
        state.PauseTiming();
        if (!done) state.SkipWithError("the import stopped");
        Workbook wb;
        wb.load(path);
        // The verdicts go into the imported workbook itself. schemeFile() stops at column 19 on
        // each line, so text in column 25 of the last row can only come from the import.
        if (wb.sheets.isEmpty() || wb.sheets[0].text(rows, 25).isEmpty())
            state.SkipWithError("the last line has no verdict");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_PriceSchemeImport)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Set before QApplication is constructed, as the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(9, 30, 15)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
