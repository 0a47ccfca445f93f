// SPDX-License-Identifier: GPL-2.0-or-later
// sdl_key_echo: a small program for the SDL input test. It shows a picture in mode 13h with
// the mouse pointer, and prints what reaches the machine: every byte of the keyboard
// controller ("raw E0", "raw 4B"), every BIOS key ("key 4B00"), every watched mouse press
// ("click X Y", driver coordinates). Esc ends it with status 0.
#include <cstdint>
#include <cstdio>

#include "hosts/sdl/sdl_program.h"
#include "pc/bios.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"

namespace {

constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kEscCharacter = 0x1B;
constexpr uint16_t kLeftOrRightPressed = 0x0A;
constexpr int kLogSize = 64;

InterruptHandler g_bios_keyboard = nullptr;
volatile uint8_t g_raw[kLogSize];
volatile int g_raw_count = 0;
volatile bool g_clicked = false;
volatile uint16_t g_click_x = 0;
volatile uint16_t g_click_y = 0;

// Notes the byte the keyboard controller offers, then lets the BIOS handle it.
void RecordKeyboardByte() {
    if (g_raw_count < kLogSize) {
        g_raw[g_raw_count] = PortIn(0x60);
        g_raw_count = g_raw_count + 1;
    }
    g_bios_keyboard();
}

void RecordClick(uint16_t, uint16_t, uint16_t x, uint16_t y) {
    g_click_x = x;
    g_click_y = y;
    g_clicked = true;
}

void DrawStripes() {
    uint8_t* screen = PhysicalPointer(kFrameBufferAddress);
    for (int i = 0; i < 64000; ++i) screen[i] = static_cast<uint8_t>(32 + (i % 320) / 20);
}

void PrintRawBytes() {
    DisableInterrupts();
    const int count = g_raw_count;
    uint8_t bytes[kLogSize];
    for (int i = 0; i < count; ++i) bytes[i] = g_raw[i];
    g_raw_count = 0;
    EnableInterrupts();
    for (int i = 0; i < count; ++i) std::printf("raw %02X\n", bytes[i]);
}

int EchoProgram() {
    VideoSetMode(kGraphicsMode);
    DrawStripes();
    uint16_t buttons = 0;
    MouseReset(&buttons);
    MouseSetEventHandler(kLeftOrRightPressed, RecordClick);
    MouseShowPointer();
    g_bios_keyboard = GetVector(9);
    SetVector(9, RecordKeyboardByte);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        WaitForInterrupt();
        PrintRawBytes();
        if (g_clicked) {
            g_clicked = false;
            std::printf("click %u %u\n", g_click_x, g_click_y);
        }
        while (BiosKeyAvailable()) {
            const uint16_t key = BiosReadKey();
            std::printf("key %04X\n", key);
            if ((key & 0xFF) == kEscCharacter) {
                std::fflush(stdout);
                SetVector(9, g_bios_keyboard);
                return 0;
            }
        }
        std::fflush(stdout);
    }
}

}  // namespace

int main() {
    return RunSdlProgram(EchoProgram);
}
