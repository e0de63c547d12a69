#pragma once

// What a benchmark program keeps of its runs to print their ratios against a reference at the end:
// wall milliseconds per iteration by name, and the processor time of the whole process.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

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

// "the host took 18% of the processors' time; 3.2 of 15 processors were busy" between two readings,
// so that a figure measured while the host starved this machine can be told from one of this code.
inline void printMachineShare(const MachineTicks& before, const MachineTicks& after) {
    const double busy = double(after.busy - before.busy), idle = double(after.idle - before.idle),
                 stolen = double(after.stolen - before.stolen), all = busy + idle + stolen;
    if (all <= 0 || after.processors <= 0) return;
    std::printf("  the host took %.0f%% of the processors' time; %.1f of %d processors were busy\n",
                100.0 * stolen / all, after.processors * busy / all, after.processors);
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

// Milliseconds per iteration of each named run.
inline std::map<std::string, double>& figures() {
    static std::map<std::string, double> f;
    return f;
}

// "label: 3.20x (640.0 ms against 200.0 ms)", or why there is no ratio.
inline void printRatio(const char* label, const std::string& measured, const std::string& reference) {
    const auto m = figures().find(measured), r = figures().find(reference);
    if (m == figures().end() || r == figures().end() || r->second <= 0) {
        std::printf("%s: not measured\n", label);
        return;
    }
    std::printf("%s: %.2fx (%.1f ms against %.1f ms)\n", label, m->second / r->second, m->second, r->second);
}

} // namespace tarvik::bench
