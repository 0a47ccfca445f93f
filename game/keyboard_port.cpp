// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/keyboard_port.h"

#include "pc/ports.h"

// Sets bit 7, then writes back the value read, so the other bits keep their state.
void AcknowledgeKeyboard() {
    const uint8_t control = PortIn(kKeyboardControlPort);
    PortOut(kKeyboardControlPort, control | 0x80);
    PortOut(kKeyboardControlPort, control);
}
