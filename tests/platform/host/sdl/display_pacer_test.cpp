/*
 * Drives a DisplayPacer with made-up millisecond times, so no window or real clock is involved,
 * and checks when a published frame is read at once and when the read is put off. FrameRead tells
 * the pacer whether the picture changed. After kIdleFrames unchanged frames in a row
 * ReadPublishedFrame answers false and sets one later read, which DeferredReadDue hands out. A
 * changed frame or input returns the pacer to reading every frame.
 */
#include "platform/host/sdl/display_pacer.h"

#include <gtest/gtest.h>

namespace {

// Publishes and reads `frames` unchanged frames, one every 14 ms from `*now`.
void StandStill(DisplayPacer* pacer, int frames, uint64_t* now) {
    // `*now` ends 14 ms after the last frame read, so the caller's next frame keeps the same
    // spacing.
    for (int i = 0; i < frames; ++i, *now += 14) {
        ASSERT_TRUE(ReadPublishedFrame(pacer, *now));
        FrameRead(pacer, false);
    }
}

TEST(DisplayPacer, ReadsEveryFrameWhileThePictureChanges) {
    DisplayPacer pacer;
    for (uint64_t now = 0; now < 10000; now += 14) {
        ASSERT_TRUE(ReadPublishedFrame(&pacer, now));
        FrameRead(&pacer, true);
        EXPECT_EQ(MillisecondsToDeferredRead(pacer, now), -1);
    }
}

TEST(DisplayPacer, DefersReadsAfterHalfASecondStandingStill) {
    DisplayPacer pacer;
    uint64_t now = 1000;
    StandStill(&pacer, kIdleFrames, &now);
    // The refused frame itself starts the delay, so the read falls due at now + kIdleReadDelayMs.
    EXPECT_FALSE(ReadPublishedFrame(&pacer, now));
    EXPECT_EQ(MillisecondsToDeferredRead(pacer, now), static_cast<int64_t>(kIdleReadDelayMs));
    EXPECT_FALSE(DeferredReadDue(&pacer, now + kIdleReadDelayMs - 1));
    EXPECT_EQ(MillisecondsToDeferredRead(pacer, now + kIdleReadDelayMs - 1), 1);
    EXPECT_TRUE(DeferredReadDue(&pacer, now + kIdleReadDelayMs));
    EXPECT_FALSE(DeferredReadDue(&pacer, now + kIdleReadDelayMs));  // taken once
    EXPECT_EQ(MillisecondsToDeferredRead(pacer, now + kIdleReadDelayMs), -1);
}

TEST(DisplayPacer, AChangedFrameBringsBackEveryFrame) {
    DisplayPacer pacer;
    uint64_t now = 0;
    StandStill(&pacer, kIdleFrames, &now);
    EXPECT_FALSE(ReadPublishedFrame(&pacer, now));
    ASSERT_TRUE(DeferredReadDue(&pacer, now + kIdleReadDelayMs));
    FrameRead(&pacer, true);
    EXPECT_TRUE(ReadPublishedFrame(&pacer, now + kIdleReadDelayMs + 14));
}

TEST(DisplayPacer, InputBringsBackEveryFrameAndReadsAtOnce) {
    DisplayPacer pacer;
    uint64_t now = 0;
    StandStill(&pacer, kIdleFrames, &now);
    EXPECT_FALSE(ReadPublishedFrame(&pacer, now));
    EXPECT_TRUE(InputArrived(&pacer));
    EXPECT_EQ(MillisecondsToDeferredRead(pacer, now), -1);
    // One more unchanged frame does not defer reads again: input also restarted the count of still
    // frames.
    FrameRead(&pacer, false);
    EXPECT_TRUE(ReadPublishedFrame(&pacer, now + 14));
    // Input while reading every frame asks for no extra read.
    EXPECT_FALSE(InputArrived(&pacer));
}

TEST(DisplayPacer, OneDeferredReadAtATime) {
    DisplayPacer pacer;
    uint64_t now = 0;
    StandStill(&pacer, kIdleFrames, &now);
    EXPECT_FALSE(ReadPublishedFrame(&pacer, now));
    // A second refused frame 20 ms later leaves the first deadline alone. If it moved the
    // deadline, steady publishing would put the read off for ever.
    EXPECT_FALSE(ReadPublishedFrame(&pacer, now + 20));
    EXPECT_EQ(MillisecondsToDeferredRead(pacer, now + 20),
              static_cast<int64_t>(kIdleReadDelayMs) - 20);
    EXPECT_EQ(MillisecondsToDeferredRead(pacer, now + 500), 0);
}

}  // namespace
