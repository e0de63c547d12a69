#pragma once

// What a benchmark program keeps of its runs to print their ratios against a reference at the end:
// wall milliseconds per iteration by name, and the processor time of the whole process.

#include <cstdio>
#include <map>
#include <string>
#include <sys/resource.h>

namespace tarvik::bench {

// User and system time of the whole process so far.
inline double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(u.ru_utime) + secs(u.ru_stime);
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
