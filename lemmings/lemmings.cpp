// SPDX-License-Identifier: GPL-2.0-or-later
#include "lemmings/lemmings.h"

#include <new>

#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/samples.h"
#include "game/random.h"
#include "gfx/frame_buffer.h"
#include "pc/cpu.h"
#include "runtime/dos_bios.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"

Lemming* LemmingList = nullptr;
uint8_t LemmingCount = 0;
uint8_t PieceRedrawEnabled = 0;
uint8_t* SplatBackground = nullptr;

namespace {

constexpr uint8_t kEraseColour = kRampBlack;  // like the empty well
constexpr uint8_t kWellBackground = 0;
constexpr uint8_t kFloorStandRow = 23;  // a lemming here stands on the floor row
constexpr uint16_t kLowestSplatY = 199;
constexpr uint16_t kSilentCryTicks = 5;

// The cell of a screen pixel, on bytes: x and y are 8-bit, so sums such as y + 8 wrap at
// 256 before they get here.
uint8_t CellColumn(uint8_t x) {
    return uint8_t(uint8_t(x - kLemmingLeftmostX) / kCellWidth);
}

uint8_t CellRow(uint8_t y) {
    return uint8_t((y / kCellHeight) & kLemmingRowMask);
}

// The cell under pixel (x, y). A pixel whose cell lies outside the board's 250 bytes
// counts as solid, so that no lookup ever reads beyond the board.
uint8_t CellUnder(const Playfield& board, uint8_t x, uint8_t y) {
    const uint8_t column = CellColumn(x);
    const uint8_t row = CellRow(y);
    if (column >= kWellColumns || row > kFloorRow) return CellFloor;
    return board.cells[row * kWellColumns + column];
}

bool IsSolid(const Playfield& board, uint8_t x, uint8_t y) {
    return CellUnder(board, x, y) != CellEmpty;
}

const uint8_t* PictureOf(const Lemming& lemming) {
    return LemmingPictures[lemming.frame];
}

// The pause after each pixel of a fall. While interrupts can run it is a wait of machine
// time that serves them, so a drop has the same pace on every machine. Inside the
// animation tick every interrupt waits for the tick's end, so there the fall is drawn
// without pauses and the tick stays short.
void FallPause() {
    if (InterruptsEnabled()) DelayMs(kFallPixelMs);
}

void Turn(Lemming& lemming) {
    lemming.frame = uint8_t(lemming.frame ^ kFacingLeft);
}

// A step of one pixel to the left or right, or a turn at the well's wall or before a
// solid cell of the lemming's own row.
void WalkOn(Lemming& lemming) {
    const Playfield& board = *lemming.board;
    if (lemming.frame & kFacingLeft) {
        if (lemming.x == kLemmingLeftmostX || IsSolid(board, uint8_t(lemming.x - 1), lemming.y)) {
            Turn(lemming);
            return;
        }
        --lemming.x;
    } else {
        if (lemming.x == kLemmingRightmostX ||
            IsSolid(board, uint8_t(lemming.x + kLemmingWidth), lemming.y)) {
            Turn(lemming);
            return;
        }
        ++lemming.x;
    }
    DropLemming(&lemming, true);
}

// Where a splat picture stands; no picture when there is no buffer for the screen under it.
struct SplatPlace {
    const uint8_t* picture;
    int16_t x;
    int16_t y;
};

// A random splat picture centred on the lemming, the screen under it saved first without
// any lemming in it, and the falling piece kept from being drawn over it.
SplatPlace ShowSplatPicture(const Lemming& lemming) {
    if (!SplatBackground) return {nullptr, 0, 0};
    PieceRedrawEnabled = 0;
    const uint8_t* picture = SplatPictures[RandomBelow(3)];
    const uint16_t width = PictureWidth(picture);
    const uint16_t height = PictureHeight(picture);
    const uint16_t x = uint16_t(lemming.x + 2 - width / 2);
    uint16_t y = uint16_t(lemming.y + 2 - height / 2);
    if (y > kLowestSplatY) y = 0;
    const uint8_t savedLemmingCount = LemmingCount;
    LemmingCount = 0;
    DrawAllLemmings(false);
    GrabPicture(int16_t(x), int16_t(y), int16_t(width), int16_t(height), SplatBackground);
    DrawAllLemmings(true);
    LemmingCount = savedLemmingCount;
    DrawPicture(int16_t(x), int16_t(y), kTransparent, picture);
    return {picture, int16_t(x), int16_t(y)};
}

// A cry, waited for until it has played (a card that never ends it is silenced rather than
// waited for without end), or about a quarter of a second when no cry can be heard. The
// animation tick keeps running.
void Cry(const uint8_t* sample) {
    if (SoundCardPresent && SoundEffectsOn) {
        PlaySampleAndWait(sample);
        return;
    }
    PlaySample(sample);
    const uint16_t start = TickCount();
    while (TicksBetween(start, TickCount()) < kSilentCryTicks) WaitForInterrupt();
}

void RemoveSplatPicture(const SplatPlace& place) {
    if (!place.picture) return;
    DrawSilhouette(place.x, place.y, kWellBackground, place.picture);
    DrawPicture(place.x, place.y, kOpaque, SplatBackground);
    PieceRedrawEnabled = 1;
}

void SplatEffect(const Lemming& lemming) {
    const SplatPlace place = ShowSplatPicture(lemming);
    Cry(SplatSamples[RandomBelow(3)]);
    RemoveSplatPicture(place);
}

// A blood-stained face on the cube under one foot, if there is a cube there.
void BleedOn(const Lemming& lemming, uint8_t footX) {
    const uint8_t* blood = BloodCubePictures[RandomBelow(2)];
    const uint8_t footY = uint8_t(lemming.y + kLemmingHeight);
    if (!IsSolid(*lemming.board, footX, footY)) return;
    const int16_t x = int16_t(kWellLeft + kCellWidth * CellColumn(footX));
    const int16_t y = int16_t(kCellHeight * CellRow(footY));
    DrawPicture(x, y, kTransparent, blood);
}

// Far-heap blocks start on a 16-byte paragraph, which suits the record's alignment.
static_assert(alignof(Lemming) <= 16);

void FreeLemming(Lemming* lemming) {
    lemming->~Lemming();
    FarFree(reinterpret_cast<uint8_t*>(lemming));
}

}  // namespace

Lemming* CreateLemming(Playfield* board, uint8_t x, uint8_t y, Lemming* next) {
    uint8_t* block = FarAlloc(sizeof(Lemming));
    if (!block) return nullptr;
    const uint8_t frame = uint8_t(RandomBelow(kLemmingFrames));
    Lemming* lemming = new (block) Lemming{board, frame, 0, x, y, next, 0};
    DropLemming(lemming, false);
    return lemming;
}

void DrawLemming(const Lemming* lemming, bool visible) {
    if (!lemming->standing || lemming->crushed) return;
    if (visible) {
        DrawPicture(lemming->x, lemming->y, kTransparent, PictureOf(*lemming));
    } else {
        DrawSilhouette(lemming->x, lemming->y, kEraseColour, PictureOf(*lemming));
    }
}

void DrawAllLemmings(bool visible) {
    for (const Lemming* lemming = LemmingList; lemming; lemming = lemming->next) {
        DrawLemming(lemming, visible);
    }
}

bool IsLemmingCrushed(Lemming* lemming) {
    const Playfield& board = *lemming->board;
    const uint8_t left = lemming->x;
    const uint8_t right = uint8_t(left + kLemmingWidth - 1);
    const uint8_t top = lemming->y;
    const uint8_t bottom = uint8_t(top + kLemmingHeight - 1);
    const bool crushed = IsSolid(board, left, top) || IsSolid(board, right, bottom) ||
                         IsSolid(board, left, bottom) || IsSolid(board, right, top);
    lemming->crushed = crushed ? 1 : 0;
    return crushed;
}

void DropLemming(Lemming* lemming, bool redrawAll) {
    lemming->standing = 0;
    const Playfield& board = *lemming->board;
    const uint8_t right = uint8_t(lemming->x + kLemmingWidth - 1);
    while (!IsSolid(board, lemming->x, uint8_t(lemming->y + kLemmingHeight)) &&
           !IsSolid(board, right, uint8_t(lemming->y + kLemmingHeight))) {
        DrawHLine(lemming->x, lemming->y, right, kWellBackground);
        ++lemming->y;
        DrawPicture(lemming->x, lemming->y, kOpaque, PictureOf(*lemming));
        FallPause();
    }
    if (redrawAll) DrawAllLemmings(true);
    lemming->standing = 1;
}

void StepLemming(Lemming* lemming) {
    if (!lemming->standing || lemming->crushed) return;
    DrawLemming(lemming, false);
    const uint8_t facing = lemming->frame & kFacingLeft;
    lemming->frame = uint8_t(facing | ((lemming->frame + 1) & kWalkPhaseMask));
    WalkOn(*lemming);
    DrawPicture(lemming->x, lemming->y, kTransparent, PictureOf(*lemming));
}

void SplatLemming(Lemming* lemming, bool withEffect) {
    lemming->standing = 0;
    if (withEffect) SplatEffect(*lemming);
    DrawSilhouette(lemming->x, lemming->y, kEraseColour, PictureOf(*lemming));
    if (CellRow(lemming->y) >= kFloorStandRow) return;
    BleedOn(*lemming, lemming->x);
    BleedOn(*lemming, uint8_t(lemming->x + kLemmingWidth - 1));
}

uint8_t RemoveCrushedLemmings() {
    for (Lemming* lemming = LemmingList; lemming; lemming = lemming->next) {
        IsLemmingCrushed(lemming);
    }
    uint8_t removed = 0;
    Lemming* previous = nullptr;
    Lemming* lemming = LemmingList;
    while (lemming) {
        Lemming* const next = lemming->next;
        if (lemming->crushed) {
            SplatLemming(lemming, removed == 0);
            --LemmingCount;
            ++removed;
            if (previous) {
                previous->next = next;
            } else {
                LemmingList = next;
            }
            FreeLemming(lemming);
        } else {
            previous = lemming;
        }
        lemming = next;
    }
    return removed;
}

void LowerLemmingsAbove(uint8_t row) {
    for (Lemming* lemming = LemmingList; lemming; lemming = lemming->next) {
        if (CellRow(lemming->y) >= row) continue;
        lemming->y = uint8_t(lemming->y + kCellHeight);
        DropLemming(lemming, false);
    }
}

void ResetLemmings() {
    LemmingList = nullptr;
    LemmingCount = 0;
    PieceRedrawEnabled = 0;
    SplatBackground = nullptr;
}
