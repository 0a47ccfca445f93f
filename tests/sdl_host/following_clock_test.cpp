/*
 * Feeds made-up host times, in nanoseconds, to the clock that turns them into machine time. The
 * fixture starts each clock at machine time 0 on a nonzero host time, and a reading can change the
 * clock, so the order of readings within a test matters. A long gap is cut to a bounded step
 * unless ExpectClockTime announced it beforehand.
 */
#include "platform/host/sdl/following_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMs = 1000000;  // nanoseconds
constexpr int64_t kStart = 5000 * kMs;

class FollowingClockTest : public ::testing::Test {
  protected:
    void SetUp() override { StartClock(&clock_, kStart, 0); }
    MachineTime At(int64_t ms) { return ClockTime(&clock_, kStart + ms * kMs); }
    // Reads the clock every 10 ms up to `ms`, as a running machine does.
    MachineTime RunTo(int64_t ms) {
        // Steps of 10 ms keep each gap too short to be a stall. A second RunTo starts again at 0,
        // and the clock holds its time until the readings catch up.
        for (int64_t t = 0; t < ms; t += 10) At(t);
        return At(ms);
    }

    FollowingClock clock_;
};

TEST_F(FollowingClockTest, FollowsTheHostClockAtThePitRate) {
    EXPECT_EQ(At(0), 0u);
    EXPECT_EQ(RunTo(1000), kPitClock);
    EXPECT_EQ(At(1100), kPitClock + kPitClock / 10);
    EXPECT_EQ(At(1150), MillisecondsToMachineTime(1150));
    EXPECT_EQ(RunTo(60000), 60 * kPitClock);
}

TEST_F(FollowingClockTest, NeverRunsBackwards) {
    const MachineTime later = At(100);
    EXPECT_EQ(At(50), later);
    EXPECT_EQ(ClockTime(&clock_, kStart - 10 * kMs), later);
    EXPECT_EQ(At(100), later);
    EXPECT_GT(At(101), later);
}

TEST_F(FollowingClockTest, SkipsAheadAfterAStall) {
    const MachineTime before = At(100);
    // Ten minutes without a reading: the machine sees only a bounded step.
    const MachineTime after = At(100 + 10 * 60 * 1000);
    EXPECT_EQ(after, before + kMaxClockStep);
    // From there time runs on at the normal rate.
    EXPECT_EQ(At(100 + 10 * 60 * 1000 + 200), after + MillisecondsToMachineTime(200));
}

TEST_F(FollowingClockTest, ShortGapsAreNotStalls) {
    At(100);
    EXPECT_EQ(At(300), MillisecondsToMachineTime(300));
}

TEST_F(FollowingClockTest, AnExpectedLongSleepIsNotAStall) {
    At(100);
    ExpectClockTime(&clock_, MillisecondsToMachineTime(3100));
    EXPECT_EQ(At(3100), MillisecondsToMachineTime(3100));
    // But a stall during the sleep is still cut short after its deadline.
    ExpectClockTime(&clock_, MillisecondsToMachineTime(3200));
    EXPECT_EQ(At(60000), MillisecondsToMachineTime(3200) + kMaxClockStep);
}

TEST_F(FollowingClockTest, HostTimeOfAMachineTimeIsReachedWhenDue) {
    for (MachineTime t : {MachineTime{0}, MachineTime{1}, MachineTime{12345}, kPitClock,
                          MillisecondsToMachineTime(55) + 7}) {
        const int64_t host = ClockHostTimeAt(clock_, t);
        // Each check reads its own copy, so clock_ stays at its start for the next value.
        // Announcing t keeps a long jump, such as one second, from being cut.
        FollowingClock copy = clock_;
        ExpectClockTime(&copy, t);
        EXPECT_GE(ClockTime(&copy, host), t) << t;
        // A due time equal to the start has no earlier reading to test: the clock cannot show less
        // than 0.
        if (host > kStart) {
            FollowingClock early = clock_;
            ExpectClockTime(&early, t);
            EXPECT_LT(ClockTime(&early, host - 1), t) << t;
        }
    }
}

TEST_F(FollowingClockTest, NeverIsEndless) {
    EXPECT_EQ(ClockHostTimeAt(clock_, kNever), INT64_MAX);
}

}  // namespace
