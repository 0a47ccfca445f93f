// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2-sim's command line: the script, --wav and --dir, and the errors.
#include "hosts/headless/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how kwadox2-sim's arguments become an action, a set of options and an error text. Parse
// puts the program name in front, as argv[0] would be, and bundles what ParseSimOptions returns
// and fills in into one Outcome, so a test can look at any part of a call.
struct Outcome {
    CommandLineAction action;
    SimOptions options;
    std::string error;
};

Outcome Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "kwadox2-sim");
    Outcome outcome;
    outcome.action = ParseSimOptions(static_cast<int>(arguments.size()), arguments.data(),
                                     &outcome.options, &outcome.error);
    return outcome;
}

TEST(SimOptions, TheScriptAndItsOutputs) {
    const Outcome plain = Parse({"play.txt"});
    ASSERT_EQ(plain.action, CommandLineAction::kRun) << plain.error;
    EXPECT_EQ(plain.options.script_path, "play.txt");
    EXPECT_EQ(plain.options.wav_path, "");
    EXPECT_EQ(plain.options.dir, "");

    // Both ways of giving a value are tried, a separate word and one joined by '=', with the
    // script between the options rather than last.
    const Outcome all = Parse({"--dir", "work", "play.txt", "--wav=out.wav"});
    ASSERT_EQ(all.action, CommandLineAction::kRun) << all.error;
    EXPECT_EQ(all.options.script_path, "play.txt");
    EXPECT_EQ(all.options.wav_path, "out.wav");
    EXPECT_EQ(all.options.dir, "work");

    // After "--" a word that begins with dashes is taken as the script, not refused as an unknown
    // option.
    EXPECT_EQ(Parse({"--", "--odd-name.txt"}).options.script_path, "--odd-name.txt");
}

TEST(SimOptions, BadCommandLinesAreUsageErrors) {
    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    };
    // "--wav=" with nothing after it must give the same message as a bare "--wav": an empty value
    // counts as none.
    const Case cases[] = {
        {{}, "no script given"},
        {{"a.txt", "b.txt"}, "unexpected argument 'b.txt'"},
        {{"--wav"}, "option '--wav' needs a value"},
        {{"--wav=", "a.txt"}, "option '--wav' needs a value"},
        {{"--dir=", "a.txt"}, "option '--dir' needs a value"},
        {{"--bogus", "a.txt"}, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Parse(c.arguments);
        EXPECT_EQ(outcome.action, CommandLineAction::kUsageError) << c.error;
        EXPECT_EQ(outcome.error, c.error);
    }
    EXPECT_EQ(Parse({"--help"}).action, CommandLineAction::kHelp);
    EXPECT_EQ(Parse({"-V"}).action, CommandLineAction::kVersion);
}

TEST(SimOptions, HelpNamesEveryOption) {
    const std::string help = SimHelp();
    for (const char* option : {"--wav FILE", "--dir DIR", "--help", "--version", "SCRIPT"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
