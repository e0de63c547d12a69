// Creating a dealer database (appserver --init): the base scripts plus every schema step, on SQLite
// and, when TARVIK_BENCH_PG names a server (a connection URL to a database we may create databases
// from), on PostgreSQL. Also the base alone and every step run from the base, to show their shares.
#include "appserver/appserver.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

void BM_InitSqlite(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        AppServer::initDatabase(dir.filePath("dealer.db"));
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

// A fresh PostgreSQL database for one run, dropped afterwards.
struct PgScratch {
    QString admin, url, name = QStringLiteral("tarvik_schema_bench");
    explicit PgScratch(const QString& adminUrl) : admin(adminUrl) {
        PgDatabase a(admin);
        a.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
        a.exec(QStringLiteral("create database %1").arg(name));
        QUrl u(admin);
        u.setPath(QLatin1Char('/') + name);
        url = u.toString();
    }
    ~PgScratch() {
        try {
            PgDatabase a(admin);
            a.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
        } catch (...) {
        }
    }
};

void BM_InitPostgres(benchmark::State& state) {
    const QString admin = qEnvironmentVariable("TARVIK_BENCH_PG");
    if (admin.isEmpty()) {
        state.SkipWithError("TARVIK_BENCH_PG not set");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto scratch = std::make_unique<PgScratch>(admin);
            state.ResumeTiming();
            AppServer::initDatabase(scratch->url);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_InitSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaseOnlySqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InitPostgres)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
