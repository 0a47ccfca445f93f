// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS, BIOS and interrupt-controller services the game leans on, over the virtual PC.
#include "runtime/dos_bios.h"

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/memory.h"
#include "pc/ports.h"

namespace {
// Gives the game its vectors, keys, ticks, delays and far memory by forwarding to the virtual PC,
// with arithmetic of its own only for tick differences and far blocks.
constexpr uint32_t kParagraphBytes = 16;
constexpr uint32_t kMaxParagraphs = 0xFFFF;
}  // namespace

InterruptHandler GetVector(uint8_t vector) {
    return DosGetVector(vector);
}

void SetVector(uint8_t vector, InterruptHandler handler) {
    DosSetVector(vector, handler);
}

void EndOfInterrupt() {
    PortOut(0x20, 0x20);
}

uint16_t TickCount() {
    return static_cast<uint16_t>(BiosTickCount());
}

uint16_t TicksBetween(uint16_t then, uint16_t now) {
    // The subtraction wraps at 16 bits, so a count that rolls over between the readings still
    // works: then FFFEh and now 3 give 5.
    int16_t difference = static_cast<int16_t>(static_cast<uint16_t>(now - then));
    return static_cast<uint16_t>(difference < 0 ? -difference : difference);
}

bool KeyWaiting() {
    return DosInputStatus();
}

uint8_t ReadKey() {
    return DosReadCharacter();
}

uint16_t ReadKeyWithScanCode() {
    return BiosReadKey();
}

void SetShiftKeysDown(uint8_t keys) {
    BiosSetShiftKeys(keys);
}

void DelayMs(uint16_t milliseconds) {
    BiosWait(milliseconds);
}

uint8_t* FarAlloc(uint32_t bytes) {
    uint32_t paragraphs = (bytes + kParagraphBytes - 1) / kParagraphBytes;
    // A request for 0 bytes still takes one paragraph, so that null is left to mean failure.
    if (paragraphs == 0) {
        paragraphs = 1;
    }
    if (paragraphs > kMaxParagraphs) {
        return nullptr;
    }
    uint16_t segment = DosAllocate(static_cast<uint16_t>(paragraphs));
    if (!segment) {
        return nullptr;
    }
    // The bytes that round the block up to whole paragraphs are not the caller's.
    uint32_t address = uint32_t{segment} * kParagraphBytes;
    // 20 bytes take 2 paragraphs: all 32 bytes are closed, then the first 20 opened. The other
    // order would close the caller's bytes too.
    MarkMemoryUnusable(address, paragraphs * kParagraphBytes);
    MarkMemoryUsable(address, bytes);
    return FarPointer(segment, 0);
}

void FarFree(uint8_t* block) {
    // The block must be the pointer FarAlloc gave: its offset of 0 makes the division return the
    // exact segment.
    if (block) {
        DosFree(static_cast<uint16_t>(PhysicalAddress(block) / kParagraphBytes));
    }
}
