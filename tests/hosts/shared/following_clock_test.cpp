// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/following_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kUs = 1000;  // nanoseconds
constexpr int64_t kMs = 1000000;
constexpr int64_t kStart = 5000 * kMs;

constexpr MachineTime Us(uint64_t us) {
    return us * kPitClock / 1000000;
}

class FollowingClockTest : public ::testing::Test {
  protected:
    void SetUp() override { StartClock(&clock_, kStart, 0); }
    // One reading at `ns` after the start.
    MachineTime At(int64_t ns) { return ClockTime(&clock_, kStart + ns); }
    // Readings every microsecond up to `ns`, as a program polling a port makes them.
    MachineTime PollTo(int64_t ns) {
        for (int64_t t = polled_; t < ns; t += kUs) At(t);
        polled_ = ns;
        return At(ns);
    }
    // The first reading at `ns` after a stall without any; polling goes on from there.
    MachineTime ResumeAt(int64_t ns) {
        polled_ = ns;
        return At(ns);
    }
    // A sleep until `deadline` that the host ends at `ns`: true if it reached the deadline.
    bool Sleep(MachineTime deadline, int64_t ns) {
        polled_ = ns;
        if (ClockReached(&clock_, kStart + ns, deadline)) return true;
        ClockWokenEarly(&clock_, kStart + ns, deadline);
        return false;
    }

    FollowingClock clock_;
    int64_t polled_ = 0;
};

TEST_F(FollowingClockTest, FollowsTheHostClockAtThePitRate) {
    EXPECT_EQ(At(0), 0u);
    EXPECT_EQ(PollTo(1000 * kUs), Us(1000));
    EXPECT_EQ(PollTo(100 * kMs), MillisecondsToMachineTime(100));
    EXPECT_FALSE(Sleep(kNever, 1000 * kMs));  // a sleep that input ended
    EXPECT_EQ(At(1000 * kMs), kPitClock);
}

TEST_F(FollowingClockTest, NeverRunsBackwards) {
    const MachineTime later = PollTo(100 * kUs);
    EXPECT_EQ(At(50 * kUs), later);
    EXPECT_EQ(ClockTime(&clock_, kStart - 10 * kMs), later);
    EXPECT_EQ(At(100 * kUs), later);
    EXPECT_GT(At(101 * kUs), later);
    EXPECT_TRUE(Sleep(Us(50), 102 * kUs));  // a deadline already passed
    EXPECT_GE(At(102 * kUs), later);
}

// A thread that falls behind (here: 500 us without a reading) catches up in steps of at most
// kMaxReadStep, so a 64 us state that began meanwhile is still seen by the next reads.
TEST_F(FollowingClockTest, CatchesUpInSmallSteps) {
    const MachineTime before = PollTo(100 * kUs);
    EXPECT_EQ(At(600 * kUs), before + kMaxReadStep);
    MachineTime previous = before + kMaxReadStep;
    int readings = 0;
    for (int64_t ns = 600 * kUs; previous < Us(610); ns += 100, ++readings) {
        const MachineTime now = At(ns);
        EXPECT_LE(now - previous, kMaxReadStep);
        previous = now;
    }
    EXPECT_GT(readings, 40);
    EXPECT_EQ(PollTo(1000 * kUs), Us(1000));
}

TEST_F(FollowingClockTest, ASleepEndsAtItsDeadlineHoweverLateTheWake) {
    PollTo(100 * kUs);
    const MachineTime deadline = Us(1100);
    EXPECT_TRUE(Sleep(deadline, 1180 * kUs));  // the host woke the thread 80 us late
    EXPECT_EQ(At(1180 * kUs), deadline + kMaxReadStep);
    EXPECT_EQ(PollTo(1300 * kUs), Us(1300));
}

TEST_F(FollowingClockTest, ASleepEndedByInputEndsAtTheHostClock) {
    PollTo(100 * kUs);
    EXPECT_FALSE(Sleep(MillisecondsToMachineTime(55), 30 * kMs));
    EXPECT_EQ(At(30 * kMs), MillisecondsToMachineTime(30));
}

TEST_F(FollowingClockTest, ASleepThatHasNotReachedItsDeadlineKeepsWaiting) {
    PollTo(100 * kUs);
    EXPECT_FALSE(ClockReached(&clock_, kStart + 109 * kMs, MillisecondsToMachineTime(110)));
    EXPECT_TRUE(ClockReached(&clock_, kStart + 110 * kMs, MillisecondsToMachineTime(110)));
    EXPECT_EQ(At(110 * kMs), MillisecondsToMachineTime(110));
}

TEST_F(FollowingClockTest, ALongStallIsSkipped) {
    const MachineTime before = PollTo(100 * kUs);
    // Ten minutes without a reading: at most kMaxLag of it is caught up.
    const int64_t resumed = 100 * kUs + 10 * 60 * 1000 * kMs;
    ResumeAt(resumed);
    EXPECT_LE(PollTo(resumed + 400 * kMs), before + kMaxLag + MillisecondsToMachineTime(400));
    EXPECT_GE(PollTo(resumed + 400 * kMs), before + kMaxLag);
    // A stall during a sleep: it ends at its deadline and the rest is skipped alike.
    const MachineTime now = At(resumed + 400 * kMs);
    EXPECT_TRUE(Sleep(now + Us(1000), resumed + 20 * 60 * 1000 * kMs));
    EXPECT_EQ(At(resumed + 20 * 60 * 1000 * kMs), now + Us(1000) + kMaxReadStep);
}

TEST_F(FollowingClockTest, HostTimeOfAMachineTimeIsWhenASleepReachesIt) {
    PollTo(100 * kUs);
    for (MachineTime t :
         {Us(100), Us(101), MachineTime{12345}, kPitClock / 5, MillisecondsToMachineTime(55) + 7}) {
        const int64_t host = ClockHostTimeAt(clock_, t);
        FollowingClock at = clock_;
        EXPECT_TRUE(ClockReached(&at, host, t)) << t;
        FollowingClock before = clock_;
        EXPECT_FALSE(ClockReached(&before, host - 1, t)) << t;
    }
    EXPECT_EQ(ClockHostTimeAt(clock_, kNever), INT64_MAX);
}

// A host's sleep pass by pass: short of the deadline it sleeps on until the deadline's host
// time, unless input has come; input ends it at the host clock, the deadline at the deadline.
TEST_F(FollowingClockTest, ASleepPassSaysWhetherToSleepOnAndUntilWhen) {
    PollTo(100 * kUs);
    const MachineTime deadline = MillisecondsToMachineTime(55);
    int64_t wake_ns = 0;
    EXPECT_FALSE(ClockSleepOver(&clock_, kStart + 30 * kMs, deadline, false, &wake_ns));
    EXPECT_EQ(wake_ns, ClockHostTimeAt(clock_, deadline));
    EXPECT_FALSE(ClockSleepOver(&clock_, kStart + 40 * kMs, kNever, false, &wake_ns));
    EXPECT_EQ(wake_ns, INT64_MAX);

    FollowingClock woken = clock_;
    EXPECT_TRUE(ClockSleepOver(&woken, kStart + 30 * kMs, deadline, true, &wake_ns));
    EXPECT_EQ(ClockTime(&woken, kStart + 30 * kMs), MillisecondsToMachineTime(30));

    FollowingClock late = clock_;
    EXPECT_TRUE(ClockSleepOver(&late, kStart + 60 * kMs, deadline, true, &wake_ns));
    EXPECT_EQ(late.last, deadline);
}

}  // namespace

// With a wake rate, sleeps end on evenly spaced moments: every retrace start (70 a second) is
// one of them, a deadline between two waits for the next, and one on a moment keeps it.
TEST(FollowingClockWakes, SleepsEndOnTheWakeMomentAtOrAfterTheirDeadline) {
    FollowingClock clock;
    StartClock(&clock, kStart, 0, 140);
    for (MachineTime frame = 0; frame < 200; ++frame) {
        const MachineTime retrace = frame * kPitClock / 70;
        EXPECT_EQ(ClockWakeMoment(clock, retrace), retrace) << frame;
        EXPECT_EQ(ClockWakeMoment(clock, retrace + 1), (2 * frame + 1) * kPitClock / 140);
    }
    EXPECT_EQ(ClockWakeMoment(clock, kNever), kNever);
    StartClock(&clock, kStart, 0, 0);
    EXPECT_EQ(ClockWakeMoment(clock, 12345), 12345u);
}

TEST(FollowingClockWakes, ALateWakeStillEndsTheSleepAtItsDeadline) {
    FollowingClock clock;
    StartClock(&clock, kStart, 0, 70);
    const MachineTime deadline = Us(2000);
    int64_t wake_ns = 0;
    ASSERT_FALSE(ClockSleepOver(&clock, kStart, deadline, false, &wake_ns));
    EXPECT_EQ(wake_ns, ClockHostTimeAt(clock, kPitClock / 70));
    // Woken at the moment, 14 ms on: machine time is the deadline, and it catches up with
    // the host clock from there in small steps.
    ASSERT_TRUE(ClockSleepOver(&clock, wake_ns, deadline, false, &wake_ns));
    EXPECT_EQ(ClockTime(&clock, wake_ns), deadline + kMaxReadStep);
    EXPECT_GE(ClockHostTime(clock, wake_ns), kPitClock / 70);
}
