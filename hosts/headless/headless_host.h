// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host: the virtual PC on a virtual clock. Machine time starts at 0 and moves
// only as the program runs: each port access adds 1 us and every wait jumps the clock
// straight to the next device event, so runs take a fraction of real time and are
// reproducible to the byte.
//
// Host actions (scripted input, screenshots) run at machine times: an action due at time T
// runs when the program next waits at or after T, with the clock set to T (or later, when
// the program's own port accesses have already carried machine time past it).
#pragma once

#include <functional>
#include <vector>

#include "pc/host_api/machine.h"

// The exit status of a program the host stopped (the actions were over and it still ran).
constexpr int kStoppedStatus = 124;

struct HeadlessAction {
    MachineTime at;
    std::function<void()> run;
};

struct HeadlessRun {
    // Run in time order; actions due at the same time run in the order given.
    std::vector<HeadlessAction> actions;
    // The program is stopped at this machine time if it still runs (kNever: only when it
    // waits with nothing left that could ever wake it).
    MachineTime stop_at = kNever;
    // Without a display the video BIOS reports no VGA card.
    bool has_display = true;
    // Called with the machine time whenever the program waits and once at its end, before
    // the clock moves on (audio capture renders up to it).
    std::function<void(MachineTime)> on_wait;
};

struct HeadlessOutcome {
    int status;       // the program's exit status, or kStoppedStatus
    bool stopped;     // the host stopped the program
    MachineTime end;  // machine time at the end
};

// Runs `program` on the headless machine with Config() as it stands.
HeadlessOutcome RunHeadless(int (*program)(), const HeadlessRun& run);
