// SPDX-License-Identifier: GPL-2.0-or-later
#include "lemmings/animation_tick.h"

#include "assets/pictures.h"
#include "game/playfield.h"
#include "game/random.h"
#include "gfx/frame_buffer.h"
#include "lemmings/lemmings.h"
#include "pc/cpu.h"
#include "runtime/dos_bios.h"

uint8_t AnimationEnabled = 0;
uint8_t PanelWalkerFrame = 0;
uint8_t TickBusy = 0;
uint8_t FlameFrame = 0;
InterruptHandler OldTimerVector = nullptr;

namespace {

// A different flame picture from the last one.
void FlickerFlame() {
    FlameFrame = uint8_t((FlameFrame + RandomBelow(kFlameFrames - 1) + 1) % kFlameFrames);
    DrawPicture(kFlameX, kFlameY, kTransparent, FlamePictures[FlameFrame]);
}

// The walker on the Task-mode panel walks in place through the right-facing frames.
void WalkPanelWalker() {
    if (!PanelWalkerFrame) return;
    DrawPicture(kPanelWalkerX, kPanelWalkerY, kOpaque, LemmingPictures[PanelWalkerFrame - 1]);
    PanelWalkerFrame = uint8_t(PanelWalkerFrame % kPanelWalkerFrames + 1);
}

// One step of every lemming, then the falling piece over them (an erased lemming may have
// cut into it), with the same arguments the game loop draws it with.
void StepAllLemmings() {
    if (!LemmingCount) return;
    for (Lemming* lemming = LemmingList; lemming; lemming = lemming->next) StepLemming(lemming);
    if (!PieceRedrawEnabled) return;
    DrawPiece(CurrentPiece.column, CurrentPiece.row, CurrentPiece.cells,
              uint8_t(CurrentPiece.kind + 1));
}

// Work is done when it is enabled and the tick count, before this tick's increment, is odd.
bool IsWorkTick() {
    return (AnimationEnabled & uint8_t(TickCount()) & 1) != 0;
}

}  // namespace

void AnimationTick() {
    if (!TickBusy) {
        TickBusy = 1;
        if (IsWorkTick()) {
            FlickerFlame();
            WalkPanelWalker();
            StepAllLemmings();
        }
        TickBusy = 0;
    }
    if (OldTimerVector) OldTimerVector();
}

void InstallAnimationTick() {
    OldTimerVector = GetVector(kTimerVector);
    SetVector(kTimerVector, AnimationTick);
}

void RemoveAnimationTick() {
    SetVector(kTimerVector, OldTimerVector);
}

void ResetAnimationTick() {
    AnimationEnabled = 0;
    PanelWalkerFrame = 0;
    TickBusy = 0;
    FlameFrame = 0;
    OldTimerVector = nullptr;
}
