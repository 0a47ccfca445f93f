// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/held_keys.h"

#include "game/keyboard_port.h"
#include "pc/bios.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"

namespace {

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kPausePrefix = 0xE1;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kScanCodes = 0x80;

// Indexed by scan code (the code without its break bit).
volatile uint8_t KeyDown[kScanCodes];
volatile uint8_t KeyMuted[kScanCodes];

InterruptHandler BiosKeyboardVector = nullptr;

struct ShiftKey {
    uint8_t scanCode;
    uint8_t flag;
};
// The right-hand Ctrl and Alt (E0h 1Dh, E0h 38h) count as their plain twins, as for the BIOS.
constexpr ShiftKey kShiftKeys[] = {
    {0x1D, kShiftCtrl}, {0x38, kShiftAlt}, {0x2A, kShiftLeft}, {0x36, kShiftRight}};

}  // namespace

bool NoteKeyboardByte(uint8_t code) {
    if (code == kExtendedPrefix || code == kPausePrefix) return false;
    const uint8_t key = code & uint8_t(~kBreakBit);
    if (code & kBreakBit) {
        KeyDown[key] = 0;
        KeyMuted[key] = 0;
        return false;
    }
    KeyDown[key] = 1;
    return KeyMuted[key] != 0;
}

void IgnoreEarlierKeys() {
    const bool enabled = SaveAndDisableInterrupts();
    for (uint8_t key = 0; key < kScanCodes; ++key) KeyMuted[key] = KeyDown[key];
    RestoreInterrupts(enabled);
    while (KeyWaiting()) ReadKey();
}

void TellBiosTheShiftKeys() {
    const bool enabled = SaveAndDisableInterrupts();
    uint8_t down = 0;
    for (const ShiftKey& key : kShiftKeys) {
        if (KeyDown[key.scanCode]) down = uint8_t(down | key.flag);
    }
    SetShiftKeysDown(down);
    RestoreInterrupts(enabled);
}

// A dropped byte is acknowledged and its interrupt ended here; every other byte is the
// BIOS's, which reads it from the data port again.
void HeldKeyFilter() {
    if (!NoteKeyboardByte(PortIn(kKeyboardDataPort))) {
        BiosKeyboardVector();
        return;
    }
    AcknowledgeKeyboard();
    EndOfInterrupt();
}

void InstallHeldKeyFilter() {
    for (uint8_t key = 0; key < kScanCodes; ++key) {
        KeyDown[key] = 0;
        KeyMuted[key] = 0;
    }
    BiosKeyboardVector = GetVector(kKeyboardVector);
    SetVector(kKeyboardVector, HeldKeyFilter);
}

void RemoveHeldKeyFilter() {
    SetVector(kKeyboardVector, BiosKeyboardVector);
}

void ResetHeldKeys() {
    for (volatile uint8_t& key : KeyDown) key = 0;
    for (volatile uint8_t& key : KeyMuted) key = 0;
    BiosKeyboardVector = nullptr;
}
