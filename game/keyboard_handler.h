// SPDX-License-Identifier: GPL-2.0-or-later
// The game's keyboard interrupt handler and the request flags it sets. During a game the
// keys do not reach the BIOS: each scan code becomes a one-byte flag that the game loop
// and the boss screen read and clear.
#pragma once

#include <cstdint>

#include "game/keyboard_port.h"
#include "pc/cpu.h"

// Ten independent bytes, each written whole by the handler and by the main flow.
struct ControlFlagSet {
    volatile uint8_t QuitRequest;     // Esc when not paused
    volatile uint8_t PauseRequest;    // Backspace toggles it
    volatile uint8_t MoveLeft;        // Left arrow
    volatile uint8_t MoveRight;       // Right arrow
    volatile uint8_t RotateRequest;   // Enter, Up arrow
    volatile uint8_t DropHeld;        // Space, Down arrow while held
    volatile uint8_t RestartRequest;  // Ctrl+Alt+Del
    volatile uint8_t ModifierState;   // bit 0 Ctrl down, bit 1 Alt down
    volatile uint8_t BossRequest;     // Tab
    volatile uint8_t SoundToggle;     // the key left of 1
};

extern ControlFlagSet ControlFlags;

// The request flags by bit, for ClearRequests (ModifierState is the keys' state, not a
// request, and is never cleared).
constexpr uint16_t kRequestQuit = 0x001;
constexpr uint16_t kRequestPause = 0x002;
constexpr uint16_t kRequestMoveLeft = 0x004;
constexpr uint16_t kRequestMoveRight = 0x008;
constexpr uint16_t kRequestRotate = 0x010;
constexpr uint16_t kRequestDrop = 0x020;
constexpr uint16_t kRequestRestart = 0x040;
constexpr uint16_t kRequestBoss = 0x080;
constexpr uint16_t kRequestSound = 0x100;

// Clears the given requests: the main flow's one way of taking them.
void ClearRequests(uint16_t requests);

// The sound key is known by its place, the key left of 1, whatever the keyboard's layout
// prints on it (a grave accent, or a dead key that types nothing).
constexpr uint8_t kSoundKeyScanCode = 0x29;

constexpr uint8_t kModifierCtrl = 0x01;
constexpr uint8_t kModifierAlt = 0x02;

// The vector-9 handler in force before InstallKeyboardHandler.
extern InterruptHandler OldKeyboardVector;

void InstallKeyboardHandler();
void RemoveKeyboardHandler();
// The interrupt service routine on vector 9.
void KeyboardHandler();

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetKeyboardHandler();
