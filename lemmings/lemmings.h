// SPDX-License-Identifier: GPL-2.0-or-later
// The lemmings in the well: their records and list, their walking, falling and dying, and
// the counters the game loop and the animation tick share.
#pragma once

#include <cstdint>

#include "game/playfield.h"

// The most lemmings that can be out at once.
constexpr uint8_t kMaxLemmings = 20;

// The lemming pictures: bits 0-2 of a frame are the walk phase, bit 3 the direction.
constexpr uint8_t kWalkPhaseMask = 0x07;
constexpr uint8_t kFacingLeft = 0x08;
constexpr uint8_t kLemmingFrames = 16;

// Every lemming's box is 5 pixels wide and 8 high, whatever its picture's width.
constexpr uint8_t kLemmingWidth = 5;
constexpr uint8_t kLemmingHeight = 8;

// The leftmost and rightmost x of a lemming's picture inside the well.
constexpr uint8_t kLemmingLeftmostX = 115;
constexpr uint8_t kLemmingRightmostX = 200;
// The row of a lemming's pixel is its y / kCellHeight taken modulo 32 (on bytes).
constexpr uint8_t kLemmingRowMask = 31;

// One lemming. Records come from the far heap (CreateLemming) and go back to it when the
// lemming is removed.
struct Lemming {
    Playfield* board;  // the board the lemming walks on
    uint8_t frame;     // index into LemmingPictures
    uint8_t standing;  // 1 once landed; 0 while it falls and while it dies
    uint8_t x;         // the picture's top-left pixel
    uint8_t y;         // a standing lemming always has y = 8 * its row
    Lemming* next;     // the next (older) lemming of the list, null at the end
    uint8_t crushed;   // 1 when a solid cell overlaps the box (IsLemmingCrushed)
};

// The living lemmings, newest first; null when there are none. Every store of the head
// and of a `next` field is one pointer write, which the animation tick (dispatched only
// at yield points) sees whole.
extern Lemming* LemmingList;
// The number of lemmings in the list. Also the tick's gate: it steps lemmings only while
// this is non-zero, so code that rearranges the well saves it, sets it to 0 and restores it.
extern uint8_t LemmingCount;
// 1 while the animation tick may redraw the falling piece over the lemmings.
extern uint8_t PieceRedrawEnabled;

// The screen under a splat picture, in the Picture layout; allocated by the main program
// at start-up (kSplatBackgroundSize bytes) and freed at exit. Null: no splat pictures.
constexpr uint16_t kSplatBackgroundSize = 256;
extern uint8_t* SplatBackground;

// The machine time a falling lemming takes per pixel while interrupts can run.
constexpr uint16_t kFallPixelMs = 1;

// A new lemming at (x, y) on `board`, in front of `next`, dropped to the ground before it
// returns (the fall is animated). Null when no memory is left. The caller links it:
// LemmingList = the result, LemmingCount + 1.
Lemming* CreateLemming(Playfield* board, uint8_t x, uint8_t y, Lemming* next);
// Draws (visible) or erases one lemming; only a standing lemming that is not crushed.
void DrawLemming(const Lemming* lemming, bool visible);
void DrawAllLemmings(bool visible);
// Whether a solid cell overlaps the lemming's box; the answer is kept in `crushed`.
bool IsLemmingCrushed(Lemming* lemming);
// Lets the lemming fall, a pixel at a time, until a foot is over a solid cell. With
// redrawAll, every lemming is drawn again afterwards (the fall may have painted over them).
void DropLemming(Lemming* lemming, bool redrawAll);
// One walking step: a pixel forward, or a turn in place at a wall or a solid cell.
// Only the animation tick calls it.
void StepLemming(Lemming* lemming);
// The death of one lemming on the screen; withEffect adds the splat picture, a cry and
// the wait for it.
void SplatLemming(Lemming* lemming, bool withEffect);
// Kills, unlinks and frees every lemming that a solid cell overlaps; returns how many.
uint8_t RemoveCrushedLemmings();
// After board row `row` has been removed (and the well's picture above it moved down),
// every lemming above it comes down a row and falls on if nothing holds it.
void LowerLemmingsAbove(uint8_t row);

// Back to the state a fresh load of the program has (see ResetProgramImage).
// The list and the splat background are dropped, not freed: they
// belonged to the last run's heap.
void ResetLemmings();
