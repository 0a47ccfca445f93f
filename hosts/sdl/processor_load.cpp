// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/processor_load.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The counters of the "cpu" line: user, nice, system, idle, iowait, irq, softirq, steal (the
// guests' time is counted in user's already).
constexpr int kCounters = 8;
// Positions in the order of the counters above.
constexpr int kIdle = 3;
constexpr int kIoWait = 4;

}  // namespace

bool ParseProcessorTimes(const char* text, ProcessorTimes* times) {
    // The space matters: it picks the sum over all processors and refuses "cpu0".
    if (std::strncmp(text, "cpu ", 4) != 0) return false;
    const char* at = text + 4;
    uint64_t counters[kCounters] = {};
    for (uint64_t& counter : counters) {
        while (*at == ' ') ++at;
        // strtoull would accept a sign, and a line with too few counters ends here.
        if (*at < '0' || *at > '9') return false;
        char* end = nullptr;
        errno = 0;
        counter = std::strtoull(at, &end, 10);
        if (errno != 0) return false;
        at = end;
    }
    // Waiting for a disk leaves the processor free, so it counts as idle.
    times->idle = counters[kIdle] + counters[kIoWait];
    times->total = 0;
    for (const uint64_t counter : counters) times->total += counter;
    return true;
}

bool ReadProcessorTimes(ProcessorTimes* times) {
    std::FILE* file = std::fopen("/proc/stat", "r");
    if (file == nullptr) return false;
    char line[256];
    // The sum is the first line of /proc/stat, so one read is enough.
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read && ParseProcessorTimes(line, times);
}

double IdleProcessors(const ProcessorTimes& from, const ProcessorTimes& to, int processors) {
    // Avoids dividing by zero and unsigned wraparound; without a usable interval all processors
    // count as idle.
    if (to.total <= from.total || to.idle < from.idle) return processors;
    // With 100 of 400 ticks idle on 8 processors, the result is 2.0.
    const double share =
        static_cast<double>(to.idle - from.idle) / static_cast<double>(to.total - from.total);
    return share * processors;
}
