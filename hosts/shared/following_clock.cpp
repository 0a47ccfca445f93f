// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/following_clock.h"

namespace {

// Converts nanoseconds of the host clock to machine time and decides when a sleep ends. The pair
// base_ns and base_time ties the two scales together, and HostClock moves it forward when too much
// lag has built up. The field last is the reading handed out, and after StartClock it only grows.
// ClockTime advances it in small steps, while ClockReached and ClockWokenEarly may take it across
// a whole sleep.
constexpr int64_t kNanosecondsPerSecond = 1000000000;
// Sleeps further ahead than this (a century) are treated as endless.
constexpr uint64_t kLongestSleepSeconds = 100ull * 365 * 24 * 3600;
constexpr int64_t kEndless = INT64_MAX;

// Rounds down and needs `ns` not negative. Whole seconds are converted apart from the rest so that
// the products stay within 64 bits.
MachineTime ElapsedMachineTime(int64_t ns) {
    const uint64_t seconds = static_cast<uint64_t>(ns / kNanosecondsPerSecond);
    const uint64_t rest = static_cast<uint64_t>(ns % kNanosecondsPerSecond);
    return seconds * kPitClock + rest * kPitClock / kNanosecondsPerSecond;
}

// Rounds up, so that converting the result back with ElapsedMachineTime never falls short of
// `time`: a host that wakes at that instant finds the deadline reached.
int64_t ElapsedNanoseconds(MachineTime time) {
    const uint64_t seconds = time / kPitClock;
    const uint64_t rest = time % kPitClock;
    return static_cast<int64_t>(seconds * kNanosecondsPerSecond +
                                (rest * kNanosecondsPerSecond + kPitClock - 1) / kPitClock);
}

MachineTime Later(MachineTime a, MachineTime b) {
    return a > b ? a : b;
}
MachineTime Earlier(MachineTime a, MachineTime b) {
    return a < b ? a : b;
}

// The host clock in machine units, never more than kMaxLag ahead of `reference`: a larger
// lead is dropped for good.
MachineTime HostClock(FollowingClock* clock, int64_t host_ns, MachineTime reference) {
    if (host_ns <= clock->base_ns) return clock->base_time;
    const MachineTime time = clock->base_time + ElapsedMachineTime(host_ns - clock->base_ns);
    if (time <= reference || time - reference <= kMaxLag) return time;
    clock->base_ns = host_ns;
    clock->base_time = reference + kMaxLag;
    return clock->base_time;
}

}  // namespace

void StartClock(FollowingClock* clock, int64_t host_ns, MachineTime start, MachineTime wake_rate) {
    *clock = {host_ns, start, start, wake_rate};
}

MachineTime ClockWakeMoment(const FollowingClock& clock, MachineTime deadline) {
    const MachineTime rate = clock.wake_rate;
    // Beyond this the products below would overflow; such a deadline is, in effect, never.
    constexpr MachineTime kLargest = ~MachineTime{0} / 1024 / 1024;
    if (rate == 0 || deadline > kLargest / rate) return deadline;
    MachineTime moment = deadline * rate / kPitClock;
    // The division above rounds down, so the moment may lie before the deadline; the next one
    // cannot. A deadline that is itself a wake moment is returned unchanged.
    if (moment * kPitClock / rate < deadline) ++moment;
    return moment * kPitClock / rate;
}

MachineTime ClockHostTime(const FollowingClock& clock, int64_t host_ns) {
    if (host_ns <= clock.base_ns) return clock.base_time;
    return clock.base_time + ElapsedMachineTime(host_ns - clock.base_ns);
}

MachineTime ClockTime(FollowingClock* clock, int64_t host_ns) {
    const MachineTime host = HostClock(clock, host_ns, clock->last);
    // With last at 1000 and the host at 1500, successive readings give 1012, 1024 and so on until
    // they catch up.
    clock->last = Later(clock->last, Earlier(host, clock->last + kMaxReadStep));
    return clock->last;
}

bool ClockReached(FollowingClock* clock, int64_t host_ns, MachineTime deadline) {
    // The lag is measured from the deadline, not from the last reading, so a long sleep is not
    // mistaken for one.
    if (HostClock(clock, host_ns, Later(clock->last, deadline)) < deadline) return false;
    clock->last = Later(clock->last, deadline);
    return true;
}

void ClockWokenEarly(FollowingClock* clock, int64_t host_ns, MachineTime deadline) {
    // All of the sleep counts, however long: nothing was due in it.
    const MachineTime host = HostClock(clock, host_ns, deadline);
    clock->last = Later(clock->last, Earlier(host, deadline));
}

int64_t ClockHostTimeAt(const FollowingClock& clock, MachineTime time) {
    if (time <= clock.base_time) return clock.base_ns;
    // Comparing in seconds first keeps the nanoseconds below from overflowing: a century is about
    // 3.2e18 ns, within the range of int64_t.
    if ((time - clock.base_time) / kPitClock > kLongestSleepSeconds) return kEndless;
    return clock.base_ns + ElapsedNanoseconds(time - clock.base_time);
}

bool ClockSleepOver(FollowingClock* clock, int64_t host_ns, MachineTime deadline, bool woken,
                    int64_t* wake_ns) {
    // The deadline is tested before `woken`, so input that comes just as it passes still leaves
    // machine time at the deadline.
    if (ClockReached(clock, host_ns, deadline)) return true;
    if (woken) {
        ClockWokenEarly(clock, host_ns, deadline);
        return true;
    }
    *wake_ns = ClockHostTimeAt(*clock, ClockWakeMoment(*clock, deadline));
    return false;
}
