// SPDX-License-Identifier: GPL-2.0-or-later
// The report printed on standard output when the player quits: a farewell, and the best
// entry of each table with its score and a check value for the best-players competition.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lemmings/score_tables.h"

// The name column of the report, in characters: bytes of the font's code page, which the host
// shows in its terminal's encoding.
constexpr uint8_t kReportNameColumns = 40;
// The name field FormatReportName writes, with its NUL.
constexpr size_t kReportNameFieldSize = kReportNameColumns + 1;

// Added to a table's stored check value before it is printed, one constant per table.
extern const uint32_t kReportCheckAddends[kGameModeCount];

// The name as the report prints it, padded with spaces to kReportNameColumns characters: its
// bytes as they are, but '?' for each control character (below 20h, and 7Fh), which would
// break the report's lines.
void FormatReportName(const char* name, char* field);

// The whole report for the tables of `file`, written to standard output.
void PrintExitReport(const ScoreFile& file);
