// Typed text in the font's code page (Kamenický, KEYBCS2): the character a key press gives.
#pragma once

#include <cstdint>

// The first character of the UTF-8 text `utf8` as a code of the font's code page: printable
// ASCII as it is, the Czech and Slovak letters at their Kamenický codes. 0 when the text is
// empty, malformed, or starts with a character the code page lacks.
uint8_t CodePageCharacter(const char* utf8);

// The code of one Unicode code point in the font's code page, or 0.
uint8_t CodePageCode(uint32_t code_point);
