// Importing a 10k-row manufacturer price list through the in-process server: half of the material
// numbers already on the price list (updated in groups of one transaction each), half new (sent together at the end).
#include "appserver/appserver.h"
#include "appserver/clock.h"
#include "bench/prospectfixture.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricelistimport.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

// Answers every box with OK and remembers the last text.
class SilentDialogs : public DialogService {
  public:
    QString last;
    MsgButton messageBox(const MessageRequest& r) override {
        last = r.text;
        return mbOk;
    }
    // The pickers return nothing and execModal returns at once, so no call waits for a user.
    QStringList openFiles(const FileDialogRequest&) override { return {}; }
    QString saveFile(const FileDialogRequest&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
    int execModal(QDialog&) override { return 0; }
};

// Writes a workbook of one title row and `rows` price rows into dir and returns its path.
QString priceFile(const QString& dir, int rows) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
    // Both loops index kPriceImportColumns up to 27, so the table needs at least 28 entries.
    for (int c = 0; c < 28; ++c)
        sheet.setValue(0, c, QString::fromUtf8(kPriceImportColumns[c].title));
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < 28; ++c) {
            const PriceImportColumn& col = kPriceImportColumns[c];
            // The material number must match the seeded format, WL and 16 padded digits. The other
            // columns get a number such as 100001 for row 1, or the title with one of 97 suffixes.
            if (QLatin1String(col.column) == QLatin1String("wlh"))
                sheet.setValue(r, c, QStringLiteral("WL%1").arg(r, 16, 10, QLatin1Char('0')));
            else if (col.number)
                sheet.setValue(r, c, double(100000 + r));
            else
                sheet.setValue(r, c, QStringLiteral("%1%2").arg(QString::fromUtf8(col.title)).arg(r % 97));
        }
    const QString path = dir + QStringLiteral("/price.xlsx");
    wb.save(path);
    return path;
}

void BM_PriceListImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    SilentDialogs dialogs;
    // The service points at a local object, so it is cleared again before this function returns.
    SetDialogService(&dialogs);
    for (auto _ : state) {
        state.PauseTiming();
        ProspectServer f(QStringLiteral("bench_unused"), 0, true);
        // Declared after f, so the connection is gone before the server it uses.
        InProcessConnection conn(f.server.get(), QString::fromLatin1(kMainServerObject));
        {
            ClientDataSet seed(QStringLiteral("seed"));
            seed.SetRemoteServer(&conn);
            seed.SetProviderName(QStringLiteral("dsp_tmp"));
            // Stepping by two stores the odd numbers 1 to 9999, which is 5,000 of 10,000 rows.
            // Known and new materials therefore alternate in the workbook.
            for (int r = 1; r <= rows; r += 2) {
                seed.SetCommandText(
                    QStringLiteral("insert into pzjg (jxsh, wlh, cx, zt) values ('B02', :wlh, '旧', '0')"));
                seed.ParamByName(QStringLiteral("wlh")).value =
                    QStringLiteral("WL%1").arg(r, 16, 10, QLatin1Char('0'));
                seed.Execute();
            }
        }
        const QString path = priceFile(f.dir.path(), rows);
        ClientDataSet list(QStringLiteral("cds_pzjg")), scratch(QStringLiteral("cds_tmp"));
        list.SetRemoteServer(&conn);
        list.SetProviderName(QStringLiteral("dsp_pzjg"));
        scratch.SetRemoteServer(&conn);
        scratch.SetProviderName(QStringLiteral("dsp_tmp"));
        state.ResumeTiming();
        ImportPriceList(path, QStringLiteral("A01"), list, scratch);
        state.PauseTiming();
        // The outcome is read from the last message box. Without 成功 in it, that text becomes the
        // benchmark's error, so the reason shows in the output.
        if (!dialogs.last.contains(QStringLiteral("成功")))
            state.SkipWithError(dialogs.last.toStdString().c_str());
        state.ResumeTiming();
    }
    SetDialogService(nullptr);
}

} // namespace

// One iteration only: a second would repeat the seeding and the workbook of 280,000 cells.
BENCHMARK(BM_PriceListImport)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt reads this when QApplication is constructed, so it has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed time keeps whatever takes its date from Clock the same from run to run.
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
