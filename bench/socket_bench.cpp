// The socket transport: opening a prospect list through the loopback socket server (into a packet,
// and with its rows of values made), against the in-process connection and the same select stepped
// straight on SQLite (10k, 100k and 1M rows, with the peak memory and the processor time of each
// open); the socket with its answers compressed as for other hosts instead of stored; a client in a
// child process opening the list into a dataset, with its own peak memory; many clients at once,
// against as many threads stepping SQLite; the size of a packet on the wire. When TARVIK_BENCH_PG
// names a server (a connection URL to a database we may create databases from), the same list on
// PostgreSQL through the appserver program in a process of its own, with that process's peak
// memory, against a libpq program fetching the same rows (both sides read every value and free the
// answer inside the clock); and fifty workstations on each backend beside fifty libpq clients reading
// the same lists straight from PostgreSQL, the fair anchor of many clients, each side in windows of
// seconds. The small lists into a dataset also run through the appserver program on the same SQLite
// file. bench/socket_bench.sh runs it with and without the allocator settings that ./run exports.
#include "appserver/appserver.h"
#include "bench/benchfigures.h"
#include "bench/benchsupport.h"
#include "bench/everyvalue.h"
#include "bench/loopbackserver.h"
#include "bench/prospectfixture.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/remote/socketconnection.h"
#include "platform/remote/wire.h"

#include "buildpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QThread>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <latch>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace tarvik;

namespace {

constexpr int kMaxRows = 1000000;

struct Fixture : ProspectServer {
    // Frames stored on loopback, as the server sends them to clients on its own host.
    std::unique_ptr<LoopbackServer> net;
    // The same, compressing its answers at zlib level 1 as for other hosts.
    std::unique_ptr<LoopbackServer> compressingNet;

    Fixture() : ProspectServer(QStringLiteral("jxs_gkjd"), kMaxRows, false) {
        // The in-process reference answers a million rows whole, past the cap a server keeps on
        // whole answers for its clients.
        server->setMaxWholeList(qint64(4) << 30);
        // Ready at its start as the appserver program is: its workers started, a connection opened for each.
        NetServerOptions ready;
        ready.readyAtStart = true;
        net = std::make_unique<LoopbackServer>(*server, ready);
        NetServerOptions compressed;
        compressed.loopbackLevel = 1;
        compressingNet = std::make_unique<LoopbackServer>(*server, compressed);
    }

    std::unique_ptr<SocketConnection> socket(bool compressed = false) const {
        return (compressed ? compressingNet : net)->connect();
    }
};

// The appserver program in a process of its own on a database (a file, or a PostgreSQL url), so
// that its peak memory and processor time are its own: started by start(), ended by stop() or with
// this object, and with the benchmark also when the benchmark ends out of order.
struct ServerProgram {
    QProcess process;
    quint16 port = 0;

    ServerProgram() = default;
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;
    ~ServerProgram() { stop(); }
    void start(const QString& database) {
        process.setProgram(QStringLiteral(TARVIK_APPSERVER_EXE));
        process.setArguments(
            {QStringLiteral("--db"), database, QStringLiteral("--port"), QStringLiteral("0")});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The server program stops with the benchmark, also when the benchmark ends out of order.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process.start();
        process.waitForStarted(10000);
        // The line that says where it listens: "...:PORT，数据库 ...".
        while (port == 0 && (process.canReadLine() || process.waitForReadyRead(60000))) {
            if (!process.canReadLine()) continue;
            const QString line = QString::fromUtf8(process.readLine());
            if (line.contains(QChar(0xff0c)))
                port = quint16(line.section(QChar(0xff0c), 0, 0).section(QLatin1Char(':'), -1).toInt());
        }
    }
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        process.waitForFinished(20000);
    }
    std::unique_ptr<SocketConnection> socket() const {
        auto c = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(port);
        return c;
    }
    // Processor time so far of the server process (all its threads), from /proc/PID/stat.
    double serverCpuSeconds() const {
        QFile f(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const QByteArray line = f.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12
                   ? (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK))
                   : 0;
    }
    // The server process's field of /proc/PID/status in MiB ("VmHWM:", "VmRSS:").
    double serverStatus(const char* key) const {
        QFile f(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(qstrlen(key)).trimmed().split(' ').first().toDouble() / 1024.0;
        return -1;
    }
    void resetServerPeak() const {
        QFile f(QStringLiteral("/proc/%1/clear_refs").arg(process.processId()));
        if (f.open(QIODevice::WriteOnly)) f.write("5");
    }
    // What became of the server process, for a benchmark whose call to it failed: still running,
    // or how it ended (its exit code or the signal that ended it, and what it printed last). An
    // appserver program told to stop (SIGTERM, SIGINT) says "应用服务器已停止" and exits with 0.
    std::string serverFate() {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(2000))
            return "the appserver program is still running";
        lastWords += QString::fromUtf8(process.readAllStandardOutput()).simplified();
        const QString how = process.exitStatus() == QProcess::CrashExit
                                ? QStringLiteral("was ended by signal %1").arg(process.exitCode())
                                : QStringLiteral("exited with code %1").arg(process.exitCode());
        return QStringLiteral("the appserver program %1 (its last words: \"%2\")")
            .arg(how, lastWords)
            .toStdString();
    }
    QString lastWords;
};

// Runs a benchmark against the appserver program; a call to it that fails ends the benchmark with
// the client's words and what became of the server, where an escaping exception would end the whole
// program with the client's words alone (and leave the server program running without its parent).
template <class F> void reportingServerFate(benchmark::State& state, ServerProgram* f, F body) {
    try {
        body();
    } catch (const Error& e) {
        const std::string why = std::string(e.what()) + "; " + f->serverFate();
        std::fprintf(stderr, "%s\n", why.c_str());
        state.SkipWithError(why.c_str());
    }
}

// Made on first use, ended before the application object.
std::unique_ptr<Fixture> theFixture;
Fixture& fixture() {
    if (!theFixture) theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

const QString kSelect = QStringLiteral("select * from jxs_gkjd order by zyh limit :n");

// Reports the peak resident size of the process over the timed loop, above what it held before
// (server and client share the process, so the socket figure holds both sides).
struct PeakMemory {
    benchmark::State& state;
    long before;
    explicit PeakMemory(benchmark::State& s) : state(s) {
        resetPeakRss();
        before = procStatusKb("VmRSS:");
    }
    // peak_MB can come out low when the process kept memory freed by an earlier run and reused
    // it; process_peak_MB is the whole process's peak over the run.
    ~PeakMemory() {
        const long peak = procStatusKb("VmHWM:");
        state.counters["peak_MB"] = double(peak - before) / 1024.0;
        state.counters["process_peak_MB"] = double(peak) / 1024.0;
    }
};

using bench::processCpuSeconds;
using bench::readEveryValue;
using bench::paintFirstPage;

// Processor time so far of the calling thread.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A list opened into a packet; with readRows, its rows of values made as well (a packet received
// through the socket makes them when they are first asked for).
void openList(benchmark::State& state, AppServerConnection& conn, const char* figure = nullptr,
              bool readRows = false) {
    const Params params{{QStringLiteral("n"), qint64(state.range(0))}};
    PeakMemory peak(state);
    const double cpuBefore = processCpuSeconds(), clientBefore = threadCpuSeconds();
    for (auto _ : state) {
        DataPacket p = conn.getRecords(QStringLiteral("dsp_gkjd"), kSelect, params);
        if (readRows) benchmark::DoNotOptimize(p.rows.data());
        if (p.rows.size() != state.range(0)) state.SkipWithError("wrong row count");
    }
    // Processor time of every thread (server and client) per open, and of the client's thread
    // (receiving and decoding; in process, the server's work as well).
    state.counters["process_cpu_ms"] = (processCpuSeconds() - cpuBefore) * 1e3 / double(state.iterations());
    state.counters["client_cpu_ms"] = (threadCpuSeconds() - clientBefore) * 1e3 / double(state.iterations());
    if (figure) bench::figures()[figure + std::to_string(state.range(0))] = state.counters["process_cpu_ms"];
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Socket_OpenList(benchmark::State& state) {
    auto conn = fixture().socket();
    openList(state, *conn, "socket cpu ");
}

// The same, every row of values made.
void BM_Socket_OpenListRows(benchmark::State& state) {
    auto conn = fixture().socket();
    openList(state, *conn, "socket rows cpu ", true);
}

// The socket with the answers compressed at zlib level 1, as for other hosts.
void BM_SocketCompressed_OpenList(benchmark::State& state) {
    auto conn = fixture().socket(true);
    openList(state, *conn, "compressed cpu ");
}

// A list as the client's forms open it: into a dataset, the rows read into its record store as they
// arrive (through the socket) or as the statement is stepped (in process).
void openDataSet(benchmark::State& state, AppServerConnection& conn, const char* figure = nullptr) {
    ClientDataSet cds;
    cds.SetRemoteServer(&conn);
    cds.SetProviderName(QStringLiteral("dsp_gkjd"));
    cds.SetCommandText(kSelect);
    cds.ParamByName(QStringLiteral("n")).value = qint64(state.range(0));
    PeakMemory peak(state);
    const double cpuBefore = processCpuSeconds(), clientBefore = threadCpuSeconds();
    for (auto _ : state) {
        cds.Open();
        if (cds.RecordCount() != state.range(0)) state.SkipWithError("wrong row count");
        cds.Close();
    }
    state.counters["process_cpu_ms"] = (processCpuSeconds() - cpuBefore) * 1e3 / double(state.iterations());
    state.counters["client_cpu_ms"] = (threadCpuSeconds() - clientBefore) * 1e3 / double(state.iterations());
    if (figure) bench::figures()[figure + std::to_string(state.range(0))] = state.counters["process_cpu_ms"];
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Socket_OpenDataSet(benchmark::State& state) {
    auto conn = fixture().socket();
    openDataSet(state, *conn, "dataset cpu ");
}

void BM_InProcess_OpenDataSet(benchmark::State& state) {
    InProcessConnection conn(fixture().server.get(), QString::fromLatin1(kMainServerObject));
    openDataSet(state, conn);
}

void BM_InProcess_OpenList(benchmark::State& state) {
    InProcessConnection conn(fixture().server.get(), QString::fromLatin1(kMainServerObject));
    openList(state, conn);
}

// Steps a statement to its end reading every column as text (numbers made into text by SQLite);
// answers the rows it stepped.
qint64 stepEveryColumn(sqlite3_stmt* st) {
    qint64 rows = 0, bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            bytes += t ? sqlite3_column_bytes(st, i) : 0;
        }
        ++rows;
    }
    benchmark::DoNotOptimize(bytes);
    return rows;
}

// Steps a statement to its end reading every value in its own storage class, as the server reads
// a list (one look-up of the value, then its number, or its text or bytes where SQLite holds them);
// answers the rows it stepped.
qint64 stepEveryValue(sqlite3_stmt* st) {
    qint64 rows = 0, sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            sqlite3_value* v = sqlite3_column_value(st, i);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                sum += sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_value_double(v));
                break;
            case SQLITE_TEXT:
                sum += *sqlite3_value_text(v) + sqlite3_value_bytes(v);
                break;
            case SQLITE_BLOB:
                sum += sqlite3_value_bytes(v) + (sqlite3_value_blob(v) != nullptr);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

// The raw reference of a list through the server: its statement stepped on a connection opened as
// the server opens its own (without SQLite's lock around every call), every value read as the
// server reads it. readAsText: every value read as text on a connection that locks every call,
// as the reference was taken before (the lock and the numbers made into text cost more than the
// stepping, so that reference flattered the lists).
void rawOpenList(benchmark::State& state, bool readAsText) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db,
                    readAsText ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select * from jxs_gkjd order by zyh limit ?1", -1, &st, nullptr);
    PeakMemory peak(state);
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, state.range(0));
        const qint64 rows = readAsText ? stepEveryColumn(st) : stepEveryValue(st);
        if (rows != state.range(0)) state.SkipWithError("wrong row count");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // One thread steps: its processor time is what the whole process spent.
    state.counters["process_cpu_ms"] = (processCpuSeconds() - cpuBefore) * 1e3 / double(state.iterations());
    bench::figures()[(readAsText ? "raw text cpu " : "raw cpu ") + std::to_string(state.range(0))] =
        state.counters["process_cpu_ms"];
}

void BM_RawSqlite_OpenList(benchmark::State& state) {
    rawOpenList(state, false);
}

void BM_RawSqlite_OpenListAsText(benchmark::State& state) {
    rawOpenList(state, true);
}

// A list into a dataset through the socket beside the same select stepped raw, in turns within
// each repetition, so that each repetition's ratio (processor time an open, and wall time) is taken
// under the same load of the machine: the fixed cost of an open shows at 1k and 10k rows, the cost a
// row at 100k. The server is the one in this process (whose processor time is this process's), or
// with program the appserver program on the same file, whose processor time is added to the
// workstation's; the figures are named after prefix.
void smallListBesideRaw(benchmark::State& state, AppServerConnection& conn, const ServerProgram* program,
                        const std::string& prefix) {
    const qint64 rows = state.range(0);
    const int turns = rows >= 100000 ? 5 : rows >= 10000 ? 20 : 100;
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select * from jxs_gkjd order by zyh limit ?1", -1, &st, nullptr);
    ClientDataSet cds;
    cds.SetRemoteServer(&conn);
    cds.SetProviderName(QStringLiteral("dsp_gkjd"));
    cds.SetCommandText(kSelect);
    cds.ParamByName(QStringLiteral("n")).value = rows;
    cds.Open(); // the statement prepared and described once, as a form's list opened again
    cds.Close();
    const std::string n = std::to_string(rows);
    for (auto _ : state) {
        double rawCpu = 0, rawWall = 0, dsCpu = 0, dsWall = 0;
        // The program works only in the dataset's turns: its time over the repetition is theirs.
        const double programBefore = program ? program->serverCpuSeconds() : 0;
        for (int t = 0; t < turns; ++t) {
            QElapsedTimer clock;
            double cpu = processCpuSeconds();
            clock.start();
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, rows);
            if (stepEveryValue(st) != rows) state.SkipWithError("wrong row count");
            rawWall += double(clock.nsecsElapsed()) / 1e6;
            rawCpu += (processCpuSeconds() - cpu) * 1e3;
            cpu = processCpuSeconds();
            clock.start();
            cds.Open();
            if (cds.RecordCount() != rows) state.SkipWithError("wrong row count");
            cds.Close();
            dsWall += double(clock.nsecsElapsed()) / 1e6;
            dsCpu += (processCpuSeconds() - cpu) * 1e3;
        }
        if (program) dsCpu += (program->serverCpuSeconds() - programBefore) * 1e3;
        bench::figures()[prefix + " dataset cpu ratio " + n] = dsCpu / rawCpu;
        bench::figures()[prefix + " dataset wall ratio " + n] = dsWall / rawWall;
        bench::figures()[prefix + " dataset cpu " + n] = dsCpu / turns;
        bench::figures()[prefix + " raw cpu " + n] = rawCpu / turns;
        state.counters["dataset_cpu_ms"] = dsCpu / turns;
        state.counters["raw_cpu_ms"] = rawCpu / turns;
        state.counters["dataset_wall_ms"] = dsWall / turns;
        state.counters["raw_wall_ms"] = rawWall / turns;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void BM_SmallListIntoDataSet_BesideRaw(benchmark::State& state) {
    auto conn = fixture().socket();
    smallListBesideRaw(state, *conn, nullptr, "small");
}

// The appserver program on the prospect file, as the workstations of a dealership reach it.
std::unique_ptr<ServerProgram> theSqliteProgram;

// The same through the appserver program on the same file, in a process of its own as users run it:
// its processor time added to the workstation's.
void BM_SmallListIntoDataSet_BesideRaw_ThroughProgram(benchmark::State& state) {
    if (!theSqliteProgram) {
        theSqliteProgram = std::make_unique<ServerProgram>();
        theSqliteProgram->start(fixture().path);
    }
    if (theSqliteProgram->port == 0) {
        state.SkipWithError("the appserver program did not start");
        return;
    }
    reportingServerFate(state, theSqliteProgram.get(), [&] {
        auto conn = theSqliteProgram->socket();
        smallListBesideRaw(state, *conn, theSqliteProgram.get(), "program");
    });
}

constexpr int kClients = 50;
constexpr int kOpensEach = 40;
const char* const kClientSelect = "select * from jxs_gkjd where zyh >= :from order by zyh limit :n";

// Grows the calling thread's heap to a size its opens use, and gives the memory back. The many
// clients of a run are threads of this one process, where fifty workstations or libpq clients
// would be processes of their own: a thread's first heap grows a few pages at a time, and each step
// changes the process's memory map, which holds up every other thread's page faults meanwhile. In
// the first repetition, where every client's heap is new, that made the first opens of all the
// clients wait for each other (up to 40 ms, the run's p99 two to four times the later ones', on
// either side); a heap once grown keeps its size in the map when its memory is given back, so
// that growing it here, before the line, leaves the opens to wait only for what they wait for.
void growThreadHeap() {
    constexpr size_t kBlock = 32 * 1024, kBlocks = 32; // 1 MiB, in blocks the heap itself serves
    std::array<char*, kBlocks> blocks{};
    for (char*& b : blocks) {
        b = static_cast<char*>(std::malloc(kBlock));
        if (b) std::memset(b, 1, kBlock);
    }
    for (char* b : blocks)
        std::free(b);
}

// The threads of a run of many: each gets ready (connects and says hello, or opens its database and
// prepares its statement), then waits at the line; the run is timed from when the last one is ready
// to when the last one is done, so that it times the opens alone. The time from the first thread's
// start is kept beside it: the figure as it was taken before, getting ready included.
class StartingLine {
  public:
    explicit StartingLine(int threads) : ready_(threads) { sinceStart_.start(); }
    // In each thread once it is ready, or has failed to get ready; its heap grown first (see
    // growThreadHeap).
    void arrive() {
        growThreadHeap();
        ready_.count_down();
        go_.wait();
    }
    // In the timing thread: waits until every thread is ready; then lets them go.
    void waitUntilReady() { ready_.wait(); }
    void go() {
        sinceReady_.start();
        go_.count_down();
    }
    double secondsSinceReady() const { return double(sinceReady_.nsecsElapsed()) / 1e9; }
    double secondsSinceStart() const { return double(sinceStart_.nsecsElapsed()) / 1e9; }

  private:
    std::latch ready_, go_{1};
    QElapsedTimer sinceStart_, sinceReady_;
};

// Context switches of every thread of the process so far, those it asked for (waiting) and those
// the system made (its time up).
double processSwitches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_nvcsw) + double(u.ru_nivcsw);
}

// Opens per second of a run of many threads, timed from the line and (as before) from their start.
struct ManyOpens {
    double seconds = 0, secondsWithStart = 0, cpuSeconds = 0, switches = 0;
    qint64 opens = 0;
    // The process's processor time and context switches when the threads were let go.
    struct Since {
        double cpu = processCpuSeconds(), switches = processSwitches();
    };
    void add(const StartingLine& line, const Since& since, qint64 n) {
        seconds += line.secondsSinceReady();
        secondsWithStart += line.secondsSinceStart();
        cpuSeconds += processCpuSeconds() - since.cpu;
        switches += processSwitches() - since.switches;
        opens += n;
    }
    // Into the state's counters and the figures under name and "name with start".
    void report(benchmark::State& state, const std::string& name) const {
        if (opens == 0 || seconds <= 0) return;
        state.counters["opens_per_s"] = double(opens) / seconds;
        state.counters["opens_per_s_with_start"] = double(opens) / secondsWithStart;
        // Processor time of every thread of the process per open, once all were ready.
        state.counters["cpu_ms_per_open"] = cpuSeconds * 1e3 / double(opens);
        state.counters["switches_per_open"] = switches / double(opens);
        bench::figures()[name] = double(opens) / seconds;
        bench::figures()[name + " with start"] = double(opens) / secondsWithStart;
    }
};

// What the 50 workstations below ask, stepped straight on SQLite by 50 threads, each with a
// connection of its own (as each session of the server has), every value read in its own storage
// class as the server reads it: the floor of their opens. With 1, every value read as text instead
// (the reference before, which spent the threads' time on numbers made into text).
// One round of the 50 threads into run; false when a thread failed.
bool rawThreadsRound(bool readAsText, ManyOpens& run) {
    Fixture& f = fixture();
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<int> errors{0};
    StartingLine line(kClients);
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back(QThread::create([&, c] {
            sqlite3* db = nullptr;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_open_v2(f.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                nullptr) != SQLITE_OK ||
                sqlite3_prepare_v2(db, kClientSelect, -1, &st, nullptr) != SQLITE_OK) {
                ++errors;
                sqlite3_close(db);
                line.arrive();
                return;
            }
            const QByteArray from = QStringLiteral("K24%1").arg(c * 1000, 7, 10, QLatin1Char('0')).toUtf8();
            line.arrive();
            for (int i = 0; i < kOpensEach; ++i) {
                sqlite3_reset(st);
                sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_STATIC);
                sqlite3_bind_int64(st, 2, 100);
                const qint64 rows = readAsText ? stepEveryColumn(st) : stepEveryValue(st);
                if (rows != 100) ++errors;
            }
            sqlite3_finalize(st);
            sqlite3_close(db);
        }));
        threads.back()->start();
    }
    line.waitUntilReady();
    const ManyOpens::Since since;
    line.go();
    for (auto& t : threads)
        t->wait();
    run.add(line, since, kClients * kOpensEach);
    return errors == 0;
}

void BM_RawSqlite_50Threads_100Rows(benchmark::State& state) {
    const bool readAsText = state.range(0) != 0;
    ManyOpens run;
    for (auto _ : state) {
        if (!rawThreadsRound(readAsText, run)) state.SkipWithError("thread errors");
    }
    run.report(state, readAsText ? "raw text threads opens" : "raw threads opens");
}

// Processor time so far of the server's threads in this process: its receiving thread and its
// workers ("netserver", "Thread (pooled)"), read from /proc/self/task; they live through a run (a
// thread that sends the parts of a longer list ends with it and is not counted: 100-row lists have none).
double serverThreadsCpuSeconds() {
    double ticks = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm"))),
            stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name != "netserver" && !name.startsWith("Thread (pooled")) continue;
        // After the name in parentheses: state, then fields 4 onwards; utime and stime are 14 and 15.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) ticks += fields[11].toDouble() + fields[12].toDouble();
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// One open of a client of a round: the rows it read; it throws when it fails.
using ClientOpen = std::function<qint64()>;

// Starts the 50 clients of a round, each in a thread of its own: made ready by ready(c), which
// answers its open, it waits at the line, then runs its opens by opens(c, open). A client that
// fails counts in errors (and arrives at the line if it had not).
std::vector<std::unique_ptr<QThread>> startClients(StartingLine& line, std::atomic<int>& errors,
                                                   const std::function<ClientOpen(int)>& ready,
                                                   const std::function<void(int, const ClientOpen&)>& opens) {
    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back(QThread::create([&line, &errors, ready, opens, c] {
            bool arrived = false;
            try {
                const ClientOpen open = ready(c);
                arrived = true;
                line.arrive();
                opens(c, open);
            } catch (...) {
                ++errors;
                if (!arrived) line.arrive();
            }
        }));
        threads.back()->start();
    }
    return threads;
}

// 50 workstations, each opening a 100-row list again and again over its own connection: into a
// packet, or into a dataset as the forms open lists.
// One round of the 50 workstations into run, their latencies and the server's processor time; false
// when a client failed.
bool clientsRound(bool intoDataSets, ManyOpens& run, std::vector<double>& latencies, double& serverSeconds) {
    Fixture& f = fixture();
    std::vector<std::vector<double>> perClient(kClients);
    std::atomic<int> errors{0};
    StartingLine line(kClients);
    const auto ready = [&](int c) -> ClientOpen {
        std::shared_ptr<SocketConnection> conn = f.socket();
        const Params params{
            {QStringLiteral("n"), qint64(100)},
            {QStringLiteral("from"), QStringLiteral("K24%1").arg(c * 1000, 7, 10, QLatin1Char('0'))}};
        conn->open();
        std::vector<double>& mine = perClient[size_t(c)];
        if (!intoDataSets)
            return [conn, params, &mine] {
                QElapsedTimer t;
                t.start();
                const DataPacket p =
                    conn->getRecords(QStringLiteral("dsp_gkjd"), QString::fromLatin1(kClientSelect), params);
                mine.push_back(double(t.nsecsElapsed()) / 1e6);
                return qint64(p.rows.size());
            };
        auto cds = std::make_shared<ClientDataSet>();
        cds->SetRemoteServer(conn.get());
        cds->SetProviderName(QStringLiteral("dsp_gkjd"));
        cds->SetCommandText(QString::fromLatin1(kClientSelect));
        for (const Param& p : params)
            cds->ParamByName(p.name).value = p.value;
        return [conn, cds, &mine] {
            QElapsedTimer t;
            t.start();
            cds->Open();
            mine.push_back(double(t.nsecsElapsed()) / 1e6);
            const qint64 rows = cds->RecordCount();
            cds->Close();
            return rows;
        };
    };
    const auto threads = startClients(line, errors, ready, [&](int, const ClientOpen& open) {
        for (int i = 0; i < kOpensEach; ++i)
            if (open() != 100) ++errors;
    });
    line.waitUntilReady();
    const ManyOpens::Since since;
    const double serverBefore = serverThreadsCpuSeconds();
    line.go();
    for (auto& t : threads)
        t->wait();
    serverSeconds += serverThreadsCpuSeconds() - serverBefore;
    run.add(line, since, kClients * kOpensEach);
    for (auto& v : perClient)
        latencies.insert(latencies.end(), v.begin(), v.end());
    return errors == 0;
}

void fiftyClients(benchmark::State& state, bool intoDataSets) {
    std::vector<double> latencies;
    double serverSeconds = 0;
    ManyOpens run;
    const bench::MachineTicks machineBefore = bench::MachineTicks::now();
    for (auto _ : state) {
        if (!clientsRound(intoDataSets, run, latencies, serverSeconds)) state.SkipWithError("client errors");
    }
    std::sort(latencies.begin(), latencies.end());
    const auto pct = [&](double q) {
        return latencies.empty() ? 0 : latencies[size_t(q * (latencies.size() - 1))];
    };
    run.report(state, intoDataSets ? "dataset clients opens" : "clients opens");
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = latencies.empty() ? 0 : latencies.back();
    // Of the processor time per open (server and clients together: both live in this process), the
    // server's threads (the rest is the clients').
    state.counters["server_cpu_ms_per_open"] = run.opens ? serverSeconds * 1e3 / double(run.opens) : 0;
    std::printf(
        "50 clients opening 100-row lists%s: %.0f opens/s (%.0f timed from their start), p99 %.1f ms\n",
        intoDataSets ? " into datasets" : "", run.seconds > 0 ? double(run.opens) / run.seconds : 0,
        run.secondsWithStart > 0 ? double(run.opens) / run.secondsWithStart : 0, pct(0.99));
    bench::printMachineShare(machineBefore, bench::MachineTicks::now());
    bench::printWakeRoundTrip();
}

void BM_Socket_50Clients_100Rows(benchmark::State& state) {
    fiftyClients(state, false);
}

void BM_Socket_50Clients_100RowsIntoDataSets(benchmark::State& state) {
    fiftyClients(state, true);
}

// The 50 workstations and the 50 threads one right after the other in each repetition, each first in
// turn: the clients' share of the threads' opens per second, taken in each repetition, so that the
// share compares two runs of the same moment on a shared machine (the figures above pair medians of
// runs taken a minute apart).
void BM_Socket_50ClientsBesideThreads_100Rows(benchmark::State& state) {
    int repetition = 0;
    for (auto _ : state) {
        ManyOpens raw, clients;
        std::vector<double> latencies;
        double serverSeconds = 0;
        bool ok = true;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + repetition) % 2 == 0)
                ok = rawThreadsRound(false, raw) && ok;
            else
                ok = clientsRound(false, clients, latencies, serverSeconds) && ok;
        }
        ++repetition;
        if (!ok) {
            state.SkipWithError("thread or client errors");
            break;
        }
        bench::figures()["clients beside threads"] =
            (double(clients.opens) / clients.seconds) / (double(raw.opens) / raw.seconds);
    }
}

// A client in a process of its own opens the list into a dataset through the socket, so that its
// peak memory is its own: the peak, and what the open dataset holds afterwards (the server's peak
// is this process's).
void BM_Socket_ChildClient_OpenDataSet(benchmark::State& state) {
    Fixture& f = fixture();
    PeakMemory serverPeak(state);
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--open-child"), QString::number(f.net->port()),
                     QString::number(state.range(0))});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("child client failed");
            break;
        }
        const QStringList figures =
            QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
        if (figures.size() < 3) {
            state.SkipWithError("child client said nothing");
            break;
        }
        state.counters["client_ms"] = figures[0].toDouble();
        state.counters["client_peak_MB"] = figures[1].toDouble();
        state.counters["client_held_MB"] = figures[2].toDouble();
    }
}

// The child's side: opens the list once and prints its time, its peak and what stays held.
int openInChild(quint16 port, int rows) {
    SocketConnection conn(QString::fromLatin1(kMainServerObject));
    conn.setAddress(QStringLiteral("127.0.0.1"));
    conn.setPort(port);
    conn.open();
    resetPeakRss();
    const long before = procStatusKb("VmRSS:");
    ClientDataSet cds;
    cds.SetRemoteServer(&conn);
    cds.SetProviderName(QStringLiteral("dsp_gkjd"));
    cds.SetCommandText(kSelect);
    cds.ParamByName(QStringLiteral("n")).value = qint64(rows);
    QElapsedTimer t;
    t.start();
    cds.Open();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (cds.RecordCount() != rows) return 1;
    const double peak = double(procStatusKb("VmHWM:") - before) / 1024.0;
    const double held = double(procStatusKb("VmRSS:") - before) / 1024.0;
    printf("%.1f %.1f %.1f\n", ms, peak, held);
    return 0;
}

// Raw CBOR against the compressed frame of a 10k-row prospect packet.
void BM_PacketCompression_10k(benchmark::State& state) {
    InProcessConnection conn(fixture().server.get(), QString::fromLatin1(kMainServerObject));
    const DataPacket p =
        conn.getRecords(QStringLiteral("dsp_gkjd"), kSelect, {{QStringLiteral("n"), qint64(10000)}});
    const QByteArray raw = wire::fromPacket(p).toCbor();
    qint64 compressed = 0;
    for (auto _ : state) {
        const QByteArray frame = wire::encodeFrame(raw, int(state.range(0)));
        compressed = frame.size();
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["raw_bytes"] = double(raw.size());
    state.counters["wire_bytes"] = double(compressed);
    state.counters["ratio"] = double(raw.size()) / double(compressed);
    state.SetBytesProcessed(state.iterations() * raw.size());
}

// The prospect list on PostgreSQL: a scratch database of kMaxRows rows behind the appserver program.
struct PgFixture : ServerProgram {
    bench::PgScratch scratch;

    explicit PgFixture(const QString& admin) : scratch(admin, QStringLiteral("tarvik_socket_bench")) {
        AppServer::initDatabase(scratch.url, false);
        {
            std::unique_ptr<Database> db = AppServer::connectDatabase(scratch.url);
            createProspectTable(*db, QStringLiteral("jxs_gkjd"), 0);
            // The rows createProspectTable writes, made by the server in one statement.
            db->exec(
                QString::fromUtf8(
                    "insert into jxs_gkjd select 'K24' || lpad(i::text, 7, '0'), 'A01', 'F01', "
                    "s || '先生' || (i % 1000) || '（个人）', s || '先生' || (i % 1000), "
                    "'138' || lpad(i::text, 8, '0'), '138' || lpad(i::text, 8, '0'), '男', "
                    "'北京市朝阳区建国路' || (i % 300) || '号院' || (i % 20) || '号楼', '朗逸', "
                    "'1.6L 自动舒适版', '珍珠白', 'A级', '展厅来店', '跟进中', s || '销售', '20240517', "
                    "'20240517093015', '20240520', i % 9, '20240601', 150000.0 + (i % 100) * 1000.5, "
                    "'客户对价格比较敏感，希望有更多优惠', '管理员', '20240517093015', '110101199001011234', "
                    "'工程师', 20 + i % 40, '2024-05-17 09:30:15', '周末再次邀约到店试驾' "
                    "from (select i, (array['张','王','李','赵','陈','刘','杨','黄'])[i % 8 + 1] as s "
                    "from generate_series(0, ?1) as i) as g"),
                {qint64(kMaxRows - 1)});
            db->exec(QStringLiteral("analyze jxs_gkjd"));
        }
        postmaster = findPostmaster(scratch.url);
        start(scratch.url);
    }
    // The server goes before its database.
    ~PgFixture() { stop(); }
    // The pid of the postmaster of the instance under test on this host, 0 when it runs elsewhere.
    long postmaster = 0;

    // The postmaster whose database url names: the first line of postmaster.pid in its data
    // directory, or else the parent of a backend of its own; either only when it is a PostgreSQL
    // process of this host.
    static long findPostmaster(const QString& url) {
        PGconn* conn = PQconnectdb(url.toUtf8().constData());
        const auto answer = [conn](const char* sql) {
            PGresult* r = PQexec(conn, sql);
            const QByteArray value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                                         ? QByteArray(PQgetvalue(r, 0, 0))
                                         : QByteArray();
            PQclear(r);
            return value;
        };
        const auto isPostgres = [](long pid) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            return pid > 0 && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "postgres";
        };
        long pid = 0;
        if (PQstatus(conn) == CONNECTION_OK) {
            QFile pidFile(QString::fromUtf8(answer("show data_directory")) +
                          QStringLiteral("/postmaster.pid"));
            if (pidFile.open(QIODevice::ReadOnly)) pid = pidFile.readLine().trimmed().toLong();
            if (!isPostgres(pid)) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(answer("select pg_backend_pid()").toLong()));
                const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
                // After the command in parentheses: the state, then the parent's pid.
                const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
                pid = fields.size() > 1 ? fields[1].toLong() : 0;
            }
        }
        PQfinish(conn);
        return isPostgres(pid) ? pid : 0;
    }
};

std::unique_ptr<PgFixture> thePgFixture;
PgFixture* pgFixture(benchmark::State& state) {
    const QString admin = qEnvironmentVariable("TARVIK_BENCH_PG");
    if (admin.isEmpty()) {
        state.SkipWithError("TARVIK_BENCH_PG not set");
        return nullptr;
    }
    if (!thePgFixture) thePgFixture = std::make_unique<PgFixture>(admin);
    if (thePgFixture->port == 0) {
        state.SkipWithError("the appserver program did not start");
        return nullptr;
    }
    return thePgFixture.get();
}

// The list through the socket from the appserver program on PostgreSQL: the wall time of each open
// and the server process's peak memory over the run (above what it held before).
void BM_PgSocket_OpenList(benchmark::State& state) {
    PgFixture* f = pgFixture(state);
    if (!f) return;
    auto conn = f->socket();
    const Params params{{QStringLiteral("n"), qint64(state.range(0))}};
    conn->getRecords(QStringLiteral("dsp_gkjd"), kSelect, {{QStringLiteral("n"), qint64(10)}});
    f->resetServerPeak();
    const double before = f->serverStatus("VmRSS:");
    bench::Figure timed(state, "pg socket " + std::to_string(state.range(0)));
    for (auto _ : state) {
        // As the libpq side below: every value read and the answer freed inside the clock.
        timed.start();
        qint64 rows = 0, read = 0;
        {
            const DataPacket p = conn->getRecords(QStringLiteral("dsp_gkjd"), kSelect, params);
            rows = p.rows.size();
            read = readEveryValue(p);
        }
        timed.stop();
        benchmark::DoNotOptimize(read);
        if (rows != state.range(0)) state.SkipWithError("wrong row count");
    }
    state.counters["server_peak_MB"] = f->serverStatus("VmHWM:") - before;
    state.counters["server_process_peak_MB"] = f->serverStatus("VmHWM:");
    bench::figures()["pg server peak " + std::to_string(state.range(0))] = f->serverStatus("VmHWM:");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One open of the list through the socket from the appserver program on PostgreSQL, every value
// read and the answer freed; answers the rows it read.
qint64 pgSocketOpen(AppServerConnection& conn, qint64 rows) {
    const DataPacket p = conn.getRecords(QStringLiteral("dsp_gkjd"), kSelect, {{QStringLiteral("n"), rows}});
    benchmark::DoNotOptimize(readEveryValue(p));
    return p.rows.size();
}

// One fetch of the same rows through libpq, every value read and the result freed; answers the rows.
qint64 libpqOpen(PGconn* conn, qint64 rows) {
    const QByteArray n = QByteArray::number(rows);
    const char* values[] = {n.constData()};
    PGresult* r = PQexecParams(conn, "select * from jxs_gkjd order by zyh limit $1", 1, nullptr, values,
                               nullptr, nullptr, 0);
    qint64 bytes = 0;
    const int count = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < cols; ++c)
            if (!PQgetisnull(r, i, c)) bytes += PQgetlength(r, i, c) + *PQgetvalue(r, i, c);
    PQclear(r);
    benchmark::DoNotOptimize(bytes);
    return count;
}

// The same select through libpq, every value read (as text, the way the server reads them).
void BM_RawLibpq_OpenList(benchmark::State& state) {
    PgFixture* f = pgFixture(state);
    if (!f) return;
    PGconn* conn = PQconnectdb(f->scratch.url.toUtf8().constData());
    bench::Figure timed(state, "libpq " + std::to_string(state.range(0)));
    for (auto _ : state) {
        timed.start();
        const qint64 rows = libpqOpen(conn, state.range(0));
        timed.stop();
        if (rows != state.range(0)) state.SkipWithError("wrong row count");
    }
    PQfinish(conn);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The list on PostgreSQL through the socket and libpq fetching the same rows, in turns within each
// repetition (each first in turn), so that each repetition's ratio of wall time is taken under the
// same load of the machine; beside it the processor time an open of the appserver program, of the
// workstation's thread and of the libpq program's.
void pgListBesideLibpq(benchmark::State& state, PgFixture* f) {
    const qint64 rows = state.range(0);
    const int turns = rows >= 1000000 ? 1 : 4;
    auto conn = f->socket();
    const std::unique_ptr<PGconn, void (*)(PGconn*)> pqConn(PQconnectdb(f->scratch.url.toUtf8().constData()),
                                                            PQfinish);
    PGconn* pq = pqConn.get();
    // Both connected, the statement prepared and described once, as a list opened again.
    pgSocketOpen(*conn, 10);
    libpqOpen(pq, 10);
    const std::string n = std::to_string(rows);
    int turn = 0;
    for (auto _ : state) {
        double pgWall = 0, pqWall = 0, serverCpu = 0, clientCpu = 0, pqCpu = 0;
        for (int t = 0; t < turns; ++t, ++turn) {
            for (int side = 0; side < 2; ++side) {
                const bool pgSide = (side == 0) == (turn % 2 == 0);
                QElapsedTimer clock;
                // Each side's processor time is the calling thread's, where the client library and
                // libpq read the list: the process may hold the busy in-process server of the
                // benchmarks before. The appserver program is a process apart.
                const double server = f->serverCpuSeconds(), client = threadCpuSeconds();
                clock.start();
                const qint64 got = pgSide ? pgSocketOpen(*conn, rows) : libpqOpen(pq, rows);
                const double wall = double(clock.nsecsElapsed()) / 1e6;
                if (got != rows) state.SkipWithError("wrong row count");
                (pgSide ? pgWall : pqWall) += wall;
                (pgSide ? clientCpu : pqCpu) += (threadCpuSeconds() - client) * 1e3;
                if (pgSide) serverCpu += (f->serverCpuSeconds() - server) * 1e3;
            }
        }
        bench::figures()["pg beside libpq ratio " + n] = pgWall / pqWall;
        bench::figures()["pg beside libpq wall " + n] = pgWall / turns;
        bench::figures()["libpq beside pg wall " + n] = pqWall / turns;
        bench::figures()["pg beside libpq server cpu " + n] = serverCpu / turns;
        bench::figures()["pg beside libpq client cpu " + n] = clientCpu / turns;
        bench::figures()["libpq beside pg cpu " + n] = pqCpu / turns;
        state.counters["pg_wall_ms"] = pgWall / turns;
        state.counters["libpq_wall_ms"] = pqWall / turns;
        state.counters["server_cpu_ms"] = serverCpu / turns;
        state.counters["client_cpu_ms"] = clientCpu / turns;
        state.counters["libpq_cpu_ms"] = pqCpu / turns;
    }
}
void BM_PgList_BesideLibpq(benchmark::State& state) {
    PgFixture* f = pgFixture(state);
    if (!f) return;
    reportingServerFate(state, f, [&] { pgListBesideLibpq(state, f); });
}

// The fair anchor of many workstations: 50 libpq clients, each with a connection of its own, reading
// the same 100-row lists straight from PostgreSQL (every value read, each answer freed), beside 50
// workstations opening them through our server on PostgreSQL (the appserver program) and on SQLite
// (the server in this process): the forms' workstation, a ClientDataSet opened and every field of
// every row read; and beside them the packet workstation of the benchmarks before (a packet's
// QVariant rows, every value read), a stand-in that costs more an open than the forms' one; and
// the same libpq clients sharing as many connections as the server has workers, which is what any
// server with a pool of connections asks of PostgreSQL. Each round is a window of kWindowSeconds
// in which the clients open again and again, the opens that ended within it counted, so that every
// side runs at its full pace long after its first opens; each repetition runs the rounds one after
// the other, in an order that turns from one repetition to the next, and keeps its own ratios:
// opens a second against the anchor's, and the p99 of an open against the anchor's p99. Right after
// the round of the forms' workstations on PostgreSQL, the pooled clients run again, each spending
// after each open the processor time a workstation spent an open: the ceiling of any server in
// front of these workstations. Each round also takes PostgreSQL's own processor time: its postmaster
// and the processes it started, so that other instances on the host do not count.
constexpr double kWindowSeconds = 5;

struct ManyRound {
    qint64 opens = 0;
    // The window's length, and the processor time of this process's threads (the clients; on SQLite
    // the server as well), of the appserver program and of PostgreSQL's processes within it.
    double seconds = 0, cpuSeconds = 0, serverSeconds = 0, databaseSeconds = 0;
    std::vector<double> latencies; // milliseconds
    // The machine while the round ran: how many of its processors were busy (with anything), and the
    // share of their time the host of a virtual machine gave to others. A side that leaves processors
    // idle waits on something other than processor time; one that ran while the host took much ran
    // on fewer processors than the other.
    bench::MachineShare machine;
    double perSecond() const { return seconds > 0 ? double(opens) / seconds : 0; }
    // Processor time an open in milliseconds.
    double perOpen(double s) const { return opens ? s * 1e3 / double(opens) : 0; }
    double cpu() const { return perOpen(cpuSeconds); }
    double serverCpu() const { return perOpen(serverSeconds); }
    double databaseCpu() const { return perOpen(databaseSeconds); }
    double percentile(double q) {
        if (latencies.empty()) return 0;
        std::sort(latencies.begin(), latencies.end());
        return latencies[std::min(latencies.size() - 1, size_t(q * double(latencies.size())))];
    }
};

QByteArray clientFrom(int c) {
    return QStringLiteral("K24%1").arg(c * 1000, 7, 10, QLatin1Char('0')).toUtf8();
}

// Processor time so far of the processes outside this one that a round is to take: the appserver
// program's, PostgreSQL's; 0 when there are none.
using OutsideSeconds = std::function<double()>;

// One window of 50 clients, each made ready by ready(c) (connected, its statement or dataset set up)
// before the line, then opening again and again until the window is over; the opens that ended
// within the window counted, with their latencies, and the processor time of this process, of the
// server program and of the database within it. False when a client failed.
bool windowRound(ManyRound& round, const std::function<ClientOpen(int)>& ready,
                 const OutsideSeconds& serverSeconds, const OutsideSeconds& databaseSeconds) {
    std::vector<std::vector<double>> perClient(kClients);
    std::atomic<int> errors{0};
    StartingLine line(kClients);
    const auto threads = startClients(line, errors, ready, [&](int c, const ClientOpen& open) {
        while (line.secondsSinceReady() < kWindowSeconds) {
            QElapsedTimer t;
            t.start();
            if (open() != 100) ++errors;
            if (line.secondsSinceReady() <= kWindowSeconds)
                perClient[size_t(c)].push_back(double(t.nsecsElapsed()) / 1e6);
        }
    });
    line.waitUntilReady();
    const double cpuBefore = processCpuSeconds(), serverBefore = serverSeconds ? serverSeconds() : 0,
                 databaseBefore = databaseSeconds ? databaseSeconds() : 0;
    const bench::MachineTicks machineBefore = bench::MachineTicks::now();
    line.go();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    while (line.secondsSinceReady() < kWindowSeconds)
        std::this_thread::yield();
    // The window is over: its readings first, the opens still under way left out of them.
    round.cpuSeconds = processCpuSeconds() - cpuBefore;
    round.machine = bench::MachineShare::between(machineBefore, bench::MachineTicks::now());
    if (serverSeconds) round.serverSeconds = serverSeconds() - serverBefore;
    if (databaseSeconds) round.databaseSeconds = std::max(0.0, databaseSeconds() - databaseBefore);
    round.seconds = kWindowSeconds;
    for (auto& t : threads)
        t->wait();
    for (const auto& v : perClient) {
        round.opens += qint64(v.size());
        round.latencies.insert(round.latencies.end(), v.begin(), v.end());
    }
    return errors == 0;
}

// The 50 libpq clients' connections, made before the first repetition and kept through the others,
// as the server keeps its pooled connections to PostgreSQL: each side's database sessions are new
// (their caches cold) in the first repetition only, where before the anchor's were new in every
// one and ours in the first alone.
// Each connection prepares the list's statement once, as the server prepares and keeps its own.
constexpr const char* kAnchorStatement = "list";
constexpr const char* kAnchorSelect = "select * from jxs_gkjd where zyh >= $1 order by zyh limit $2";

struct LibpqClients {
    std::vector<PGconn*> conns;
    explicit LibpqClients(const PgFixture& f) {
        const QByteArray url = f.scratch.url.toUtf8();
        for (int c = 0; c < kClients; ++c) {
            PGconn* conn = PQconnectdb(url.constData());
            if (PQstatus(conn) == CONNECTION_OK) {
                PGresult* r = PQprepare(conn, kAnchorStatement, kAnchorSelect, 2, nullptr);
                const bool prepared = PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
                if (!prepared) {
                    PQfinish(conn);
                    conn = nullptr;
                }
            }
            conns.push_back(conn);
        }
    }
    ~LibpqClients() {
        for (PGconn* c : conns)
            PQfinish(c);
    }
    LibpqClients(const LibpqClients&) = delete;
    LibpqClients& operator=(const LibpqClients&) = delete;
};

// The first connections of the libpq clients, shared by all of them as a server's pool shares its
// connections among its sessions: a client takes the one given back last (or waits for one) for
// each open, and gives it back after it.
class SharedConnections {
  public:
    SharedConnections(const LibpqClients& clients, int n)
        : idle_(clients.conns.begin(),
                clients.conns.begin() + std::min<size_t>(size_t(n), clients.conns.size())) {}
    bool allConnected() const {
        return std::all_of(idle_.begin(), idle_.end(),
                           [](PGconn* c) { return c && PQstatus(c) == CONNECTION_OK; });
    }
    PGconn* take() {
        std::unique_lock lock(mutex_);
        given_.wait(lock, [this] { return !idle_.empty(); });
        PGconn* c = idle_.back();
        idle_.pop_back();
        return c;
    }
    void giveBack(PGconn* c) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(c);
        }
        given_.notify_one();
    }

  private:
    std::mutex mutex_;
    std::condition_variable given_;
    std::vector<PGconn*> idle_;
};

// Spends ms of the calling thread's processor time.
void spendProcessorTime(double ms) {
    const double until = threadCpuSeconds() + ms / 1e3;
    while (threadCpuSeconds() < until) {
    }
}

// Every value of a libpq answer read, and the answer freed: its rows.
qint64 readAnswer(PGresult* r) {
    qint64 bytes = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            if (!PQgetisnull(r, row, col)) bytes += PQgetlength(r, row, col) + *PQgetvalue(r, row, col);
    PQclear(r);
    benchmark::DoNotOptimize(bytes);
    return qint64(rows);
}

// One round of the 50 libpq clients, each on its own connection, or with shared set on the
// connections shared among them; false when one failed. With workMs, each client spends that much
// processor time after each open, as a workstation spends on the list it was given.
bool libpqClientsRound(const LibpqClients& clients, ManyRound& round, const OutsideSeconds& databaseSeconds,
                       SharedConnections* shared = nullptr, double workMs = 0) {
    const bool connected = !shared || shared->allConnected();
    return windowRound(
        round,
        [&](int c) -> ClientOpen {
            PGconn* own = clients.conns[size_t(c)];
            if (!connected || (!shared && (!own || PQstatus(own) != CONNECTION_OK)))
                throw std::runtime_error("not connected");
            return [own, shared, workMs, from = clientFrom(c)] {
                const char* values[] = {from.constData(), "100"};
                PGconn* conn = shared ? shared->take() : own;
                const qint64 rows =
                    readAnswer(PQexecPrepared(conn, kAnchorStatement, 2, values, nullptr, nullptr, 0));
                if (shared) shared->giveBack(conn);
                if (workMs > 0) spendProcessorTime(workMs);
                return rows;
            };
        },
        {}, databaseSeconds);
}

// The three-tier peer: a transaction-pooling middle tier (pgbouncer, from the system's packages)
// in front of PostgreSQL, kProcesses processes on one port each holding kPoolPerProcess connections,
// 16 in all, as many as the server's workers. Absent (started() false) where pgbouncer is not
// installed.
class PoolingMiddleTier {
  public:
    static constexpr int kProcesses = 8;
    static constexpr int kPoolPerProcess = 2;

    explicit PoolingMiddleTier(const QString& databaseUrl) {
        const QString program = QStandardPaths::findExecutable(
            QStringLiteral("pgbouncer"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (program.isEmpty() || !dir_.isValid()) return;
        const QUrl db(databaseUrl);
        port_ = freePort();
        const QString database = db.path().mid(1);
        QFile ini(dir_.filePath(QStringLiteral("pgbouncer.ini")));
        if (!ini.open(QIODevice::WriteOnly)) return;
        ini.write(QStringLiteral("[databases]\n%1 = host=%2 port=%3 dbname=%1 user=%4\n"
                                 "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = %5\nunix_socket_dir =\n"
                                 "auth_type = any\npool_mode = transaction\ndefault_pool_size = %6\n"
                                 "max_client_conn = 200\nso_reuseport = 1\nlogfile =\nsyslog = 0\n"
                                 "log_connections = 0\nlog_disconnections = 0\nlog_stats = 0\n%7")
                      .arg(database, db.host(), QString::number(db.port(5432)), db.userName(),
                           QString::number(port_), QString::number(kPoolPerProcess),
                           geteuid() == 0 ? QStringLiteral("user = postgres\n") : QString())
                      .toUtf8());
        ini.close();
        if (geteuid() == 0) QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres"), dir_.path()});
        for (int i = 0; i < kProcesses; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setStandardOutputFile(QProcess::nullDevice());
            // Ended with the benchmark when it ends out of order (started as root, it drops to the
            // postgres user, which clears this: the destructor ends it then).
            p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
            p->start(program, {ini.fileName()});
            if (!p->waitForStarted()) return;
            processes_.push_back(std::move(p));
        }
        url_ = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(db.userName()).arg(port_).arg(database);
        // Up when a client gets an answer through it.
        for (int attempt = 0; attempt < 100; ++attempt) {
            PGconn* c = PQconnectdb(url_.toUtf8().constData());
            const bool up = PQstatus(c) == CONNECTION_OK;
            PQfinish(c);
            if (up) {
                started_ = true;
                return;
            }
            QThread::msleep(50);
        }
    }
    ~PoolingMiddleTier() {
        for (auto& p : processes_) {
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(1000);
        }
    }
    PoolingMiddleTier(const PoolingMiddleTier&) = delete;
    PoolingMiddleTier& operator=(const PoolingMiddleTier&) = delete;

    bool started() const { return started_; }
    const QString& url() const { return url_; }
    // Processor time so far of its processes.
    double cpuSeconds() const {
        double sum = 0;
        for (const auto& p : processes_)
            sum += bench::processTreeCpuSeconds(long(p->processId()));
        return sum;
    }

  private:
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    quint16 port_ = 0;
    QString url_;
    bool started_ = false;
};

// The 50 libpq clients through the middle tier, each with a connection of its own to it, kept
// through the repetitions as the anchor keeps its own; each spends after each open the processor
// time a list-form workstation spent an open (so that they cost what the workstations cost). The
// middle tier pools by transaction, which keeps no prepared statement of a client's: they send the
// statement with each open.
struct PeerClients {
    std::vector<PGconn*> conns;
    explicit PeerClients(const PoolingMiddleTier& tier) {
        for (int c = 0; c < kClients; ++c)
            conns.push_back(PQconnectdb(tier.url().toUtf8().constData()));
    }
    ~PeerClients() {
        for (PGconn* c : conns)
            PQfinish(c);
    }
    PeerClients(const PeerClients&) = delete;
    PeerClients& operator=(const PeerClients&) = delete;
};

bool peerClientsRound(const PeerClients& clients, ManyRound& round, const OutsideSeconds& tierSeconds,
                      const OutsideSeconds& databaseSeconds, double workMs) {
    return windowRound(
        round,
        [&](int c) -> ClientOpen {
            PGconn* conn = clients.conns[size_t(c)];
            if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error("not connected");
            return [conn, workMs, from = clientFrom(c)] {
                const char* values[] = {from.constData(), "100"};
                const qint64 rows =
                    readAnswer(PQexecParams(conn, kAnchorSelect, 2, nullptr, values, nullptr, nullptr, 0));
                if (workMs > 0) spendProcessorTime(workMs);
                return rows;
            };
        },
        tierSeconds, databaseSeconds);
}

// What a workstation does with each list it opens.
enum class Workstation {
    ListForm,   // a list form: a dataset opened and its grid's first page painted
    EveryValue, // a dataset opened and every field of every row read
    Packets,    // the packet stand-in: a packet's rows, every value read
};

// The columns a list form's grid shows of the prospect list, in its layout.
const char* const kListFormColumns[] = {"zyh", "khdw", "lxr", "sj",   "cx",   "xh",
                                        "ys",  "zhjg", "xsy", "jdrq", "gjcs", "ysje"};

// One round of 50 workstations through a server's socket; false when one failed.
bool workstationsRound(const std::function<std::unique_ptr<SocketConnection>()>& connect, Workstation kind,
                       ManyRound& round, const OutsideSeconds& serverSeconds,
                       const OutsideSeconds& databaseSeconds) {
    const bool packets = kind == Workstation::Packets;
    return windowRound(
        round,
        [&](int c) -> ClientOpen {
            std::shared_ptr<SocketConnection> conn = connect();
            const Params params{{QStringLiteral("n"), qint64(100)},
                                {QStringLiteral("from"), QString::fromLatin1(clientFrom(c))}};
            conn->open();
            const QString sql = QString::fromLatin1(kClientSelect);
            if (packets)
                return [conn, params, sql] {
                    const DataPacket p = conn->getRecords(QStringLiteral("dsp_gkjd"), sql, params);
                    benchmark::DoNotOptimize(readEveryValue(p));
                    return qint64(p.rows.size());
                };
            auto cds = std::make_shared<ClientDataSet>();
            cds->SetRemoteServer(conn.get());
            cds->SetProviderName(QStringLiteral("dsp_gkjd"));
            cds->SetCommandText(sql);
            for (const Param& p : params)
                cds->ParamByName(p.name).value = p.value;
            if (kind == Workstation::ListForm) {
                // Its grid shows the columns of its layout; the dataset keeps them through its opens.
                cds->Open();
                for (int i = 0; i < cds->FieldCount(); ++i) {
                    Field& f = cds->Fields(i);
                    f.SetVisible(std::any_of(std::begin(kListFormColumns), std::end(kListFormColumns),
                                             [&f](const char* name) { return f.FieldName() == QLatin1String(name); }));
                }
                cds->Close();
                auto grid = std::make_shared<DataSetModel>(cds.get());
                return [conn, cds, grid] {
                    cds->Open();
                    const qint64 rows = cds->RecordCount();
                    benchmark::DoNotOptimize(paintFirstPage(*grid));
                    cds->Close();
                    return rows;
                };
            }
            return [conn, cds] {
                cds->Open();
                const qint64 rows = cds->RecordCount();
                benchmark::DoNotOptimize(readEveryValue(*cds));
                cds->Close();
                return rows;
            };
        },
        serverSeconds, databaseSeconds);
}

void BM_50Workstations_100Rows_BesideLibpq(benchmark::State& state) {
    PgFixture* f = pgFixture(state);
    if (!f) return;
    Fixture& lite = fixture();
    const LibpqClients clients(*f);
    // As many as the server's workers, each of which holds one of its pool's connections at a time.
    SharedConnections shared(clients, NetServerOptions().workers);
    const OutsideSeconds database =
        f->postmaster > 0 ? OutsideSeconds([f] { return bench::processTreeCpuSeconds(f->postmaster); })
                          : OutsideSeconds();
    const OutsideSeconds server = [f] { return f->serverCpuSeconds(); };
    const auto pgSocket = [f] { return f->socket(); };
    const auto liteSocket = [&lite] { return lite.socket(); };
    // The three-tier peer, where pgbouncer is installed.
    const PoolingMiddleTier tier(f->scratch.url);
    std::unique_ptr<PeerClients> peerClients;
    if (tier.started()) peerClients = std::make_unique<PeerClients>(tier);
    const OutsideSeconds tierSeconds = [&tier] { return tier.cpuSeconds(); };
    int repetition = 0;
    for (auto _ : state) {
        ManyRound anchor, pooled, pg, pgReader, sqlite, sqliteReader, modelled, peer, pgStandIn, sqliteStandIn;
        bool ok = true;
        constexpr int kTurns = 7;
        for (int turn = 0; turn < kTurns; ++turn) {
            switch ((turn + repetition) % kTurns) {
            case 0:
                ok = libpqClientsRound(clients, anchor, database) && ok;
                break;
            case 1:
                ok = workstationsRound(pgSocket, Workstation::ListForm, pg, server, database) && ok;
                // Right after, the pooled clients spending what a workstation just spent an open: the
                // most any server in front of these workstations could reach, one that cost nothing
                // beyond its connections to PostgreSQL; and the same clients through the three-tier
                // peer.
                if (pg.opens) ok = libpqClientsRound(clients, modelled, database, &shared, pg.cpu()) && ok;
                if (pg.opens && peerClients)
                    ok = peerClientsRound(*peerClients, peer, tierSeconds, database, pg.cpu()) && ok;
                break;
            case 2:
                ok = workstationsRound(liteSocket, Workstation::ListForm, sqlite, {}, {}) && ok;
                break;
            case 3:
                ok = libpqClientsRound(clients, pooled, database, &shared) && ok;
                break;
            case 4:
                ok = workstationsRound(pgSocket, Workstation::EveryValue, pgReader, server, database) && ok;
                ok = workstationsRound(liteSocket, Workstation::EveryValue, sqliteReader, {}, {}) && ok;
                break;
            case 5:
                ok = workstationsRound(pgSocket, Workstation::Packets, pgStandIn, server, database) && ok;
                break;
            default:
                ok = workstationsRound(liteSocket, Workstation::Packets, sqliteStandIn, {}, {}) && ok;
            }
        }
        ++repetition;
        if (!ok) {
            state.SkipWithError("client or workstation errors");
            break;
        }
        auto& fig = bench::figures();
        std::vector<std::pair<const char*, ManyRound*>> rounds = {
            {"anchor", &anchor}, {"pooled", &pooled},           {"modelled", &modelled},
            {"pg", &pg},         {"pg reader", &pgReader},      {"pg stand-in", &pgStandIn},
            {"sqlite", &sqlite}, {"sqlite reader", &sqliteReader}, {"sqlite stand-in", &sqliteStandIn}};
        if (peerClients) rounds.emplace_back("peer", &peer);
        for (auto [name, round] : rounds) {
            const std::string n(name);
            fig[n + " opens"] = round->perSecond();
            fig[n + " p50"] = round->percentile(0.5);
            fig[n + " p99"] = round->percentile(0.99);
            fig[n + " against anchor"] = round->perSecond() / anchor.perSecond();
            fig[n + " p99 against anchor"] = round->percentile(0.99) / anchor.percentile(0.99);
            // Processor time an open: of this process's threads (the clients; on SQLite the server as
            // well), of the appserver program on PostgreSQL, and of PostgreSQL.
            fig[n + " cpu"] = round->cpu();
            fig[n + " server cpu"] = round->serverCpu();
            fig[n + " database cpu"] = round->databaseCpu();
            fig[n + " busy processors"] = round->machine.busyProcessors;
            fig[n + " host share"] = round->machine.hostPercent;
        }
        // What PostgreSQL spends an open behind the server, against what the same clients cost it on
        // as many shared connections as the server holds.
        if (pooled.databaseCpu() > 0) {
            fig["pg database cpu against pooled"] = pg.databaseCpu() / pooled.databaseCpu();
            fig["pg stand-in database cpu against pooled"] = pgStandIn.databaseCpu() / pooled.databaseCpu();
        }
        // And against the same clients at the pace of these workstations: a backend that waits between
        // its statements spends more on each.
        if (modelled.databaseCpu() > 0)
            fig["pg database cpu against modelled"] = pg.databaseCpu() / modelled.databaseCpu();
        if (peerClients && peer.opens) fig["pg against peer"] = pg.perSecond() / peer.perSecond();
    }
}

// Medians of five runs each; a 1M-row open takes seconds, so it runs three times, once each.
void listSizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
}
// The small lists in turns with raw stepping: seven repetitions of one turn-taking run each.
void smallListsInTurns(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
}
void millionRows(benchmark::internal::Benchmark* b) {
    b->Arg(1000000)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_RawSqlite_OpenList)->Apply(listSizes);
BENCHMARK(BM_RawSqlite_OpenListAsText)
    ->Arg(100000)
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallListIntoDataSet_BesideRaw)->Apply(smallListsInTurns);
BENCHMARK(BM_SmallListIntoDataSet_BesideRaw_ThroughProgram)->Apply(smallListsInTurns);
BENCHMARK(BM_InProcess_OpenList)->Arg(100)->Arg(1000)->Apply(listSizes);
BENCHMARK(BM_Socket_OpenList)->Arg(100)->Arg(1000)->Apply(listSizes);
BENCHMARK(BM_Socket_OpenListRows)->Apply(listSizes);
BENCHMARK(BM_SocketCompressed_OpenList)->Arg(100)->Apply(listSizes);
BENCHMARK(BM_InProcess_OpenDataSet)->Apply(listSizes);
BENCHMARK(BM_Socket_OpenDataSet)->Apply(listSizes);
BENCHMARK(BM_RawSqlite_OpenList)->Apply(millionRows);
BENCHMARK(BM_InProcess_OpenList)->Apply(millionRows);
BENCHMARK(BM_Socket_OpenList)->Apply(millionRows);
BENCHMARK(BM_InProcess_OpenDataSet)->Apply(millionRows);
BENCHMARK(BM_Socket_OpenDataSet)->Apply(millionRows);
BENCHMARK(BM_RawLibpq_OpenList)->Apply(listSizes);
BENCHMARK(BM_PgSocket_OpenList)->Apply(listSizes);
BENCHMARK(BM_RawLibpq_OpenList)->Apply(millionRows);
BENCHMARK(BM_PgSocket_OpenList)->Apply(millionRows);
BENCHMARK(BM_PgList_BesideLibpq)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Socket_ChildClient_OpenDataSet)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RawSqlite_50Threads_100Rows)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Socket_50Clients_100Rows)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Socket_50Clients_100RowsIntoDataSets)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Socket_50ClientsBesideThreads_100Rows)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_50Workstations_100Rows_BesideLibpq)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PacketCompression_10k)->Arg(0)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

// Min, median and max of a figure's repetitions.
std::string spread(const bench::Figures& f, const char* format) {
    if (f.samples.empty()) return "-";
    const auto [lo, hi] = std::minmax_element(f.samples.begin(), f.samples.end());
    char out[160];
    std::snprintf(out, sizeof out, format, *lo, f.median(), *hi);
    return out;
}

void printAnchor() {
    auto& fig = bench::figures();
    if (!fig.count("anchor opens")) return;
    const auto s2 = [&](const std::string& name) { return spread(fig[name], "%.2f / %.2f / %.2f"); };
    const auto s3 = [&](const std::string& name) { return spread(fig[name], "%.3f / %.3f / %.3f"); };
    const auto s0 = [&](const std::string& name) { return spread(fig[name], "%.0f / %.0f / %.0f"); };
    std::printf("50 clients of 100-row lists in windows of %.0f s (the opens that ended within each), each "
                "repetition's own ratios (min / median / max of %zu):\n",
                kWindowSeconds, fig["anchor opens"].samples.size());
    std::printf("  50 libpq clients straight from PostgreSQL (connected once before the first repetition, as "
                "the server's pool keeps its connections, each running the statement it prepared then, as the "
                "server runs the ones it keeps): %s opens/s, p50 %s ms, p99 %s ms\n",
                s0("anchor opens").c_str(), s2("anchor p50").c_str(), s2("anchor p99").c_str());
    // The first repetition is the first round after each server started.
    bench::printRepetitions("  the anchor's p99", "anchor p99", "ms");
    std::printf("  the same clients through %d connections they share, as the server's pool shares its own "
                "(each open takes the one given back last): %s opens/s, p50 %s ms, p99 %s ms; against the "
                "anchor %s x\n",
                NetServerOptions().workers, s0("pooled opens").c_str(), s2("pooled p50").c_str(),
                s2("pooled p99").c_str(), s2("pooled against anchor").c_str());
    std::printf(
        "  the same, each client spending after each open the processor time a list-form workstation (a "
        "dataset opened, its grid's first page painted) spent an open on PostgreSQL just before (what a "
        "server that cost nothing beyond its connections could reach): %s opens/s; against the anchor %s x\n",
        s0("modelled opens").c_str(), s2("modelled against anchor").c_str());
    if (fig.count("peer opens")) {
        std::printf("  the three-tier peer: the same clients, spending the same time after each open, through "
                    "%d pgbouncer processes pooling by transaction on %d connections in all: %s opens/s, p50 %s "
                    "ms, p99 %s ms; against the anchor %s x; its processor time an open %s ms\n",
                    PoolingMiddleTier::kProcesses,
                    PoolingMiddleTier::kProcesses * PoolingMiddleTier::kPoolPerProcess, s0("peer opens").c_str(),
                    s2("peer p50").c_str(), s2("peer p99").c_str(), s2("peer against anchor").c_str(),
                    s3("peer server cpu").c_str());
        std::printf("    aim: the list-form workstations through the server on PostgreSQL at least the peer's "
                    "pace: %s x: %s\n",
                    s2("pg against peer").c_str(), fig["pg against peer"].median() >= 1 ? "met" : "short");
        bench::printRepetitions("  the workstations' opens against the peer's", "pg against peer", "x");
    } else {
        std::printf("  the three-tier peer: skipped (pgbouncer is not installed)\n");
    }
    const bool databaseMeasured = fig["anchor database cpu"].median() > 0;
    if (databaseMeasured)
        std::printf(
            "  PostgreSQL's processor time an open (ms; its postmaster and the processes it started): "
            "beside the libpq clients %s, beside them on shared connections %s and as they spend a "
            "workstation's time %s, through the peer %s; beside the list-form workstations through the "
            "server %s, beside the readers of every value %s, beside the packet stand-in %s\n",
            s3("anchor database cpu").c_str(), s3("pooled database cpu").c_str(),
            s3("modelled database cpu").c_str(), s3("peer database cpu").c_str(), s3("pg database cpu").c_str(),
            s3("pg reader database cpu").c_str(), s3("pg stand-in database cpu").c_str());
    else
        std::printf(
            "  PostgreSQL's processor time an open: not measured (its postmaster is not on this host)\n");
    std::printf("  processor time an open (ms): libpq clients %s; on PostgreSQL the list-form workstations %s "
                "and the appserver program %s (the readers of every value %s and %s, the packet stand-in %s "
                "and %s); on SQLite the workstations and the server %s (the readers %s, the packet stand-in "
                "%s)\n",
                s3("anchor cpu").c_str(), s3("pg cpu").c_str(), s3("pg server cpu").c_str(),
                s3("pg reader cpu").c_str(), s3("pg reader server cpu").c_str(), s3("pg stand-in cpu").c_str(),
                s3("pg stand-in server cpu").c_str(), s3("sqlite cpu").c_str(), s3("sqlite reader cpu").c_str(),
                s3("sqlite stand-in cpu").c_str());
    std::printf(
        "  processors busy during each round (of %d), and the host's share of their time: libpq clients "
        "%s (%s%%), on shared connections %s (%s%%); on PostgreSQL %s (%s%%); on SQLite %s (%s%%)\n",
        bench::MachineTicks::now().processors,
        spread(fig["anchor busy processors"], "%.1f / %.1f / %.1f").c_str(), s0("anchor host share").c_str(),
        spread(fig["pooled busy processors"], "%.1f / %.1f / %.1f").c_str(), s0("pooled host share").c_str(),
        spread(fig["pg busy processors"], "%.1f / %.1f / %.1f").c_str(), s0("pg host share").c_str(),
        spread(fig["sqlite busy processors"], "%.1f / %.1f / %.1f").c_str(), s0("sqlite host share").c_str());
    const struct {
        const char *name, *label, *workstations;
        double aim;
    } sides[] = {{"pg", "PostgreSQL", "list-form workstations (a dataset opened, its grid's first page painted)", 0.5},
                 {"sqlite", "SQLite", "list-form workstations (a dataset opened, its grid's first page painted)", 0.8},
                 {"pg reader", "PostgreSQL", "workstations reading every value of a dataset", 0},
                 {"sqlite reader", "SQLite", "workstations reading every value of a dataset", 0},
                 {"pg stand-in", "PostgreSQL, the packet stand-in", "packet workstations", 0},
                 {"sqlite stand-in", "SQLite, the packet stand-in", "packet workstations", 0}};
    for (const auto& side : sides) {
        const std::string n(side.name);
        const double share = fig[n + " against anchor"].median(),
                     p99 = fig[n + " p99 against anchor"].median();
        std::printf("  50 %s through the server on %s: %s opens/s, p50 %s ms, p99 %s ms\n", side.workstations,
                    side.label, s0(n + " opens").c_str(), s2(n + " p50").c_str(), s2(n + " p99").c_str());
        if (side.aim > 0) {
            std::printf("    aim: opens %.2fx the anchor's at least: %s x: %s\n", side.aim,
                        s2(n + " against anchor").c_str(), share >= side.aim ? "met" : "short");
            std::printf("    aim: p99 2.00x the anchor's at most: %s x: %s\n",
                        s2(n + " p99 against anchor").c_str(), p99 <= 2 ? "met" : "over");
        } else {
            // The benchmarks' workstations before: no aim of their own, the list form's holds it.
            std::printf("    against the anchor: opens %s x, p99 %s x\n",
                        s2(n + " against anchor").c_str(), s2(n + " p99 against anchor").c_str());
        }
        // Which repetition a far figure came from (the first of a server's rounds opens its database
        // connections).
        bench::printRepetitions("  opens against the anchor", n + " against anchor", "x");
        bench::printRepetitions("  p99 against the anchor's p99", n + " p99 against anchor", "x");
    }
    if (databaseMeasured) {
        const double ratio = fig["pg database cpu against pooled"].median();
        std::printf(
            "  aim: PostgreSQL's processor time an open behind the server 1.15x at most what the same "
            "clients cost it on %d shared connections: %s x: %s (the packet stand-in %s x)\n",
            NetServerOptions().workers, s2("pg database cpu against pooled").c_str(),
            ratio <= 1.15 ? "met" : "over", s2("pg stand-in database cpu against pooled").c_str());
        bench::printRepetitions("  PostgreSQL's time an open against the pooled clients'",
                                "pg database cpu against pooled", "x");
        std::printf("  the same against the pooled clients spending a workstation's time after each open (at "
                    "the workstations' pace; no aim): %s x\n",
                    s2("pg database cpu against modelled").c_str());
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--open-child")
        return openInChild(quint16(atoi(argv[2])), atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatio("processor time of a 100k-row list through the socket against raw stepping",
                      "socket cpu 100000", "raw cpu 100000", 1.3);
    bench::printRatio("the same against stepping that reads every value as text on a locking connection "
                      "(the reference before)",
                      "socket cpu 100000", "raw text cpu 100000");
    bench::printRatio("the same, every row of values made", "socket rows cpu 100000", "raw cpu 100000");
    bench::printRatio("the same into a dataset, as the forms open lists", "dataset cpu 100000",
                      "raw cpu 100000", 1.3);
    bench::printRatio("the same, answers compressed", "compressed cpu 100000", "raw cpu 100000");
    // Through the bench's own server in this process (aims on processor time), and through the
    // appserver program as users run it (the 1k list's aim on wall time, the 100k list's on processor
    // time; an aim of 0 is none).
    const struct {
        const char *prefix, *label, *rows;
        double cpuAim, wallAim;
    } smallLists[] = {{"small", "the socket", "1000", 2.0, 0},
                      {"small", "the socket", "10000", 1.5, 0},
                      {"small", "the socket", "100000", 1.3, 0},
                      {"program", "the appserver program", "1000", 0, 2.0},
                      {"program", "the appserver program", "10000", 0, 0},
                      {"program", "the appserver program", "100000", 1.3, 0}};
    for (const auto& list : smallLists) {
        const std::string n = std::string(list.prefix) + " dataset ";
        const std::string raw = std::string(list.prefix) + " raw cpu " + list.rows;
        const auto& fig = bench::figures();
        if (!fig.count(n + "cpu ratio " + list.rows)) continue;
        const double cpu = fig.at(n + "cpu ratio " + list.rows).median(),
                     wall = fig.at(n + "wall ratio " + list.rows).median();
        std::string aims;
        char text[120];
        if (list.cpuAim > 0) {
            std::snprintf(text, sizeof text, "; aim %.2fx on processor time: %s", list.cpuAim,
                          cpu <= list.cpuAim ? "met" : "over");
            aims += text;
        }
        if (list.wallAim > 0) {
            std::snprintf(text, sizeof text, "; aim %.2fx on wall time: %s", list.wallAim,
                          wall <= list.wallAim ? "met" : "over");
            aims += text;
        }
        std::printf(
            "a %s-row list into a dataset through %s against raw stepping, in turns, each repetition's "
            "own ratios (min / median / max): processor time %s x, wall time %s x (%.3f ms against "
            "%.3f ms of processor time an open)%s\n",
            list.rows, list.label, spread(fig.at(n + "cpu ratio " + list.rows), "%.2f / %.2f / %.2f").c_str(),
            spread(fig.at(n + "wall ratio " + list.rows), "%.2f / %.2f / %.2f").c_str(),
            fig.at(n + "cpu " + list.rows).median(), fig.at(raw).median(), aims.c_str());
    }
    for (const char* rows : {"100000", "1000000"})
        bench::printRatio(
            (std::string("a ") + rows + "-row list from PostgreSQL through the socket against libpq").c_str(),
            std::string("pg socket ") + rows, std::string("libpq ") + rows, 1.15);
    for (const char* rows : {"100000", "1000000"}) {
        const std::string n(rows);
        const auto& fig = bench::figures();
        if (!fig.count("pg beside libpq ratio " + n)) continue;
        std::printf(
            "a %s-row list from PostgreSQL through the socket against libpq, in turns, each repetition's "
            "own ratios of wall time (min / median / max): %s x (%.1f ms against %.1f ms an open); aim "
            "1.15x at the median and 1.30x at the worst: %s; processor time an open: the appserver program "
            "%.1f ms, the workstation %.1f ms, libpq %.1f ms\n",
            rows, spread(fig.at("pg beside libpq ratio " + n), "%.2f / %.2f / %.2f").c_str(),
            fig.at("pg beside libpq wall " + n).median(), fig.at("libpq beside pg wall " + n).median(),
            fig.at("pg beside libpq ratio " + n).median() <= 1.15 &&
                    *std::max_element(fig.at("pg beside libpq ratio " + n).samples.begin(),
                                      fig.at("pg beside libpq ratio " + n).samples.end()) <= 1.3
                ? "met"
                : "over",
            fig.at("pg beside libpq server cpu " + n).median(),
            fig.at("pg beside libpq client cpu " + n).median(), fig.at("libpq beside pg cpu " + n).median());
    }
    const auto& peaks = bench::figures();
    if (peaks.count("pg server peak 1000000") && peaks.count("pg server peak 100000")) {
        const double big = peaks.at("pg server peak 1000000").median(),
                     small = peaks.at("pg server peak 100000").median();
        std::printf(
            "the PostgreSQL server's peak at 1M rows against its peak at 100k: %.2fx (%.1f MB against "
            "%.1f MB) aim 2.00x: %s\n",
            big / small, big, small, big <= 2 * small ? "met" : "over");
    }
    // Opens per second, more is better: the ratio is the clients' share of what the threads reach.
    // Both timed once every client and thread is ready; then both timed from their start, getting
    // ready included (the figure before); then against the threads that read every value as text.
    const struct {
        const char *figure, *label;
    } clientRuns[] = {{"clients opens", ""}, {"dataset clients opens", " into datasets"}};
    const auto shareOf = [](const std::string& clients, const std::string& threads, double* c, double* t) {
        const auto& figures = bench::figures();
        const auto ci = figures.find(clients), ti = figures.find(threads);
        if (ci == figures.end() || ti == figures.end() || ti->second.median() <= 0) return -1.0;
        *c = ci->second.median();
        *t = ti->second.median();
        return *c / *t;
    };
    for (const auto& run : clientRuns) {
        double c = 0, t = 0;
        double share = shareOf(run.figure, "raw threads opens", &c, &t);
        if (share < 0) continue;
        std::printf("opens of 50 clients of 100-row lists%s against 50 threads stepping SQLite: %.2fx (%.0f "
                    "against %.0f opens/s); aim 0.80x: %s\n",
                    run.label, share, c, t, share >= 0.8 ? "met" : "short");
        share = shareOf(std::string(run.figure) + " with start", "raw threads opens with start", &c, &t);
        if (share >= 0)
            std::printf(
                "the same timed from the threads' start, connecting or opening and preparing included (the "
                "figure before): %.2fx (%.0f against %.0f opens/s)\n",
                share, c, t);
        share = shareOf(run.figure, "raw text threads opens", &c, &t);
        if (share >= 0)
            std::printf("the same against 50 threads reading every value as text (the reference before): "
                        "%.2fx (%.0f against %.0f opens/s)\n",
                        share, c, t);
    }
    if (const auto f = bench::figures().find("clients beside threads"); f != bench::figures().end()) {
        const double share = f->second.median();
        std::printf(
            "opens of 50 clients of 100-row lists against 50 threads stepping SQLite, each repetition's "
            "clients against its own threads run right beside them: %.2fx (median of the %zu "
            "repetitions' own shares); aim 0.80x: %s\n",
            share, f->second.samples.size(), share >= 0.8 ? "met" : "short");
    }
    printAnchor();
    benchmark::Shutdown();
    thePgFixture.reset();
    theSqliteProgram.reset();
    theFixture.reset();
    return 0;
}
