// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/replay_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/main_program.h"
#include "frontend/replay_marks.h"
#include "hosts/headless/script.h"
#include "hosts/headless/script_run.h"
#include "hosts/replay/replay.h"
#include "pc/dos.h"
#include "pc/host_api/machine_config.h"
#include "programs/replay_commands.h"
#include "tests/support/test_directory.h"

namespace {

// A Kill game at height 5 with pieces moved, turned and dropped, quit, and the program quit.
constexpr char kGameScript[] = R"(seed 4242
env BLASTER=A220 I7 D1 T4
wait 1200 ms
key Space
wait 1500 ms
type "Rec"
key Up
key Up
key Up
key Up
key Up
wait 200 ms
key Enter
wait 3000 ms
key Left
key Left
key Space
wait 800 ms
key Up
key Right
key Right
key Space
wait 800 ms
key Up
key Up
key Space
wait 800 ms
move 100 100
key Left
key Space
wait 800 ms
key Esc
wait 4000 ms
key Space
wait 2000 ms
key Space
wait 2000 ms
key Esc
wait 5000 ms
)";

// StartRecording is handed a plain function, which can't carry a fixture pointer, so finished
// replays reach the tests through this global.
std::vector<Replay> g_kept;

void Keep(const Replay& replay) {
    g_kept.push_back(replay);
}

// What `write` prints into the stream it is given.
template <typename Write>
std::string Printed(Write write) {
    // The temporary file has no name to clean up and disappears when closed. If it can't be made,
    // `write` is never called and the empty text makes the callers' searches fail.
    FILE* out = std::tmpfile();
    if (out == nullptr) return {};
    write(out);
    // Besides going back to the start, this is the repositioning that C requires between writing
    // to a stream and reading from it.
    std::rewind(out);
    std::string text;
    char line[512];
    while (std::fgets(line, sizeof line, out)) text += line;
    std::fclose(out);
    return text;
}

// All tests but the last start from Record(), which plays the script once under the recorder. They
// then play the returned copy back, alter it before Verify(), or turn it into bytes or a script,
// so no test depends on a stored replay file.
class ReplayRunTest : public TestDirectory {
  protected:
    // The replay of the script's one game, recorded as the window host records.
    Replay Record() {
        Script script;
        std::string error;
        EXPECT_TRUE(ParseScript(kGameScript, &script, &error)) << error;
        // Config() is shared by the whole process, so it is reset before the script's settings go
        // in. The replay's copy is taken only after both steps; taken earlier it would lack the
        // seed and BLASTER, and the playback would run under other settings than the recording.
        Config() = MachineConfig{};
        ApplyScriptSettings(script, &Config());
        Replay start;
        start.program = "kwadox2 test";
        start.host = "script";
        start.config = Config();
        g_kept.clear();
        StartRecording(start, Keep);
        RunScript(KwadoxMain, script, nullptr);
        StopRecording();
        // ASSERT can't be used in a function that returns a value, so a missing replay is reported
        // here and the next line returns an empty one instead of calling back() on an empty
        // vector.
        EXPECT_EQ(g_kept.size(), 1u);
        return g_kept.empty() ? Replay{} : g_kept.back();
    }

    // VerifyReplay's status and what it printed.
    int Verify(const Replay& replay, std::string* printed) {
        // Stays -1 when Printed() gets no temporary file. The replay's own program name is passed
        // as the running one, so the version comparison holds and only the other checks decide.
        int status = -1;
        *printed = Printed([&](FILE* out) { status = VerifyReplay(replay, replay.program, out); });
        return status;
    }
};

TEST_F(ReplayRunTest, ARecordedGameRepeatsToItsResultAndFinalPicture) {
    const Replay replay = Record();
    // The second mark carries the game's result. This stops the test on any other count, since
    // marks[1] is indexed below.
    ASSERT_EQ(replay.marks.size(), 2u);
    GameResult result;
    ASSERT_TRUE(
        DecodeGameResult(replay.marks[1].record.data(), replay.marks[1].record.size(), &result));
    EXPECT_STREQ(result.entry.name, "Rec");
    EXPECT_GT(result.entry.score, 0);

    const ReplayRun run = RunReplay({KwadoxMain, kScoreFileName}, replay);
    EXPECT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(run.reached_end);
    EXPECT_FALSE(run.playback.out_of_step);
    // Together with out_of_step being false this shows that the playback used up all recorded
    // inputs; a run that ended early would have applied fewer.
    EXPECT_EQ(run.playback.applied, replay.inputs.size());
    ASSERT_EQ(run.marks.size(), 2u);
    EXPECT_EQ(run.marks[1].record, replay.marks[1].record);
    // Equal results could still come from a run that drifted, so the machine time of the mark must
    // match too, to the tick.
    EXPECT_EQ(run.marks[1].at.time, replay.marks[1].at.time);
    EXPECT_EQ(run.final_display, replay.final_display);
}

// Each run below is the process's second: a run the replay stopped leaves the program's
// state behind, as a program killed on a PC does, so each test proves one replay.
TEST_F(ReplayRunTest, VerifyPrintsTheGamesEntryAndCheckValue) {
    std::string printed;
    EXPECT_EQ(Verify(Record(), &printed), kReplayVerified) << printed;
    EXPECT_NE(printed.find("name    : Rec\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("check   : "), std::string::npos) << printed;
    EXPECT_NE(printed.find("verified: "), std::string::npos) << printed;
}

TEST_F(ReplayRunTest, AChangedClaimedScoreIsNamed) {
    Replay replay = Record();
    // The entry starts one byte into the record, hence the 1 +. The exclusive or changes the byte
    // whatever the score was. The inputs stay as they were, so the game repeats as recorded and
    // only the claimed result disagrees with it.
    replay.marks.back().record[1 + kEntryScoreOffset] ^= 0x10;
    std::string printed;
    EXPECT_EQ(Verify(replay, &printed), kReplayMismatch);
    EXPECT_NE(printed.find("game 1 score: the file claims"), std::string::npos) << printed;
}

TEST_F(ReplayRunTest, AChangedKeyChangesTheGame) {
    Replay replay = Record();
    for (StampedInput& stamped : replay.inputs) {
        // 0x4B is the scan code of the Left arrow and 0x4D that of the Right, so the script's
        // three Left taps turn into Right ones at unchanged times.
        if (stamped.event.kind == InputKind::kKey && stamped.event.scan_code == 0x4B) {
            stamped.event.scan_code = 0x4D;
        }
    }
    std::string printed;
    EXPECT_EQ(Verify(replay, &printed), kReplayMismatch);
    // The first reason under the heading must concern an input, not the score that differs as a
    // consequence.
    EXPECT_NE(printed.find("not verified:\n  input "), std::string::npos) << printed;
}

TEST_F(ReplayRunTest, AFileChangedAfterRecordingIsNotVerified) {
    Replay replay = Record();
    // Only the flag changes. The inputs and marks would still repeat correctly, so the refusal has
    // to come from the flag.
    replay.intact = false;
    std::string printed;
    EXPECT_EQ(Verify(replay, &printed), kReplayMismatch);
    EXPECT_NE(printed.find("changed after it was recorded"), std::string::npos) << printed;
}

TEST_F(ReplayRunTest, AReplayOfAnotherVersionIsNotVerified) {
    const Replay replay = Record();
    std::string printed;
    int status = -1;
    // Calls VerifyReplay directly, because Verify() would pass the replay's own program name and
    // the two would agree.
    printed = Printed([&](FILE* out) { status = VerifyReplay(replay, "kwadox2 other", out); });
    EXPECT_EQ(status, kReplayMismatch);
    EXPECT_NE(printed.find("recorded by kwadox2 test, proved with kwadox2 other"),
              std::string::npos)
        << printed;
}

// Every truncation of a recorded file is cut short (status 2); every one-byte change is a
// change (status 1): unreadable, or read with a CRC-32 that does not match, which never
// verifies (AFileChangedAfterRecordingIsNotVerified).
TEST_F(ReplayRunTest, EveryTruncationAndEveryChangedByteGivesItsStatus) {
    const std::vector<uint8_t> bytes = EncodeReplay(Record());
    Replay replay;
    std::string reason;
    // The untouched file has to read well and be intact first, or the failures counted below would
    // prove nothing.
    ASSERT_EQ(ReadReplayBytes(bytes, &replay, &reason), kReplayVerified) << reason;
    ASSERT_TRUE(replay.intact);
    // Deviations are collected and reported once at the end, instead of one failure for each of
    // thousands of files.
    std::vector<std::string> wrong;
    for (size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
        const int status = ReadReplayBytes(cut, &replay, &reason);
        if (status != kReplayUnreadable) {
            wrong.push_back("cut to " + std::to_string(size) + ": " + std::to_string(status));
        }
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        // Flips the lowest bit, the highest bit and all eight bits of the byte.
        for (const int flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> changed = bytes;
            changed[at] = uint8_t(changed[at] ^ flip);
            const int status = ReadReplayBytes(changed, &replay, &reason);
            // Two outcomes are right: a mismatch status, or a successful read with `intact` false.
            // A changed byte reported as unreadable is therefore wrong, since that status belongs
            // to truncated files. `intact` counts only after a successful read.
            if (status != kReplayMismatch && (status != kReplayVerified || replay.intact)) {
                wrong.push_back("byte " + std::to_string(at) + " ^ " + std::to_string(flip) + ": " +
                                std::to_string(status) + " " + reason);
            }
        }
    }
    // Each byte accounts for one truncation and three changes, hence the 4: 1000 bytes make 4000
    // files. The message is built only on failure, when `wrong` has an element for front() to
    // return.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << bytes.size() * 4
                               << " files, the first: " << wrong.front();
}

TEST_F(ReplayRunTest, TheScriptOfAReplaySaysEveryInputInScriptTerms) {
    const Replay replay = Record();
    const std::string text = Printed([&](FILE* out) { WriteReplayScript(replay, out); });
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(text, &script, &error)) << error;
    // The seed has gone from the script through Config() into the replay and back into a script.
    EXPECT_EQ(script.seed, 4242u);
    // The Left arrow, written as "key Left" in the recorded script, comes back as its raw scan
    // code with the E0 prefix of the extended keys.
    EXPECT_NE(text.find("down 0xE04B 0x00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("move 100 100\n"), std::string::npos) << text;
    EXPECT_EQ(script.end, replay.marks.back().at.time);
}

TEST_F(ReplayRunTest, TextFromTheFileAddsNoLinesToTheScriptOrEscapesToTheTerminal) {
    Replay replay;
    // If copied as it stands into the script, the text after the line break would be a command of
    // its own. The host below tries the same with a carriage return, and the variables with their
    // names and values.
    replay.program = "kwadox2\nshot /tmp/program.png";
    replay.host = "web\rshot host.png\x1b[2J";
    replay.config.environment = {{"A\nshot name.png\nenv B", "1"},
                                 {"C", "2\r\nshot value.png"},
                                 {"D", "kept"},
                                 {"E", "\x1b]0;title\x07\x08\x7f"}};
    replay.marks.push_back({{1, kPitClock}, kMarkGameStart, {}});
    const std::string text = Printed([&](FILE* out) { WriteReplayScript(replay, out); });
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(text, &script, &error)) << error << text;
    size_t shots = 0;
    for (const ScriptStep& step : script.steps) shots += step.kind == ScriptStepKind::kShot;
    // One shot is what the written script contains by itself; a higher count means that text from
    // the replay became a command.
    EXPECT_EQ(shots, 1u) << text;
    // Variables with control characters in their name or value are left out whole, not repaired,
    // so of the four only D remains.
    ASSERT_EQ(script.environment.size(), 1u) << text;
    EXPECT_EQ(script.environment[0].first, "D");

    std::string printed;
    // The status doesn't matter here, only what was printed.
    Verify(replay, &printed);
    for (const std::string& output : {text, printed}) {
        for (const char c : output) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be taken for control characters.
            EXPECT_FALSE(uint8_t(c) < 0x20 && c != '\n') << int(c) << " in " << output;
            EXPECT_NE(c, '\x7f') << output;
        }
    }
    // Here a control character is replaced by one question mark rather than dropped, so
    // "kwadox2\nshot" prints as "kwadox2?shot".
    EXPECT_NE(printed.find("replay of kwadox2?shot /tmp/program.png in the web?shot"),
              std::string::npos)
        << printed;
}

}  // namespace
