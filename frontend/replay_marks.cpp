// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/replay_marks.h"

#include <cstring>

#include "frontend/exit_report.h"
#include "pc/dos.h"

// Packs a game's settings and its result into small byte records for the recorder, and unpacks
// them with checks on size and range. An end record is the mode byte followed by the entry in its
// score-file form, which lets ScoreFileHoldsResult compare it byte for byte with the rows of a
// file.
void MarkGameStart(GameMode mode, uint8_t level, uint8_t height) {
    const uint8_t record[kGameStartRecordSize] = {mode, level, height};
    DosRecorderMark(kMarkGameStart, record, kGameStartRecordSize);
}

void MarkGameEnd(GameMode mode, const ScoreEntry& entry) {
    uint8_t record[kGameEndRecordSize];
    record[0] = mode;
    EncodeEntry(entry, record + 1);
    DosRecorderMark(kMarkGameEnd, record, kGameEndRecordSize);
}

bool DecodeGameStart(const uint8_t* record, size_t size, GameStart* start) {
    if (size != kGameStartRecordSize) return false;
    *start = {record[0], record[1], record[2]};
    // `start` is already filled by now, so after false it holds the rejected values and must not
    // be used.
    return start->mode < kGameModeCount && start->level <= kHighestLevel &&
           start->height <= kHighestStartHeight;
}

bool DecodeGameResult(const uint8_t* record, size_t size, GameResult* result) {
    if (size != kGameEndRecordSize || record[0] >= kGameModeCount) return false;
    result->mode = record[0];
    return DecodeEntry(record + 1, result->entry);
}

uint32_t ReportedCheck(const GameResult& result) {
    return result.entry.check + kReportCheckAddends[result.mode];
}

bool ScoreFileHoldsResult(const uint8_t* bytes, size_t size, const uint8_t* record,
                          size_t recordSize) {
    GameResult result;
    ScoreFile file;
    // The order matters: DecodeScoreFile is given no length, so the size is tested first, and the
    // mode is known to be in range before it picks a table below.
    if (size < kScoreFileSize || !DecodeGameResult(record, recordSize, &result) ||
        !DecodeScoreFile(bytes, file)) {
        return false;
    }
    for (const ScoreEntry& row : file.tables[result.mode].rows) {
        uint8_t rowBytes[kScoreEntrySize];
        EncodeEntry(row, rowBytes);
        if (std::memcmp(rowBytes, record + 1, kScoreEntrySize) == 0) return true;
    }
    return false;
}
