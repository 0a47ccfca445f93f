// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA check, the mode switches and the palette fades.
#include "gfx/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/palette.h"
#include "gfx/frame_buffer.h"
#include "pc/bios.h"
#include "pc/cpu.h"
#include "pc/host_api/machine.h"
#include "pc/host_api/machine_config.h"
#include "tests/support/test_machine.h"

namespace {

std::vector<uint8_t> BrightPalette() {
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(63 - i % 7);
    return palette;
}

bool DacHolds(const uint8_t* palette) {
    return std::memcmp(TestDisplay().palette, palette, 768) == 0;
}

TEST(Video, HasVgaFollowsTheCard) {
    bool with_card;
    bool without_card;
    ResetTestConfig();
    RunTestProgram([&] {
        with_card = HasVga();
        return 0;
    });
    Config().has_vga = false;
    RunTestProgram([&] {
        without_card = HasVga();
        return 0;
    });
    ResetTestConfig();
    EXPECT_TRUE(with_card);
    EXPECT_FALSE(without_card);
}

TEST(Video, LeavingAfterTheBossScreenReturnsToTheColourTextMode) {
    RunTestProgram([] {
        // Started in the graphics mode, so the mode saved at start-up is 13h ...
        VideoSetMode(0x13);
        EnterGraphicsMode();
        EXPECT_EQ(SavedVideoMode, 0x13);
        EXPECT_EQ(VideoGetMode(), 0x13);
        // ... but the boss screen's return records the text mode.
        EnterTextMode();
        EXPECT_EQ(VideoGetMode(), 3);
        EnterGraphicsMode();
        EXPECT_EQ(VideoGetMode(), 0x13);
        LeaveGraphicsMode();
        EXPECT_EQ(VideoGetMode(), 3);
        EXPECT_EQ(TestDisplay().mode, DisplayMode::kText);
        return 0;
    });
}

TEST(Video, FadesEndOnTheirTargetPalette) {
    const std::vector<uint8_t> bright = BrightPalette();
    RunTestProgram([&] {
        EnterGraphicsMode();
        std::memset(BlackPalette, 0, sizeof BlackPalette);
        FadePalette(BlackPalette, bright.data(), 7);
        EXPECT_TRUE(DacHolds(bright.data()));
        FadePalette(bright.data(), BlackPalette, 7);
        for (uint8_t component : TestDisplay().palette) EXPECT_EQ(component, 0);
        FadePalette(BlackPalette, GamePalette, 7);
        EXPECT_TRUE(DacHolds(GamePalette));
        FadePalette(GamePalette, BlackPalette, 7);
        for (uint8_t component : TestDisplay().palette) EXPECT_EQ(component, 0);
        return 0;
    });
}

TEST(Video, AFadeOfNoStepsLoadsTheTargetWithoutWaiting) {
    const std::vector<uint8_t> bright = BrightPalette();
    MachineTime elapsed;
    RunTestProgram([&] {
        EnterGraphicsMode();
        WaitRetrace();
        MachineTime start = Now();
        FadePalette(BlackPalette, bright.data(), 0);
        elapsed = Now() - start;
        EXPECT_TRUE(DacHolds(bright.data()));
        return 0;
    });
    // 1,024 port writes, and no wait for the next retrace (a frame is 17,045 clocks).
    EXPECT_LT(elapsed, MillisecondsToMachineTime(2));
}

TEST(Video, EachStepWaitsForOneRetraceAndQuartersTheComponents) {
    const std::vector<uint8_t> bright = BrightPalette();
    std::vector<std::vector<uint8_t>> seen;
    MachineTime start;
    MachineTime elapsed;
    seen.clear();
    auto look = [&] {
        DisplaySnapshot display = TestDisplay();
        seen.emplace_back(display.palette, display.palette + 768);
    };
    // The fade starts at the retrace of frame 8 (114.3 ms); step k loads its palette at the
    // retrace of frame 8 + k (every 14.3 ms), so these looks fall between the steps.
    RunTestProgram(
        [&] {
            EnterGraphicsMode();
            SetPalette(bright.data());
            while (Now() < MillisecondsToMachineTime(105)) WaitForInterrupt();
            WaitRetrace();
            start = Now();
            FadePalette(bright.data(), BlackPalette, 7);
            elapsed = Now() - start;
            return 0;
        },
        {At(136, look), At(150, look), At(165, look)});
    // Seven frames, then the last step's palette and the target (1,024 port writes each).
    EXPECT_GT(elapsed, 7 * kPitClock / 70);
    EXPECT_LT(elapsed, 7 * kPitClock / 70 + MillisecondsToMachineTime(3));
    ASSERT_EQ(seen.size(), 3u);
    for (int j = 0; j < 768; ++j) {
        EXPECT_EQ(seen[0][j], bright[j] >> 2) << j;
        EXPECT_EQ(seen[1][j], bright[j] >> 4) << j;
        EXPECT_EQ(seen[2][j], 0) << j;
    }
}

TEST(Video, TheTargetSetsHowFarEachStepShifts) {
    // A component whose target byte is t shifts right by t + 2 bits each step: a target of
    // 1 shifts by 3 (63 -> 7 -> 0), one of 6 or more gives 0 at once; then the target loads.
    uint8_t from[768];
    uint8_t to[768];
    std::vector<uint8_t> after_one_step;
    for (int i = 0; i < 768; ++i) {
        from[i] = 63;
        to[i] = uint8_t(i % 8);
    }
    auto look = [&] {
        DisplaySnapshot display = TestDisplay();
        after_one_step.assign(display.palette, display.palette + 768);
    };
    RunTestProgram(
        [&] {
            EnterGraphicsMode();
            while (Now() < MillisecondsToMachineTime(105)) WaitForInterrupt();
            WaitRetrace();
            FadePalette(from, to, 2);
            EXPECT_TRUE(DacHolds(to));
            return 0;
        },
        {At(136, look)});
    ASSERT_EQ(after_one_step.size(), 768u);
    for (int j = 0; j < 768; ++j) {
        int shift = to[j] + 2;
        EXPECT_EQ(after_one_step[j], shift >= 8 ? 0 : 63 >> shift) << j;
    }
}

}  // namespace
