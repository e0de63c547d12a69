// The query form's batch: 500 showroom receptions of the iCrEAM stand-in taken into the showroom
// traffic in one go, as the demo administrator of a 斯柯达 dealer, the application server in
// process (aim: 5 s).
#include "bench/benchfigures.h"
#include "core/pub.h"
#include "core/queries.h"
#include "dealerlink/outsideforms.h"
#include "dealerlink/outsidestandin.h"
#include "dealerlink/outsidesystem.h"
#include "platform/win/fakewindows.h"
#include "prospects/klnr.h"
#include "testing/loggedinclient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDate>
#include <QDateEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

constexpr int kReceptions = 500;

void BM_ReceptionBatch(benchmark::State& state) {
    LoggedInClient client;
    client.dialogs().setLenient(true);
    DealerBrand = QStringLiteral("斯柯达");
    QTemporaryDir dir;
    FakeWindows windows;
    OutsideStandIn standIn;
    standIn.password = QStringLiteral("bench");
    standIn.listen();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    standIn.loadDemo(today);
    auto& receptions = standIn.datasets[QStringLiteral("TT_SHOWROOM_RECEPTION")];
    const OutsideStandIn::Row pattern = receptions[1];
    receptions.resize(1);
    for (int i = 0; i < kReceptions; ++i) {
        OutsideStandIn::Row r = pattern;
        for (auto& [name, value] : r) {
            // The counter is padded to four digits, so i = 499 gives 13700000499. The delete and
            // the count in the loop find these rows by the shared prefix 1370000.
            if (name == QLatin1String("SR_TELEPHONE"))
                value = QStringLiteral("1370000%1").arg(i, 4, 10, QLatin1Char('0'));
            // One reception a minute from 08:00 on: i = 499 gives hour 8 + 499 / 60 = 16 and
            // minute 19, so they all stay within today.
            if (name == QLatin1String("SR_IN_DATE"))
                value = today + QStringLiteral(" %1:%2:00")
                                    .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0'));
        }
        receptions << r;
    }
    standIn.writeClientFiles(dir.path());
    windows.processes << ProcessEntry{4242, QStringLiteral("INFO_QIRN.exe"),
                                      dir.filePath(QStringLiteral("INFO_QIRN.exe"))};
    Tcopy_iCrEAM_f engine;
    if (!engine.LocateOutsideClient() ||
        !engine.LoginOutsideSystem(QStringLiteral("u"), QStringLiteral("bench"), QString())) {
        state.SkipWithError("no login on the stand-in");
        return;
    }
    PrivateQuery visits;
    visits.open(QStringLiteral("select * from klb where 1 = 0"));
    Tklnrf traffic(&visits.ds());
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, later passes would meet the rows stored by the earlier ones.
        client.server().exec(QStringLiteral("delete from klb where dh like '1370000%'"));
        TiCrEAM_gkjdf query(engine);
        query.ShowReceptions(&traffic, &visits.ds());
        query.kdrq1_dtp->setDate(QDate::currentDate());
        query.kdrq2_dtp->setDate(QDate::currentDate());
        query.cx_btnClick();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        query.piLiang_sbtClick();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        // Each pass overwrites the figure, so main prints that of the last one.
        bench::figures()["batch"] = ms;
        stored = client.server()
                     .scalar(QStringLiteral("select count(*) from klb where dh like '1370000%'"))
                     .toInt();
        state.ResumeTiming();
    }
    state.counters["stored"] = stored;
}
BENCHMARK(BM_ReceptionBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printFigure("the batch of 500 receptions into the traffic table", "batch", 5000);
    benchmark::Shutdown();
    return 0;
}
