// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time that follows a steady host clock, so that a program polling a device sees
// every state the device passes through, however late the host runs the CPU thread.
//
// - It never runs backwards.
// - A reading moves at most kMaxReadStep past the one before. When the CPU thread falls
//   behind the host clock (a late wake, a moment spent copying the display, a descheduled
//   thread) machine time catches up in small steps, and a 64 us retrace stays visible to
//   the program's next port reads instead of being jumped over.
// - A sleep until a deadline that the host clock has reached ends with machine time exactly
//   at the deadline; a sleep that host input ends early ends at the host clock.
// - A host may give the clock a wake rate: a sleep then lasts until the first of that many
//   evenly spaced moments a second at or after its deadline, so that the events falling
//   due meanwhile are run together, each still at its own machine time.
// - A lag beyond kMaxLag (a debugger stop, a suspended process) is skipped instead of making
//   the machine replay every timer tick it missed.
#pragma once

#include <cstdint>

#include "pc/host_api/machine.h"

// About 10 us: far shorter than the shortest device state a program polls for.
constexpr MachineTime kMaxReadStep = 12;
constexpr MachineTime kMaxLag = MillisecondsToMachineTime(250);

struct FollowingClock {
    int64_t base_ns;  // the host time at which the host clock read base_time
    MachineTime base_time;
    MachineTime last;       // the last machine time handed out
    MachineTime wake_rate;  // sleeps end on this many moments a second; 0: at their deadline
};

// Starts the clock at machine time `start` at host time `host_ns` (nanoseconds). With a
// `wake_rate`, sleeps end on the moments k * kPitClock / wake_rate of machine time.
void StartClock(FollowingClock* clock, int64_t host_ns, MachineTime start,
                MachineTime wake_rate = 0);

// The first wake moment at or after `deadline` (the deadline itself without a wake rate).
MachineTime ClockWakeMoment(const FollowingClock& clock, MachineTime deadline);

// The machine time at host time `host_ns`.
MachineTime ClockTime(FollowingClock* clock, int64_t host_ns);

// The host clock at `host_ns` in machine time, as it stands (no reading is taken).
MachineTime ClockHostTime(const FollowingClock& clock, int64_t host_ns);

// A sleep until `deadline`: whether the host clock has reached it at `host_ns`. When it has,
// machine time is the deadline now (or its last reading, if that was later).
bool ClockReached(FollowingClock* clock, int64_t host_ns, MachineTime deadline);

// A sleep until `deadline` ended early, at host time `host_ns`: machine time moves to the
// host clock, as nothing was due before the deadline.
void ClockWokenEarly(FollowingClock* clock, int64_t host_ns, MachineTime deadline);

// The host time (ns, rounded up) at which the host clock reaches `time`; INT64_MAX for a
// time that is, in effect, never.
int64_t ClockHostTimeAt(const FollowingClock& clock, MachineTime time);

// One pass of a host's sleep until `deadline`, at host time `host_ns`; `woken` when host input
// has come since the sleep began. True when the sleep is over: the deadline is reached
// (ClockReached) or the input ends it early (ClockWokenEarly). Otherwise `*wake_ns` is the
// host time at which to look again (INT64_MAX: only when woken), at the deadline's wake
// moment.
bool ClockSleepOver(FollowingClock* clock, int64_t host_ns, MachineTime deadline, bool woken,
                    int64_t* wake_ns);
