// Memory of the appserver program under load: 5,000 idle sessions, and the inflating-frame attack
// (frames of about 65 KB that inflate to 64 MiB of tiny values, two at once, and sixteen frames that
// announce 64 MiB and never finish). The server runs as a process of its own; its peak resident
// memory comes from /proc.
#include "appserver/appserver.h"
#include "platform/remote/wire.h"
#include "buildpaths.h"

#include <QCborStreamWriter>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace tarvik;

namespace {

// Runs the appserver program as a child process on a scratch database, loads it over loopback and
// reads its memory from /proc, which keeps the benchmark's own allocations out of the figures.
// Both benchmarks start a new Server per iteration, take a resident baseline, apply their load
// through greeted sockets and read the peak while the sockets they hold are still open. The
// descriptor limit has to be raised before the server starts. No event loop runs, so progress
// depends on the blocking waitFor calls.
struct Server {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;

    Server() {
        const QString db = dir.filePath(QStringLiteral("bench.db"));
        AppServer::initDatabase(db, false);
        process.setProgram(QStringLiteral(TARVIK_APPSERVER_EXE));
        process.setArguments({QStringLiteral("--db"), db, QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--max-connections"), QStringLiteral("6000")});
        process.start();
        process.waitForStarted(10000);
        process.waitForReadyRead(20000);
        const QString line = QString::fromUtf8(process.readLine());
        // Port 0 lets the system choose, so the real port comes from the printed line:
        // "...:40123，..." is cut after its last colon, then at the full-width comma, giving 40123.
        // Text that is no number gives 0.
        port = quint16(line.section(QLatin1Char(':'), -1).section(QChar(0xff0c), 0, 0).toInt());
    }
    ~Server() {
        // The process has to end before dir, destroyed after this body, removes the database file.
        process.terminate();
        process.waitForFinished(20000);
    }
    // Resident and peak resident memory in MiB.
    double status(const char* key) const {
        QFile f(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        // The key includes its colon, and the extra 1 skips the tab: "VmRSS:\t 20480 kB" gives
        // 20480 / 1024 = 20 MiB.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
        return -1;
    }
};

QByteArray helloFrame() {
    wire::Request r;
    r.id = 1;
    r.serverObject = QString::fromLatin1(kMainServerObject);
    return wire::encodeFrame(wire::encodeRequest(r));
}

std::unique_ptr<QTcpSocket> greeted(quint16 port) {
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, port);
    if (!s->waitForConnected(5000)) return nullptr;
    s->write(helloFrame());
    s->waitForBytesWritten(5000);
    // Waits for at least 8 bytes of the answer, or gives up after 5 seconds of silence; the socket
    // is returned either way.
    while (s->bytesAvailable() < 8 && s->waitForReadyRead(5000)) {
    }
    s->readAll();
    return s;
}

void BM_Server_5000IdleSessions(benchmark::State& state) {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    // Each session takes a descriptor here and another in the server, which inherits this limit.
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
    for (auto _ : state) {
        Server server;
        const double before = server.status("VmRSS:");
        std::vector<std::unique_ptr<QTcpSocket>> sessions;
        for (int i = 0; i < 5000; ++i)
            if (auto s = greeted(server.port)) sessions.push_back(std::move(s));
        state.counters["sessions"] = double(sessions.size());
        state.counters["rss_before_mb"] = before;
        state.counters["peak_mb"] = server.status("VmHWM:");
        // MiB to KiB per session: growth of 100 MiB over 5000 sessions gives 20.48.
        state.counters["per_session_kb"] =
            (server.status("VmRSS:") - before) * 1024 / double(sessions.size());
    }
}

void BM_Server_InflatingFrames(benchmark::State& state) {
    // 64 MiB of zeros (tiny values) in a call's argument list, compressed to about 65 KB.
    QByteArray message;
    {
        // The map header, keys and array header take 35 bytes, so the 64 held back keep the
        // message under the limit.
        const qint64 values = wire::kDefaultServerMaxMessage - 64;
        QCborStreamWriter w(&message);
        w.startMap(4);
        w.append(QLatin1StringView("id"));
        w.append(2);
        w.append(QLatin1StringView("op"));
        w.append(QLatin1StringView("call"));
        w.append(QLatin1StringView("method"));
        w.append(QLatin1StringView("zxxx"));
        w.append(QLatin1StringView("args"));
        w.startArray(quint64(values));
        // A zero byte is the CBOR integer 0, so each byte is one array element; the declared
        // lengths need no end marker.
        message.append(QByteArray(values, '\0'));
    }
    const QByteArray bomb = wire::encodeFrame(message, 9);
    message.clear();
    for (auto _ : state) {
        Server server;
        const double before = server.status("VmRSS:");
        std::vector<std::unique_ptr<QThread>> attackers;
        for (int i = 0; i < 2; ++i) {
            attackers.emplace_back(QThread::create([&] {
                for (int round = 0; round < 4; ++round) {
                    auto s = greeted(server.port);
                    s->write(bomb);
                    s->waitForBytesWritten(5000);
                    // Stays until the server closes the connection or is silent for 5 seconds, so
                    // the frame isn't abandoned early.
                    while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(5000))
                        s->readAll();
                }
            }));
            attackers.back()->start();
        }
        std::vector<std::unique_ptr<QTcpSocket>> unfinished;
        for (int i = 0; i < 16; ++i) {
            auto s = greeted(server.port);
            QByteArray start(4, '\0');
            qToBigEndian(quint32(wire::kDefaultServerMaxMessage), start.data());
            // Only 1 MiB follows the announced 64, so the 16 sockets send 16 MiB against 1 GiB
            // announced.
            s->write(start + QByteArray(1 << 20, 'x'));
            s->waitForBytesWritten(5000);
            unfinished.push_back(std::move(s));
        }
        // The threads use server and bomb by reference, and a QThread must not be destroyed while
        // running.
        for (auto& t : attackers)
            t->wait();
        state.counters["frame_kb"] = bomb.size() / 1024.0;
        state.counters["rss_before_mb"] = before;
        state.counters["peak_mb"] = server.status("VmHWM:");
        state.counters["rss_after_mb"] = server.status("VmRSS:");
    }
}

} // namespace

// Real time, because the server's work is in another process.
BENCHMARK(BM_Server_5000IdleSessions)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Server_InflatingFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
