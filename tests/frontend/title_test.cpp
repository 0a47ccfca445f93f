// SPDX-License-Identifier: GPL-2.0-or-later
// The title: its end on a key, a click or the time limit, and the turning signature.
#include <gtest/gtest.h>

#include <vector>

#include "assets/pictures.h"
#include "frontend/main_program.h"
#include "frontend/title_sequence.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "pc/host_api/machine_config.h"
#include "runtime/dos_bios.h"
#include "tests/frontend/menu_fixture.h"
#include "tests/support/program_start.h"

namespace {

using TitleTest = FrontendTest;

// Holds what one run of the title leaves behind. The ticks bracket TitleSequence alone, while
// `end` is machine time and so compares directly with the times of scripted events.
struct TitleRun {
    // Both counts are 16 bits wide and may wrap, so the time passed is their difference cast back
    // to uint16_t: from 65500 to 510 is 546.
    uint16_t startTick;
    uint16_t endTick;
    MachineTime end;
    bool keyLeft;
};

int TitleProgram(TitleRun& outcome) {
    StartScreen();
    StartMenuMouse();
    SetPalette(BlackPalette);
    outcome.startTick = TickCount();
    TitleSequence();
    outcome.endTick = TickCount();
    outcome.end = Now();
    // Asked right after the title returns, so a key still waiting here is one the title did not
    // consume.
    outcome.keyLeft = KeyWaiting();
    return 0;
}

// Runs the title with `events` and returns how it went.
TitleRun RunTitle(const std::vector<ScriptEvent>& events = {}) {
    TitleRun outcome = {};
    RunTestProgram([&outcome] { return TitleProgram(outcome); }, events);
    return outcome;
}

// The signature's rectangle on the screen.
std::vector<uint8_t> SignatureArea() {
    // Both corners are inclusive: columns 101 to 207 and rows 15 to 90 give 107 by 76 pixels, the
    // size of the buffer in Tilted.
    return ScreenRect(101, 15, 101 + 106, 15 + 75);
}

// The expected signature at a given angle. The turning test pairs frame 9 with angle 18 and frame
// 18 with angle 36, two units a frame.
std::vector<uint8_t> Tilted(uint8_t angle) {
    std::vector<uint8_t> pixels(107 * 76);
    TiltPicture(PicturePixels(SignaturePicture), pixels.data(), 107, 76, angle);
    return pixels;
}

}  // namespace

TEST_F(TitleTest, AKeyEndsItAndIsConsumed) {
    for (const char* key : {"a", "Up", "Enter"}) {
        SCOPED_TRACE(key);
        std::vector<ScriptEvent> events;
        Press(events, 1000, key);
        const TitleRun outcome = RunTitle(events);
        EXPECT_FALSE(outcome.keyLeft);
        EXPECT_GT(outcome.end, MillisecondsToMachineTime(1000));
        EXPECT_LT(outcome.end, MillisecondsToMachineTime(1300));
    }
}

TEST_F(TitleTest, AClickEndsIt) {
    std::vector<ScriptEvent> events;
    Click(events, 2000, 100, 100);
    const TitleRun outcome = RunTitle(events);
    EXPECT_GT(outcome.end, MillisecondsToMachineTime(2000));
    EXPECT_LT(outcome.end, MillisecondsToMachineTime(2300));
    // The click must be used up as well, not left for whatever runs after the title.
    EXPECT_EQ(MouseClicked, 0);
}

TEST_F(TitleTest, UntouchedItEndsAfter546Ticks) {
    const TitleRun outcome = RunTitle();
    // The fades at either end take a few retraces; the wait itself is 546 ticks.
    const uint16_t ticks = uint16_t(outcome.endTick - outcome.startTick);
    EXPECT_GE(ticks, 546);
    EXPECT_LE(ticks, 550);
}

TEST_F(TitleTest, TheSignatureStartsUprightAndIsUpsideDownEighteenTicksLater) {
    struct Frame {
        uint16_t tick;
        std::vector<uint8_t> pixels;
    };
    std::vector<Frame> frames;
    std::vector<ScriptEvent> events;
    // Looks once a millisecond but keeps a picture only when LastFrameTick has changed, so
    // `frames` holds one entry for each tick drawn.
    for (uint32_t t = 0; t < 3000; ++t) {
        events.push_back(At(t, [&] {
            if (LastFrameTick != 0 && (frames.empty() || frames.back().tick != LastFrameTick)) {
                frames.push_back({LastFrameTick, SignatureArea()});
            }
        }));
    }
    Press(events, 3000, "Esc");
    // The tick is a global that an earlier test may have set; without the reset a picture from
    // before the first frame could become frames[0].
    LastFrameTick = 0;
    RunTitle(events);
    ASSERT_GT(frames.size(), 20u);
    EXPECT_EQ(frames[0].pixels, Tilted(0));
    // Eighteen frames in eighteen ticks: no tick was skipped, so a frame's index also tells its
    // age in ticks.
    EXPECT_EQ(uint16_t(frames[18].tick - frames[0].tick), 18);
    EXPECT_EQ(frames[18].pixels, Tilted(36));
    EXPECT_EQ(frames[9].pixels, Tilted(18));
}

TEST_F(TitleTest, WithoutMemoryForTheTurnTheSignatureStandsStill) {
    std::vector<uint8_t> early, late;
    std::vector<ScriptEvent> events;
    // The samples lie a second, about 18 ticks, apart; a turning signature would be almost upside
    // down in the second.
    events.push_back(At(500, [&] { early = SignatureArea(); }));
    events.push_back(At(1500, [&] { late = SignatureArea(); }));
    Press(events, 2000, "Esc");
    RunTestProgram(
        [] {
            StartScreen();
            SetPalette(BlackPalette);
            // Leave no block of the work picture's size.
            while (FarAlloc(1024) != nullptr) {
            }
            TitleSequence();
            return 0;
        },
        events);
    EXPECT_EQ(early, late);
    // Two blank areas would be equal too, so at least one pixel must be set.
    bool drawn = false;
    for (uint8_t pixel : early) drawn |= pixel != 0;
    EXPECT_TRUE(drawn);
}
