// Saving: 1,000 and 10,000 new prospect rows (30 columns) applied through the loopback socket as one
// change log, against the same inserts run in one transaction by the sqlite3 shell and, when
// TARVIK_BENCH_PG names a server (a connection URL to a database we may create databases from), by
// psql on PostgreSQL and by a libpq program sending them in its pipeline. Prints the ratios at the end.
#include "appserver/appserver.h"
#include "bench/benchsupport.h"
#include "bench/loopbackserver.h"
#include "bench/prospectfixture.h"
#include "platform/data/delta.h"
#include "platform/remote/socketconnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <memory>

using namespace tarvik;

namespace {

// Measures how long the same generated rows take to save by different routes: a change log through
// the socket server, a script fed to the database's shell, and a libpq pipeline. newRow supplies
// the rows to all of them, and a SaveTarget holds the database, server and client that they write
// to. Each pass empties the table, then times the save alone under a figure named after route and
// row count. main reads the figures back by those names and prints the ratios, so the names must
// agree in both places.
const QString kTable = QStringLiteral("jxs_gkjd");

// The values of new row i, in the table's column order.
Row newRow(int i) {
    // The order and number of the 30 values must match the table, because the script and the libpq
    // insert name no columns. The types matter as well: insertScript quotes strings and writes
    // numbers bare.
    static const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
    const QString name = QString::fromUtf8(surnames[i % 8]) + QString::fromUtf8("先生%1").arg(i % 1000);
    const QString phone = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    // Seven digits keep the key ten characters long and distinct up to 9,999,999 rows. The same i
    // always gives the same key.
    return Row{QStringLiteral("S24%1").arg(i, 7, 10, QLatin1Char('0')),
               QStringLiteral("A01"),
               QStringLiteral("F01"),
               name + QString::fromUtf8("（个人）"),
               name,
               phone,
               phone,
               QString::fromUtf8("男"),
               QString::fromUtf8("北京市朝阳区建国路%1号院%2号楼").arg(i % 300).arg(i % 20),
               QString::fromUtf8("朗逸"),
               QString::fromUtf8("1.6L 自动舒适版"),
               QString::fromUtf8("珍珠白"),
               QString::fromUtf8("A级"),
               QString::fromUtf8("展厅来店"),
               QString::fromUtf8("跟进中"),
               QString::fromUtf8(surnames[(i / 8) % 8]) + QString::fromUtf8("销售"),
               QStringLiteral("20240517"),
               QStringLiteral("20240517093015"),
               QStringLiteral("20240520"),
               qint64(i % 9),
               QStringLiteral("20240601"),
               150000.0 + (i % 100) * 1000.5,
               QString::fromUtf8("客户对价格比较敏感，希望有更多优惠"),
               QString::fromUtf8("管理员"),
               QStringLiteral("20240517093015"),
               QStringLiteral("110101199001011234"),
               QString::fromUtf8("工程师"),
               qint64(20 + i % 40),
               QStringLiteral("2024-05-17 09:30:15"),
               QString::fromUtf8("周末再次邀约到店试驾")};
}

// A change log of `rows` inserted rows, as a dataset of the table sends it.
DeltaPacket insertDelta(const QVector<FieldDef>& fields, int rows) {
    // fields comes from the server's answer for the table and has to describe the same columns, in
    // the same order, as newRow fills.
    DeltaPacket d;
    d.fields = fields;
    d.changes.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        RowChange ch;
        ch.kind = RowChange::Insert;
        ch.newValues = newRow(i);
        // Marks each field as changed, so that the insert carries all its columns.
        ch.changed.fill(true, fields.size());
        d.changes.push_back(std::move(ch));
    }
    return d;
}

// The same rows as a script of inserts in one transaction, for the database's own shell.
QByteArray insertScript(int rows) {
    // Without begin and commit each insert would be a transaction of its own, and the shell would
    // be timed on far more commits than the others.
    QByteArray out = "begin;\n";
    for (int i = 0; i < rows; ++i) {
        QStringList values;
        for (const QVariant& v : newRow(i)) {
            if (v.typeId() == QMetaType::QString)
                values << QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                              QLatin1Char('\'');
            else
                values << v.toString();
        }
        out += QStringLiteral("insert into %1 values (%2);\n")
                   .arg(kTable, values.join(QLatin1Char(',')))
                   .toUtf8();
    }
    return out + "commit;\n";
}

// A database (SQLite file or PostgreSQL URL) with the empty table, its server and a socket client.
struct SaveTarget {
    QString database;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // client goes before the network side it is connected to, and that before the server it refers
    // to.
    std::unique_ptr<AppServer> server;
    std::unique_ptr<LoopbackServer> net;
    std::unique_ptr<SocketConnection> client;
    QVector<FieldDef> fields;

    // The table is created before the server starts, and the client then asks for its columns. The
    // condition 1 = 0 matches no row, so the answer brings just the field definitions that
    // insertDelta needs.
    explicit SaveTarget(const QString& db) : database(db) {
        AppServer::initDatabase(database, false);
        createProspectTable(*AppServer::connectDatabase(database), kTable, 0);
        server = std::make_unique<AppServer>(database);
        net = std::make_unique<LoopbackServer>(*server);
        client = net->connect();
        fields = client
                     ->getRecords(QStringLiteral("dsp_gkjd"),
                                  QStringLiteral("select * from %1 where 1 = 0").arg(kTable), {})
                     .fields;
    }
    // Each pass inserts the same keys again, so the table has to be cleared before it. This uses a
    // connection of its own, beside the server.
    void empty() const {
        AppServer::connectDatabase(database)->exec(QStringLiteral("delete from ") + kTable);
    }
};

void saveThroughSocket(benchmark::State& state, SaveTarget& target, const std::string& figure) {
    const int rows = int(state.range(0));
    // Built once before the loop, so generating the rows does not count as saving them.
    const DeltaPacket delta = insertDelta(target.fields, rows);
    bench::Figure timed(state, figure + std::to_string(rows));
    for (auto _ : state) {
        // Emptying stays outside start and stop, here and in the other routes.
        target.empty();
        timed.start();
        const ApplyResult r = target.client->applyUpdates(
            QStringLiteral("dsp_gkjd"), QStringLiteral("select * from ") + kTable, delta, 0);
        timed.stop();
        // Both are checked: the save has to be committed and free of row errors to count.
        if (!r.committed || r.errorCount) state.SkipWithError("the save was refused");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The shell: program and its arguments, the script on its standard input.
void saveThroughShell(benchmark::State& state, SaveTarget& target, const QString& program,
                      const QStringList& args, const std::string& figure) {
    // Writes the script once and runs the program anew in each pass, so its start and end are part
    // of the figure, as is reading the script.
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("inserts.sql"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(insertScript(rows)) < 0) {
        state.SkipWithError("the script could not be written");
        return;
    }
    // Closing writes out what is still buffered; the program opens the file by its name and might
    // otherwise read an incomplete script.
    file.close();
    bench::Figure timed(state, figure + std::to_string(rows));
    for (auto _ : state) {
        target.empty();
        timed.start();
        const bool ok = bench::runProgram(program, args, script).has_value();
        timed.stop();
        if (!ok) state.SkipWithError("the shell did not run the script");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Declared before the target, so that it is destroyed after it and the directory outlasts the
// database file in use.
std::unique_ptr<QTemporaryDir> sqliteDir;
std::unique_ptr<SaveTarget> sqliteTarget;
// Creates the target on first use and shares it between the SQLite benchmarks. The directory must
// come first, as the database path lies in it.
SaveTarget& sqlite() {
    if (!sqliteTarget) {
        sqliteDir = std::make_unique<QTemporaryDir>();
        sqliteTarget = std::make_unique<SaveTarget>(sqliteDir->filePath(QStringLiteral("save.db")));
    }
    return *sqliteTarget;
}

std::unique_ptr<bench::PgScratch> pgScratch;
std::unique_ptr<SaveTarget> pgTarget;
// Returns null after marking the benchmark as skipped when no server is named, so callers must
// test the result before they use it. Otherwise the scratch database and its target are made once
// and shared.
SaveTarget* postgres(benchmark::State& state) {
    const QString admin = qEnvironmentVariable("TARVIK_BENCH_PG");
    if (admin.isEmpty()) {
        state.SkipWithError("TARVIK_BENCH_PG not set");
        return nullptr;
    }
    if (!pgTarget) {
        pgScratch = std::make_unique<bench::PgScratch>(admin, QStringLiteral("tarvik_save_bench"));
        pgTarget = std::make_unique<SaveTarget>(pgScratch->url);
    }
    return pgTarget.get();
}

void BM_SaveSocketSqlite(benchmark::State& state) {
    saveThroughSocket(state, sqlite(), "socket sqlite ");
}

void BM_SaveShellSqlite(benchmark::State& state) {
    // The shell gets the same database file that the server of this target uses.
    saveThroughShell(state, sqlite(), QStringLiteral("sqlite3"), {sqlite().database}, "shell sqlite ");
}

void BM_SaveSocketPostgres(benchmark::State& state) {
    if (SaveTarget* t = postgres(state)) saveThroughSocket(state, *t, "socket postgres ");
}

void BM_SavePsql(benchmark::State& state) {
    // ON_ERROR_STOP makes psql stop at the first failing statement and return a failure code.
    // Without it psql carries on and ends with success, and the check in saveThroughShell would
    // see nothing.
    if (SaveTarget* t = postgres(state))
        saveThroughShell(
            state, *t, QStringLiteral("psql"),
            {QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), t->database},
            "psql ");
}

// The same rows through libpq in one transaction: one prepared insert, run for every row in the
// pipeline, one sync at the end.
void BM_SaveLibpqPipeline(benchmark::State& state) {
    SaveTarget* t = postgres(state);
    if (!t) return;
    const int rows = int(state.range(0));
    // The values are turned into text beforehand, as the change log is for the socket, so the
    // timed part is sending and executing.
    std::vector<std::vector<QByteArray>> values;
    for (int i = 0; i < rows; ++i) {
        std::vector<QByteArray> row;
        for (const QVariant& v : newRow(i))
            row.push_back(v.toString().toUtf8());
        values.push_back(std::move(row));
    }
    // Taken from the first row, so at least one row is needed; sizes asks for 1,000 or more.
    const int n = int(values.front().size());
    QStringList marks;
    for (int i = 1; i <= n; ++i)
        marks << QStringLiteral("$%1").arg(i);
    PGconn* conn = PQconnectdb(t->database.toUtf8().constData());
    // Prepared once per connection and outside the timing. With no parameter types given, the
    // server infers them from the columns, which lets the numbers travel as text too.
    PQclear(PQprepare(conn, "ins", QStringLiteral("insert into %1 values (%2)").arg(kTable, marks.join(QLatin1Char(','))).toUtf8().constData(), 0, nullptr));
    bench::Figure timed(state, "libpq pipeline " + std::to_string(rows));
    for (auto _ : state) {
        t->empty();
        timed.start();
        // begin runs before the pipeline is entered and commit after it is left, because PQexec is
        // not allowed in pipeline mode.
        PQclear(PQexec(conn, "begin"));
        PQenterPipelineMode(conn);
        std::vector<const char*> ptrs(static_cast<size_t>(n));
        for (const auto& row : values) {
            for (int c = 0; c < n; ++c)
                ptrs[size_t(c)] = row[size_t(c)].constData();
            // libpq copies the values into its own buffer before it returns, so ptrs can be reused
            // for the next row. Null lengths and formats mean text ended by a zero byte, which
            // constData provides.
            PQsendQueryPrepared(conn, "ins", n, ptrs.data(), nullptr, nullptr, 0);
        }
        // Sends what is still buffered and marks the point up to which the server answers.
        PQpipelineSync(conn);
        bool ok = true;
        // Results arrive in the order of sending. The loop goes on after a failure, since the
        // pipeline can be left only once its results have been read; the statements after a failed
        // one come back as aborted and keep ok false.
        for (int i = 0; i < rows; ++i) {
            PGresult* r = PQgetResult(conn);
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            PQclear(PQgetResult(conn)); // the null that ends each statement's results
        }
        PQclear(PQgetResult(conn)); // the sync
        PQexitPipelineMode(conn);
        // Part of the timing, as the other routes commit as well. After a failed insert the server
        // answers this commit with a rollback.
        PQclear(PQexec(conn, "commit"));
        timed.stop();
        if (!ok) state.SkipWithError("an insert failed");
    }
    PQfinish(conn);
    state.SetItemsProcessed(state.iterations() * rows);
}

// Shared by all five benchmarks, so the routes are compared at equal sizes and with five passes
// each.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_SaveSocketSqlite)->Apply(sizes);
BENCHMARK(BM_SaveShellSqlite)->Apply(sizes);
BENCHMARK(BM_SaveSocketPostgres)->Apply(sizes);
BENCHMARK(BM_SavePsql)->Apply(sizes);
BENCHMARK(BM_SaveLibpqPipeline)->Apply(sizes);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Must list the same sizes as sizes(), since the text becomes the end of the figure's name:
    // "socket sqlite " and "1000" give "socket sqlite 1000".
    for (const char* n : {"1000", "10000"}) {
        const std::string rows(n);
        bench::printRatio(("save " + rows + " rows through the socket against the sqlite3 shell").c_str(),
                          "socket sqlite " + rows, "shell sqlite " + rows);
        bench::printRatio(("save " + rows + " rows through the socket against psql").c_str(),
                          "socket postgres " + rows, "psql " + rows);
        bench::printRatio(("save " + rows + " rows through the socket against libpq's pipeline").c_str(),
                          "socket postgres " + rows, "libpq pipeline " + rows, 2.0);
    }
    bench::printWakeRoundTrip();
    benchmark::Shutdown();
    // The target goes first, so that its server and client are gone before the scratch database
    // they use. Doing it here also ends them while the application object still exists.
    pgTarget.reset();
    pgScratch.reset();
    sqliteTarget.reset();
    return 0;
}
