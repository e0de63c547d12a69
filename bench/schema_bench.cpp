// Creating a dealer database (appserver --init): the base scripts plus every schema step, on SQLite
// and, when TARVIK_BENCH_PG names a server (a connection URL to a database we may create databases
// from), on PostgreSQL. Also the base alone and every step run from the base, to show their shares.
// On SQLite each repetition creates a database and restores the dump of one side by side (see
// BM_InitAgainstRestoreSqlite).
#include "appserver/appserver.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "bench/benchsupport.h"

#include "buildpaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace tarvik;

namespace {

using bench::Figure;
using bench::PgScratch;
const QString kScratchName = QStringLiteral("tarvik_schema_bench");

std::optional<QByteArray> run(const QString& program, const QStringList& args) {
    return bench::runProgram(program, args);
}

// The dump of a new database, as the sqlite3 shell writes it, run on a bare connection into a new file.
bool restoreDump(const QByteArray& dump, const QByteArray& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, nullptr);
    const int rc = sqlite3_exec(db, dump.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Wall and processor milliseconds of f.
template <class F> std::pair<double, double> timed(F&& f) {
    QElapsedTimer clock;
    clock.start();
    const double cpu = bench::processCpuSeconds();
    f();
    return {double(clock.nsecsElapsed()) / 1e6, (bench::processCpuSeconds() - cpu) * 1e3};
}

// The dump of a new database made in dir, as the sqlite3 shell writes it; empty when the shell gave none.
QByteArray newDatabaseDump(const QTemporaryDir& dir) {
    AppServer::initDatabase(dir.filePath("dealer.db"), true);
    return run(QStringLiteral("sqlite3"), {dir.filePath("dealer.db"), QStringLiteral(".dump")})
        .value_or(QByteArray());
}

// The two sides of a repetition one right after the other, each first in turn.
template <class A, class B> void inTurns(int repetition, A&& a, B&& b) {
    if (repetition % 2) {
        a();
        b();
    } else {
        b();
        a();
    }
}

// Each repetition creates a database (appserver --init) and restores the dump of one, one right after
// the other and each first in turn, so that its ratio compares two runs of the same moment: on a
// shared machine the figures of runs a second apart differ by half. The ratio beside the aim is the
// median of the repetitions' own ratios.
void BM_InitAgainstRestoreSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray dump = newDatabaseDump(dir);
    if (dump.isEmpty()) {
        state.SkipWithError("the sqlite3 shell gave no dump");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        ++n;
        QTemporaryDir made;
        const QString initPath = made.filePath("dealer.db");
        const QByteArray restorePath = dir.filePath(QStringLiteral("copy%1.db").arg(n)).toUtf8();
        std::pair<double, double> init, restore;
        bool restored = false;
        const auto runInit = [&] { init = timed([&] { AppServer::initDatabase(initPath); }); };
        const auto runRestore = [&] { restore = timed([&] { restored = restoreDump(dump, restorePath); }); };
        inTurns(n, runInit, runRestore);
        if (!restored) state.SkipWithError("the dump did not run");
        bench::figures()["init sqlite"] = init.first;
        bench::figures()["dump restore sqlite"] = restore.first;
        bench::figures()["init against dump restore sqlite"] = init.first / restore.first;
        bench::figures()["init against dump restore sqlite cpu"] = init.second / restore.second;
    }
}

// Wall and processor milliseconds of a program run to its end (its standard input from inputFile
// when given), as a user runs it from the shell; none when it failed.
std::optional<std::pair<double, double>> timedProgram(const QString& program, const QStringList& args,
                                                      const QString& inputFile = QString()) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer clock;
    clock.start();
    const bool ok = bench::runProgram(program, args, inputFile).has_value();
    const double wall = double(clock.nsecsElapsed()) / 1e6;
    getrusage(RUSAGE_CHILDREN, &after);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    if (!ok) return std::nullopt;
    return std::pair{wall,
                     ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime)};
}

// The same as a user runs it: the appserver program with --init (its start, the database, its TLS
// key and certificate, its end) against the sqlite3 shell restoring the dump from a file into a new
// one, one right after the other in each repetition, each first in turn.
void BM_InitProgramAgainstShellRestoreSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray dump = newDatabaseDump(dir);
    QFile file(dir.filePath("dump.sql"));
    if (dump.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(dump) != dump.size()) {
        state.SkipWithError("the sqlite3 shell gave no dump");
        return;
    }
    file.close();
    int n = 0;
    for (auto _ : state) {
        ++n;
        QTemporaryDir made;
        std::optional<std::pair<double, double>> init, restore;
        const auto runInit = [&] {
            init =
                timedProgram(QStringLiteral(TARVIK_APPSERVER_EXE),
                             {QStringLiteral("--db"), made.filePath("dealer.db"), QStringLiteral("--init")});
        };
        const auto runRestore = [&] {
            restore = timedProgram(QStringLiteral("sqlite3"), {made.filePath("copy.db")}, file.fileName());
        };
        inTurns(n, runInit, runRestore);
        if (!init || !restore) {
            state.SkipWithError("the appserver program or the sqlite3 shell failed");
            break;
        }
        bench::figures()["init program sqlite"] = init->first;
        bench::figures()["shell restore sqlite"] = restore->first;
        bench::figures()["init program against shell restore sqlite"] = init->first / restore->first;
        bench::figures()["init program against shell restore sqlite cpu"] = init->second / restore->second;
    }
}

void BM_BaseOnlySqlite(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.filePath("dealer.db");
        AppServer::initDatabase(path, false);
        auto db = AppServer::connectDatabase(path);
        SchemaInstaller::installBase(*db);
    }
}

void BM_InitPostgres(benchmark::State& state) {
    const QString admin = qEnvironmentVariable("TARVIK_BENCH_PG");
    if (admin.isEmpty()) {
        state.SkipWithError("TARVIK_BENCH_PG not set");
        return;
    }
    Figure figure(state, "init postgres");
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto scratch = std::make_unique<PgScratch>(admin, kScratchName);
            state.ResumeTiming();
            figure.start();
            AppServer::initDatabase(scratch->url);
            figure.stop();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// pg_dump's text of a new database restored by psql into an empty one.
void BM_RestoreDumpPostgres(benchmark::State& state) {
    const QString admin = qEnvironmentVariable("TARVIK_BENCH_PG");
    if (admin.isEmpty()) {
        state.SkipWithError("TARVIK_BENCH_PG not set");
        return;
    }
    QByteArray dump;
    {
        PgScratch source(admin, kScratchName);
        AppServer::initDatabase(source.url);
        dump =
            run(QStringLiteral("pg_dump"), {QStringLiteral("--no-owner"), source.url}).value_or(QByteArray());
    }
    if (dump.isEmpty()) {
        state.SkipWithError("pg_dump gave no dump");
        return;
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("dump.sql"));
    if (!file.open(QIODevice::WriteOnly) || file.write(dump) != dump.size()) {
        state.SkipWithError("the dump could not be written");
        return;
    }
    file.close();
    Figure figure(state, "dump restore postgres");
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto scratch = std::make_unique<PgScratch>(admin, kScratchName);
            state.ResumeTiming();
            figure.start();
            const bool ok = run(QStringLiteral("psql"), {QStringLiteral("-q"), QStringLiteral("-v"),
                                                         QStringLiteral("ON_ERROR_STOP=1"),
                                                         QStringLiteral("-f"), file.fileName(), scratch->url})
                                .has_value();
            figure.stop();
            if (!ok) state.SkipWithError("psql did not restore the dump");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_InitAgainstRestoreSqlite)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_InitProgramAgainstShellRestoreSqlite)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_BaseOnlySqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InitPostgres)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreDumpPostgres)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printFigure("init, SQLite", "init sqlite");
    bench::printFigure("dump restore, SQLite", "dump restore sqlite");
    bench::printRepetitionRatio("init against dump restore, SQLite", "init against dump restore sqlite", 3.0);
    bench::printRatio("  the same as the ratio of the two medians, as it was computed before", "init sqlite",
                      "dump restore sqlite");
    bench::printRepetitionRatio("  the same, processor time", "init against dump restore sqlite cpu");
    bench::printRepetitionRatio(
        "appserver --init against the sqlite3 shell restoring the dump, as a user runs "
        "them, SQLite",
        "init program against shell restore sqlite", 3.0);
    bench::printRepetitionRatio("  the same, processor time",
                                "init program against shell restore sqlite cpu");
    bench::printFigure("  appserver --init", "init program sqlite");
    bench::printFigure("  the sqlite3 shell restoring the dump", "shell restore sqlite");
    bench::printRatio("init against dump restore, PostgreSQL", "init postgres", "dump restore postgres");
    bench::printWakeRoundTrip();
    bench::printRepetitions("init against dump restore sqlite", "init against dump restore sqlite", "x");
    bench::printRepetitions("init against dump restore sqlite cpu", "init against dump restore sqlite cpu", "x");
    bench::printRepetitions("appserver --init against the sqlite3 shell",
                            "init program against shell restore sqlite", "x");
    bench::printRepetitions("init sqlite", "init sqlite", " ms");
    bench::printRepetitions("dump restore sqlite", "dump restore sqlite", " ms");
    benchmark::Shutdown();
    return 0;
}
