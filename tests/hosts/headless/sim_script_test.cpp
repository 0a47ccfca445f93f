// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2-sim's script language and runs: errors with their line numbers, the timeline of
// input it makes, failed shots, and byte-identical output from identical scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/headless/script.h"
#include "hosts/headless/script_run.h"
#include "pc/bios.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"
#include "tests/support/test_directory.h"
#include "tests/support/test_machine.h"

namespace {

// Runs script text through the parser and then through a simulated machine, checking first the
// steps and times parsed and then what a run leaves behind. Parser tests need only ParseScript,
// which fills a Script or an error; run tests hand that Script to RunScript, or text to
// RunTestScript, together with AnimatedProgram. That program returns only when it reads Esc, so a
// script decides whether it ends by itself or is stopped. Shots and sound go to relative paths,
// which Contents reads back.
struct BadScript {
    const char* text;
    const char* error_start;
};

TEST(ScriptParser, ReportsTheFirstBadLineByNumber) {
    const BadScript cases[] = {
        {"wait 5\n", "line 1: "},
        {"# comment\n\nwait x ms\n", "line 3: "},
        {"wait 10 ms\nkey Foo\n", "line 2: unknown key Foo"},
        {"key\n", "line 1: "},
        {"click 400 10\n", "line 1: "},
        {"click 10 10 middle\n", "line 1: "},
        {"move 10\n", "line 1: "},
        {"type abc\n", "line 1: "},
        {"type \"a\\qb\"\n", "line 1: "},
        {"type \"\xE2\x82\xAC\"\n", "line 1: "},
        {"seed 99999\n", "line 1: "},
        {"memory lots\n", "line 1: "},
        {"env =x\n", "line 1: "},
        {"no-vga please\n", "line 1: "},
        {"wait 10 ms\nseed 5\n", "line 2: seed must come before"},
        {"shot\n", "line 1: "},
        {"jump 3\n", "line 1: unknown command jump"},
    };
    for (const BadScript& bad : cases) {
        Script script;
        std::string error;
        EXPECT_FALSE(ParseScript(bad.text, &script, &error)) << bad.text;
        // rfind with position 0 can match only at the start, so this tests that the error begins
        // with the expected text.
        EXPECT_EQ(error.rfind(bad.error_start, 0), 0u) << bad.text << " gave " << error;
    }
}

// Lines of nothing but white space of any kind are blank; a backslash escaped in a text
// does not hide the quote that ends it, so the comment after it is a comment.
TEST(ScriptParser, BlankLinesAndEscapesBeforeAComment) {
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript("\f\n\v \t\n\x0c\r\nwait 1 ms\f\ntype \"a\\\\\" # a \"comment\n",
                            &script, &error))
        << error;
    // The text holds two characters, a and one backslash, and each makes a press and a release:
    // four steps. The wait adds time but no step.
    ASSERT_EQ(script.steps.size(), 4u);
    EXPECT_EQ(script.steps[0].character, 'a');
    EXPECT_EQ(script.steps[2].character, '\\');
    // 1 ms of waiting, then 60 ms for each of the two typed characters.
    EXPECT_EQ(script.end, MillisecondsToMachineTime(1) + 2 * MillisecondsToMachineTime(60));
}

// Machine time is counted in 64 bits: enough long waits would carry a script's times around
// to the start, so a script is refused well before that.
TEST(ScriptParser, AScriptCannotRunUntilTimeWrapsAround) {
    std::string text;
    // A tick is 65536 units of machine time, so 2^48 ticks fill 64 bits; at 10^9 ticks a line that
    // is passed after about 281,475 lines, and 300,000 would wrap. A tick is also about 54.9 ms,
    // so 18 lines come to some 9.89 * 10^11 ms and the 19th crosses the limit of 10^12, which is
    // the line the error must name.
    for (int i = 0; i < 300000; ++i) text += "wait 1000000000 t\n";
    Script script;
    std::string error;
    EXPECT_FALSE(ParseScript(text, &script, &error));
    EXPECT_EQ(error, "line 19: the script runs longer than 10^12 ms");
}

TEST(ScriptParser, SettingsApplyToTheMachine) {
    Script script;
    std::string error;
    ASSERT_TRUE(
        ParseScript("seed 4321\nenv BLASTER=A220 I5 D1 T4\nno-mouse\nno-soundcard\n"
                    "no-vga\nmemory 2000\n",
                    &script, &error))
        << error;
    MachineConfig config;
    ApplyScriptSettings(script, &config);
    EXPECT_EQ(config.time_of_day_seconds, 4321u);
    // The setting is split at its first '='; the spaces in the value stay part of it.
    ASSERT_EQ(config.environment.size(), 1u);
    EXPECT_EQ(config.environment[0].first, "BLASTER");
    EXPECT_EQ(config.environment[0].second, "A220 I5 D1 T4");
    EXPECT_FALSE(config.has_mouse);
    EXPECT_FALSE(config.sound_card.present);
    EXPECT_FALSE(config.has_vga);
    EXPECT_EQ(config.heap_limit, 2000u);
}

TEST(ScriptParser, CommandsLandAtTheirMachineTimes) {
    Script script;
    std::string error;
    ASSERT_TRUE(
        ParseScript("key Esc  # quit\nwait 2 t\ndown Left\nup Left\ntype \"A\xC4\x8D\"\n"
                    "click 5 6 right\nshot x.png\n",
                    &script, &error))
        << error;
    // A key command holds its key for 30 ms, and the next command starts at the release.
    const MachineTime key_end = MillisecondsToMachineTime(30);
    const MachineTime arrows = key_end + 2 * 65536;
    // Steps by command: Esc down and up (0-1), Left down and up (2-3), 'A' with its Shift (4-7),
    // the accented letter (8-9), the click's motion, press and release (10-12), and the shot (13).
    // The indexes below rest on this layout, so a command that makes more or fewer steps shifts
    // those after it.
    ASSERT_EQ(script.steps.size(), 2u + 2u + 4u + 2u + 3u + 1u);
    EXPECT_EQ(script.steps[0].at, 0u);
    EXPECT_TRUE(script.steps[0].pressed);
    EXPECT_EQ(script.steps[0].character, 0x1B);
    EXPECT_EQ(script.steps[1].at, key_end);
    EXPECT_FALSE(script.steps[1].pressed);
    EXPECT_EQ(script.steps[2].at, arrows);
    EXPECT_TRUE(script.steps[2].extended);
    EXPECT_EQ(script.steps[2].scan_code, 0x4B);
    // 'A' with Shift held, then the Czech c with caron on the C key as code 87h.
    EXPECT_EQ(script.steps[4].scan_code, 0x2A);
    EXPECT_EQ(script.steps[5].character, 'A');
    EXPECT_EQ(script.steps[5].scan_code, 0x1E);
    // down and up take no time themselves, so typing starts at arrows and its second character 60
    // ms later.
    EXPECT_EQ(script.steps[8].at, arrows + MillisecondsToMachineTime(60));
    EXPECT_EQ(script.steps[8].scan_code, 0x2E);
    EXPECT_EQ(script.steps[8].character, 0x87);
    EXPECT_EQ(script.steps[10].kind, ScriptStepKind::kPointerMotion);
    EXPECT_EQ(script.steps[11].button, 1);
    EXPECT_EQ(script.steps.back().kind, ScriptStepKind::kShot);
    // Two typed characters at 60 ms and a click of 30 ms; the shot adds nothing.
    EXPECT_EQ(script.end,
              arrows + 2 * MillisecondsToMachineTime(60) + MillisecondsToMachineTime(30));
}

class ScriptRun : public TestDirectory {
  protected:
    std::string Contents(const char* path) {
        // A file that cannot be opened reads as an empty string, so callers must check for
        // emptiness or size before trusting a comparison.
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
};

// Draws a moving bar paced by the tick count and recolours on each key.
int AnimatedProgram() {
    VideoSetMode(0x13);
    uint8_t* screen = PhysicalPointer(kFrameBufferAddress);
    uint8_t colour = 40;
    for (;;) {
        uint16_t ticks = TickCount();
        for (int y = 0; y < 200; ++y) {
            // The column is the tick count modulo 320, so the bar starts again at the left edge
            // after column 319. Older columns are not erased, which makes the picture depend on
            // when the program ran as well as on the keys.
            screen[y * 320 + ticks % 320] = colour;
        }
        if (KeyWaiting()) {
            uint8_t key = ReadKey();
            // 27 is Esc. The 5 returned here is the status the tests look for as proof that the
            // program ended by itself.
            if (key == 27) {
                return 5;
            }
            // The sum wraps at 256; from 40, 'a' (97) gives 137 and 'b' (98) then gives 235.
            colour = static_cast<uint8_t>(colour + key);
        }
        WaitForInterrupt();
    }
}

TEST_F(ScriptRun, SameScriptGivesIdenticalShots) {
    const std::string script =
        "seed 777\nwait 700 ms\ntype \"ab\"\nwait 300 ms\nshot first.png\nkey Esc\nwait 50 ms\n";
    EXPECT_EQ(RunTestScript(AnimatedProgram, script), 5);
    std::string first = Contents("first.png");
    // Without this a second run that wrote no shot would be compared with the first run's file and
    // pass.
    std::filesystem::remove("first.png");
    EXPECT_EQ(RunTestScript(AnimatedProgram, script), 5);
    // Two missing shots would both read as empty and compare equal, so the first must have
    // content.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, Contents("first.png"));
}

TEST_F(ScriptRun, ShotToAnUnwritablePathStopsWithAReason) {
    Script script;
    std::string error;
    // The path is not checked when the script is parsed; the failure comes at the shot, 100 ms
    // into the run and before the script's end.
    ASSERT_TRUE(ParseScript("wait 100 ms\nshot no-such-dir/x.png\nwait 100 ms\n", &script, &error));
    ScriptOutcome outcome = RunScript(AnimatedProgram, script, nullptr);
    EXPECT_EQ(outcome.status, kScriptFailedStatus);
    EXPECT_NE(outcome.error.find("no-such-dir/x.png"), std::string::npos);
}

TEST_F(ScriptRun, ProgramStillRunningAtTheEndIsStopped) {
    Script script;
    std::string error;
    // No Esc is sent, so the program is still in its loop when the script ends after one tick.
    ASSERT_TRUE(ParseScript("wait 1 t\n", &script, &error));
    ScriptOutcome outcome = RunScript(AnimatedProgram, script, nullptr);
    EXPECT_EQ(outcome.status, kStoppedStatus);
    EXPECT_TRUE(outcome.stopped);
}

TEST_F(ScriptRun, WavCaptureCoversTheMachineTime) {
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript("wait 1000 ms\n", &script, &error));
    {
        // The inner block destroys the writer before the file is read back; Close is still called
        // by hand because its result is checked.
        WavFile wav;
        ASSERT_TRUE(wav.Open("out.wav", 44100, &error));
        RunScript(AnimatedProgram, script, &wav);
        ASSERT_TRUE(wav.Close(&error)) << error;
    }
    std::string bytes = Contents("out.wav");
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // Bytes 4 to 7, skipped here, hold the RIFF size, which varies with the length of the sound.
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // One second of 16-bit stereo at 44,100 frames a second, give or take a frame.
    EXPECT_NEAR(static_cast<double>(bytes.size() - 44), 44100.0 * 4, 8.0);
}

}  // namespace
