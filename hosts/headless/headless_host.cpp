// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host's clock and action timeline.
#include "hosts/headless/headless_host.h"

#include <algorithm>

#include "hosts/shared/code_page.h"
#include "hosts/shared/file_problem.h"

namespace {

// Drives a program on a virtual clock, running scripted actions while it waits. RunHeadless resets
// this shared state and gives the machine the callbacks; WaitUntil then does the work, moving
// g_clock and taking actions through g_order. The state is global because the callbacks carry no
// context, so only one run can be active at a time.
const HeadlessRun* g_run = nullptr;
std::vector<size_t> g_order;  // indices of the actions in time order
size_t g_next = 0;
MachineTime g_clock = 0;
bool g_stopped = false;

MachineTime ClockNow() {
    return g_clock;
}

// Earlier times are ignored, so the clock never runs backwards, even for an overdue action.
void MoveClock(MachineTime time) {
    if (time > g_clock) {
        g_clock = time;
    }
}

void NotifyWait() {
    // Now() can be ahead of g_clock, which moves only at waits, so the later of the two is
    // reported.
    if (g_run->on_wait) {
        g_run->on_wait(std::max(g_clock, Now()));
    }
}

[[noreturn]] void Stop(MachineTime at) {
    MoveClock(at);
    g_stopped = true;
    StopProgram(kStoppedStatus);
}

void WaitUntil(MachineTime deadline) {
    NotifyWait();
    const std::vector<HeadlessAction>& actions = g_run->actions;
    if (g_next < g_order.size() && actions[g_order[g_next]].at <= deadline) {
        MoveClock(actions[g_order[g_next]].at);
        // With actions at 100, 100 and 300 and a deadline of 200, this wait runs the first two at
        // 100 and returns early; a second wait until 200 finds only 300 left.
        while (g_next < g_order.size() && actions[g_order[g_next]].at <= g_clock) {
            const HeadlessAction& action = actions[g_order[g_next]];
            // Moved on before run(), so the same action is not taken again if running it leads to
            // another wait.
            ++g_next;
            action.run();
        }
        return;
    }
    if (g_run->stop_at <= deadline) {
        Stop(g_run->stop_at);
    }
    if (deadline == kNever) {
        Stop(g_clock);  // nothing can ever wake the program
    }
    MoveClock(deadline);
}

void DisplayChangedIgnored() {}

void ReportFileProblem(const FileProblem& problem) {
    PrintFileProblem("kwadox2-sim", problem);
}

}  // namespace

HeadlessOutcome RunHeadless(int (*program)(), const HeadlessRun& run) {
    g_run = &run;
    g_order.resize(run.actions.size());
    for (size_t i = 0; i < g_order.size(); ++i) {
        g_order[i] = i;
    }
    // Sorts indices and leaves the caller's list alone: times 30, 10, 30 give the order 1, 0, 2.
    std::stable_sort(g_order.begin(), g_order.end(),
                     [&run](size_t a, size_t b) { return run.actions[a].at < run.actions[b].at; });
    g_next = 0;
    g_clock = 0;
    g_stopped = false;
    const Host host = {run.has_display,       ClockNow,          WaitUntil,
                       DisplayChangedIgnored, ReportFileProblem, WriteProgramOutput};
    int status = RunProgram(&host, program);
    // Brings in the machine time that passed since the last wait.
    MoveClock(Now());
    if (run.on_wait) {
        run.on_wait(g_clock);
    }
    g_run = nullptr;
    return {status, g_stopped, g_clock};
}
