// SPDX-License-Identifier: GPL-2.0-or-later
// The processors' time counters: read from the kernel's text only when whole and well formed,
// and turned into how many processors stood idle between two readings.
#include "hosts/sdl/processor_load.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessorLoad, OnlyAWholeCpuLineGivesCounters) {
    struct Case {
        const char* text;
        bool parsed;
        uint64_t idle, total;
    };
    const Case cases[] = {
        {"cpu  12776184 84329 1172630 20595372 12752 0 20815 516227 0 0\ncpu0 1 2\n", true,
         20595372 + 12752, 12776184 + 84329 + 1172630 + 20595372 + 12752 + 20815 + 516227},
        {"cpu 1 2 3 4 5 6 7 8", true, 9, 36},  // an older kernel without the guests' counters
        {"cpu 1 2 3 4 5 6 7", false, 0, 0},
        {"cpu0 1 2 3 4 5 6 7 8 9 10", false, 0, 0},
        {"cpu 1 2 3 -4 5 6 7 8", false, 0, 0},
        {"cpu 1 2 3 99999999999999999999999 5 6 7 8", false, 0, 0},
        {"cpu 1 2 3 x 5 6 7 8", false, 0, 0},
        {"intr 1 2 3 4 5 6 7 8", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        ProcessorTimes times = {};
        EXPECT_EQ(ParseProcessorTimes(c.text, &times), c.parsed) << c.text;
        if (!c.parsed) continue;
        EXPECT_EQ(times.idle, c.idle) << c.text;
        EXPECT_EQ(times.total, c.total) << c.text;
    }
}

TEST(ProcessorLoad, IdleProcessorsBetweenTwoReadings) {
    EXPECT_DOUBLE_EQ(IdleProcessors({100, 1000}, {550, 2000}, 15), 6.75);
    EXPECT_DOUBLE_EQ(IdleProcessors({100, 1000}, {100, 2000}, 15), 0.0);
    // Counters that did not move (or went back) tell nothing: taken as all idle.
    EXPECT_DOUBLE_EQ(IdleProcessors({100, 1000}, {100, 1000}, 4), 4.0);
    EXPECT_DOUBLE_EQ(IdleProcessors({100, 1000}, {50, 2000}, 4), 4.0);
}

TEST(ProcessorLoad, ThisMachineGivesItsCounters) {
    ProcessorTimes times = {};
    ASSERT_TRUE(ReadProcessorTimes(&times));
    EXPECT_GT(times.total, times.idle);
}

}  // namespace
