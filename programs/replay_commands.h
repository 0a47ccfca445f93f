// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2-sim's replay commands: proving a replay's result on the virtual clock, and turning a
// replay into a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "hosts/replay/replay.h"

constexpr int kReplayVerified = 0;
constexpr int kReplayMismatch = 1;
constexpr int kReplayUnreadable = 2;

// Replays `replay` and prints its game's score entry (name, score, killed, lines) and check
// value to `out`, then whether the result is the one the file claims, and each reason when it
// is not. Returns kReplayVerified or kReplayMismatch.
int VerifyReplay(const Replay& replay, FILE* out);

// Text from a replay file as one printed line: control bytes show as '?', so that a hostile file
// can neither add lines to an exported script nor send the terminal its escape codes.
std::string PrintableLine(const std::string& text);

// The replay as a kwadox2-sim script, written to `out`. Notes what a script cannot say (input
// that came while the program computed, settings scripts do not have) in its comments.
void WriteReplayScript(const Replay& replay, FILE* out);
