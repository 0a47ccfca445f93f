// SPDX-License-Identifier: GPL-2.0-or-later
// Measurements of rendered sound: levels, silences, and whether a voice sounds at the pitch
// its notes were written at.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/assets/song_events.h"

double ToDb(double amplitude);  // full scale = 1.0
double Peak(const std::vector<int16_t>& samples);
int ClippedSamples(const std::vector<int16_t>& samples);
double Rms(const std::vector<int16_t>& samples);

// Longest run, in seconds, of 10 ms windows whose level stays below threshold_db.
double LongestSilence(const std::vector<int16_t>& samples, int rate, double threshold_db);

// Level (RMS) of a voice rendered alone, over the time its notes are held.
double ActiveRms(const std::vector<int16_t>& samples, int rate, const std::vector<NoteSpan>& notes,
                 int channel);

// The share of a voice's notes (held 0.1 s or more) whose fundamental is strong, and the share
// in which a partial below the fundamental (half of it) is strong instead: a wrong octave.
struct PitchReport {
    int notes = 0;
    double fundamental_present = 0.0;
    double below_fundamental = 0.0;
};
PitchReport CheckPitch(const std::vector<int16_t>& samples, int rate,
                       const std::vector<NoteSpan>& notes, int channel);
