// SPDX-License-Identifier: GPL-2.0-or-later
// The PC BIOS services the program calls (interrupts 10h, 16h and 1Ah, the reset entry).
#pragma once

#include <cstdint>

// Interrupt 10h.
struct DisplayCombination {
    uint8_t al;           // 1Ah when the call is supported
    uint8_t active_code;  // BL: 8 = VGA with colour display; 0 = none
};
DisplayCombination VideoGetDisplayCombination();  // AX = 1A00h
uint8_t VideoGetMode();                           // AH = 0Fh, the mode in AL
void VideoSetMode(uint8_t mode);                  // AH = 00h; 13h and 3 are supported

// AH = 0Eh: writes a character at the cursor of the text page (CR, LF, BS and BEL are
// controls; the page scrolls at its end). Nothing is drawn in the graphics mode.
void BiosWriteTeletype(char character);

// Interrupt 16h. A key is (scan code << 8) | character; keys without a character have
// character 0. BiosKeyAvailable removes nothing; BiosReadKey waits for a key.
bool BiosKeyAvailable();  // AH = 01h
uint16_t BiosReadKey();   // AH = 00h

// The shift keys' bits of the keyboard flags at 0040:0017, which the BIOS's interrupt 9 keeps.
constexpr uint8_t kShiftRight = 0x01;
constexpr uint8_t kShiftLeft = 0x02;
constexpr uint8_t kShiftCtrl = 0x04;
constexpr uint8_t kShiftAlt = 0x08;
// Writes those four bits, as a program does that has had the keyboard to itself and so kept
// the presses and releases of the shift keys from the BIOS; the other bits stay.
void BiosSetShiftKeys(uint8_t keys);

// Interrupt 1Ah: seconds since midnight of the real-time clock, read at the call; and
// (AH = 00h) the BIOS tick count at 0040:006Ch, about 18.2 a second.
uint32_t BiosTimeOfDaySeconds();
uint32_t BiosTickCount();

// Interrupt 15h, AH = 86h: returns after the given time, serving interrupts meanwhile. The
// BIOS counts microseconds; this one takes milliseconds.
void BiosWait(uint16_t milliseconds);

// The processor's reset entry F000:FFF0. On this machine it ends the program at once with
// exit status `kResetExitStatus`; nothing after it runs.
constexpr int kResetExitStatus = 3;
[[noreturn]] void JumpToResetEntry();
