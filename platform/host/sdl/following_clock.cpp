/*
 * Maps host nanoseconds to machine time from a base pair that StartClock sets and ClockTime moves
 * forward after a stall. Sleep deadlines given to ExpectClockTime widen the step that ClockTime
 * accepts.
 */
#include "platform/host/sdl/following_clock.h"

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;
// Sleeps further ahead than this (a century) are treated as endless.
constexpr uint64_t kLongestSleepSeconds = 100ull * 365 * 24 * 3600;
constexpr int64_t kEndless = INT64_MAX;

MachineTime ElapsedMachineTime(int64_t ns) {
    const uint64_t seconds = static_cast<uint64_t>(ns / kNanosecondsPerSecond);
    const uint64_t rest = static_cast<uint64_t>(ns % kNanosecondsPerSecond);
    // Whole seconds are converted apart from the rest, so that the products stay within 64 bits.
    return seconds * kPitClock + rest * kPitClock / kNanosecondsPerSecond;
}

int64_t ElapsedNanoseconds(MachineTime time) {
    const uint64_t seconds = time / kPitClock;
    const uint64_t rest = time % kPitClock;
    // Rounded up, while ElapsedMachineTime rounds down: a sleeper waking at this host time finds
    // its deadline reached.
    return static_cast<int64_t>(seconds * kNanosecondsPerSecond +
                                (rest * kNanosecondsPerSecond + kPitClock - 1) / kPitClock);
}

}  // namespace

void StartClock(FollowingClock* clock, int64_t host_ns, MachineTime start) {
    *clock = {host_ns, start, start, 0};
}

MachineTime ClockTime(FollowingClock* clock, int64_t host_ns) {
    if (host_ns <= clock->base_ns) return clock->last;
    MachineTime time = clock->base_time + ElapsedMachineTime(host_ns - clock->base_ns);
    const MachineTime reference = clock->last > clock->expected ? clock->last : clock->expected;
    if (time > reference + kMaxClockStep) {
        time = reference + kMaxClockStep;
        // The base moves to the limited reading, so time runs on from there: after a 10 s stall
        // from 0 the clock reads 250 ms, and 251 ms one millisecond later.
        clock->base_ns = host_ns;
        clock->base_time = time;
    }
    if (time > clock->last) clock->last = time;
    return clock->last;
}

void ExpectClockTime(FollowingClock* clock, MachineTime deadline) {
    if (deadline > clock->expected) clock->expected = deadline;
}

int64_t ClockHostTimeAt(const FollowingClock& clock, MachineTime time) {
    if (time <= clock.base_time) return clock.base_ns;
    // Keeps the nanoseconds, about 3.2e18 for a century, within int64_t.
    if ((time - clock.base_time) / kPitClock > kLongestSleepSeconds) return kEndless;
    return clock.base_ns + ElapsedNanoseconds(time - clock.base_time);
}
