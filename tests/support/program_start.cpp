// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/program_start.h"

#include "assets/font.h"
#include "game/held_keys.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "lemmings/animation_tick.h"
#include "lemmings/lemmings.h"
#include "runtime/dos_bios.h"
#include "sound/fm_driver.h"
#include "sound/music.h"

// Groups the program's start-up calls for tests. StartGameHooks allocates SplatBackground before
// it installs the hooks, and StopGameHooks removes them in reverse order before freeing it, so the
// buffer exists for as long as the hooks are installed.
void StartScreen() {
    EnterGraphicsMode();
    LoadFont(BuiltInFont, &GlobalFont);
}

void StartMusic() {
    FmInit(kFmPort);
    MusicInstallTimer();
    MusicSetLoop(1);
}

void StartGameHooks() {
    SplatBackground = FarAlloc(kSplatBackgroundSize);
    InstallAnimationTick();
    InstallHeldKeyFilter();
}

void StopGameHooks() {
    RemoveHeldKeyFilter();
    RemoveAnimationTick();
    FarFree(SplatBackground);
    SplatBackground = nullptr;
}
