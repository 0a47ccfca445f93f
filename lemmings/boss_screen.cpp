// SPDX-License-Identifier: GPL-2.0-or-later
#include "lemmings/boss_screen.h"

#include "assets/boss_screen.h"
#include "assets/palette.h"
#include "game/held_keys.h"
#include "game/keyboard_handler.h"
#include "gfx/frame_buffer.h"
#include "gfx/video.h"
#include "lemmings/animation_tick.h"
#include "pc/cpu.h"
#include "pc/memory.h"
#include "runtime/dos_bios.h"
#include "sound/music.h"

namespace {

constexpr uint16_t kTextPageSize = 4096;

void CopyBytes(uint8_t* destination, const uint8_t* source, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) destination[i] = source[i];
}

// Only Esc ends the page. Backspace and the sound key are swallowed here, so that they
// neither eat the Esc (a pause takes it) nor act on the game once it is back.
void WaitForEsc() {
    while (!ControlFlags.QuitRequest) {
        ClearRequests(kRequestPause | kRequestSound);
        WaitForInterrupt();
    }
}

void ShowTextPage(uint8_t* copy, uint16_t musicWasOn) {
    AnimationEnabled = 0;
    SetMusicEnabled(0);
    CopyBytes(copy, FrameBuffer(), kBossScreenCopySize);
    EnterTextMode();
    CopyBytes(PhysicalPointer(kTextPageAddress), BossTextScreen, kTextPageSize);
    WaitForEsc();
    // The mode switch loads the adapter's default colours; the game's own last eight
    // colours are put back with the picture.
    EnterGraphicsMode();
    CopyBytes(FrameBuffer(), copy, kBossScreenCopySize);
    SetPalette(GamePalette);
    AnimationEnabled = 1;
    SetMusicEnabled(musicWasOn);
}

}  // namespace

void BossScreen() {
    const uint16_t musicWasOn = MusicOn;
    uint8_t* copy = FarAlloc(kBossScreenCopySize);
    if (copy) {
        ShowTextPage(copy, musicWasOn);
        FarFree(copy);
    }
    // The Esc that ended the page, held on, repeats: its repeats end neither the game nor a
    // briefing.
    ClearRequests(kRequestBoss | kRequestQuit);
    IgnoreEarlierKeys();
}
