// SPDX-License-Identifier: GPL-2.0-or-later
// What a host reads from and feeds into the virtual PC. These calls are safe from any host
// thread (the SDL host's main and audio threads); everything else of the virtual PC belongs
// to the CPU thread.
#pragma once

#include <cstdint>

#include "pc/host_api/machine.h"

// --- Display -------------------------------------------------------------------------

enum class DisplayMode : uint8_t { kText = 3, kGraphics = 0x13 };

struct DisplaySnapshot {
    DisplayMode mode;
    uint8_t pixels[64000];         // mode 13h frame buffer
    uint8_t text[4000];            // mode 3 page: 80 x 25 cells of (character, attribute)
    uint8_t palette[768];          // DAC registers, 6-bit components
    bool pointer_visible;          // the mouse driver's shows outnumber its hides
    int16_t pointer_x, pointer_y;  // screen pixels (0..319, 0..199)
    int16_t pointer_hot_x, pointer_hot_y;
    uint16_t pointer_masks[32];         // screen mask then cursor mask, bit 15 leftmost
    uint8_t cursor_column, cursor_row;  // text-mode cursor
};

// Copies what the display shows. On the CPU thread (the headless host, tests) it is the
// machine's memory now. On any other thread it is the copy the CPU thread published at the
// start of a retrace; each call asks for the next one, which comes with the host's
// display_changed at the next retrace (at most 70 a second, nothing while nobody asks).
void TakeDisplaySnapshot(DisplaySnapshot* snapshot);

// On the CPU thread, while the program waits: publishes the display as it is now when a host
// thread has asked for it, as the next retrace would (display_changed follows).
void PublishDisplayNow();

// --- Input ---------------------------------------------------------------------------

// A key from the host as set-1 scan codes: `scan_code` is the make code (below 80h);
// `extended` sends the E0h prefix first (grey keys). `character` is the character the
// host's text input gave for this key press, already in the font's code page, or 0.
void PostKey(uint8_t scan_code, bool extended, bool pressed, uint8_t character);
// Releases every key the machine believes held (the window lost focus).
void ReleaseAllKeys();
// Pointer motion in screen pixels, and a button change (0 left, 1 right).
void PostPointerMotion(int x, int y);
void PostPointerButton(int button, bool pressed);
// The player closed the window: the program is asked to end through its normal shutdown.
void PostQuit();

// --- Audio ---------------------------------------------------------------------------

constexpr int kAudioRate = 44100;

// Renders the next `frames` frames of 16-bit interleaved stereo: the FM chip and the sound
// card's samples, mixed, with every device event applied at its exact timestamp. Called by
// the host's audio thread (SDL) or in step with the virtual clock (headless).
void RenderAudio(int16_t* stereo, int frames);
