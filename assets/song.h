// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in song: a standard MIDI file with FM instrument meta events.
#pragma once

#include <cstdint>

extern const uint8_t MidiSong[];
extern const uint32_t MidiSongSize;
