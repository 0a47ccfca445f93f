#include "frontend/exit_report.h"

#include <cstdio>
#include <cstring>

#include "platform/pc/dos.h"

const uint32_t ReportCheckAddends[kGameModeCount] = {0x4B1D9E27u, 0x93C5A06Bu, 0x2E7F4C19u};

namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastPrintable = 0x7E;
constexpr char kUnprintable = '?';

// The letters of the font's code page (Kamenický) from 80h on, as Unicode code points.
constexpr uint8_t kFirstLetterCode = 0x80;
constexpr uint16_t kCodePageLetters[] = {
    0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D, 0x011B, 0x011A, 0x0139,
    0x00CD, 0x013E, 0x013A, 0x00C4, 0x00C1, 0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3,
    0x016F, 0x00DA, 0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x0148, 0x0147, 0x016E, 0x00D4, 0x0161, 0x0159, 0x0155, 0x0154,
};
constexpr uint8_t kLetterCount = sizeof kCodePageLetters / sizeof kCodePageLetters[0];

const char* const kLocaleVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};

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

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The code set of a locale name such as "cs_CZ.UTF-8@euro" is UTF-8 (any case, with or
// without the hyphen).
bool NamesUtf8(const char* locale) {
    const char* codeset = std::strchr(locale, '.');
    if (codeset == nullptr) return false;
    char compact[8];
    uint8_t length = 0;
    for (const char* c = codeset + 1; *c != '\0' && *c != '@'; ++c) {
        if (*c == '-') continue;
        if (length == sizeof compact - 1) return false;
        compact[length++] = LowerAscii(*c);
    }
    compact[length] = '\0';
    return std::strcmp(compact, "utf8") == 0;
}

// Appends code point `u` (below 800h) in UTF-8.
char* PutUtf8(char* out, uint16_t u) {
    if (u < 0x80) {
        *out++ = char(u);
    } else {
        *out++ = char(0xC0 | (u >> 6));
        *out++ = char(0x80 | (u & 0x3F));
    }
    return out;
}

void Write(const char* text) {
    DosWriteStdout(text, std::strlen(text));
}

}  // namespace

bool TerminalIsUtf8() {
    for (const char* variable : kLocaleVariables) {
        const char* value = DosGetEnvironment(variable);
        if (value != nullptr && value[0] != '\0') return NamesUtf8(value);
    }
    return false;
}

void FormatReportName(const char* name, bool utf8, char* field) {
    char* out = field;
    uint8_t columns = 0;
    for (uint8_t i = 0; i < kNameSize - 1 && name[i] != '\0'; ++i) {
        const uint8_t code = uint8_t(name[i]);
        if (code >= kFirstPrintable && code <= kLastPrintable) {
            *out++ = char(code);
        } else if (utf8 && code >= kFirstLetterCode && code - kFirstLetterCode < kLetterCount) {
            out = PutUtf8(out, kCodePageLetters[code - kFirstLetterCode]);
        } else {
            *out++ = kUnprintable;
        }
        ++columns;
    }
    for (; columns < kReportNameColumns; ++columns) *out++ = ' ';
    *out = '\0';
}

void PrintExitReport(const ScoreFile& file) {
    const bool utf8 = TerminalIsUtf8();
    for (const char* line : kReportHead) Write(line);
    for (uint8_t t = 0; t < kGameModeCount; ++t) {
        const ScoreEntry& best = file.tables[t].rows[0];
        char name[kReportNameFieldSize];
        FormatReportName(best.name, utf8, name);
        char line[kReportNameFieldSize + 48];
        std::snprintf(line, sizeof line, "%s%s%10ld   (CRC %8lX)\n\n", kReportLabels[t], name,
                      long{best.score},
                      static_cast<unsigned long>(best.check + ReportCheckAddends[t]));
        Write(line);
    }
    for (const char* line : kReportTail) Write(line);
}
