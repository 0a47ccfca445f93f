// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2-sim's replay commands: proving a replay's result on the virtual clock, and turning a
// replay into a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/replay_marks.h"
#include "hosts/replay/replay.h"

constexpr int kReplayVerified = 0;
constexpr int kReplayMismatch = 1;
constexpr int kReplayUnreadable = 2;

// A replay file's bytes for --verify and --replay-to-script: kReplayVerified when they are a
// replay (for --verify its run decides: one whose CRC-32 does not match never verifies).
// Otherwise the status, with the reason in *reason: kReplayMismatch for a recorded file with
// a byte changed, even when the change left it unreadable; kReplayUnreadable for a file cut
// short or no replay.
int ReadReplayBytes(const std::vector<uint8_t>& bytes, Replay* replay, std::string* reason);

// What replaying a file proved: whether it gives the result it claims, the game's result as
// the replay gave it, and each reason when it does not.
struct ReplayProof {
    bool verified = false;
    std::string error;  // the run could not be set up; nothing else is filled
    bool has_result = false;
    GameResult result = {};
    bool input_changed = false;  // the program took a recorded input at another point
    std::vector<std::string> reasons;
};

// Replays `replay` on the headless machine, from a fresh load of the program.
ReplayProof ProveReplay(const Replay& replay);

// A score entry's name as a terminal shows it: the code page's letters in UTF-8 when `utf8`,
// '?' for control bytes and for what the terminal cannot show; trailing spaces dropped.
std::string PrintedName(const ScoreEntry& entry, bool utf8);

// Replays `replay` and prints its game's score entry (name, score, killed, lines) and check
// value to `out`, then whether the result is the one the file claims, and each reason when it
// is not. Returns kReplayVerified or kReplayMismatch.
// A replay recorded by another program than `version` does not verify: another version may
// play the same input otherwise.
int VerifyReplay(const Replay& replay, const std::string& version, FILE* out);

// Text from a replay file as one printed line: every byte but printable ASCII shows as '?', so
// that a hostile file can neither add lines to an exported script nor send the terminal its
// escape codes.
std::string PrintableLine(const std::string& text);

// The replay as a kwadox2-sim script, written to `out`. Notes what a script cannot say (input
// that came while the program computed, settings scripts do not have) in its comments.
void WriteReplayScript(const Replay& replay, FILE* out);
