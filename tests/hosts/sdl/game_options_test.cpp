// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2's command line: what each option asks for, the bad values and the help.
#include "hosts/sdl/game_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds hand-made argument lists to ParseGameOptions and compares the action, the options and the
// error text that come back. Parse wraps the call and returns all three as one Outcome, so a test
// can check whichever part it is about. The last test skips the parser and searches the text that
// GameHelp builds for a given folder. The tests share no state, as each call starts from a fresh
// Outcome.
struct Outcome {
    CommandLineAction action;
    GameOptions options;
    std::string error;
};

Outcome Parse(std::vector<const char*> arguments) {
    // The parser takes a main-style argument list, so the program's name goes in as argument 0.
    // The vector is a copy, which leaves a caller's table untouched.
    arguments.insert(arguments.begin(), "kwadox2");
    Outcome outcome;
    outcome.action = ParseGameOptions(static_cast<int>(arguments.size()), arguments.data(),
                                      &outcome.options, &outcome.error);
    return outcome;
}

TEST(GameOptions, EachOptionSetsItsChoice) {
    const Outcome none = Parse({});
    EXPECT_EQ(none.action, CommandLineAction::kRun);
    // -1 means that neither option was given, which keeps it apart from 0 for --window and 1 for
    // --fullscreen.
    EXPECT_EQ(none.options.full_screen, -1);
    EXPECT_EQ(none.options.scale, 0);
    EXPECT_EQ(none.options.dir, "");
    EXPECT_FALSE(none.options.no_sound || none.options.no_music || none.options.no_mouse);

    // A value may follow as the next argument or after an equals sign; --scale and --dir cover one
    // form each.
    const Outcome all = Parse({"--fullscreen", "--scale", "4", "--dir=/tmp/scores", "--no-sound",
                               "--no-music", "--no-mouse"});
    ASSERT_EQ(all.action, CommandLineAction::kRun) << all.error;
    EXPECT_EQ(all.options.full_screen, 1);
    EXPECT_EQ(all.options.scale, 4);
    EXPECT_EQ(all.options.dir, "/tmp/scores");
    EXPECT_TRUE(all.options.no_sound && all.options.no_music && all.options.no_mouse);
}

TEST(GameOptions, TheLastOfFullScreenAndWindowWins) {
    EXPECT_EQ(Parse({"--fullscreen", "--window"}).options.full_screen, 0);
    EXPECT_EQ(Parse({"--window", "--fullscreen"}).options.full_screen, 1);
    EXPECT_EQ(Parse({"--scale=2", "--scale=5"}).options.scale, 5);
}

TEST(GameOptions, BadOptionsAndValuesAreUsageErrors) {
    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    };
    // 0 and 17 lie just outside the accepted range of 1 to 16. An empty value, as in --dir=,
    // counts as a missing one.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--scale", "x"}, "invalid scale 'x': give a whole number from 1 to 16"},
        {{"--scale=0"}, "invalid scale '0': give a whole number from 1 to 16"},
        {{"--scale=17"}, "invalid scale '17': give a whole number from 1 to 16"},
        {{"--scale"}, "option '--scale' needs a value"},
        {{"--dir="}, "option '--dir' needs a value"},
        {{"scores"}, "unexpected argument 'scores'"},
        {{"--no-music=yes"}, "option '--no-music' takes no value"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Parse(c.arguments);
        EXPECT_EQ(outcome.action, CommandLineAction::kUsageError) << c.error;
        EXPECT_EQ(outcome.error, c.error);
    }
}

TEST(GameOptions, HelpAndVersionComeBeforeTheOtherChoices) {
    // A bad scale value does not keep a later --help from being answered, but an unknown option
    // does, as the third check shows.
    EXPECT_EQ(Parse({"--scale=x", "--help"}).action, CommandLineAction::kHelp);
    EXPECT_EQ(Parse({"--version", "--window"}).action, CommandLineAction::kVersion);
    EXPECT_EQ(Parse({"--bogus", "--help"}).action, CommandLineAction::kUsageError);
}

TEST(GameOptions, HelpNamesEveryOptionAndTheScoresFolder) {
    const std::string help = GameHelp("/home/jana/.local/share/kwadox2");
    for (const char* option : {"--fullscreen", "--window", "--scale N", "--dir DIR", "--no-sound",
                               "--no-music", "--no-mouse", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The file name and the folder are matched as one phrase, so the folder passed in must appear
    // right where the help names the score file.
    EXPECT_NE(help.find("KWADOX2.HST in /home/jana/.local/share/kwadox2"), std::string::npos);
    EXPECT_NE(help.find("man 6 kwadox2"), std::string::npos);
}

}  // namespace
