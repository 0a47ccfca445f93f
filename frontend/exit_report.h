// The report printed on standard output when the player quits: a farewell, and the best
// entry of each table with its score and a check value for the best-players competition.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lemmings/score_tables.h"

// The name column of the report, in characters.
constexpr uint8_t kReportNameColumns = 40;
// The longest name field FormatReportName writes, with its NUL: every character may take
// two bytes in UTF-8.
constexpr size_t kReportNameFieldSize = 2 * kReportNameColumns + 1;

// Added to a table's stored check value before it is printed, one constant per table.
extern const uint32_t ReportCheckAddends[kGameModeCount];

// Whether the terminal takes UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is set and
// not empty names a UTF-8 code set.
bool TerminalIsUtf8();

// The name as the report prints it, padded with spaces to kReportNameColumns characters:
// printable ASCII as it is, the font's Czech letters in UTF-8 when `utf8`, and '?' for every
// other byte (control characters, escape sequences, letters the terminal cannot show).
void FormatReportName(const char* name, bool utf8, char* field);

// The whole report for the tables of `file`, written to standard output.
void PrintExitReport(const ScoreFile& file);
