// A new pooled connection of a dealer database on SQLite: opening it as the server's pool does and
// holding it to a logged-in session's dealer (the connection's own objects and the triggers of the
// dealer scope made on it), then one write of that dealer; against opening the same file raw with
// SQLite, attaching the after-sales store and running the same write. Fifty workstations that come
// at once each pay it.
#include "appserver/appserver.h"
#include "appserver/backend/database.h"
#include "bench/benchfigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace tarvik;

namespace {

struct DealerDatabase {
    QTemporaryDir dir;
    QString path;
    DealerDatabase() : path(dir.filePath(QStringLiteral("dealer.db"))) { AppServer::initDatabase(path); }
};

DealerDatabase& database() {
    static DealerDatabase d;
    return d;
}

const char* const kWrite = "update jxs_gkjd set khdw = khdw where jxsh = '100001' and zyh = 'none'";

void BM_NewConnection_HeldToADealer(benchmark::State& state) {
    const QString path = database().path;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<Database> db = AppServer::connectDatabase(path);
        db->setSessionDealer(QStringLiteral("100001"));
        db->exec(QString::fromLatin1(kWrite));
        db.reset();
        bench::figures()["connection"] = double(t.nsecsElapsed()) / 1e6;
    }
}

void BM_RawSqlite_OpenAndWrite(benchmark::State& state) {
    const QByteArray path = database().path.toUtf8();
    const QByteArray store = (database().path + QStringLiteral(".store")).toUtf8();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, nullptr);
        if (sqlite3_exec(db, kWrite, nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        bench::figures()["raw connection"] = double(t.nsecsElapsed()) / 1e6;
    }
}

// 10k rows written by one statement prepared once, on a connection held to a dealer, as a save
// writes them (the transaction undone after).
void BM_TenThousandRows_HeldToADealer(benchmark::State& state) {
    std::unique_ptr<Database> db = AppServer::connectDatabase(database().path);
    db->setSessionDealer(QStringLiteral("100001"));
    for (auto _ : state) {
        db->begin(true);
        auto st =
            db->prepare(QStringLiteral("insert into jxs_gkjd (jxsh, zyh, khdw) values ('100001', ?1, ?2)"));
        for (int i = 0; i < 10000; ++i) {
            st->bind(1, QStringLiteral("G%1").arg(i, 9, 10, QLatin1Char('0')));
            st->bind(2, QStringLiteral("客户"));
            st->step();
            st->reset();
        }
        st.reset();
        db->rollback();
    }
}

} // namespace

BENCHMARK(BM_TenThousandRows_HeldToADealer)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewConnection_HeldToADealer)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqlite_OpenAndWrite)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printFigure("a new connection held to a dealer, with one write", "connection", 5);
    bench::printFigure("the same file opened raw, with the same write", "raw connection");
    benchmark::Shutdown();
    return 0;
}
