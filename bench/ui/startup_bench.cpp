// The client's start-up as a person sees it: from starting the program until its login form is
// mapped on the display, and (logging in automatically from its six arguments) until its main window
// is mapped, against the smallest Qt Widgets program mapping a window. Each start is a new process
// on a private Xvfb display, so the dynamic loader, the platform plugin and whatever the program
// sets up before its first window all count. The client talks to an appserver of this build on a
// fresh demo database. Aim: the login form and the main window each within 2x the minimal window.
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
#include <functional>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

extern char** environ;

using namespace tarvik;

namespace {

constexpr double kAim = 2.0;
constexpr int kMapTimeoutMs = 30000;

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
        name_ = ":" + std::string(number, std::strcspn(number, "\n"));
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
                                      "TARVIK_EXE_DIR=" + demoServer().dir.path().toStdString()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) &&
            std::strncmp(*e, "TARVIK_EXE_DIR=", 15))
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

void measure(benchmark::State& state, const char* figure, const QString& program, const QStringList& args,
             const std::function<bool(const QString&)>& wanted) {
    if (!display().ok()) {
        state.SkipWithError("no Xvfb display");
        return;
    }
    if (!demoServer().ok) {
        state.SkipWithError("the demo appserver did not start");
        return;
    }
    timeToMap(program, args, wanted); // the files into the page cache
    for (auto _ : state) {
        const double ms = timeToMap(program, args, wanted);
        if (ms < 0) {
            state.SkipWithError("the window was not mapped");
            return;
        }
        state.SetIterationTime(ms / 1000);
        bench::figures()[figure] = ms;
    }
}

bool anyWindow(const QString&) { return true; }

bool mainWindow(const QString& title) {
    return title.startsWith(QStringLiteral("【")) || title == QStringLiteral("整车销售经销商端");
}

void BM_MinimalWindow(benchmark::State& state) {
    measure(state, "minimal", builtProgram(QStringLiteral("bench/ui/startup_minimal_window")), {}, anyWindow);
}

QString client() {
    const QString other = qEnvironmentVariable("TARVIK_BENCH_CLIENT");
    return other.isEmpty() ? builtProgram(QStringLiteral("app/tarvik")) : other;
}

void BM_LoginForm(benchmark::State& state) {
    measure(state, "login", client(), {}, anyWindow);
}

void BM_MainWindow(benchmark::State& state) {
    measure(state, "main window", client(),
            {QStringLiteral("100001"), QStringLiteral("kvqt9999"), QStringLiteral("管理员"), QStringLiteral("admin"),
             QStringLiteral("1"), QStringLiteral("NONE")},
            mainWindow);
}

} // namespace

BENCHMARK(BM_MinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
BENCHMARK(BM_LoginForm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
BENCHMARK(BM_MainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printFigure("the minimal Qt window mapped", "minimal");
    bench::printRatio("the login form mapped, against the minimal window", "login", "minimal", kAim);
    bench::printRatio("the main window mapped after an automatic login, against the minimal window", "main window",
                      "minimal", kAim);
    benchmark::Shutdown();
    return 0;
}
