// SPDX-License-Identifier: GPL-2.0-or-later
// replay_tamper KIND IN OUT: a recorded replay changed as a cheat would change it, written
// whole again (with a CRC-32 that matches), for the league's refusal tests:
//   input    the game's last drop (a Space press and its release) is taken out
//   score    the claimed score is 1000 higher
//   span     the game claims to end after 23 hours of play
//   version  the file names another version of the program
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/replay/replay.h"
#include "lemmings/score_tables.h"

namespace {

constexpr uint8_t kSpaceScanCode = 0x39;

bool IsSpace(const StampedInput& input) {
    return input.event.kind == InputKind::kKey && input.event.scan_code == kSpaceScanCode;
}

bool Tamper(const std::string& kind, Replay* replay) {
    if (kind == "input") {
        std::vector<StampedInput>& inputs = replay->inputs;
        for (size_t i = inputs.size(); i-- > 1;) {
            if (IsSpace(inputs[i]) && !inputs[i].event.pressed && IsSpace(inputs[i - 1])) {
                inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(i - 1),
                             inputs.begin() + static_cast<std::ptrdiff_t>(i + 1));
                return true;
            }
        }
        return false;
    }
    if (kind == "score") {
        std::vector<uint8_t>& record = replay->marks.back().record;
        const size_t at = 1 + kEntryScoreOffset;
        if (record.size() < at + 4) return false;
        uint32_t score = 0;
        for (int i = 0; i < 4; ++i)
            score |= uint32_t{record[at + static_cast<size_t>(i)]} << (8 * i);
        score += 1000;
        for (int i = 0; i < 4; ++i)
            record[at + static_cast<size_t>(i)] = static_cast<uint8_t>(score >> (8 * i));
        return true;
    }
    if (kind == "span") {
        replay->marks.back().at.time = 23 * 3600 * kPitClock;
        return true;
    }
    if (kind == "version") {
        replay->program = "kwadox2 0.1";
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: replay_tamper input|score|span|version IN OUT\n");
        return 2;
    }
    Replay replay;
    std::string reason;
    if (!ReadReplayFile(argv[2], &replay, &reason) || !Tamper(argv[1], &replay)) {
        std::fprintf(stderr, "replay_tamper: %s %s\n", argv[2], reason.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = EncodeReplay(replay);
    FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "replay_tamper: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
