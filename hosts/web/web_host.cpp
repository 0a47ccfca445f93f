// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "hosts/shared/code_page.h"
#include "hosts/shared/file_problem.h"
#include "hosts/shared/following_clock.h"
#include "hosts/web/web_display.h"
#include "pc/host_api/audio_sync.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine.h"
#include "pc/host_api/machine_config.h"

namespace {

constexpr double kNanosecondsPerMillisecond = 1e6;
constexpr uint32_t kSecondsPerDay = 24 * 3600;
// The program's sleeps end on moments this many a second apart (every retrace start and one
// between two), and what fell due meanwhile runs together: each sleep costs the page an
// unwinding and rewinding of the program's stack.
constexpr MachineTime kWakeRate = 70;

FollowingClock g_clock;
bool g_woken = false;
// While the page is hidden or frozen the machine stands still at its next wait.
bool g_paused = false;

// Sleeps for `ms` milliseconds (for ever when negative) or until host input calls the worker's
// wake function, whichever comes first. The worker's message handlers, animation frames and
// sound run meanwhile.
EM_JS(void, web_sleep, (double ms), {
    Asyncify.handleSleep(function(wakeUp) {
        var finished = false;
        var timer = 0;
        var finish = function() {
            if (finished) return;
            finished = true;
            if (timer) clearTimeout(timer);
            Module.kwadoxWakeProgram = null;
            wakeUp();
        };
        if (ms >= 0) timer = setTimeout(finish, ms);
        Module.kwadoxWakeProgram = finish;
    });
});

// Ends the sleep soon after the event handler that gave the input has returned.
EM_JS(void, web_wake, (), {
    var wake = Module.kwadoxWakeProgram;
    if (wake) queueMicrotask(wake);
});

EM_JS(double, web_local_seconds_of_day, (), {
    var now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
});

EM_JS(void, web_program_ended, (int status), {
    if (Module.kwadoxProgramEnded) Module.kwadoxProgramEnded(status);
});

int64_t HostNanoseconds() {
    return static_cast<int64_t>(emscripten_get_now() * kNanosecondsPerMillisecond);
}

MachineTime HostNow() {
    return ClockTime(&g_clock, HostNanoseconds());
}

void HostWaitUntil(MachineTime deadline) {
    for (;;) {
        if (g_paused) {
            web_sleep(-1.0);
            continue;
        }
        const int64_t now_ns = HostNanoseconds();
        int64_t wake_ns;
        if (ClockSleepOver(&g_clock, now_ns, deadline, g_woken, &wake_ns)) break;
        WebNoteDisplay();
        // Whole milliseconds, rounded up: a timer ends no sooner than asked, so the sleep is
        // not cut short and taken again.
        web_sleep(wake_ns == INT64_MAX ? -1.0
                                       : std::ceil(static_cast<double>(wake_ns - now_ns) /
                                                   kNanosecondsPerMillisecond));
    }
    g_woken = false;
}

// The worker draws on its animation frames, reading the machine's memory directly.
void DisplayChangedIgnored() {}

// The page's console shows standard error.
void ReportFileProblem(const FileProblem& problem) {
    PrintFileProblem("kwadox2", problem);
}

}  // namespace

int RunWebProgram(int (*program)(), void (*before_start)(const MachineConfig& config)) {
    MachineConfig& config = Config();
    config.time_of_day_seconds = static_cast<uint32_t>(web_local_seconds_of_day()) % kSecondsPerDay;
    // The page reads the program's standard output as UTF-8.
    config.environment.emplace_back("LANG", "C.UTF-8");
    AddCardToEnvironment(&config);
    SetAudioFollowsClock(true, kAudioLatencyMs, WebHostClock);
    StartClock(&g_clock, HostNanoseconds(), 0, kWakeRate);
    g_woken = false;
    if (before_start) before_start(config);
    const Host host = {
        true, HostNow, HostWaitUntil, DisplayChangedIgnored, ReportFileProblem, WriteProgramOutput};
    const int status = RunProgram(&host, program);
    web_program_ended(status);
    return status;
}

extern "C" {

// The page was hidden (true) or shown again (false). Machine time does not pass in between:
// on resuming, the clock goes on from the machine time it had stopped at.
EMSCRIPTEN_KEEPALIVE void WebSetPaused(bool paused) {
    if (paused == g_paused) return;
    g_paused = paused;
    if (!paused) StartClock(&g_clock, HostNanoseconds(), g_clock.last);
    web_wake();
}

}  // extern "C"

void WakeProgram() {
    g_woken = true;
    web_wake();
}

MachineTime WebHostClock() {
    return ClockHostTime(g_clock, HostNanoseconds());
}
