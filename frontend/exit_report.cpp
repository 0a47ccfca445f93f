// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/exit_report.h"

#include <cstdio>
#include <cstring>

#include "pc/dos.h"

// Prints the farewell, one result line per table and the closing text, in that order. Each table's
// first row supplies the name, which FormatReportName turns into a fixed-width field, and the
// check value, to which the table's addend is added. Addends and labels are indexed like the
// tables, so all three must keep the same order.
const uint32_t kReportCheckAddends[kGameModeCount] = {0x4B1D9E27u, 0x93C5A06Bu, 0x2E7F4C19u};

namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
constexpr char kUnprintable = '?';

const char* const kReportLabels[kGameModeCount] = {"Kill  : ", "Alive : ", "Tasks : "};

const char* const kReportHead[] = {
    "Thank you for playing KWADOX2... :-)\n\n",
    "If you're registered user for competition Best KWADOX Players and you want\n",
    "to take part with your current scores, please  write down following values :\n\n",
};
const char* const kReportTail[] = {
    "What you have to do with it is described in documentation file, if you don't\n",
    "have this file, try to get it and register yourself ....\n",
    "Actual version of best players table can be found on WWW on address\n",
    "<Secret address>. If you'll have some troubles finding table\n",
    "you can try to contact me at E-Mail address\n\n",
    // The prompt follows the address on the same line.
    "                       kwadox2-players@example.org",
};

void Write(const char* text) {
    DosWriteStdout(text, std::strlen(text));
}

}  // namespace

void FormatReportName(const char* name, char* field) {
    uint8_t columns = 0;
    for (; columns < kNameSize - 1 && name[columns] != '\0'; ++columns) {
        const uint8_t code = uint8_t(name[columns]);
        // Unsigned, so that font codes from 80h up pass unchanged; as signed chars they would
        // compare below 20h and become '?'.
        field[columns] = code < kFirstPrintable || code == kDelete ? kUnprintable : char(code);
    }
    // Goes on from the column where the name ended, so an empty name gives 40 spaces.
    for (; columns < kReportNameColumns; ++columns) field[columns] = ' ';
    field[columns] = '\0';
}

void PrintExitReport(const ScoreFile& file) {
    for (const char* line : kReportHead) Write(line);
    for (uint8_t t = 0; t < kGameModeCount; ++t) {
        const ScoreEntry& best = file.tables[t].rows[0];
        char name[kReportNameFieldSize];
        FormatReportName(best.name, name);
        // Besides the name: label 8, score up to 11, text before the check value 8, hex digits 8,
        // ending 3, so 38 of the 48.
        char line[kReportNameFieldSize + 48];
        std::snprintf(line, sizeof line, "%s%s%10ld   (CRC %8lX)\n\n", kReportLabels[t], name,
                      long{best.score},
                      static_cast<unsigned long>(best.check + kReportCheckAddends[t]));
        Write(line);
    }
    for (const char* line : kReportTail) Write(line);
}
