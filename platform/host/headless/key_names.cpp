// The US keyboard layout and the Kamenický code page for scripted keys and text.
#include "platform/host/headless/key_names.h"

#include <cctype>

namespace {

// Pairs a key's name with the press it stands for. Names are kept in lower case because LookUpKey
// folds its input before comparing, so an entry with a capital would match nothing.
struct KeyName {
    const char* name;
    NamedKey key;
};

// Each press holds a scan code, a flag and a character code. The flag is true here for the arrows
// and Del, whose scan codes the numeric keypad shares. The character is 0 for these, the function
// keys and Ctrl, Alt and Shift.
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

// Indexed by the character minus 20h, so the order is fixed and 7Eh - 20h + 1 = 95 entries are
// needed. For example, '+' is 2Bh, index 11: scan code 0Dh with Shift, the key that gives '='
// without it.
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

// The Czech and other letters of the Kamenický code page: Unicode, the code, and the ASCII
// letter whose key types it.
struct CodePageLetter {
    uint32_t code_point;
    uint8_t code;
    // Must lie in 20h..7Eh, as KeystrokeFor uses it to index kAsciiKeys. Its case decides whether
    // the stroke has Shift.
    char base;
};

// Ordered by code, 80h to ABh. The code points are in no order, hence the linear search in
// KeystrokeFor.
constexpr CodePageLetter kCodePageLetters[] = {
    {0x010C, 0x80, 'C'}, {0x00FC, 0x81, 'u'}, {0x00E9, 0x82, 'e'}, {0x010F, 0x83, 'd'},
    {0x00E4, 0x84, 'a'}, {0x010E, 0x85, 'D'}, {0x0164, 0x86, 'T'}, {0x010D, 0x87, 'c'},
    {0x011B, 0x88, 'e'}, {0x011A, 0x89, 'E'}, {0x0139, 0x8A, 'L'}, {0x00CD, 0x8B, 'I'},
    {0x013E, 0x8C, 'l'}, {0x013A, 0x8D, 'l'}, {0x00C4, 0x8E, 'A'}, {0x00C1, 0x8F, 'A'},
    {0x00C9, 0x90, 'E'}, {0x017E, 0x91, 'z'}, {0x017D, 0x92, 'Z'}, {0x00F4, 0x93, 'o'},
    {0x00F6, 0x94, 'o'}, {0x00D3, 0x95, 'O'}, {0x016F, 0x96, 'u'}, {0x00DA, 0x97, 'U'},
    {0x00FD, 0x98, 'y'}, {0x00D6, 0x99, 'O'}, {0x00DC, 0x9A, 'U'}, {0x0160, 0x9B, 'S'},
    {0x013D, 0x9C, 'L'}, {0x00DD, 0x9D, 'Y'}, {0x0158, 0x9E, 'R'}, {0x0165, 0x9F, 't'},
    {0x00E1, 0xA0, 'a'}, {0x00ED, 0xA1, 'i'}, {0x00F3, 0xA2, 'o'}, {0x00FA, 0xA3, 'u'},
    {0x0148, 0xA4, 'n'}, {0x0147, 0xA5, 'N'}, {0x016E, 0xA6, 'U'}, {0x00D4, 0xA7, 'O'},
    {0x0161, 0xA8, 's'}, {0x0159, 0xA9, 'r'}, {0x0155, 0xAA, 'r'}, {0x0154, 0xAB, 'R'},
};

// Also the offset of the first entry of kAsciiKeys: moving either bound means changing the table
// with it.
constexpr uint32_t kFirstPrintable = 0x20;
constexpr uint32_t kLastPrintable = 0x7E;

}  // namespace

// Tries the named keys first, then a single letter or digit, both without regard to case. Returns
// false and leaves *key alone for any other name, the empty one included.
bool LookUpKey(const std::string& name, NamedKey* key) {
    std::string lower;
    for (char c : name) {
        // The cast matters where char is signed: std::tolower is undefined for negative values
        // other than EOF.
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const KeyName& named : kNamedKeys) {
        if (lower == named.name) {
            *key = named.key;
            return true;
        }
    }
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) {
        // "A" and "a" both become 61h, index 65: scan code 1Eh, character 'a'. Shift is not part
        // of the result.
        const AsciiKey& ascii = kAsciiKeys[static_cast<unsigned char>(lower[0]) - kFirstPrintable];
        *key = {ascii.scan_code, false, static_cast<uint8_t>(lower[0])};
        return true;
    }
    return false;
}

// Finds the key, the Shift state and the character code that type one Unicode character. Printable
// ASCII keeps its own value as the code; the accented letters take theirs from kCodePageLetters.
bool KeystrokeFor(uint32_t code_point, TypedCharacter* stroke) {
    if (code_point >= kFirstPrintable && code_point <= kLastPrintable) {
        const AsciiKey& ascii = kAsciiKeys[code_point - kFirstPrintable];
        *stroke = {ascii.scan_code, ascii.shift, static_cast<uint8_t>(code_point)};
        return true;
    }
    for (const CodePageLetter& letter : kCodePageLetters) {
        if (letter.code_point == code_point) {
            // The key comes from the base letter and the character from the code page. U+010D has
            // base 'c', index 67, so the stroke is scan code 2Eh without Shift and code 87h;
            // U+010C has base 'C' and gives 2Eh with Shift and code 80h.
            const AsciiKey& ascii =
                kAsciiKeys[static_cast<unsigned char>(letter.base) - kFirstPrintable];
            *stroke = {ascii.scan_code, ascii.shift, letter.code};
            return true;
        }
    }
    // Control characters such as a newline end here too, with *stroke untouched.
    return false;
}
