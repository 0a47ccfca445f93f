// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots' file names: the local date and time, and a number when the second's name is
// taken.
#include "hosts/sdl/screenshots.h"

#include <gtest/gtest.h>

#include "hosts/sdl/replay_viewer.h"

namespace {

TEST(Screenshots, TheNameHoldsTheDateAndTimeAndTheAttemptAfterTheFirst) {
    tm local = {};
    local.tm_year = 127;
    local.tm_mon = 0;
    local.tm_mday = 4;
    local.tm_hour = 3;
    local.tm_min = 5;
    local.tm_sec = 9;
    EXPECT_EQ(ScreenshotName(local, 1), "kwadox2-20270104-030509.png");
    EXPECT_EQ(ScreenshotName(local, 2), "kwadox2-20270104-030509-2.png");
    EXPECT_EQ(ScreenshotName(local, 17), "kwadox2-20270104-030509-17.png");
}

TEST(ReplayTitle, TheTitleSaysPausedAndTheSpeed) {
    EXPECT_EQ(ReplayTitleNote({1, false, true}), "replay at speed 1");
    EXPECT_EQ(ReplayTitleNote({4, false, true}), "replay at speed 4");
    EXPECT_EQ(ReplayTitleNote({2, true, true}), "replay paused (speed 2)");
}

}  // namespace
