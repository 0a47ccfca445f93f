// SPDX-License-Identifier: GPL-2.0-or-later
// The MIDI sequencer playing the built-in song through the FM driver.
#pragma once

#include <cstdint>

extern uint16_t MusicOn;

void MusicInstallTimer();
void MusicSetLoop(uint8_t flag);
bool MusicStart(const uint8_t* song);
void MusicRemoveTimer();
void SetMusicEnabled(uint16_t on);
uint16_t SequencerTick();

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetMusic();
