// SPDX-License-Identifier: GPL-2.0-or-later
// Score-file fixtures: table rows and the file's bytes with a valid checksum.
#pragma once

#include <cstdint>
#include <vector>

#include "lemmings/score_tables.h"

// A table row with its check value.
ScoreEntry ScoreRow(const char* name, int32_t score, uint16_t killed = 0, uint16_t lines = 0);

// Fills in the checksum of a score file's bytes.
void SealScoreFile(std::vector<uint8_t>& bytes);
// The bytes of a valid score file holding `image`.
std::vector<uint8_t> SealedScoreFile(const ScoreFile& image);
