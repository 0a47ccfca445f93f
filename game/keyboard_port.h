// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard's interrupt vector and the controller's ports, as both keyboard handlers of the
// program use them.
#pragma once

#include <cstdint>

constexpr uint8_t kKeyboardVector = 9;
constexpr uint16_t kKeyboardDataPort = 0x60;
constexpr uint16_t kKeyboardControlPort = 0x61;

// Pulses bit 7 of the keyboard control port: the controller may send the next code.
void AcknowledgeKeyboard();
