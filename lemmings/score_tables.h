// SPDX-License-Identifier: GPL-2.0-or-later
// The best-five tables of the three kinds of game, the check value every score carries,
// and the high-score file that also keeps the menu settings.
#pragma once

#include <cstdint>

#include "game/game_mode.h"

constexpr uint8_t kNameSize = 40;  // a NUL-terminated name of at most 39 characters

// One result row. In the file: 52 bytes, little-endian.
struct ScoreEntry {
    char name[kNameSize];
    int32_t score;
    uint32_t check;  // ScoreCheckValue(score)
    uint16_t killed;
    uint16_t lines;
};

constexpr uint16_t kEntryNameOffset = 0;
constexpr uint16_t kEntryScoreOffset = 40;
constexpr uint16_t kEntryCheckOffset = 44;
constexpr uint16_t kEntryKilledOffset = 48;
constexpr uint16_t kEntryLinesOffset = 50;
constexpr uint16_t kScoreEntrySize = 52;

constexpr uint8_t kTableRows = 5;

// Five rows, best first. An empty row: empty name, score 0 with its check value, no counts.
struct ScoreTable {
    ScoreEntry rows[kTableRows];
};

constexpr uint16_t kScoreTableSize = kScoreEntrySize * kTableRows;

// The settings and the three tables; the file holds exactly this, laid out as below.
struct ScoreFile {
    uint8_t mode;    // the last selected GameMode
    uint8_t level;   // 0..9
    uint8_t height;  // 0..23
    char playerName[kNameSize];
    uint32_t checksum;
    ScoreTable tables[kGameModeCount];  // Kill, Alive, Task
};

constexpr uint16_t kFileModeOffset = 0;
constexpr uint16_t kFileLevelOffset = 1;
constexpr uint16_t kFileHeightOffset = 2;
constexpr uint16_t kFileNameOffset = 3;
constexpr uint16_t kFileChecksumOffset = 43;
constexpr uint16_t kFileTablesOffset = 47;
constexpr uint16_t kScoreFileSize = kFileTablesOffset + kScoreTableSize * kGameModeCount;
static_assert(kScoreFileSize == 827);

constexpr char kScoreFileName[] = "KWADOX2.HST";

// The fixed addends of the check value and the seed and shift modulus of the checksum.
// Files written with other values are discarded as altered.
constexpr uint32_t kCheckAddendA = 0x2F6D1C35u;
constexpr uint32_t kCheckAddendB = 0x5A17E3C9u;
constexpr uint32_t kChecksumSeed = 0x1D4F7A93u;
constexpr uint16_t kChecksumShiftModulus = 11;

uint32_t ScoreCheckValue(int32_t score);
uint32_t ScoreFileChecksum(const uint8_t* bytes, uint16_t count);
// The checksum of a whole file image: over bytes 0..42 and 47..826.
uint32_t FileChecksum(const uint8_t* image);

// The guarded score operations: a row whose check value does not match its score is reset.
int32_t AddToScore(ScoreEntry& entry, int32_t points);
int32_t ReadScore(ScoreEntry& entry);

// The row PlaceResult gives a candidate that beats no row.
constexpr uint8_t kNotPlaced = kTableRows;
// Enters `candidate` into `table` above the first row it beats (signed; equal scores stay
// ahead of it). Returns the row it took, or kNotPlaced.
uint8_t PlaceResult(ScoreTable& table, ScoreEntry& candidate);
void ResetScore(ScoreEntry& entry);

// One row as its 52 bytes, and back (false when the name has no NUL in its 40 bytes; the
// name is ended within them all the same).
void EncodeEntry(const ScoreEntry& entry, uint8_t* bytes);
bool DecodeEntry(const uint8_t* bytes, ScoreEntry& entry);

// Empty tables and the default settings (Kill, level 0, height 0, no name).
void SetDefaultScoreFile(ScoreFile& image);
// The image as the file's 827 bytes, the stored checksum field as it is.
void EncodeScoreFile(const ScoreFile& image, uint8_t* bytes);
// The 827 bytes as an image. Every name is cut at 39 characters. False when the bytes
// cannot be a file of ours: a name without its NUL, or a setting out of range.
bool DecodeScoreFile(const uint8_t* bytes, ScoreFile& image);

// Fills the image from the file, or with the defaults when the file is missing, short or
// fails any of its checks.
void LoadScoreFile(ScoreFile& image);
// Stores the checksum in the image and writes it. The file is replaced whole or not at all;
// when it cannot be, the old file stays and the save is skipped (the DOS tells the player).
void SaveScoreFile(ScoreFile& image);
