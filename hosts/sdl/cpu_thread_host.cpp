// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/cpu_thread_host.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "hosts/shared/code_page.h"
#include "hosts/shared/following_clock.h"
#include "pc/host_api/host_io.h"

namespace {

// How long after host input the display is published each time the program waits: two
// frames, enough for a program that redraws on the retrace after reading a key.
constexpr MachineTime kPromptPublishTime = MillisecondsToMachineTime(30);

// Guards the clock, the pace, g_woken and g_stop, which the CPU thread shares with its callers. It
// is not recursive, so functions that lock it must not be called with it held.
std::mutex g_mutex;
std::condition_variable g_wake;
// Remembers a wake that comes while the CPU thread is not waiting, so the next wait still sees it.
bool g_woken = false;
std::atomic<bool> g_input_arrived{false};
FollowingClock g_clock;
Host g_host;
void (*g_going_to_sleep)() = nullptr;
MachineTime g_prompt_until = 0;  // CPU thread only
// The pace: the clock the machine follows reads g_paced_base + speed * (steady - g_steady_base).
int64_t g_steady_base = 0;
int64_t g_paced_base = 0;
int g_speed = 1;
bool g_paused = false;
bool g_stop = false;

int64_t SteadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

std::chrono::steady_clock::time_point SteadyTimePoint(int64_t ns) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::nanoseconds(ns)));
}

// Call with g_mutex held. With a paced base of 1000, speed 2 and 300 ns gone since the steady
// base, it reads 1600; SteadyAt(1600) turns that back into the steady base plus 300.
int64_t PacedNanoseconds() {
    if (g_paused) return g_paced_base;
    return g_paced_base + (SteadyNanoseconds() - g_steady_base) * g_speed;
}

// The steady time at which the paced clock reads `paced_ns`.
int64_t SteadyAt(int64_t paced_ns) {
    return g_steady_base + (paced_ns - g_paced_base) / g_speed;
}

MachineTime HostNow() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return ClockTime(&g_clock, PacedNanoseconds());
}

// The program waits: what host input changed goes out now, and so do the host's own
// requests (a redraw).
void BeforeSleep() {
    // The exchange clears the flag, so one input opens one publishing period, which later waits do
    // not extend.
    if (g_input_arrived.exchange(false)) g_prompt_until = Now() + kPromptPublishTime;
    if (g_host.has_display && Now() < g_prompt_until) PublishDisplayNow();
    if (g_going_to_sleep != nullptr) g_going_to_sleep();
}

void HostWaitUntil(MachineTime deadline) {
    // Must come before the lock: Now and the callback may need g_mutex themselves.
    BeforeSleep();
    std::unique_lock<std::mutex> lock(g_mutex);
    for (;;) {
        if (g_stop) {
            lock.unlock();
            StopProgram(0);
        }
        int64_t wake_ns;
        // Asked again after each wake-up, with the pace as it is then, so a spurious wake-up or a
        // change of speed only leads to a new wait.
        if (ClockSleepOver(&g_clock, PacedNanoseconds(), deadline, g_woken, &wake_ns)) break;
        // A paused clock never reaches a wake moment by itself, so only a notification can end
        // this wait.
        if (wake_ns == INT64_MAX || g_paused) {
            g_wake.wait(lock);
        } else {
            g_wake.wait_until(lock, SteadyTimePoint(SteadyAt(wake_ns)));
        }
    }
    g_woken = false;
}

}  // namespace

const Host* StartCpuThreadHost(bool has_display, void (*display_changed)(),
                               void (*file_problem)(const FileProblem&), void (*going_to_sleep)(),
                               MachineTime wake_rate) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_steady_base = SteadyNanoseconds();
    g_paced_base = g_steady_base;
    g_speed = 1;
    g_paused = false;
    g_stop = false;
    StartClock(&g_clock, g_paced_base, 0, wake_rate);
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
        std::lock_guard<std::mutex> lock(g_mutex);
        g_woken = true;
    }
    g_input_arrived = true;
    g_wake.notify_one();
}

MachineTime CpuThreadHostClock() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return ClockHostTime(g_clock, PacedNanoseconds());
}

void SetPlaybackPace(int speed, bool paused) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The order matters: the paced time is read under the old speed and pause, and becomes the
        // new base before they change. Going from speed 1 to 4 at 5 s, the clock still reads 5 s,
        // and 9 s one second later.
        g_paced_base = PacedNanoseconds();
        g_steady_base = SteadyNanoseconds();
        g_speed = speed > 0 ? speed : 1;
        g_paused = paused;
    }
    g_wake.notify_one();
}

void StepPlayback(MachineTime clocks) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_paused) return;
        // While paused the clock reads just this base, so moving it is the whole step;
        // microseconds times 1000 gives its nanoseconds.
        g_paced_base += static_cast<int64_t>(MachineTimeToMicroseconds(clocks) * 1000);
    }
    g_wake.notify_one();
}

void StopCpuThreadProgram() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Set under the lock, so the CPU thread cannot miss it between its check and its wait.
        g_stop = true;
    }
    g_wake.notify_one();
}
