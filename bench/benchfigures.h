#pragma once

// What a benchmark program keeps of its runs to print their ratios against a reference at the end:
// wall milliseconds per iteration by name, one figure per repetition, printed as their median with
// the share of the round the host took and the aim beside it; and the processor time of the whole
// process.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvik::bench {

// User and system time of the whole process so far.
inline double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(u.ru_utime) + secs(u.ru_stime);
}

// The machine's processor time from /proc/stat (Linux), in clock ticks: what its processors spent
// running anything, idle, and what the host of a virtual machine gave to others while this one
// wanted to run ("steal"); and how many processors it has.
struct MachineTicks {
    unsigned long long busy = 0, idle = 0, stolen = 0;
    int processors = 0;
    static MachineTicks now() {
        MachineTicks t;
        std::FILE* f = std::fopen("/proc/stat", "r");
        if (!f) return t;
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long v[8] = {};
            if (std::strncmp(line, "cpu ", 4) == 0 &&
                std::sscanf(line + 4, "%llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4],
                            &v[5], &v[6], &v[7]) == 8) {
                t.busy = v[0] + v[1] + v[2] + v[5] + v[6];
                t.idle = v[3] + v[4];
                t.stolen = v[7];
            } else if (std::strncmp(line, "cpu", 3) == 0 && line[3] >= '0' && line[3] <= '9') {
                ++t.processors;
            }
        }
        std::fclose(f);
        return t;
    }
};

// Between two readings: how many processors were busy (with anything), and the share of their time
// in percent the host of a virtual machine gave to others; valid is false when no time passed.
struct MachineShare {
    bool valid = false;
    double busyProcessors = 0, hostPercent = 0;
    int processors = 0;
    static MachineShare between(const MachineTicks& before, const MachineTicks& after) {
        MachineShare m;
        const double busy = double(after.busy - before.busy), idle = double(after.idle - before.idle),
                     stolen = double(after.stolen - before.stolen), all = busy + idle + stolen;
        if (all <= 0 || after.processors <= 0) return m;
        m.valid = true;
        m.busyProcessors = after.processors * busy / all;
        m.hostPercent = 100.0 * stolen / all;
        m.processors = after.processors;
        return m;
    }
};

// Processor time so far (in seconds) of a process and of its children on this host: a database
// server's postmaster and the backends and helpers it started, so that other instances of the same
// server on the machine do not count. Each live process's time comes from the scheduler's count (to
// the nanosecond, of its first thread: PostgreSQL's processes have one), and the children that
// ended and were reaped from the root's own count of them; 0 when root is not a process of this host.
inline double processTreeCpuSeconds(long root) {
    const auto read = [](const std::string& path, char* out, size_t size) {
        std::FILE* f = std::fopen(path.c_str(), "r");
        if (!f) return false;
        const size_t n = std::fread(out, 1, size - 1, f);
        std::fclose(f);
        out[n] = '\0';
        return n > 0;
    };
    // The fields of /proc/PID/stat after the command in parentheses (state, ppid, ...), or null.
    const auto statFields = [&](const std::string& dir, char* buffer, size_t size) -> const char* {
        if (!read(dir + "/stat", buffer, size)) return nullptr;
        const char* close = std::strrchr(buffer, ')');
        return close && close[1] == ' ' ? close + 2 : nullptr;
    };
    const auto scheduled = [&](const std::string& dir) {
        char schedstat[128];
        unsigned long long ns = 0;
        return read(dir + "/schedstat", schedstat, sizeof schedstat) &&
                       std::sscanf(schedstat, "%llu", &ns) == 1
                   ? double(ns) / 1e9
                   : 0.0;
    };
    if (root <= 0) return 0;
    const std::string rootDir = "/proc/" + std::to_string(root);
    char stat[1024];
    const char* fields = statFields(rootDir, stat, sizeof stat);
    if (!fields) return 0;
    // State, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt, majflt, cmajflt, utime, stime,
    // cutime, cstime: the reaped children's time is the last two.
    unsigned long long cutime = 0, cstime = 0;
    std::sscanf(fields, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %llu %llu", &cutime, &cstime);
    double total = scheduled(rootDir) + double(cutime + cstime) / double(sysconf(_SC_CLK_TCK));
    DIR* proc = opendir("/proc");
    if (!proc) return total;
    while (const dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        long parent = 0;
        const char* f = statFields(dir, stat, sizeof stat);
        if (f && std::sscanf(f, "%*c %ld", &parent) == 1 && parent == root) total += scheduled(dir);
    }
    closedir(proc);
    return total;
}

// "the host took 18% of the processors' time; 3.2 of 15 processors were busy" between two readings,
// so that a figure measured while the host starved this machine can be told from one of this code.
inline void printMachineShare(const MachineTicks& before, const MachineTicks& after) {
    const MachineShare m = MachineShare::between(before, after);
    if (!m.valid) return;
    std::printf("  the host took %.0f%% of the processors' time; %.1f of %d processors were busy\n",
                m.hostPercent, m.busyProcessors, m.processors);
}

// Microseconds for one thread to wake another and be woken back, through a pair of pipes, the two
// threads left to run where the system puts them: a few microseconds on a machine of its own; a
// virtual machine whose host is slow to give an idle processor back takes far longer, and every
// request between client, server and database threads pays it.
inline double wakeRoundTripMicros(int rounds = 20000) {
    int there[2], back[2];
    if (pipe(there) != 0) return 0;
    if (pipe(back) != 0) {
        close(there[0]);
        close(there[1]);
        return 0;
    }
    std::thread echo([&] {
        char c;
        for (int i = 0; i < rounds; ++i)
            if (read(there[0], &c, 1) != 1 || write(back[1], &c, 1) != 1) break;
    });
    const auto start = std::chrono::steady_clock::now();
    char c = 'x';
    for (int i = 0; i < rounds; ++i)
        if (write(there[1], &c, 1) != 1 || read(back[0], &c, 1) != 1) break;
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    echo.join();
    for (int fd : {there[0], there[1], back[0], back[1]})
        close(fd);
    return us / rounds;
}

// The figures of many round trips (many clients, a database built statement by statement) depend on it.
inline void printWakeRoundTrip() {
    std::printf("  a wake-up round trip between two threads: %.1f us\n", wakeRoundTripMicros());
}

// The figures of one named run over its repetitions (milliseconds per iteration, or whatever the
// run records): assigning a value adds a repetition. The machine's ticks at the first and the last
// one tell how much of the round the host of a virtual machine took.
struct Figures {
    std::vector<double> samples;
    MachineTicks first, last;
    Figures& operator=(double value) {
        const MachineTicks now = MachineTicks::now();
        if (samples.empty()) first = now;
        last = now;
        samples.push_back(value);
        return *this;
    }
    double median() const {
        if (samples.empty()) return 0;
        std::vector<double> s = samples;
        std::sort(s.begin(), s.end());
        const size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
    // The share of the processors' time the host took between the first and the last repetition,
    // in percent; negative when there is no such span (one repetition, or no /proc/stat).
    double stolenPercent() const {
        const double all = double(last.busy - first.busy) + double(last.idle - first.idle) +
                           double(last.stolen - first.stolen);
        return all > 0 ? 100.0 * double(last.stolen - first.stolen) / all : -1;
    }
};

// Each named run's figures.
inline std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> f;
    return f;
}

// " (median of 5; the host took 3% of the round)"
inline std::string roundNote(const Figures& f) {
    char text[120];
    const double stolen = f.stolenPercent();
    if (stolen < 0)
        std::snprintf(text, sizeof text, " (median of %zu)", f.samples.size());
    else
        std::snprintf(text, sizeof text, " (median of %zu; the host took %.0f%% of the round)", f.samples.size(),
                      stolen);
    return text;
}

// "label: 3.20x (640.0 ms against 200.0 ms, medians of 5 and 5; the host took 2% of the rounds) aim
// 2.00x: over", or why there is no ratio. An aim of 0 is no aim.
inline void printRatio(const char* label, const std::string& measured, const std::string& reference,
                       double aim = 0) {
    const auto m = figures().find(measured), r = figures().find(reference);
    if (m == figures().end() || r == figures().end() || m->second.samples.empty() ||
        r->second.samples.empty() || r->second.median() <= 0) {
        std::printf("%s: not measured\n", label);
        return;
    }
    const double ratio = m->second.median() / r->second.median();
    const double stolen = std::max(m->second.stolenPercent(), r->second.stolenPercent());
    std::printf("%s: %.2fx (%.1f ms against %.1f ms, medians of %zu and %zu", label, ratio, m->second.median(),
                r->second.median(), m->second.samples.size(), r->second.samples.size());
    if (stolen >= 0) std::printf("; the host took up to %.0f%% of a round", stolen);
    std::printf(")");
    if (aim > 0) std::printf("; aim %.2fx: %s", aim, ratio <= aim ? "met" : "over");
    std::printf("\n");
}

// "label: 1.52x (median of the 9 repetitions' own ratios; the host took 3% of the round); aim 2.00x:
// met", for a figure that is itself a ratio taken in each repetition. An aim of 0 is no aim.
inline void printRepetitionRatio(const char* label, const std::string& name, double aim = 0) {
    const auto f = figures().find(name);
    if (f == figures().end() || f->second.samples.empty()) {
        std::printf("%s: not measured\n", label);
        return;
    }
    const double ratio = f->second.median();
    std::printf("%s: %.2fx (median of the %zu repetitions' own ratios", label, ratio, f->second.samples.size());
    const double stolen = f->second.stolenPercent();
    if (stolen >= 0) std::printf("; the host took %.0f%% of the round", stolen);
    std::printf(")");
    if (aim > 0) std::printf("; aim %.2fx: %s", aim, ratio <= aim ? "met" : "over");
    std::printf("\n");
}

// "label: 84.0 ms (median of 7; the host took 1% of the round); aim 300 ms: met".
inline void printFigure(const char* label, const std::string& name, double aimMs = 0) {
    const auto f = figures().find(name);
    if (f == figures().end() || f->second.samples.empty()) {
        std::printf("%s: not measured\n", label);
        return;
    }
    std::printf("%s: %.1f ms%s", label, f->second.median(), roundNote(f->second).c_str());
    if (aimMs > 0) std::printf("; aim %.0f ms: %s", aimMs, f->second.median() <= aimMs ? "met" : "over");
    std::printf("\n");
}

// "  label, each repetition in its order: 1.10x / 1.04x / ...", the spread behind a median; a unit
// starting with "x" prints two decimals, any other one.
inline void printRepetitions(const char* label, const std::string& name, const char* unit) {
    const auto f = figures().find(name);
    if (f == figures().end() || f->second.samples.empty()) return;
    std::printf("  %s, each repetition in its order:", label);
    for (size_t i = 0; i < f->second.samples.size(); ++i)
        std::printf("%s %.*f%s", i ? " /" : "", unit[0] == 'x' ? 2 : 1, f->second.samples[i], unit);
    std::printf("\n");
}

} // namespace tarvik::bench
