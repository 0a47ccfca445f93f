// SPDX-License-Identifier: GPL-2.0-or-later
// The font's code page (Kamenický, KEYBCS2) on the host's side: the character a key press
// gives, and the program's output shown in the terminal's encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The first character of the UTF-8 text `utf8` as a code of the font's code page: printable
// ASCII as it is, the Czech and Slovak letters at their Kamenický codes. 0 when the text is
// empty, malformed, or starts with a character the code page lacks.
uint8_t CodePageCharacter(const char* utf8);

// The code of one Unicode code point in the font's code page, or 0.
uint8_t CodePageCode(uint32_t code_point);

// Whether the program's environment names a UTF-8 terminal: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty has the code set UTF-8 (any case, with or without the
// hyphen, as in "cs_CZ.UTF-8@euro").
bool EnvironmentTakesUtf8(const std::vector<std::pair<std::string, std::string>>& environment);

// The program's output as the terminal shows it: printable ASCII, line feeds and carriage
// returns as they are; the code page's letters in UTF-8 when `utf8`; and '?' for every other
// byte (control characters, escape sequences, letters the terminal cannot show).
std::string TerminalText(const char* bytes, size_t length, bool utf8);

// The host's write_output: the bytes as TerminalText on standard output, for the terminal the
// run's environment names.
void WriteProgramOutput(const char* bytes, size_t length);
