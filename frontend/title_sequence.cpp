// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/title_sequence.h"

#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/samples.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "pc/cpu.h"
#include "runtime/dos_bios.h"
#include "sound/sample_playback.h"

// Shows the title and turns the signature on it until a key, a click or the time limit ends the
// wait. TitleSequence draws everything while the palette is still black, so the fade reveals a
// finished picture. Its loop redraws at most once per tick, with LastFrameTick holding the tick
// last handled. The turning needs a work picture from the heap; without one the signature stands
// still and the rest runs as usual.
uint16_t LastFrameTick = 0;

namespace {

constexpr uint16_t kTitleTicks = 545;  // the title ends once more ticks than this have passed
constexpr uint8_t kAngleStep = 2;      // 10 degrees a tick: a full turn in 36 ticks
constexpr uint8_t kFullTurn = 72;      // in steps of 5 degrees

constexpr int16_t kSignatureX = 101;
constexpr int16_t kSignatureY = 15;

void DrawTitle() {
    DrawPicture(41, 121, kTransparent, TitleLogoPicture);
    DrawPicture(1, 183, kTransparent, NoticePicture);
    DrawPicture(kSignatureX, kSignatureY, kTransparent, SignaturePicture);
    DrawText(134, 99, "presents", 24, 19, &GlobalFont, 1);
}

// A picture block of the signature's size, or null when the heap has no room.
uint8_t* AllocateWorkPicture() {
    const uint16_t width = PictureWidth(SignaturePicture);
    const uint16_t height = PictureHeight(SignaturePicture);
    uint8_t* work = FarAlloc(uint16_t(width * height + kPictureHeaderSize));
    if (work == nullptr) return nullptr;
    // The header holds width, then height, low byte first: a width of 320 would be stored as 64,
    // 1.
    work[0] = uint8_t(width);
    work[1] = uint8_t(width >> 8);
    work[2] = uint8_t(height);
    work[3] = uint8_t(height >> 8);
    return work;
}

void DrawTurnedSignature(uint8_t* work, uint8_t angle) {
    TiltPicture(PicturePixels(SignaturePicture), work + kPictureHeaderSize,
                PictureWidth(SignaturePicture), PictureHeight(SignaturePicture), angle);
    // Drawn opaque, so the new angle's background covers the previous one and no erasing is
    // needed.
    DrawPicture(kSignatureX, kSignatureY, kOpaque, work);
}

bool TitleInterrupted(uint16_t start) {
    return KeyWaiting() || (MousePresent && MouseClicked) ||
           TicksBetween(start, TickCount()) > kTitleTicks;
}

}  // namespace

void TitleSequence() {
    DrawTitle();
    uint8_t* work = AllocateWorkPicture();
    // A click left over from before the title would otherwise end it at once.
    if (MousePresent) MouseClicked = 0;
    // Taken before the fade, so the fade-in counts towards the time limit.
    const uint16_t start = TickCount();
    uint8_t angle = 0;
    PlaySample(SampleLevelUp);
    FadePalette(BlackPalette, GamePalette, kFadeSteps);
    for (;;) {
        const uint16_t now = TickCount();
        if (now != LastFrameTick) {
            LastFrameTick = now;
            if (work != nullptr) DrawTurnedSignature(work, angle);
            // The angle runs 0, 2, ... 70 and then back to 0.
            angle = uint8_t((angle + kAngleStep) % kFullTurn);
        }
        if (TitleInterrupted(start)) break;
        WaitForInterrupt();
    }
    while (KeyWaiting()) ReadKey();
    MouseClicked = 0;
    FarFree(work);
    FadePalette(GamePalette, BlackPalette, kFadeSteps);
}

void ResetTitleSequence() {
    LastFrameTick = 0;
}
