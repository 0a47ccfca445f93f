// SPDX-License-Identifier: GPL-2.0-or-later
// The US keyboard layout for scripted keys and text, and the key that types each letter of
// the code page.
#include "hosts/headless/key_names.h"

#include <cctype>
#include <cstddef>

#include "hosts/shared/code_page.h"

namespace {

struct KeyName {
    const char* name;
    NamedKey key;
};

constexpr KeyName kNamedKeys[] = {
    {"esc", {0x01, false, 0x1B}},  {"enter", {0x1C, false, 0x0D}},
    {"tab", {0x0F, false, 0x09}},  {"backspace", {0x0E, false, 0x08}},
    {"space", {0x39, false, ' '}}, {"up", {0x48, true, 0}},
    {"down", {0x50, true, 0}},     {"left", {0x4B, true, 0}},
    {"right", {0x4D, true, 0}},    {"ctrl", {0x1D, false, 0}},
    {"alt", {0x38, false, 0}},     {"shift", {0x2A, false, 0}},
    {"del", {0x53, true, 0}},      {"grave", {0x29, false, '`'}},
    {"f1", {0x3B, false, 0}},      {"f2", {0x3C, false, 0}},
    {"f3", {0x3D, false, 0}},      {"f4", {0x3E, false, 0}},
    {"f5", {0x3F, false, 0}},      {"f6", {0x40, false, 0}},
    {"f7", {0x41, false, 0}},      {"f8", {0x42, false, 0}},
    {"f9", {0x43, false, 0}},      {"f10", {0x44, false, 0}},
    {"f11", {0x57, false, 0}},     {"f12", {0x58, false, 0}},
};

// Scan codes of the printable ASCII characters 20h..7Eh on a US keyboard, and whether each
// needs Shift.
struct AsciiKey {
    uint8_t scan_code;
    bool shift;
};

constexpr AsciiKey kAsciiKeys[95] = {
    {0x39, false}, {0x02, true},  {0x28, true},  {0x04, true},  {0x05, true},  {0x06, true},
    {0x08, true},  {0x28, false}, {0x0A, true},  {0x0B, true},  {0x09, true},  {0x0D, true},
    {0x33, false}, {0x0C, false}, {0x34, false}, {0x35, false}, {0x0B, false}, {0x02, false},
    {0x03, false}, {0x04, false}, {0x05, false}, {0x06, false}, {0x07, false}, {0x08, false},
    {0x09, false}, {0x0A, false}, {0x27, true},  {0x27, false}, {0x33, true},  {0x0D, false},
    {0x34, true},  {0x35, true},  {0x03, true},  {0x1E, true},  {0x30, true},  {0x2E, true},
    {0x20, true},  {0x12, true},  {0x21, true},  {0x22, true},  {0x23, true},  {0x17, true},
    {0x24, true},  {0x25, true},  {0x26, true},  {0x32, true},  {0x31, true},  {0x18, true},
    {0x19, true},  {0x10, true},  {0x13, true},  {0x1F, true},  {0x14, true},  {0x16, true},
    {0x2F, true},  {0x11, true},  {0x2D, true},  {0x15, true},  {0x2C, true},  {0x1A, false},
    {0x2B, false}, {0x1B, false}, {0x07, true},  {0x0C, true},  {0x29, false}, {0x1E, false},
    {0x30, false}, {0x2E, false}, {0x20, false}, {0x12, false}, {0x21, false}, {0x22, false},
    {0x23, false}, {0x17, false}, {0x24, false}, {0x25, false}, {0x26, false}, {0x32, false},
    {0x31, false}, {0x18, false}, {0x19, false}, {0x10, false}, {0x13, false}, {0x1F, false},
    {0x14, false}, {0x16, false}, {0x2F, false}, {0x11, false}, {0x2D, false}, {0x15, false},
    {0x2C, false}, {0x1A, true},  {0x2B, true},  {0x1B, true},  {0x29, true},
};

// The ASCII letter whose key types each letter of the code page from 80h on: a Czech
// letter is typed on the key of its base letter.
constexpr uint8_t kFirstLetterCode = 0x80;
constexpr char kLetterKeys[] =
    "CuedaDTc"  // 80h Č ü é ď ä Ď Ť č
    "eELIllAA"  // 88h ě Ě Ĺ Í ľ ĺ Ä Á
    "EzZooOuU"  // 90h É ž Ž ô ö Ó ů Ú
    "yOUSLYRt"  // 98h ý Ö Ü Š Ľ Ý Ř ť
    "aiounNUO"  // A0h á í ó ú ň Ň Ů Ô
    "srrR";     // A8h š ř ŕ Ŕ

constexpr uint32_t kFirstPrintable = 0x20;

}  // namespace

bool LookUpKey(const std::string& name, NamedKey* key) {
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const KeyName& named : kNamedKeys) {
        if (lower == named.name) {
            *key = named.key;
            return true;
        }
    }
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) {
        const AsciiKey& ascii = kAsciiKeys[static_cast<unsigned char>(lower[0]) - kFirstPrintable];
        *key = {ascii.scan_code, false, static_cast<uint8_t>(lower[0])};
        return true;
    }
    return false;
}

bool KeystrokeFor(uint32_t code_point, TypedCharacter* stroke) {
    const uint8_t code = CodePageCode(code_point);
    if (code == 0) return false;
    char key = static_cast<char>(code);
    if (code >= kFirstLetterCode) {
        const size_t index = code - kFirstLetterCode;
        if (index >= sizeof kLetterKeys - 1) return false;
        key = kLetterKeys[index];
    }
    const AsciiKey& ascii = kAsciiKeys[static_cast<unsigned char>(key) - kFirstPrintable];
    *stroke = {ascii.scan_code, ascii.shift, code};
    return true;
}
