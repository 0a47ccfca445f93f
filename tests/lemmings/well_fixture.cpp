// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/lemmings/well_fixture.h"

#include <cstring>

#include "assets/palette.h"
#include "assets/pictures.h"
#include "game/random.h"
#include "gfx/frame_buffer.h"
#include "gfx/video.h"
#include "lemmings/animation_tick.h"

namespace {

// Runs a test's body as a program that starts from a known state: lemmings, animation tick and
// random numbers are reset before graphics mode and the palette are set. RunInWell is the way in,
// and the remaining functions serve such a body by drawing a board, adding lemmings to the shared
// LemmingList and reading or filling the frame buffer.
int BodyProgram(const std::function<void()>& body) {
    ResetLemmings();
    ResetAnimationTick();
    ResetRandom();
    EnterGraphicsMode();
    SetPalette(GamePalette);
    body();
    return 0;
}

bool IsBlack(uint8_t colour) {
    // Two palette entries count as black, so a box may mix both.
    return colour == 0 || colour == 16;
}

}  // namespace

void DrawBoard(const Playfield& board) {
    for (uint8_t r = 0; r < kWellRows; ++r) {
        for (uint8_t c = 0; c < kWellColumns; ++c) {
            const uint8_t cell = board.cells[r * kWellColumns + c];
            // Colours run from 1 to 7 and start again, so column 7 has the colour of column 0.
            if (cell == CellCube) DrawCube(c, r, uint8_t(1 + c % 7));
            if (cell == CellRock)
                DrawPicture(int16_t(kWellLeft + 9 * c), int16_t(8 * r), 1, RockPicture);
        }
    }
}

int RunInWell(const std::function<void()>& body, const std::vector<ScriptEvent>& events,
              uint32_t stopAfterMs) {
    return RunTestProgram([&body] { return BodyProgram(body); }, events, stopAfterMs);
}

Lemming* AddLemming(Playfield& board, uint8_t x, uint8_t y, uint8_t frame) {
    Lemming* lemming = CreateLemming(&board, x, y, LemmingList);
    // On failure the list and the count stay as they were.
    if (!lemming) return nullptr;
    // The new lemming becomes the head of the list, and the count must rise with it.
    LemmingList = lemming;
    ++LemmingCount;
    lemming->frame = frame;
    return lemming;
}

std::vector<Lemming*> ListedLemmings() {
    std::vector<Lemming*> lemmings;
    for (Lemming* lemming = LemmingList; lemming; lemming = lemming->next) {
        lemmings.push_back(lemming);
    }
    return lemmings;
}

bool LemmingShown(int x, int y, uint8_t frame) {
    return PictureShown(x, y, LemmingPictures[frame]);
}

bool BoxBlack(int x, int y) {
    const uint8_t* screen = FrameBuffer();
    for (int r = 0; r < kLemmingHeight; ++r) {
        for (int c = 0; c < kLemmingWidth; ++c) {
            if (!IsBlack(screen[(y + r) * kScreenWidth + x + c])) return false;
        }
    }
    return true;
}

std::vector<uint8_t> ScreenCopy() {
    const uint8_t* screen = FrameBuffer();
    return std::vector<uint8_t>(screen, screen + kScreenWidth * kScreenHeight);
}

void PaintPattern() {
    uint8_t* screen = FrameBuffer();
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // Values run from 32 to 231, so no painted pixel is 0 or 16 and BoxBlack fails until
            // something clears the box.
            screen[y * kScreenWidth + x] = uint8_t(32 + (x * 7 + y * 13) % 200);
        }
    }
}
