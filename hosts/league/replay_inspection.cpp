// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/replay_inspection.h"

namespace {

// Decides from a submitted file's bytes alone whether it is worth playing. The bytes are decoded
// into the caller's replay, then the checks run in a fixed order: decoding, CRC-32, recording
// version, length of play. The first that fails ends the inspection with one refusal and one
// reason, so a later check can rely on the earlier ones having passed. On success the verdict
// carries the program and the recording time taken from the replay.
Verdict Refused(Refusal refusal, const std::string& reason) {
    Verdict verdict;
    verdict.refusal = refusal;
    verdict.reasons.push_back(reason);
    return verdict;
}

std::string Hours(MachineTime time) {
    // Whole minutes, rounded down: 5430 seconds of machine time make 90 minutes and read as "1 h
    // 30 min".
    const MachineTime minutes = time / (60 * kPitClock);
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// Text from the file as one line without control bytes.
std::string OneLine(const std::string& text) {
    std::string line = text.substr(0, 200);
    for (char& c : line) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return line;
}

}  // namespace

Verdict InspectReplay(const uint8_t* bytes, size_t size, const std::string& version,
                      MachineTime max_span, Replay* replay) {
    std::string reason;
    ReplayProblem problem = ReplayProblem::kNone;
    if (!DecodeReplay(bytes, size, replay, &reason, &problem)) {
        // A byte changed in a recorded file: a replay that proves nothing, not a foreign file.
        if (problem == ReplayProblem::kMalformed && !ReplayCrcMatches(bytes, size)) {
            return Refused(Refusal::kChangedFile,
                           "the file was changed after it was recorded: its CRC-32 does not "
                           "match, and " +
                               reason);
        }
        return Refused(Refusal::kNotReplay, "not a replay: " + reason);
    }
    if (!replay->intact) {
        return Refused(Refusal::kChangedFile,
                       "the file was changed after it was recorded: its CRC-32 does not match");
    }
    if (replay->program != version) {
        return Refused(Refusal::kOtherVersion, "recorded by " + OneLine(replay->program) +
                                                   "; this league takes games of " + version);
    }
    // DecodeReplay refuses a file without marks, so back() has an element here. Stamps cannot go
    // backwards, so the last mark is also the latest.
    const MachineTime span = replay->marks.back().at.time;
    if (span > max_span) {
        return Refused(Refusal::kTooLong, "the game claims " + Hours(span) +
                                              " of play; this league takes at most " +
                                              Hours(max_span));
    }
    Verdict verdict;
    verdict.refusal = Refusal::kNone;
    verdict.program = replay->program;
    verdict.recorded = replay->recorded;
    return verdict;
}
