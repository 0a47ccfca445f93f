// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/frontend/menu_fixture.h"

#include "frontend/main_menu.h"
#include "frontend/main_program.h"
#include "frontend/menu_screens.h"
#include "game/held_keys.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "pc/host_api/host_io.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"
#include "tests/support/program_start.h"

namespace {

// Time between a press and its release; the release is a separate event this much later.
constexpr uint32_t kHoldMs = 30;
constexpr uint8_t kAnyLetterScanCode = 0x1E;

}  // namespace

void FrontendTest::SetUp() {
    ResetTestConfig();
    // A card set up by an earlier run is gone with that run's machine.
    SoundCardPresent = 0;
    TestDirectory::SetUp();
}

void FrontendTest::TearDown() {
    TestDirectory::TearDown();
    ResetTestConfig();
}

void TypeCode(std::vector<ScriptEvent>& events, uint32_t at_ms, uint8_t code) {
    // The code is captured by value because the event runs long after TypeCode has returned. The
    // scan code stays the same for every character; only the code passed along differs.
    events.push_back(At(at_ms, [code] { PostKey(kAnyLetterScanCode, false, true, code); }));
    events.push_back(At(at_ms + kHoldMs, [] { PostKey(kAnyLetterScanCode, false, false, 0); }));
}

void Click(std::vector<ScriptEvent>& events, uint32_t at_ms, int x, int y) {
    events.push_back(At(at_ms, [x, y] {
        // The pointer has to arrive before the button goes down, or the press would land at its
        // old position.
        PostPointerMotion(x, y);
        PostPointerButton(0, true);
    }));
    events.push_back(At(at_ms + kHoldMs, [] { PostPointerButton(0, false); }));
}

void PrepareMenu() {
    StartSoundCard();
    // StartSoundCard comes first because this test depends on what it found.
    if (SoundCardPresent) InstallSoundIrq(nullptr);
    SoundEffectsOn = 1;
    StartScreen();
    StartMenuMouse();
    InstallHeldKeyFilter();
    CreateMenuButtons();
    LoadScoreFile(ScoreImage);
    // These globals keep their values from an earlier run in the same process, so they are set
    // back before MenuLoop reads them.
    MenuAction = kActionNone;
    ShowingHighScores = 0;
    HighlightRow = kNoHighlight;
    IdleStart = 0;
    SetPalette(BlackPalette);
    DrawMenuBackground();
}

int MenuProgram() {
    PrepareMenu();
    MenuLoop();
    return 0;
}

// Both corners are included: (236, 159) to (244, 172) gives 9 x 14 = 126 pixels, row by row.
// Nothing is clipped, so the corners must lie on the screen.
std::vector<uint8_t> ScreenRect(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> pixels;
    const uint8_t* screen = FrameBuffer();
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) pixels.push_back(screen[y * kScreenWidth + x]);
    }
    return pixels;
}
