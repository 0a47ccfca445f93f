// Machine time that follows a steady host clock: it never runs backwards, and after a long
// stall of the CPU thread (a debugger stop, a suspended process) it skips ahead instead of
// making the machine replay every timer tick it missed.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

// The most machine time may advance beyond what was expected: beyond the last reading, or
// beyond the deadline of a sleep that was due to end.
constexpr MachineTime kMaxClockStep = MillisecondsToMachineTime(250);

struct FollowingClock {
    int64_t base_ns;  // the host time at which machine time was base_time
    MachineTime base_time;
    MachineTime last;      // the last reading handed out
    MachineTime expected;  // the latest deadline of a sleep, or 0
};

// Starts the clock at machine time `start` at host time `host_ns` (nanoseconds).
void StartClock(FollowingClock* clock, int64_t host_ns, MachineTime start);

// The machine time at host time `host_ns`.
MachineTime ClockTime(FollowingClock* clock, int64_t host_ns);

// A sleep until `deadline` begins: machine time may legitimately reach it.
void ExpectClockTime(FollowingClock* clock, MachineTime deadline);

// The host time (ns, rounded up) at which the clock reaches `time`, if no stall intervenes.
int64_t ClockHostTimeAt(const FollowingClock& clock, MachineTime time);
