// SPDX-License-Identifier: GPL-2.0-or-later
// Keys held from before a wait. The keyboard repeats the make code of a held key, so a key
// held through the end of a game (the drop key at a top-out) would end every wait for a key
// that follows at once. Both keyboard handlers of the program tell every byte from the
// keyboard to this module; a wait that must see only keys pressed after it began mutes the
// keys that are down, and a muted key's repeats count for nothing until it is released.
#pragma once

#include <cstdint>

// Notes one byte from the keyboard (set-1 codes; the E0h prefix changes nothing, so a grey
// key counts as its plain twin). True for a make code of a muted key: the byte is a repeat
// of a key held from before the wait and is to be dropped.
bool NoteKeyboardByte(uint8_t code);

// Begins a wait for a fresh key: the keys typed so far are taken out of the BIOS keyboard
// buffer, and every key down now is muted until it is released.
void IgnoreEarlierKeys();

// Tells the BIOS which of its shift keys (Ctrl, Alt and the two Shifts) are down now. While the
// game's handler holds the keyboard the BIOS sees none of their presses and releases: a Ctrl
// held as a game starts and let go in it would stay down for the BIOS, and turn every letter
// typed on the menu into a control code.
void TellBiosTheShiftKeys();

// The vector-9 handler in front of the BIOS's from start-up to shutdown: it drops the
// repeats of muted keys and hands every other byte on to the BIOS. Installing it starts
// with no key known to be down.
void InstallHeldKeyFilter();
void RemoveHeldKeyFilter();
void HeldKeyFilter();

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetHeldKeys();
