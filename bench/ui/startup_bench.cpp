// The client's start-up as a person sees it: from starting the program until its login form is
// mapped on the display, and (logging in automatically from its six arguments) until its main window
// is mapped, against the smallest Qt Widgets program mapping a window. Each start is a new process
// on a private Xvfb display, so the dynamic loader, the platform plugin and whatever the program
// sets up before its first window all count. The client talks to an appserver of this build on a
// fresh demo database. Aim: the login form and the main window each within 2x the minimal window.
// Each repetition starts the three one after the other (the minimal window, the login form, the
// main window), so that each ratio sets starts of the same moment against each other: the ratio
// beside the aim is the median of the repetitions' own ratios. Both programs get the same short
// PATH, so that the caller's shell does not slow one of them (Qt looks for dbus-launch on the PATH).
// TARVIK_BENCH_CLIENT names another client program to start (another build, to compare).
#include "bench/benchfigures.h"
#include "buildpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

using namespace tarvik;

namespace {

constexpr double kAim = 2.0;
constexpr int kMapTimeoutMs = 30000;
// The PATH every program is started with, whatever the caller's.
constexpr const char* kPath = "PATH=/usr/local/bin:/usr/bin:/bin";

// A private X display with a connection that hears of every top-level window mapped on it.
class Display {
  public:
    Display() {
        int fds[2];
        if (pipe(fds) != 0) return;
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        server_.setChildProcessModifier([fd = fds[0]] { close(fd); });
        server_.start();
        close(fds[1]);
        char number[32] = {};
        pollfd p{fds[0], POLLIN, 0};
        size_t got = 0;
        while (got < sizeof number - 1 && poll(&p, 1, 10000) > 0) {
            const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
            if (n <= 0) break;
            got += size_t(n);
            if (std::memchr(number, '\n', got)) break;
        }
        close(fds[0]);
        if (!got) return;
        // Written in place: an assignment of the name trips GCC 12's overflow check at -O3.
        number[std::strcspn(number, "\n")] = '\0';
        name_.resize(1 + std::strlen(number));
        name_[0] = ':';
        std::memcpy(name_.data() + 1, number, name_.size() - 1);
        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        const char* atom = "_NET_WM_NAME";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(atom), atom), nullptr);
        if (reply) netWmName_ = reply->atom;
        std::free(reply);
        xcb_flush(connection_);
    }
    ~Display() {
        if (connection_) xcb_disconnect(connection_);
        server_.terminate();
        server_.waitForFinished(5000);
    }
    bool ok() const { return connection_ != nullptr; }
    bool ended = false; // the program waited for ended (and was reaped) before its window was mapped
    const std::string& name() const { return name_; }

    // Waits for a top-level window whose title passes `wanted` to be mapped; false after the time-out
    // or when the program ended first.
    bool waitForMap(pid_t program, const std::function<bool(const QString&)>& wanted) {
        ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMapTimeoutMs);
        pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool map = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = map ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                const bool redirect = map && reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
                std::free(event);
                if (map && !redirect && wanted(title(window))) return true;
            }
            if (xcb_connection_has_error(connection_)) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (waitpid(program, nullptr, WNOHANG) == program) {
                ended = true;
                return false;
            }
            if (left.count() <= 0) return false;
            poll(&p, 1, int(std::min<long long>(left.count(), 100)));
        }
    }

  private:
    QString title(xcb_window_t window) {
        for (xcb_atom_t property : {xcb_atom_t(netWmName_), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            if (!property) continue;
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr);
            QString text;
            if (reply)
                text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                         xcb_get_property_value_length(reply));
            std::free(reply);
            if (!text.isEmpty()) return text;
        }
        return QString();
    }

    QProcess server_;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t netWmName_ = 0;
};

// A program of this build: beside this benchmark's folder, as CMake lays the build out.
QString builtProgram(const QString& relative) {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../") + relative);
}

// The appserver of this build on a fresh demo database, and the client's configure.ini pointing at it.
struct DemoServer {
    QTemporaryDir dir;
    QProcess server;
    int port = 0;
    bool ok = false;

    DemoServer() {
        const QString db = dir.filePath(QStringLiteral("demo.db"));
        if (QProcess::execute(QStringLiteral(TARVIK_APPSERVER_EXE),
                              {QStringLiteral("--db"), db, QStringLiteral("--init"), QStringLiteral("--demo")}) != 0)
            return;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        server.setProgram(QStringLiteral(TARVIK_APPSERVER_EXE));
        server.setArguments({QStringLiteral("--db"), db, QStringLiteral("--port"), QString::number(port)});
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start();
        for (int i = 0; i < 200 && !ok; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port));
            ok = s.waitForConnected(100);
            if (!ok) QThread::msleep(50);
        }
        QFile demo(QStringLiteral(TARVIK_SOURCE_DIR "/tools/demo-configure.ini"));
        QFile ini(dir.filePath(QStringLiteral("configure.ini")));
        if (!demo.open(QIODevice::ReadOnly) || !ini.open(QIODevice::WriteOnly)) ok = false;
        ini.write(demo.readAll()
                      .replace("@PORT@", QByteArray::number(port))
                      .replace("@PICTURES@", dir.path().toUtf8()));
    }
    ~DemoServer() {
        server.terminate();
        server.waitForFinished(5000);
    }
};

DemoServer& demoServer() {
    static DemoServer s;
    return s;
}

Display& display() {
    static Display d;
    return d;
}

// Milliseconds from starting the program until a window `wanted` takes is mapped; negative when none is.
double timeToMap(const QString& program, const QStringList& args, const std::function<bool(const QString&)>& wanted) {
    std::vector<std::string> argStore{program.toStdString()};
    for (const QString& a : args)
        argStore.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore{"DISPLAY=" + display().name(),
                                      "TARVIK_EXE_DIR=" + demoServer().dir.path().toStdString(), kPath};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) &&
            std::strncmp(*e, "TARVIK_EXE_DIR=", 15) && std::strncmp(*e, "PATH=", 5))
            envStore.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    const bool mapped = display().waitForMap(pid, wanted);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!display().ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return mapped ? ms : -1;
}

// A program to start and the window of it to wait for.
struct Start {
    const char *figure, *counter;
    QString program;
    QStringList args;
    std::function<bool(const QString&)> wanted;
};

bool anyWindow(const QString&) { return true; }

bool mainWindow(const QString& title) {
    return title.startsWith(QStringLiteral("【")) || title == QStringLiteral("整车销售经销商端");
}

QString client() {
    const QString other = qEnvironmentVariable("TARVIK_BENCH_CLIENT");
    return other.isEmpty() ? builtProgram(QStringLiteral("app/tarvik")) : other;
}

std::vector<Start> starts() {
    return {{"minimal", "minimal_ms", builtProgram(QStringLiteral("bench/ui/startup_minimal_window")), {}, anyWindow},
            {"login", "login_ms", client(), {}, anyWindow},
            {"main window", "main_window_ms", client(),
             {QStringLiteral("100001"), QStringLiteral("kvqt9999"), QStringLiteral("管理员"),
              QStringLiteral("admin"), QStringLiteral("1"), QStringLiteral("NONE")},
             mainWindow}};
}

// One repetition: the minimal window, the login form and the main window started one after the
// other, each figure kept, and the login form's and the main window's against the minimal window
// of the same repetition. The repetition's time is the three starts together.
void BM_Startups(benchmark::State& state) {
    if (!display().ok()) {
        state.SkipWithError("no Xvfb display");
        return;
    }
    if (!demoServer().ok) {
        state.SkipWithError("the demo appserver did not start");
        return;
    }
    const std::vector<Start> all = starts();
    static bool warm = false;
    if (!warm) { // each program's files into the page cache
        for (const Start& s : all)
            timeToMap(s.program, s.args, s.wanted);
        warm = true;
    }
    for (auto _ : state) {
        std::map<std::string, double> ms;
        for (const Start& s : all) {
            const double t = timeToMap(s.program, s.args, s.wanted);
            if (t < 0) {
                state.SkipWithError("the window was not mapped");
                return;
            }
            ms[s.figure] = t;
        }
        double total = 0;
        for (const Start& s : all) {
            total += ms[s.figure];
            bench::figures()[s.figure] = ms[s.figure];
            state.counters[s.counter] = ms[s.figure];
        }
        bench::figures()["login against minimal"] = ms["login"] / ms["minimal"];
        bench::figures()["main window against minimal"] = ms["main window"] / ms["minimal"];
        state.SetIterationTime(total / 1000);
    }
}

} // namespace

BENCHMARK(BM_Startups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printFigure("the minimal Qt window mapped", "minimal");
    bench::printFigure("the login form mapped", "login");
    bench::printFigure("the main window mapped after an automatic login", "main window");
    bench::printRepetitionRatio("the login form mapped, against the minimal window", "login against minimal",
                                kAim);
    bench::printRatio("  the same as the ratio of the two medians, as it was computed before", "login", "minimal");
    bench::printRepetitionRatio("the main window mapped after an automatic login, against the minimal window",
                                "main window against minimal", kAim);
    bench::printRatio("  the same as the ratio of the two medians, as it was computed before", "main window", "minimal");
    benchmark::Shutdown();
    return 0;
}
