// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/league_verdict.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Indexed by the Refusal value, so the order must follow the enum: kTooLong is 6 and gives
// "too-long". RefusalFromName reads the same strings back, so text encoded under a name stops
// decoding once that name changes.
const char* const kRefusalNames[kRefusalCount] = {
    "none",          "not-a-replay", "changed-file", "changed-input", "changed-result",
    "other-version", "too-long",     "timed-out",    "failed"};

const char* const kModeNames[kLeagueModeCount] = {"Kill", "Alive", "Task"};

// Keeps a value on one line whatever it holds: a newline becomes %0A. '%' itself becomes %25, so
// Unescaped can take each '%' as the start of an escape. Bytes from 0x80 up, as in UTF-8 names,
// pass unchanged.
std::string Escaped(const std::string& value) {
    std::string text;
    for (const char c : value) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as below
        // 0x20 without this cast.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", unsigned{byte});
            text += code;
        } else {
            text += c;
        }
    }
    return text;
}

// Upper case only, as Escaped writes it; any other character gives -1, which fails the decoding.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescaped(const std::string& text, std::string* value) {
    value->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *value += text[i];
            continue;
        }
        // Both digits must be there: in "a%4" the '%' is at 1, and 1 + 2 reaches the size, 3.
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        *value += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool WholeNumber(const std::string& text, int64_t min, int64_t max, int64_t* value) {
    if (text.empty() || text.size() > 20) return false;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // strtoll stops at the first character it can't use, so "12x" leaves end at 'x' and is
    // refused.
    if (*end != '\0' || number < min || number > max) return false;
    *value = number;
    return true;
}

// A number that is malformed or out of range falls through the other tests to the final false,
// just like an unknown key. A repeated key overwrites the earlier value, except "reason", which
// adds one more.
bool TakeField(const std::string& key, const std::string& value, Verdict* verdict) {
    int64_t number = 0;
    if (key == "refusal") return RefusalFromName(value, &verdict->refusal);
    if (key == "reason") {
        verdict->reasons.push_back(value);
        return true;
    }
    if (key == "program") {
        verdict->program = value;
        return true;
    }
    if (key == "name") {
        verdict->game.name = value;
        return true;
    }
    if (key == "recorded" && WholeNumber(value, 0, INT64_MAX, &number)) {
        verdict->recorded = static_cast<uint64_t>(number);
        return true;
    }
    if (key == "mode" && WholeNumber(value, 0, kLeagueModeCount - 1, &number)) {
        verdict->game.mode = static_cast<int>(number);
        return true;
    }
    if (key == "score" && WholeNumber(value, INT32_MIN, INT32_MAX, &number)) {
        verdict->game.score = number;
        return true;
    }
    if (key == "killed" && WholeNumber(value, 0, UINT16_MAX, &number)) {
        verdict->game.killed = static_cast<uint32_t>(number);
        return true;
    }
    if (key == "lines" && WholeNumber(value, 0, UINT16_MAX, &number)) {
        verdict->game.lines = static_cast<uint32_t>(number);
        return true;
    }
    return false;
}

}  // namespace

const char* RefusalName(Refusal refusal) {
    return kRefusalNames[static_cast<int>(refusal)];
}

bool RefusalFromName(const std::string& name, Refusal* refusal) {
    for (int i = 0; i < kRefusalCount; ++i) {
        if (name == kRefusalNames[i]) {
            *refusal = static_cast<Refusal>(i);
            return true;
        }
    }
    return false;
}

const char* LeagueModeName(int mode) {
    return mode >= 0 && mode < kLeagueModeCount ? kModeNames[mode] : "";
}

std::string EncodeVerdict(const Verdict& verdict) {
    std::string text = std::string("refusal ") + RefusalName(verdict.refusal) + "\n";
    for (const std::string& reason : verdict.reasons) text += "reason " + Escaped(reason) + "\n";
    text += "program " + Escaped(verdict.program) + "\n";
    text += "recorded " + std::to_string(verdict.recorded) + "\n";
    text += "mode " + std::to_string(verdict.game.mode) + "\n";
    text += "name " + Escaped(verdict.game.name) + "\n";
    text += "score " + std::to_string(verdict.game.score) + "\n";
    text += "killed " + std::to_string(verdict.game.killed) + "\n";
    text += "lines " + std::to_string(verdict.game.lines) + "\n";
    return text + "end\n";
}

bool DecodeVerdict(const std::string& text, Verdict* verdict) {
    *verdict = {};
    std::istringstream lines(text);
    std::string line;
    bool refusal_seen = false;
    while (std::getline(lines, line)) {
        // Only the refusal is required; other fields left out keep their defaults. Whatever
        // follows "end" is not read.
        if (line == "end") return refusal_seen;
        // Split at the first space, so values may hold spaces themselves. An empty value still has
        // its space, as in "name ".
        const size_t space = line.find(' ');
        if (space == std::string::npos) return false;
        const std::string key = line.substr(0, space);
        std::string value;
        if (!Unescaped(line.substr(space + 1), &value) || !TakeField(key, value, verdict)) {
            return false;
        }
        refusal_seen = refusal_seen || key == "refusal";
    }
    // The text ran out before "end", so it was cut short. On any false return *verdict may be
    // partly filled.
    return false;
}
