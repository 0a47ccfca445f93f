#include "platform/host/sdl/cpu_thread_host.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/host/code_page.h"
#include "platform/host/following_clock.h"

namespace {

std::mutex g_mutex;
std::condition_variable g_wake;
bool g_woken = false;
FollowingClock g_clock;
Host g_host;

int64_t SteadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

std::chrono::steady_clock::time_point SteadyTimePoint(int64_t ns) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::nanoseconds(ns)));
}

MachineTime HostNow() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return ClockTime(&g_clock, SteadyNanoseconds());
}

void HostWaitUntil(MachineTime deadline) {
    std::unique_lock<std::mutex> lock(g_mutex);
    for (;;) {
        int64_t wake_ns;
        if (ClockSleepOver(&g_clock, SteadyNanoseconds(), deadline, g_woken, &wake_ns)) break;
        if (wake_ns == INT64_MAX) {
            g_wake.wait(lock);
        } else {
            g_wake.wait_until(lock, SteadyTimePoint(wake_ns));
        }
    }
    g_woken = false;
}

}  // namespace

const Host* StartCpuThreadHost(bool has_display, void (*display_changed)(),
                               void (*file_problem)(const FileProblem&)) {
    std::lock_guard<std::mutex> lock(g_mutex);
    StartClock(&g_clock, SteadyNanoseconds(), 0);
    g_woken = false;
    g_host = {has_display,     HostNow,      HostWaitUntil,
              display_changed, file_problem, WriteProgramOutput};
    return &g_host;
}

void WakeCpuThread() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_woken = true;
    }
    g_wake.notify_one();
}
