/*
 * Supplies the machine with a clock and a sleep built on the host's steady clock.
 * StartCpuThreadHost fills the Host table whose functions lead back here; the CPU thread then
 * sleeps in HostWaitUntil, and WakeCpuThread ends that sleep early. The mutex guards the clock and
 * g_woken. It must be started before the CPU thread runs, because BeforeSleep reads other globals
 * without the lock.
 */
#include "platform/host/sdl/cpu_thread_host.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/host/code_page.h"
#include "platform/host/following_clock.h"
#include "platform/pc/host_api/host_io.h"

namespace {

// How long after host input the display is published each time the program waits: two
// frames, enough for a program that redraws on the retrace after reading a key.
constexpr MachineTime kPromptPublishTime = MillisecondsToMachineTime(30);

std::mutex g_mutex;
std::condition_variable g_wake;
bool g_woken = false;
std::atomic<bool> g_input_arrived{false};
FollowingClock g_clock;
Host g_host;
void (*g_going_to_sleep)() = nullptr;
MachineTime g_prompt_until = 0;  // CPU thread only

int64_t SteadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

std::chrono::steady_clock::time_point SteadyTimePoint(int64_t ns) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::nanoseconds(ns)));
}

// Takes the lock even to read, since ClockTime gets the clock by pointer to keep its last reading.
MachineTime HostNow() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return ClockTime(&g_clock, SteadyNanoseconds());
}

// The program waits: what host input changed goes out now, and so do the host's own
// requests (a redraw).
void BeforeSleep() {
    // Input noticed at a wait at 100 ms sets the limit to 130 ms: a wait at 125 ms still
    // publishes, one at 130 ms does not.
    if (g_input_arrived.exchange(false)) g_prompt_until = Now() + kPromptPublishTime;
    if (g_host.has_display && Now() < g_prompt_until) PublishDisplayNow();
    if (g_going_to_sleep != nullptr) g_going_to_sleep();
}

void HostWaitUntil(MachineTime deadline) {
    // Runs before the lock is taken, so the callback and the publishing find g_mutex free.
    BeforeSleep();
    std::unique_lock<std::mutex> lock(g_mutex);
    for (;;) {
        int64_t wake_ns;
        if (ClockSleepOver(&g_clock, SteadyNanoseconds(), deadline, g_woken, &wake_ns)) break;
        // INT64_MAX means there is no time to wake at, so a notification must end the wait.
        if (wake_ns == INT64_MAX) {
            g_wake.wait(lock);
        } else {
            g_wake.wait_until(lock, SteadyTimePoint(wake_ns));
        }
    }
    // Cleared only once the sleep is over: a wake that came before the lock was taken still
    // counts.
    g_woken = false;
}

}  // namespace

const Host* StartCpuThreadHost(bool has_display, void (*display_changed)(),
                               void (*file_problem)(const FileProblem&), void (*going_to_sleep)(),
                               MachineTime wake_rate) {
    std::lock_guard<std::mutex> lock(g_mutex);
    StartClock(&g_clock, SteadyNanoseconds(), 0, wake_rate);
    g_woken = false;
    g_input_arrived = false;
    g_prompt_until = 0;
    g_going_to_sleep = going_to_sleep;
    g_host = {has_display,     HostNow,      HostWaitUntil,
              display_changed, file_problem, WriteProgramOutput};
    return &g_host;
}

void WakeCpuThread() {
    {
        // Without the lock, the flag could be set between the sleeper's check and its wait, and
        // the notification would be lost.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_woken = true;
    }
    g_input_arrived = true;
    g_wake.notify_one();
}

MachineTime CpuThreadHostClock() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return ClockHostTime(g_clock, SteadyNanoseconds());
}
