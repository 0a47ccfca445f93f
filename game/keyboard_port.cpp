#include "game/keyboard_port.h"

#include "pc/ports.h"

void AcknowledgeKeyboard() {
    const uint8_t control = PortIn(kKeyboardControlPort);
    PortOut(kKeyboardControlPort, control | 0x80);
    PortOut(kKeyboardControlPort, control);
}
