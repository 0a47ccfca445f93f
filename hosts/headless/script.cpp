// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing kwadox2-sim scripts.
#include "hosts/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "hosts/headless/key_names.h"

namespace {

// Turns script text into a list of steps with machine times, without running anything. ParseScript
// feeds lines to ParseLine, which passes a setting to ParseSetting or adds steps through the
// helpers of Parser. Parser is the shared state: its `now` is the script's clock, moved on by
// wait, key, click and type, so a step's time follows from the commands before it. The first error
// ends parsing, and steps added up to then stay in the script. ApplyScriptSettings is a separate
// pass that copies the settings into a machine configuration.
constexpr MachineTime kKeyHold = MillisecondsToMachineTime(30);
// Twice kKeyHold, so a typed key is up for 30 ms before the next one goes down.
constexpr MachineTime kTypedCharacter = MillisecondsToMachineTime(60);
// A BIOS tick is 65536 clocks, so `wait 2 t` adds 131072.
constexpr MachineTime kTicksToClocks = 0x10000;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
// The longest machine time a script may cover (about 31 years): far beyond any run, and far
// below where machine time would wrap around.
constexpr MachineTime kLongestScript = MillisecondsToMachineTime(1000000000000);

// State carried from line to line. The script and the error text belong to ParseScript's caller;
// timed_seen turns true at the first command that is not a setting and never goes back.
struct Parser {
    Script* script;
    std::string* error;
    int line_number;
    MachineTime now;
    bool timed_seen;

    // The result is false in every case, so a parsing function can record the message and give up
    // in one return statement.
    bool Fail(const std::string& message) {
        *error = "line " + std::to_string(line_number) + ": " + message;
        return false;
    }

    // The time is a parameter because ParseType schedules releases ahead of `now`. Only a press
    // carries the character; a release gets 0, so one keystroke gives its character once.
    void AddKey(MachineTime at, const NamedKey& key, bool pressed) {
        ScriptStep step{};
        step.at = at;
        step.kind = ScriptStepKind::kKey;
        step.scan_code = key.scan_code;
        step.extended = key.extended;
        step.pressed = pressed;
        step.character = pressed ? key.character : 0;
        script->steps.push_back(step);
    }

    void AddMotion(int x, int y) {
        ScriptStep step{};
        step.at = now;
        step.kind = ScriptStepKind::kPointerMotion;
        step.x = x;
        step.y = y;
        script->steps.push_back(step);
    }

    void AddButton(MachineTime at, int button, bool pressed) {
        ScriptStep step{};
        step.at = at;
        step.kind = ScriptStepKind::kPointerButton;
        step.button = button;
        step.pressed = pressed;
        script->steps.push_back(step);
    }
};

// Accepts plain decimal digits only, so the signs and leading spaces that strtoull would take are
// refused. The bound of 19 digits keeps the conversion from overflowing: 10^19 - 1 is below 2^64.
// `value` is also written when the number is over the limit, so it counts only on true.
bool ParseNumber(const std::string& word, uint64_t limit, uint64_t* value) {
    if (word.empty() || word.size() > 19) {
        return false;
    }
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    *value = std::strtoull(word.c_str(), nullptr, 10);
    return *value <= limit;
}

// The line without its comment; a `#` inside a quoted text is part of the text, where a
// backslash takes the character after it as it is (an escaped quote or backslash).
std::string WithoutComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Stepping over the escaped character keeps an escaped quote from ending the text. In
        // `type "a\"#" # x` the first `#` is still inside the quotes and stays; the second one
        // starts the comment. Quotes count in every command, not only in type.
        if (quoted && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Splits at runs of white space and knows nothing of quotes, which is why ParseType gets the
// unsplit rest of the line instead of these words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) {
        words.push_back(word);
    }
    return words;
}

// Without the white space at both ends: every character that also separates words.
std::string Trimmed(const std::string& text) {
    // The carriage return is in the set because getline leaves it at the end of a line from a file
    // with CR LF line ends.
    const char* const kWhiteSpace = " \t\n\v\f\r";
    size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) {
        return "";
    }
    size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// Decodes one UTF-8 character at `*position`; false for a malformed sequence.
bool NextCodePoint(const std::string& text, size_t* position, uint32_t* code_point) {
    const unsigned char first = static_cast<unsigned char>(text[*position]);
    // The high bits of the first byte give the length of the sequence. A continuation byte
    // (10xxxxxx) or 11111xxx cannot start one and gives 0.
    int length = first < 0x80         ? 1
                 : (first >> 5) == 6  ? 2
                 : (first >> 4) == 14 ? 3
                 : (first >> 3) == 30 ? 4
                                      : 0;
    // Checked before the loop below, so a sequence cut off by the end of the text is refused and
    // not read past it.
    if (length == 0 || *position + static_cast<size_t>(length) > text.size()) {
        return false;
    }
    // The mask keeps the payload bits of the first byte. For C3 A1 the length is 2, the mask 0x1F
    // and the value 3; the loop then makes (3 << 6) | 0x21 = 0xE1, the letter á.
    uint32_t value = length == 1 ? first : first & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next =
            static_cast<unsigned char>(text[*position + static_cast<size_t>(i)]);
        if ((next >> 6) != 2) {
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    *position += static_cast<size_t>(length);
    *code_point = value;
    return true;
}

// Takes the whole argument as one quoted text and removes the escapes. The loop runs between the
// outer quotes, so `""` gives an empty text and true. After a failure `text` may hold the part
// read so far.
bool ParseQuoted(const std::string& argument, std::string* text) {
    if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"') {
        return false;
    }
    text->clear();
    for (size_t i = 1; i + 1 < argument.size(); ++i) {
        char c = argument[i];
        if (c == '\\') {
            // This backslash would escape the closing quote and leave the text open. In `"a\"` the
            // size is 4 and the backslash is at 2, so 2 + 2 >= 4 refuses it.
            if (i + 2 >= argument.size()) {
                return false;
            }
            c = argument[++i];
            if (c != '"' && c != '\\') {
                return false;
            }
        } else if (c == '"') {
            // A bare quote inside means the argument is more than one text, as in `"a" "b"`.
            return false;
        }
        *text += c;
    }
    return true;
}

// Adds a press and a release for each character and moves the clock by kTypedCharacter. Two
// characters starting at 0 ms go down at 0 and 60, come up at 30 and 90, and leave the clock at
// 120. An empty text adds no steps and takes no time.
bool ParseType(Parser& parser, const std::string& argument) {
    std::string text;
    if (!ParseQuoted(argument, &text)) {
        return parser.Fail("type needs one text in double quotes");
    }
    const NamedKey shift = {kLeftShiftScanCode, false, 0};
    size_t position = 0;
    while (position < text.size()) {
        uint32_t code_point;
        if (!NextCodePoint(text, &position, &code_point)) {
            return parser.Fail("the text is not valid UTF-8");
        }
        TypedCharacter stroke;
        if (!KeystrokeFor(code_point, &stroke)) {
            return parser.Fail("the character U+" + std::to_string(code_point) +
                               " cannot be typed");
        }
        const NamedKey key = {stroke.scan_code, false, stroke.character};
        // Shift and the key share the same machine time, so their order in the list matters: Shift
        // goes in before the key's press, and its release after the key's.
        if (stroke.shift) {
            parser.AddKey(parser.now, shift, true);
        }
        parser.AddKey(parser.now, key, true);
        parser.AddKey(parser.now + kKeyHold, key, false);
        if (stroke.shift) {
            parser.AddKey(parser.now + kKeyHold, shift, false);
        }
        parser.now += kTypedCharacter;
    }
    return true;
}

// Reads words[1] and words[2] unchecked, so a caller must have tested the number of words first.
// The limits are inclusive: 319 and 199 are the last valid values.
bool ParsePosition(Parser& parser, const std::vector<std::string>& words, int* x, int* y) {
    uint64_t column;
    uint64_t row;
    if (!ParseNumber(words[1], kScreenWidth - 1, &column) ||
        !ParseNumber(words[2], kScreenHeight - 1, &row)) {
        return parser.Fail("the position must be a screen pixel: X 0..319, Y 0..199");
    }
    *x = static_cast<int>(column);
    *y = static_cast<int>(row);
    return true;
}

// A hexadecimal number "0x..." of at most `limit`.
bool ParseHex(const std::string& word, uint32_t limit, uint32_t* value) {
    // The size allows one to four digits after the prefix, so the result stays within 16 bits and
    // cannot overflow. A word without the prefix fails here, which lets ParseKeyWords try it as a
    // key name.
    if (word.size() < 3 || word.size() > 6 || word[0] != '0' ||
        (word[1] != 'x' && word[1] != 'X')) {
        return false;
    }
    uint32_t result = 0;
    for (size_t i = 2; i < word.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        result = result * 16 + static_cast<uint32_t>(digit);
    }
    *value = result;
    return result <= limit;
}

// A key by name, or by its make code: 0x01..0x7F, 0xE001..0xE07F for a grey key. A second
// word, for down only, is the character it types (0x00..0xFF in the font's code page).
bool ParseKeyWords(Parser& parser, const std::vector<std::string>& words, NamedKey* key) {
    if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[0] != "down")) {
        return parser.Fail(words[0] + " needs one key (down: and optionally its character)");
    }
    uint32_t code;
    // 0xE04B becomes make code 0x4B with `extended` set; 0x1E stays a plain key. A word that
    // ParseHex refuses, including a number over 0xE07F, goes on to LookUpKey as a name.
    if (ParseHex(words[1], 0xE07F, &code)) {
        const bool extended = code >= 0xE000;
        const uint32_t make = extended ? code - 0xE000 : code;
        // In set 1 bit 7 marks a release, so a make code stays below 0x80. This refuses 0xE000,
        // whose make code is 0, and values between the two ranges such as 0x1234.
        if (make == 0 || make >= 0x80 || (!extended && code > 0x7F)) {
            return parser.Fail("a make code is 0x01..0x7F or 0xE001..0xE07F");
        }
        *key = {static_cast<uint8_t>(make), extended, 0};
    } else if (!LookUpKey(words[1], key)) {
        return parser.Fail("unknown key " + words[1]);
    }
    if (words.size() == 3) {
        uint32_t character;
        if (!ParseHex(words[2], 0xFF, &character)) {
            return parser.Fail("the character is 0x00..0xFF");
        }
        // Replaces the character that came with the key's name. A key given by make code has
        // character 0 unless this word supplies one.
        key->character = static_cast<uint8_t>(character);
    }
    return true;
}

bool ParseSetting(Parser& parser, const std::string& command, const std::string& rest,
                  const std::vector<std::string>& words) {
    Script& script = *parser.script;
    if (parser.timed_seen) {
        return parser.Fail(command + " must come before the first timed command");
    }
    if (command == "seed") {
        uint64_t seed;
        if (words.size() != 2 || !ParseNumber(words[1], kSecondsPerDay - 1, &seed)) {
            return parser.Fail("seed needs a number of seconds 0..86399");
        }
        script.has_seed = true;
        script.seed = static_cast<uint32_t>(seed);
    } else if (command == "env") {
        // The first `=` ends the name, which must not be empty or contain a blank. The value may
        // be empty and may hold blanks and further `=` signs: `env A=b = c` sets A to `b = c`.
        size_t equals = rest.find('=');
        if (equals == std::string::npos || equals == 0 || rest.find_first_of(" \t") < equals) {
            return parser.Fail("env needs NAME=VALUE");
        }
        script.environment.emplace_back(rest.substr(0, equals), rest.substr(equals + 1));
    } else if (command == "memory") {
        uint64_t bytes;
        if (words.size() != 2 || !ParseNumber(words[1], 0xFFFFFFFF, &bytes)) {
            return parser.Fail("memory needs a number of bytes");
        }
        script.has_memory = true;
        script.memory = static_cast<uint32_t>(bytes);
    } else {
        if (words.size() != 1) {
            return parser.Fail(command + " takes nothing more");
        }
        // Only the three hardware commands get this far, so the last alternative stands for
        // no-vga. A setting added to ParseLine's list needs its own branch above, or it would
        // switch off the VGA.
        bool& flag = command == "no-mouse"       ? script.no_mouse
                     : command == "no-soundcard" ? script.no_soundcard
                                                 : script.no_vga;
        flag = true;
    }
    return true;
}

bool ParseLine(Parser& parser, const std::string& line) {
    const std::string content = Trimmed(WithoutComment(line));
    if (content.empty()) {
        return true;
    }
    const std::vector<std::string> words = Words(content);
    // The content is trimmed and not empty, so there is at least one word.
    const std::string& command = words[0];
    // Keeps the spacing inside the argument as written; joining the words again would lose the
    // double blank in `type "a  b"`.
    const std::string rest = Trimmed(content.substr(command.size()));
    if (command == "seed" || command == "env" || command == "memory" || command == "no-mouse" ||
        command == "no-soundcard" || command == "no-vga") {
        return ParseSetting(parser, command, rest, words);
    }
    // Every command that is not a setting counts as timed, even one such as shot that leaves the
    // clock where it is.
    parser.timed_seen = true;
    if (command == "wait") {
        uint64_t count;
        if (words.size() != 3 || !ParseNumber(words[1], 1000000000, &count) ||
            (words[2] != "ms" && words[2] != "t" && words[2] != "c")) {
            return parser.Fail("wait needs N ms, N t or N c");
        }
        // With the count limited to 10^9, one wait adds at most about 6.6 * 10^13 clocks (10^9
        // ticks).
        parser.now += words[2] == "ms"  ? MillisecondsToMachineTime(count)
                      : words[2] == "t" ? count * kTicksToClocks
                                        : count;
    } else if (command == "key" || command == "down" || command == "up") {
        NamedKey key;
        if (!ParseKeyWords(parser, words, &key)) {
            return false;
        }
        // `key` passes through all three steps below: press, 30 ms on the clock, release. `down`
        // and `up` take one of them each and use no time.
        if (command != "up") {
            parser.AddKey(parser.now, key, true);
        }
        if (command == "key") {
            parser.now += kKeyHold;
        }
        if (command != "down") {
            parser.AddKey(parser.now, key, false);
        }
    } else if (command == "type") {
        return ParseType(parser, rest);
    } else if (command == "click") {
        int x;
        int y;
        if (words.size() < 3 || words.size() > 4) {
            return parser.Fail("click needs X Y and optionally left or right");
        }
        if (!ParsePosition(parser, words, &x, &y)) {
            return false;
        }
        int button = 0;
        if (words.size() == 4) {
            if (words[3] != "left" && words[3] != "right") {
                return parser.Fail("the button is left or right");
            }
            button = words[3] == "right" ? 1 : 0;
        }
        // The motion and the press have the same time, so the motion must be added first for the
        // button to go down at the new position. A click at 100 ms releases the button at 130 ms.
        parser.AddMotion(x, y);
        parser.AddButton(parser.now, button, true);
        parser.now += kKeyHold;
        parser.AddButton(parser.now, button, false);
    } else if (command == "button") {
        if (words.size() != 3 || (words[1] != "left" && words[1] != "right") ||
            (words[2] != "down" && words[2] != "up")) {
            return parser.Fail("button needs left or right, then down or up");
        }
        parser.AddButton(parser.now, words[1] == "right" ? 1 : 0, words[2] == "down");
    } else if (command == "release-all" || command == "quit") {
        if (words.size() != 1) {
            return parser.Fail(command + " takes nothing more");
        }
        ScriptStep step{};
        step.at = parser.now;
        step.kind = command == "quit" ? ScriptStepKind::kQuit : ScriptStepKind::kReleaseAll;
        parser.script->steps.push_back(step);
    } else if (command == "move") {
        int x;
        int y;
        if (words.size() != 3) {
            return parser.Fail("move needs X Y");
        }
        if (!ParsePosition(parser, words, &x, &y)) {
            return false;
        }
        parser.AddMotion(x, y);
    } else if (command == "shot") {
        // The file name is a single word, so it cannot contain blanks.
        if (words.size() != 2) {
            return parser.Fail("shot needs one file name");
        }
        ScriptStep step{};
        step.at = parser.now;
        step.kind = ScriptStepKind::kShot;
        step.path = words[1];
        parser.script->steps.push_back(step);
    } else {
        return parser.Fail("unknown command " + command);
    }
    return true;
}

}  // namespace

bool ParseScript(const std::string& text, Script* script, std::string* error) {
    *script = Script{};
    Parser parser{script, error, 0, 0, false};
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        ++parser.line_number;
        if (!ParseLine(parser, line)) {
            return false;
        }
        // Tested after each line, so that many long waits cannot add up to a wrapped clock before
        // anyone looks.
        if (parser.now > kLongestScript) {
            return parser.Fail("the script runs longer than 10^12 ms");
        }
    }
    // The clock may stand later than the last step: after a final wait, or after type, whose last
    // release comes 30 ms before its end.
    script->end = parser.now;
    return true;
}

// Changes only what the script mentions; other values of the configuration stay as they were. The
// hardware flags can take a device away but not add one.
void ApplyScriptSettings(const Script& script, MachineConfig* config) {
    if (script.has_seed) {
        config->time_of_day_seconds = script.seed;
    }
    // Appended in script order after the variables already there, without looking for a name that
    // occurs twice.
    for (const auto& variable : script.environment) {
        config->environment.push_back(variable);
    }
    if (script.no_mouse) {
        config->has_mouse = false;
    }
    if (script.no_soundcard) {
        config->sound_card.present = false;
    }
    if (script.no_vga) {
        config->has_vga = false;
    }
    if (script.has_memory) {
        config->heap_limit = script.memory;
    }
}
