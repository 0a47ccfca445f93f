// SPDX-License-Identifier: GPL-2.0-or-later
// The FM synthesizer driver (OPL2 at port 388h).
#pragma once

#include <cstdint>

// Frequency numbers by semitone above C (rows) and sixteenth of a semitone (columns). An
// entry of the next block up is stored as 0xFC00 + its value, so it reads as negative.
extern const int16_t FnumTable[12][16];

// The FM chip's address port; its data port follows it.
constexpr uint16_t kFmPort = 0x388;

bool FmInit(uint16_t port);
bool FmDetect();
void FmWriteReg(uint8_t reg, uint8_t value);
void FmReset();
void FmSetRhythmMode(bool on);
void FmSetWaveformEnable(bool on);
void FmSetBendRange(uint8_t semitones);
void FmSetDepths(bool tremolo, bool vibrato, bool noteSelect);
void FmLoadInstrument(uint8_t voice, const uint16_t* values);  // 28 values
void FmSetVolume(uint8_t voice, uint16_t volume);
void FmBend(uint8_t voice, uint16_t value);
void FmNoteStart(uint8_t voice, uint8_t note);
void FmNoteStop(uint8_t voice);

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetFmDriver();
