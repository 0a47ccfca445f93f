// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA: the frame buffer at A0000h and the text page at B8000h (plain memory), the DAC
// colour registers at 3C7h-3C9h (6-bit components, auto-incrementing index) and the input
// status port 3DAh with the vertical retrace at 70 Hz taken from machine time. Both edges of
// the retrace are device events, so a program waiting for the retrace sleeps until an edge.
//
// The display for hosts: on the CPU thread TakeDisplaySnapshot copies the machine's memory
// directly. Other threads (the SDL host's renderer) get the snapshot the CPU thread last
// published; asking for one requests the next, which the CPU thread publishes at the start
// of the next retrace and then tells the host (display_changed). So the renderer never reads
// memory that the program is writing, frames are whole, and publishing costs nothing while
// no host thread looks. A frame the same as the one published last is not published: the
// request waits for a frame that differs, so a picture that stands still costs the host
// nothing.
#include "pc/private/vga.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "pc/host_api/host_io.h"
#include "pc/memory.h"
#include "pc/private/devices.h"
#include "pc/private/machine_internal.h"
#include "pc/private/mouse_state.h"

namespace {

constexpr int kColourCount = 256;
constexpr int kPaletteBytes = kColourCount * 3;
constexpr uint8_t kComponentMask = 0x3F;
constexpr MachineTime kFramesPerSecond = 70;
// The vertical sync pulse: 2 of the 449 lines of a 70 Hz frame, about 64 us.
constexpr MachineTime kRetraceClocks = kPitClock * 2 / (kFramesPerSecond * 449);
constexpr uint8_t kStatusRetrace = 0x08;
constexpr uint8_t kStatusBlank = 0x01;
constexpr uint32_t kVideoModeAddress = 0x449;
constexpr uint32_t kCursorAddress = 0x450;
constexpr uint8_t kGraphicsMode = 0x13;

// The VGA BIOS's 256-colour defaults: 16 EGA colours, 16 greys, nine rings of 24 hues, and
// eight black registers (6-bit red, green, blue).
constexpr uint8_t kDefaultPalette[kPaletteBytes] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
    0,  0,  0,  5,  5,  5,  8,  8,  8,  11, 11, 11, 14, 14, 14, 17, 17, 17, 20, 20, 20, 24, 24, 24,
    28, 28, 28, 32, 32, 32, 36, 36, 36, 40, 40, 40, 45, 45, 45, 50, 50, 50, 56, 56, 56, 63, 63, 63,
    0,  0,  63, 16, 0,  63, 31, 0,  63, 47, 0,  63, 63, 0,  63, 63, 0,  47, 63, 0,  31, 63, 0,  16,
    63, 0,  0,  63, 16, 0,  63, 31, 0,  63, 47, 0,  63, 63, 0,  47, 63, 0,  31, 63, 0,  16, 63, 0,
    0,  63, 0,  0,  63, 16, 0,  63, 31, 0,  63, 47, 0,  63, 63, 0,  47, 63, 0,  31, 63, 0,  16, 63,
    31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31, 63, 63, 31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39,
    63, 31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39, 63, 31,
    31, 63, 31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39, 63,
    45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45, 63, 63, 45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49,
    63, 45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49, 63, 45,
    45, 63, 45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49, 63,
    0,  0,  28, 7,  0,  28, 14, 0,  28, 21, 0,  28, 28, 0,  28, 28, 0,  21, 28, 0,  14, 28, 0,  7,
    28, 0,  0,  28, 7,  0,  28, 14, 0,  28, 21, 0,  28, 28, 0,  21, 28, 0,  14, 28, 0,  7,  28, 0,
    0,  28, 0,  0,  28, 7,  0,  28, 14, 0,  28, 21, 0,  28, 28, 0,  21, 28, 0,  14, 28, 0,  7,  28,
    14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14, 28, 28, 14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17,
    28, 14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17, 28, 14,
    14, 28, 14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17, 28,
    20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20, 28, 28, 20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22,
    28, 20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22, 28, 20,
    20, 28, 20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22, 28,
    0,  0,  16, 4,  0,  16, 8,  0,  16, 12, 0,  16, 16, 0,  16, 16, 0,  12, 16, 0,  8,  16, 0,  4,
    16, 0,  0,  16, 4,  0,  16, 8,  0,  16, 12, 0,  16, 16, 0,  12, 16, 0,  8,  16, 0,  4,  16, 0,
    0,  16, 0,  0,  16, 4,  0,  16, 8,  0,  16, 12, 0,  16, 16, 0,  12, 16, 0,  8,  16, 0,  4,  16,
    8,  8,  16, 10, 8,  16, 12, 8,  16, 14, 8,  16, 16, 8,  16, 16, 8,  14, 16, 8,  12, 16, 8,  10,
    16, 8,  8,  16, 10, 8,  16, 12, 8,  16, 14, 8,  16, 16, 8,  14, 16, 8,  12, 16, 8,  10, 16, 8,
    8,  16, 8,  8,  16, 10, 8,  16, 12, 8,  16, 14, 8,  16, 16, 8,  14, 16, 8,  12, 16, 8,  10, 16,
    11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11, 16, 16, 11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12,
    16, 11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12, 16, 11,
    11, 16, 11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12, 16,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
};

uint8_t g_dac[kPaletteBytes];
uint8_t g_write_index = 0;
uint8_t g_write_component = 0;
uint8_t g_read_index = 0;
uint8_t g_read_component = 0;
bool g_dac_reading = false;
MachineTime g_last_frame = 0;

std::mutex g_published_mutex;
DisplaySnapshot g_published;
bool g_published_valid = false;  // under g_published_mutex
DisplaySnapshot g_candidate;     // CPU thread: the frame that may be published
std::atomic<bool> g_publish_requested{false};

MachineTime FrameStart(MachineTime frame) {
    return frame * kPitClock / kFramesPerSecond;
}

MachineTime FrameAt(MachineTime time) {
    MachineTime frame = time * kFramesPerSecond / kPitClock;
    if (FrameStart(frame + 1) <= time) {
        ++frame;
    }
    return frame;
}

bool InRetrace(MachineTime time) {
    return time - FrameStart(FrameAt(time)) < kRetraceClocks;
}

void FillSnapshot(DisplaySnapshot* snapshot) {
    const uint8_t mode = *PhysicalPointer(kVideoModeAddress);
    snapshot->mode = mode == kGraphicsMode ? DisplayMode::kGraphics : DisplayMode::kText;
    std::memcpy(snapshot->pixels, PhysicalPointer(kFrameBufferAddress), sizeof snapshot->pixels);
    std::memcpy(snapshot->text, PhysicalPointer(kTextPageAddress), sizeof snapshot->text);
    std::memcpy(snapshot->palette, g_dac, sizeof snapshot->palette);
    FillPointerSnapshot(snapshot);
    snapshot->cursor_column = *PhysicalPointer(kCursorAddress);
    snapshot->cursor_row = *PhysicalPointer(kCursorAddress + 1);
}

bool SameArray(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

bool SameSnapshot(const DisplaySnapshot& a, const DisplaySnapshot& b) {
    return a.mode == b.mode && SameArray(a.pixels, b.pixels, sizeof a.pixels) &&
           SameArray(a.text, b.text, sizeof a.text) &&
           SameArray(a.palette, b.palette, sizeof a.palette) &&
           a.pointer_visible == b.pointer_visible && a.pointer_x == b.pointer_x &&
           a.pointer_y == b.pointer_y && a.pointer_hot_x == b.pointer_hot_x &&
           a.pointer_hot_y == b.pointer_hot_y &&
           SameArray(a.pointer_masks, b.pointer_masks, sizeof a.pointer_masks) &&
           a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row;
}

// Publishes the display when a host thread asked for a frame and it differs from the one
// published last; true if it did.
bool PublishChangedFrame() {
    if (!g_publish_requested.load()) return false;
    FillSnapshot(&g_candidate);
    std::lock_guard<std::mutex> lock(g_published_mutex);
    if (g_published_valid && SameSnapshot(g_candidate, g_published)) return false;
    g_publish_requested.store(false);
    g_published = g_candidate;
    g_published_valid = true;
    return true;
}

// At the start of a retrace (or when a host publishes at once): the frame a host thread
// asked for.
void PublishIfRequested() {
    if (!PublishChangedFrame()) {
        return;
    }
    const Host* host = CurrentHost();
    if (host && host->display_changed) {
        host->display_changed();
    }
}

uint8_t ReadPort(uint16_t port) {
    switch (port) {
        case 0x3C6:
            return 0xFF;
        case 0x3C7:
            return g_dac_reading ? 0x03 : 0x00;
        case 0x3C8:
            return g_write_index;
        case 0x3C9: {
            uint8_t value = g_dac[g_read_index * 3 + g_read_component];
            if (++g_read_component == 3) {
                g_read_component = 0;
                ++g_read_index;
            }
            return value;
        }
        case 0x3DA:
            return InRetrace(Now()) ? kStatusRetrace | kStatusBlank : 0;
        default:
            return 0xFF;
    }
}

void WritePort(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C7:
            g_read_index = value;
            g_read_component = 0;
            g_dac_reading = true;
            break;
        case 0x3C8:
            g_write_index = value;
            g_write_component = 0;
            g_dac_reading = false;
            break;
        case 0x3C9:
            g_dac[g_write_index * 3 + g_write_component] = value & kComponentMask;
            if (++g_write_component == 3) {
                g_write_component = 0;
                ++g_write_index;
            }
            break;
        default:
            break;
    }
}

void Reset() {
    VgaLoadDefaultPalette();
    g_write_index = 0;
    g_write_component = 0;
    g_read_index = 0;
    g_read_component = 0;
    g_dac_reading = false;
    g_last_frame = FrameAt(Now());
    MapPorts(0x3C6, 0x3C9, ReadPort, WritePort);
    MapPorts(0x3DA, 0x3DA, ReadPort, WritePort);
}

void Advance(MachineTime now) {
    MachineTime frame = FrameAt(now);
    if (frame != g_last_frame) {
        g_last_frame = frame;
        PublishIfRequested();
    }
}

MachineTime NextEvent() {
    MachineTime now = Now();
    MachineTime start = FrameStart(FrameAt(now));
    if (now < start + kRetraceClocks) {
        return start + kRetraceClocks;
    }
    return FrameStart(FrameAt(now) + 1);
}

}  // namespace

extern const Device VgaDevice = {"vga", Reset, Advance, NextEvent};

void VgaLoadDefaultPalette() {
    std::memcpy(g_dac, kDefaultPalette, sizeof g_dac);
}

void VgaPublishSnapshot() {
    std::lock_guard<std::mutex> lock(g_published_mutex);
    FillSnapshot(&g_published);
    g_published_valid = true;
}

void PublishDisplayNow() {
    PublishIfRequested();
}

void DisplayChanged() {
    g_publish_requested.store(true);
}

void TakeDisplaySnapshot(DisplaySnapshot* snapshot) {
    if (OnCpuThread()) {
        FillSnapshot(snapshot);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_published_mutex);
        *snapshot = g_published;
    }
    g_publish_requested.store(true);
}
