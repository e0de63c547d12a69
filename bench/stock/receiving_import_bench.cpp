// Importing a manufacturer's delivery file of 20k vehicles (generic layout, forty waybill numbers,
// every material number on the price list) into receiving notes through the in-process server:
// each vehicle a receiving line whose stock row and vehicle record the database makes.
#include "appserver/appserver.h"
#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"
#include "platform/ui/dialogs.h"
#include "stock/rkimport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

// Answers every box with OK.
class SilentDialogs : public DialogService {
  public:
    // The import runs unattended, so a message box gets an immediate mbOk, while the choosers
    // below return empty results as a cancelled dialog would.
    MsgButton messageBox(const MessageRequest&) override { return mbOk; }
    QStringList openFiles(const FileDialogRequest&) override { return {}; }
    QString saveFile(const FileDialogRequest&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
    int execModal(QDialog&) override { return 0; }
};

// Row 0 holds only a heading cell and the vehicles fill rows 1 to rows, so 20000 vehicles make a
// sheet of 20001 rows.
Sheet deliveryFile(int rows) {
    static const char* const materials[] = {"YLS5015TAT26HHXWHT", "YLS5015TAT26HHXBLK", "YLE3015LMT26SSXRED",
                                            "YLE3015LAT26JYXWHT"};
    Sheet sheet;
    sheet.setValue(0, 0, QString::fromUtf8("经销商号"));
    for (int r = 1; r <= rows; ++r) {
        sheet.setValue(r, 6, QString::fromUtf8(materials[r % 4]));
        // The row number is padded to 13 digits, so row 1 gives LBEN0000000000001, 17 characters
        // long and different for each vehicle.
        sheet.setValue(r, 7, QStringLiteral("LBEN%1").arg(r, 13, 10, QLatin1Char('0')));
        sheet.setValue(r, 9, QStringLiteral("E%1").arg(r, 8, 10, QLatin1Char('0')));
        sheet.setValue(r, 10, QStringLiteral("H%1").arg(r, 8, 10, QLatin1Char('0')));
        sheet.setValue(r, 11, QStringLiteral("2026-11-20"));
        // The remainder spreads the vehicles evenly: with 20000 rows, each of YDB000 to YDB039
        // carries 500 of them.
        sheet.setValue(r, 12, QStringLiteral("YDB%1").arg(r % 40, 3, 10, QLatin1Char('0')));
        sheet.setValue(r, 13, QStringLiteral("2026-12-16"));
        sheet.setValue(r, 14, QStringLiteral("K-%1").arg(r % 60));
        sheet.setValue(r, 17, QString::fromUtf8("到港批次"));
    }
    return sheet;
}

void BM_ReceivingImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    SilentDialogs dialogs;
    // The service is installed as a pointer to a local object, so it is taken out again at the
    // end, before that object goes out of scope.
    SetDialogService(&dialogs);
    for (auto _ : state) {
        // Creating the database, server, data module and sheet is kept off the clock, and each
        // iteration starts from a fresh database.
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("receiving.db"));
        AppServer::initDatabase(path, true, true);
        AppServer server(path);
        ResetPubState();
        // Each connection made here keeps a pointer to server. The module is declared after the
        // server and the directory, so it is destroyed before them.
        Tdm module(QStringList{}, [&server](const QString&, const QString& object) {
            return std::unique_ptr<AppServerConnection>(std::make_unique<InProcessConnection>(&server, object));
        });
        DealerCode = QStringLiteral("100001");
        OperatorName = QString::fromUtf8("管理员");
        Sheet sheet = deliveryFile(rows);
        state.ResumeTiming();
        const ReceivingImportOutcome out = ImportReceivingSheet(sheet, ReceivingLayout::Generic, false, nullptr);
        state.PauseTiming();
        // An import that skips vehicles would look faster than it is, so a short count turns the
        // result into an error.
        if (out.lines != rows) state.SkipWithError("not every vehicle was received");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    SetDialogService(nullptr);
}
BENCHMARK(BM_ReceivingImport)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before any widget, and here it outlives all the benchmarks.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
