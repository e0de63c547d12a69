// Opening a prospect list: through the in-process server connection and through the loopback socket
// server, versus the same select run straight on SQLite. The ratio is what our stack costs per row.
// Also what an open dataset holds, and ordering its rows by a text column.
#include "appserver/appserver.h"
#include "appserver/clock.h"
#include "bench/loopbackserver.h"
#include "bench/prospectfixture.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/appserverconnection.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace tarvik;

namespace {

constexpr int kMaxRows = 100000;

struct Fixture : ProspectServer {
    std::unique_ptr<LoopbackServer> net;

    Fixture() : ProspectServer(QStringLiteral("bench_gkjd"), kMaxRows, true) {
        net = std::make_unique<LoopbackServer>(*server);
    }

    std::unique_ptr<SocketConnection> socket() const { return net->connect(); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

QString selectText() {
    return QStringLiteral("select * from bench_gkjd order by zyh limit :n");
}

// Times hold(), which takes rows into memory, and reports the memory it left held and the peak;
// release() lets them go, untimed. Run alone (--benchmark_filter) for a clean figure.
template <typename Hold, typename Release>
void measureHeld(benchmark::State& state, Hold hold, Release release) {
    for (auto _ : state) {
        state.PauseTiming();
        const long before = procStatusKb("VmRSS:");
        state.ResumeTiming();
        hold();
        state.PauseTiming();
        state.counters["held_MB"] = double(procStatusKb("VmRSS:") - before) / 1024.0;
        state.counters["peak_rss_MB"] = double(procStatusKb("VmHWM:")) / 1024.0;
        release();
        state.ResumeTiming();
    }
}

// A dataset over the prospect list of the given length.
void prepareList(ClientDataSet& cds, AppServerConnection& conn, qint64 rows) {
    cds.SetRemoteServer(&conn);
    cds.SetProviderName(QStringLiteral("dsp_gkjd"));
    cds.SetCommandText(selectText());
    cds.ParamByName(QStringLiteral("n")).value = rows;
}

void BM_InProcessGetRecords(benchmark::State& state) {
    Fixture& f = fixture();
    InProcessConnection conn(f.server.get(), QString::fromLatin1(kMainServerObject));
    const Params params{{QStringLiteral("n"), qint64(state.range(0))}};
    for (auto _ : state) {
        DataPacket p = conn.getRecords(QStringLiteral("dsp_gkjd"), selectText(), params);
        benchmark::DoNotOptimize(p.rows.data());
        if (p.rows.size() != state.range(0)) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DirectSqlite(benchmark::State& state) {
    Fixture& f = fixture();
    sqlite3* db = nullptr;
    sqlite3_open_v2(f.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = selectText().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":n"), state.range(0));
        const int n = sqlite3_column_count(st);
        qint64 rows = 0, bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    bytes += sqlite3_column_bytes(st, i);
                else
                    bytes += sqlite3_column_int64(st, i);
            }
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
        if (rows != state.range(0)) state.SkipWithError("wrong row count");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Memory of 100k rows held as a data packet.
void BM_Hold100kRows(benchmark::State& state) {
    Fixture& f = fixture();
    InProcessConnection conn(f.server.get(), QString::fromLatin1(kMainServerObject));
    const Params params{{QStringLiteral("n"), qint64(kMaxRows)}};
    DataPacket p;
    measureHeld(
        state, [&] { p = conn.getRecords(QStringLiteral("dsp_gkjd"), selectText(), params); },
        [&] { p = DataPacket(); });
}

void BM_ClientDataSetOpen(benchmark::State& state) {
    Fixture& f = fixture();
    InProcessConnection conn(f.server.get(), QString::fromLatin1(kMainServerObject));
    ClientDataSet cds;
    prepareList(cds, conn, state.range(0));
    for (auto _ : state) {
        cds.Open();
        if (cds.RecordCount() != state.range(0)) state.SkipWithError("wrong row count");
        cds.Close();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same through the loopback socket server: the rows are decoded as they arrive.
void BM_SocketDataSetOpen(benchmark::State& state) {
    auto conn = fixture().socket();
    ClientDataSet cds;
    prepareList(cds, *conn, state.range(0));
    for (auto _ : state) {
        cds.Open();
        if (cds.RecordCount() != state.range(0)) state.SkipWithError("wrong row count");
        cds.Close();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Memory of 100k rows held in an open dataset.
void BM_HoldInDataSet100kRows(benchmark::State& state) {
    Fixture& f = fixture();
    InProcessConnection conn(f.server.get(), QString::fromLatin1(kMainServerObject));
    ClientDataSet cds;
    prepareList(cds, conn, kMaxRows);
    measureHeld(
        state, [&] { cds.Open(); }, [&] { cds.Close(); });
}

void BM_HoldInSocketDataSet100kRows(benchmark::State& state) {
    auto conn = fixture().socket();
    ClientDataSet cds;
    prepareList(cds, *conn, kMaxRows);
    measureHeld(
        state, [&] { cds.Open(); }, [&] { cds.Close(); });
}

// An open 100k-row dataset (read through the socket) ordered by a text column and back: every
// row's name is read once per ordering.
void BM_SortDataSetByText(benchmark::State& state) {
    auto conn = fixture().socket();
    ClientDataSet cds;
    prepareList(cds, *conn, kMaxRows);
    cds.Open();
    for (auto _ : state) {
        cds.SetIndexFieldNames(QStringLiteral("khdw"));
        cds.SetIndexFieldNames(QString());
    }
    state.SetItemsProcessed(state.iterations() * kMaxRows);
}

} // namespace

BENCHMARK(BM_ClientDataSetOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SocketDataSetOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoldInDataSet100kRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoldInSocketDataSet100kRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortDataSetByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InProcessGetRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectSqlite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hold100kRows)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().net.reset();
    fixture().server.reset();
    return 0;
}
