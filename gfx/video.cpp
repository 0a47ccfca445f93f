// SPDX-License-Identifier: GPL-2.0-or-later
// Video modes through the video BIOS, and the palette fade every screen change uses.
#include "gfx/video.h"

#include "gfx/frame_buffer.h"
#include "pc/bios.h"

uint8_t SavedVideoMode = 0;
uint8_t BlackPalette[768];

namespace {

constexpr uint8_t kDisplayCombinationSupported = 0x1A;
constexpr uint8_t kFirstVgaDisplayCode = 7;
constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kColourTextMode = 3;
constexpr int kPaletteSize = 768;

}  // namespace

bool HasVga() {
    DisplayCombination combination = VideoGetDisplayCombination();
    return combination.al == kDisplayCombinationSupported &&
           combination.active_code >= kFirstVgaDisplayCode;
}

void EnterGraphicsMode() {
    SavedVideoMode = VideoGetMode();
    VideoSetMode(kGraphicsMode);
}

void LeaveGraphicsMode() {
    VideoSetMode(SavedVideoMode);
}

void EnterTextMode() {
    VideoSetMode(kColourTextMode);
}

void FadePalette(const uint8_t* from, const uint8_t* to, uint8_t steps) {
    uint8_t working[kPaletteSize];
    for (int j = 0; j < kPaletteSize; ++j) working[j] = from[j];
    for (int step = 0; step < steps; ++step) {
        // Each component moves towards 0 by t + 2 bits, t its byte of the target.
        for (int j = 0; j < kPaletteSize; ++j) {
            int shift = to[j] + 2;
            working[j] = shift >= 8 ? 0 : uint8_t(working[j] >> shift);
        }
        WaitRetrace();
        SetPalette(working);
    }
    SetPalette(to);
}

void ResetVideo() {
    SavedVideoMode = 0;
    for (uint8_t& component : BlackPalette) component = 0;
}
