// SPDX-License-Identifier: GPL-2.0-or-later
// What the league learns of one submitted replay: its game's result when the replay proves it,
// or the kind of refusal with each reason. A verifying process hands it to the server as text
// lines (EncodeVerdict, DecodeVerdict).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Refusal : uint8_t {
    kNone,           // verified
    kNotReplay,      // another file, another format, cut short
    kChangedFile,    // a byte changed after recording: its CRC-32 does not match
    kChangedInput,   // the program took a recorded input at another point
    kChangedResult,  // the replay gives another result than the file claims
    kOtherVersion,   // recorded by another version of the program
    kTooLong,        // claims more machine time than the league takes
    kTimedOut,       // its verification took longer than the league allows
    kFailed,         // the verification could not run
};
constexpr int kRefusalCount = 9;

// The refusal's name in the API ("changed-input"), and back; false for an unknown name.
const char* RefusalName(Refusal refusal);
bool RefusalFromName(const std::string& name, Refusal* refusal);

constexpr int kLeagueModeCount = 3;
// "Kill", "Alive", "Task"; the API and the pages' paths use them in lower case.
const char* LeagueModeName(int mode);

struct LeagueGame {
    int mode = 0;      // 0 Kill, 1 Alive, 2 Task
    std::string name;  // UTF-8, control bytes already shown as '?'
    int64_t score = 0;
    uint32_t killed = 0;
    uint32_t lines = 0;
};

struct Verdict {
    Refusal refusal = Refusal::kFailed;
    std::vector<std::string> reasons;  // one line each; empty when verified
    LeagueGame game;                   // when verified
    std::string program;               // the recording program and its version
    uint64_t recorded = 0;             // when it was played, seconds since 1970 (UTC)
};

// One "key value" line a field, each value with '%', control bytes and DEL as %XX.
std::string EncodeVerdict(const Verdict& verdict);
// False for text that is not a whole verdict.
bool DecodeVerdict(const std::string& text, Verdict* verdict);
