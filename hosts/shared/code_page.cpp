// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/code_page.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/host_api/machine_config.h"

namespace {

struct Letter {
    uint16_t code_point;
    uint8_t code;
};

// The letters in 80h..ABh of the Kamenický code page.
constexpr Letter kLetters[] = {
    {0x010C, 0x80},  // Č
    {0x00FC, 0x81},  // ü
    {0x00E9, 0x82},  // é
    {0x010F, 0x83},  // ď
    {0x00E4, 0x84},  // ä
    {0x010E, 0x85},  // Ď
    {0x0164, 0x86},  // Ť
    {0x010D, 0x87},  // č
    {0x011B, 0x88},  // ě
    {0x011A, 0x89},  // Ě
    {0x0139, 0x8A},  // Ĺ
    {0x00CD, 0x8B},  // Í
    {0x013E, 0x8C},  // ľ
    {0x013A, 0x8D},  // ĺ
    {0x00C4, 0x8E},  // Ä
    {0x00C1, 0x8F},  // Á
    {0x00C9, 0x90},  // É
    {0x017E, 0x91},  // ž
    {0x017D, 0x92},  // Ž
    {0x00F4, 0x93},  // ô
    {0x00F6, 0x94},  // ö
    {0x00D3, 0x95},  // Ó
    {0x016F, 0x96},  // ů
    {0x00DA, 0x97},  // Ú
    {0x00FD, 0x98},  // ý
    {0x00D6, 0x99},  // Ö
    {0x00DC, 0x9A},  // Ü
    {0x0160, 0x9B},  // Š
    {0x013D, 0x9C},  // Ľ
    {0x00DD, 0x9D},  // Ý
    {0x0158, 0x9E},  // Ř
    {0x0165, 0x9F},  // ť
    {0x00E1, 0xA0},  // á
    {0x00ED, 0xA1},  // í
    {0x00F3, 0xA2},  // ó
    {0x00FA, 0xA3},  // ú
    {0x0148, 0xA4},  // ň
    {0x0147, 0xA5},  // Ň
    {0x016E, 0xA6},  // Ů
    {0x00D4, 0xA7},  // Ô
    {0x0161, 0xA8},  // š
    {0x0159, 0xA9},  // ř
    {0x0155, 0xAA},  // ŕ
    {0x0154, 0xAB},  // Ŕ
};

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastPrintable = 0x7E;
constexpr char kUnprintable = '?';

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The code set of a locale name such as "cs_CZ.UTF-8@euro" is UTF-8.
bool NamesUtf8(const std::string& locale) {
    const size_t dot = locale.find('.');
    if (dot == std::string::npos) return false;
    std::string compact;
    for (size_t i = dot + 1; i < locale.size() && locale[i] != '@'; ++i) {
        if (locale[i] == '-') continue;
        if (compact.size() == 7) return false;
        compact += LowerAscii(locale[i]);
    }
    return compact == "utf8";
}

// Appends code point `u` (below 800h) in UTF-8.
void PutUtf8(std::string& out, uint16_t u) {
    if (u < 0x80) {
        out += char(u);
    } else {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    }
}

// The letter with code `code`, or null.
const Letter* LetterOf(uint8_t code) {
    for (const Letter& letter : kLetters) {
        if (letter.code == code) return &letter;
    }
    return nullptr;
}

bool IsContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes the first code point of `text`; false when the sequence is malformed, overlong
// or a surrogate.
bool DecodeFirst(const uint8_t* text, uint32_t* code_point) {
    const uint8_t lead = text[0];
    int length;
    uint32_t value;
    uint32_t minimum;
    if (lead < 0x80) {
        *code_point = lead;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    for (int i = 1; i < length; ++i) {
        if (!IsContinuation(text[i])) return false;
        value = (value << 6) | (text[i] & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    *code_point = value;
    return true;
}

}  // namespace

uint8_t CodePageCode(uint32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
    for (const Letter& letter : kLetters) {
        if (letter.code_point == code_point) return letter.code;
    }
    return 0;
}

uint8_t CodePageCharacter(const char* utf8) {
    uint32_t code_point;
    if (!DecodeFirst(reinterpret_cast<const uint8_t*>(utf8), &code_point)) return 0;
    return CodePageCode(code_point);
}

bool EnvironmentTakesUtf8(const std::vector<std::pair<std::string, std::string>>& environment) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const auto variable =
            std::find_if(environment.begin(), environment.end(),
                         [name](const auto& candidate) { return candidate.first == name; });
        if (variable != environment.end() && !variable->second.empty()) {
            return NamesUtf8(variable->second);
        }
    }
    return false;
}

std::string TerminalText(const char* bytes, size_t length, bool utf8) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t code = uint8_t(bytes[i]);
        const Letter* letter = utf8 ? LetterOf(code) : nullptr;
        if ((code >= kFirstPrintable && code <= kLastPrintable) || code == '\n' || code == '\r') {
            text += char(code);
        } else if (letter != nullptr) {
            PutUtf8(text, letter->code_point);
        } else {
            text += kUnprintable;
        }
    }
    return text;
}

void WriteProgramOutput(const char* bytes, size_t length) {
    const std::string text =
        TerminalText(bytes, length, EnvironmentTakesUtf8(Config().environment));
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += size_t(n);
    }
}
