// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/replay/replay.h"

namespace {

// Checks the replay file format by encoding a small recording, damaging the bytes in various ways
// and decoding them again. SmallReplay supplies the recording for these tests, and its values are
// chosen to reach the edges of the encoding. Decoding can end in three ways: refused with a
// reason, read but marked as not intact, or read and intact. The tests keep these apart, because a
// wrong check value alone does not have to make the decoder refuse a file.
Replay SmallReplay() {
    Replay replay;
    replay.program = "kwadox2 test";
    replay.host = "window";
    replay.recorded = 1766284800;
    replay.config.time_of_day_seconds = 4242;
    replay.config.environment = {{"BLASTER", "A220 I7 D1 T4"}, {"LANG", "C.UTF-8"}};
    replay.score_file_present = true;
    replay.score_file = {1, 2, 3, 0xFF};
    // The stamps are a yield point and a time. Some neighbours share both, and one pair differs in
    // the yield point only, so order and small or zero steps must survive the encoding; the motion
    // has a negative x for the sign.
    replay.inputs = {
        {{10, 5000}, {InputKind::kKey, 0x4B, true, true, 0, 0, 0, 0}},
        {{10, 5000}, {InputKind::kPointerMotion, 0, false, false, 0, 0, -3, 250}},
        {{300000, 9000000}, {InputKind::kKey, 0x1E, false, false, 'a', 0, 0, 0}},
        {{300001, 9000000}, {InputKind::kPointerButton, 0, false, true, 0, 1, 0, 0}},
        {{400000, 10000000}, {InputKind::kReleaseAllKeys, 0, false, false, 0, 0, 0, 0}},
        {{400000, 10000000}, {InputKind::kQuit, 0, false, false, 0, 0, 0, 0}},
    };
    // The second mark comes one yield point after the last input, and the records differ in
    // length, 3 and 53 bytes, so the length has to be stored too.
    replay.marks = {{{20, 6000}, 1, {0, 3, 5}},
                    {{400001, 10000000}, 2, std::vector<uint8_t>(53, 7)}};
    replay.final_display = 0xDEADBEEF;
    return replay;
}

// Compares field by field, so a field added to InputEvent goes untested here until it is added to
// this list.
bool Same(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.scan_code == b.scan_code && a.extended == b.extended &&
           a.pressed == b.pressed && a.character == b.character && a.button == b.button &&
           a.x == b.x && a.y == b.y;
}

TEST(ReplayFile, ReadsBackWhatWasWritten) {
    const Replay original = SmallReplay();
    const std::vector<uint8_t> bytes = EncodeReplay(original);
    Replay read;
    std::string reason;
    ASSERT_TRUE(DecodeReplay(bytes.data(), bytes.size(), &read, &reason)) << reason;
    EXPECT_TRUE(read.intact);
    EXPECT_EQ(read.program, original.program);
    EXPECT_EQ(read.host, original.host);
    EXPECT_EQ(read.recorded, original.recorded);
    EXPECT_EQ(read.config.time_of_day_seconds, 4242u);
    EXPECT_EQ(read.config.environment, original.config.environment);
    EXPECT_EQ(read.score_file, original.score_file);
    ASSERT_EQ(read.inputs.size(), original.inputs.size());
    for (size_t i = 0; i < read.inputs.size(); ++i) {
        EXPECT_EQ(read.inputs[i].at.yield, original.inputs[i].at.yield) << i;
        EXPECT_EQ(read.inputs[i].at.time, original.inputs[i].at.time) << i;
        EXPECT_TRUE(Same(read.inputs[i].event, original.inputs[i].event)) << i;
    }
    ASSERT_EQ(read.marks.size(), 2u);
    EXPECT_EQ(read.marks[1].record, original.marks[1].record);
    EXPECT_EQ(read.marks[1].at.yield, 400001u);
    EXPECT_EQ(read.final_display, 0xDEADBEEFu);
}

TEST(ReplayFile, EveryCutShortFileIsRefusedWithAReason) {
    const std::vector<uint8_t> bytes = EncodeReplay(SmallReplay());
    // Stops one short of the full size, so the whole file is never among those that must be
    // refused; size 0 is.
    for (size_t size = 0; size < bytes.size(); ++size) {
        Replay read;
        std::string reason;
        EXPECT_FALSE(DecodeReplay(bytes.data(), size, &read, &reason)) << size;
        EXPECT_FALSE(reason.empty()) << size;
    }
}

TEST(ReplayFile, AChangedByteIsSeenByItsCheckValue) {
    std::vector<uint8_t> bytes = EncodeReplay(SmallReplay());
    // Starts after the six bytes of signature and format number, and leaves out the last four,
    // which are the check value itself.
    for (size_t at = 6; at + 4 < bytes.size(); ++at) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0x01;
        Replay read;
        std::string reason;
        // A flipped bit may break the structure, and then a refusal is fine. If the file can still
        // be read, intact must be false.
        if (DecodeReplay(changed.data(), changed.size(), &read, &reason)) {
            EXPECT_FALSE(read.intact) << at;
        }
    }
}

TEST(ReplayFile, RefusesOtherFilesAndFormatsByName) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* says;
        ReplayProblem problem;
    };
    std::vector<uint8_t> newer = EncodeReplay(SmallReplay());
    // Byte 4 is the low byte of the format number, right after the four letters of the signature.
    newer[4] = 2;
    std::vector<uint8_t> longer = EncodeReplay(SmallReplay());
    longer.push_back(0);
    // A count of inputs larger than the file could hold.
    std::vector<uint8_t> hostile = {'K', 'X', '2', 'R', 1, 0};
    // An input of a kind no recording writes, with its CRC-32 made to match.
    Replay unknown = SmallReplay();
    // Only the first input is kept, the grey key at yield point 10, whose bytes are looked for
    // below.
    unknown.inputs.resize(1);
    std::vector<uint8_t> malformed = EncodeReplay(unknown);
    // Yield point 10, 5000 clocks, the head of a pressed grey key and its make code.
    const uint8_t input[] = {0x0A, 0x88, 0x27, 0x30, 0x4B};
    const auto found = std::search(malformed.begin(), malformed.end(), input, input + 5);
    // Must stop the test here, since writing through found would otherwise go past the end.
    ASSERT_NE(found, malformed.end());
    // Keeps the upper four bits, the flags of a pressed grey key, and sets the lower four to a
    // kind the decoder does not know.
    found[3] = 0x3F;
    // The old check value is cut off first, so that the new one covers just the bytes before it;
    // it is put back lowest byte first.
    malformed.resize(malformed.size() - 4);
    const uint32_t crc = Crc32(malformed.data(), malformed.size());
    for (int i = 0; i < 4; ++i) malformed.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    const Case cases[] = {
        {{'P', 'K', 3, 4, 1, 0}, "not a KWADOX2 replay", ReplayProblem::kNotReplay},
        {newer, "format 2", ReplayProblem::kNotReplay},
        {longer, "after the end", ReplayProblem::kCutShort},
        {hostile, "ends early", ReplayProblem::kCutShort},
        {malformed, "an unknown kind of input", ReplayProblem::kMalformed},
    };
    for (const Case& c : cases) {
        Replay read;
        std::string reason;
        // Starts as kNone, so a refusal that forgot to set the problem would fail the comparison
        // below.
        ReplayProblem problem = ReplayProblem::kNone;
        EXPECT_FALSE(DecodeReplay(c.bytes.data(), c.bytes.size(), &read, &reason, &problem));
        EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
        EXPECT_EQ(problem, c.problem) << c.says;
    }
    // Shows that the malformed file was refused for its input and not for a check value that does
    // not match.
    EXPECT_TRUE(ReplayCrcMatches(malformed.data(), malformed.size()));
}

}  // namespace
