// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/keyboard_handler.h"

#include "game/held_keys.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"

ControlFlagSet ControlFlags = {};
InterruptHandler OldKeyboardVector = nullptr;

void ClearRequests(uint16_t requests) {
    const struct {
        uint16_t bit;
        volatile uint8_t* flag;
    } flags[] = {
        {kRequestQuit, &ControlFlags.QuitRequest},
        {kRequestPause, &ControlFlags.PauseRequest},
        {kRequestMoveLeft, &ControlFlags.MoveLeft},
        {kRequestMoveRight, &ControlFlags.MoveRight},
        {kRequestRotate, &ControlFlags.RotateRequest},
        {kRequestDrop, &ControlFlags.DropHeld},
        {kRequestRestart, &ControlFlags.RestartRequest},
        {kRequestBoss, &ControlFlags.BossRequest},
        {kRequestSound, &ControlFlags.SoundToggle},
    };
    for (const auto& entry : flags) {
        if (requests & entry.bit) *entry.flag = 0;
    }
}

namespace {

void EscMake() {
    if (ControlFlags.PauseRequest) {
        ControlFlags.PauseRequest = 0;
    } else {
        ControlFlags.QuitRequest = 1;
    }
}

void BackspaceMake() {
    ControlFlags.PauseRequest = ControlFlags.PauseRequest ? 0 : 1;
}

void TabMake() {
    ControlFlags.BossRequest = 1;
}

void RotateMake() {
    ControlFlags.RotateRequest = 1;
}

void RotateBreak() {
    ControlFlags.RotateRequest = 0;
}

void CtrlMake() {
    ControlFlags.ModifierState = ControlFlags.ModifierState | kModifierCtrl;
}

void CtrlBreak() {
    ControlFlags.ModifierState = ControlFlags.ModifierState & uint8_t(~kModifierCtrl);
}

void AltMake() {
    ControlFlags.ModifierState = ControlFlags.ModifierState | kModifierAlt;
}

void AltBreak() {
    ControlFlags.ModifierState = ControlFlags.ModifierState & uint8_t(~kModifierAlt);
}

void GraveMake() {
    ControlFlags.SoundToggle = 1;
}

// Space and Down: a press while paused only ends the pause.
void DropMake() {
    if (ControlFlags.PauseRequest) {
        ControlFlags.PauseRequest = 0;
    } else {
        ControlFlags.DropHeld = 1;
    }
}

void DropBreak() {
    ControlFlags.DropHeld = 0;
}

// A press of one arrow while the other's move is pending only cancels that move.
void LeftMake() {
    if (ControlFlags.MoveRight) {
        ControlFlags.MoveRight = 0;
    } else {
        ControlFlags.MoveLeft = 1;
    }
}

void LeftBreak() {
    ControlFlags.MoveLeft = 0;
}

void RightMake() {
    if (ControlFlags.MoveLeft) {
        ControlFlags.MoveLeft = 0;
    } else {
        ControlFlags.MoveRight = 1;
    }
}

void RightBreak() {
    ControlFlags.MoveRight = 0;
}

void DelMake() {
    const uint8_t both = kModifierCtrl | kModifierAlt;
    ControlFlags.RestartRequest = ControlFlags.ModifierState == both ? 1 : 0;
}

struct KeyAction {
    uint8_t scanCode;
    void (*action)();
};

// Set-1 make codes, then break codes (make code + 80h), in the order they are searched.
// The E0h prefix of the grey keys is not in the table, so those keys act like the others.
constexpr KeyAction kKeyTable[] = {
    {0x01, EscMake},    {0x0E, BackspaceMake}, {0x0F, TabMake},
    {0x1C, RotateMake}, {0x1D, CtrlMake},      {kSoundKeyScanCode, GraveMake},
    {0x38, AltMake},    {0x39, DropMake},      {0x48, RotateMake},
    {0x4B, LeftMake},   {0x4D, RightMake},     {0x50, DropMake},
    {0x53, DelMake},    {0x9C, RotateBreak},   {0x9D, CtrlBreak},
    {0xB8, AltBreak},   {0xB9, DropBreak},     {0xC8, RotateBreak},
    {0xCB, LeftBreak},  {0xCD, RightBreak},    {0xD0, DropBreak},
};

void ApplyScanCode(uint8_t scanCode) {
    for (const KeyAction& key : kKeyTable) {
        if (key.scanCode == scanCode) {
            key.action();
            return;
        }
    }
}

}  // namespace

// Runs with interrupts disabled, as every interrupt is entered; it does not chain, so the
// BIOS never sees the key, and it ends the interrupt itself. The repeats of a key muted by a
// wait (a briefing) change no flag.
void KeyboardHandler() {
    const uint8_t code = PortIn(kKeyboardDataPort);
    if (!NoteKeyboardByte(code)) ApplyScanCode(code);
    AcknowledgeKeyboard();
    EndOfInterrupt();
}

void InstallKeyboardHandler() {
    OldKeyboardVector = GetVector(kKeyboardVector);
    SetVector(kKeyboardVector, KeyboardHandler);
}

// The BIOS gets the keyboard back with the shift keys as they are now, whatever was pressed
// or let go while the handler had it.
void RemoveKeyboardHandler() {
    SetVector(kKeyboardVector, OldKeyboardVector);
    TellBiosTheShiftKeys();
}

void ResetKeyboardHandler() {
    ControlFlags = {};
    OldKeyboardVector = nullptr;
}
