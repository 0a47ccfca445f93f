// SPDX-License-Identifier: GPL-2.0-or-later
// GNU-style command lines: long and short options, their values, operands and the errors.
#include "hosts/desktop/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The table that all tests but the whole-number one parse against. Its names overlap on purpose:
// "full" begins both fullscreen and full-size and is therefore ambiguous, while "sc" begins scale
// alone, so another name with one of these beginnings changes what the cases below expect. A null
// third field marks an option that takes no value, a zero second field one without a short letter.
constexpr OptionRule kRules[] = {
    {"scale", 's', "N", "scale"},
    {"fullscreen", 'f', nullptr, "full"},
    {"full-size", 0, nullptr, "big"},
    {"no-sound", 'q', nullptr, "quiet"},
    kHelpOption,
    kVersionOption,
};

struct Parsed {
    bool ok;
    std::string result;  // "name=value" for each option, then "[operand]" each; or the error
};

// Flattens a parse into one string, so that a case compares text instead of structures. Options
// come first and operands after them, so their order relative to each other is lost: "a --no-sound
// b" gives "no-sound= [a][b]".
Parsed Parse(std::vector<const char*> arguments) {
    // Takes the place of argv[0], which the parser passes over; without it the first argument of a
    // case would be lost.
    arguments.insert(arguments.begin(), "program");
    ParsedCommandLine parsed;
    std::string error;
    // Unlike main's argv, this array has no null after its last element, so the parser has to stop
    // by the count: a lone "--scale" must end in an error, not in a read past the end.
    if (!ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), kRules, &parsed,
                          &error)) {
        return {false, error};
    }
    std::string result;
    for (const ParsedOption& option : parsed.options) {
        // The rule's long name is used however the option was typed, so "-s3" and "--sc 4" both
        // start with "scale=". The space after each option is why the expected strings end in one.
        result += std::string(option.rule->name) + "=" + option.value + " ";
    }
    for (const std::string& operand : parsed.operands) result += "[" + operand + "]";
    return {true, result};
}

struct Case {
    std::vector<const char*> arguments;
    Parsed expected;
};

TEST(CommandLine, OptionsValuesAndOperands) {
    const Case cases[] = {
        {{}, {true, ""}},
        {{"--scale=2"}, {true, "scale=2 "}},
        {{"--scale", "2"}, {true, "scale=2 "}},
        {{"--sc", "4"}, {true, "scale=4 "}},  // an unambiguous beginning
        {{"--fullscreen"}, {true, "fullscreen= "}},
        {{"--full-size"}, {true, "full-size= "}},
        {{"-s3", "-s", "5"}, {true, "scale=3 scale=5 "}},
        {{"-fq"}, {true, "fullscreen= no-sound= "}},
        {{"-fs2"}, {true, "fullscreen= scale=2 "}},
        {{"a", "--no-sound", "b"}, {true, "no-sound= [a][b]"}},
        {{"-", "--", "--scale", "-f"}, {true, "[-][--scale][-f]"}},
        {{"--scale", "--fullscreen"}, {true, "scale=--fullscreen "}},  // a value is a value
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.arguments);
        // On failure `result` holds the parser's error, so the message says why a valid command
        // line was refused.
        EXPECT_TRUE(parsed.ok) << parsed.result;
        EXPECT_EQ(parsed.result, c.expected.result);
    }
}

// The error quotes the option as typed, not completed ('--full'), and from a group of short
// letters only the one at fault: "-fx" accepts f and reports '-x'. An empty value counts as a
// missing one, whether attached or given as the next argument.
TEST(CommandLine, ErrorsNameTheOption) {
    const Case cases[] = {
        {{"--bogus"}, {false, "unknown option '--bogus'"}},
        {{"--full"}, {false, "ambiguous option '--full'"}},
        {{"--fullscreen=1"}, {false, "option '--fullscreen' takes no value"}},
        {{"--scale"}, {false, "option '--scale' needs a value"}},
        {{"-s"}, {false, "option '-s' needs a value"}},
        {{"--scale="}, {false, "option '--scale' needs a value"}},
        {{"--scale", ""}, {false, "option '--scale' needs a value"}},
        {{"-x"}, {false, "unknown option '-x'"}},
        {{"-fx"}, {false, "unknown option '-x'"}},
        {{"--=2"}, {false, "unknown option '--'"}},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.ok) << c.expected.result;
        EXPECT_EQ(parsed.result, c.expected.result);
    }
}

// The order of the arguments doesn't decide: "-V --help" asks for the version first and still gets
// help.
TEST(CommandLine, HelpWinsOverVersionAndBothOverRunning) {
    struct ActionCase {
        std::vector<const char*> arguments;
        CommandLineAction expected;
    };
    const ActionCase cases[] = {
        {{"-f"}, CommandLineAction::kRun},
        {{"--version", "-f"}, CommandLineAction::kVersion},
        {{"-V", "--help"}, CommandLineAction::kHelp},
        {{"-h"}, CommandLineAction::kHelp},
    };
    for (const ActionCase& c : cases) {
        std::vector<const char*> arguments = c.arguments;
        // Repeats the first step of Parse(), because RequestedAction needs the parsed structure
        // and not its flattened text.
        arguments.insert(arguments.begin(), "program");
        ParsedCommandLine parsed;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), kRules,
                                     &parsed, &error));
        EXPECT_EQ(RequestedAction(parsed), c.expected);
    }
}

// Explanations start after 20 characters: six for the short letter or its blank, twelve for
// "--fullscreen", the widest name in kRules, and two spaces. "--scale N" has nine characters and
// so gets five spaces, "--full-size" has eleven and gets three. A longer name in kRules would move
// the column and break these strings.
TEST(CommandLine, HelpListsEveryOptionWithItsExplanationLinedUp) {
    const std::string help = OptionHelp(kRules);
    EXPECT_NE(help.find("  -s, --scale N     scale\n"), std::string::npos) << help;
    EXPECT_NE(help.find("      --full-size   big\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  -V, --version     show"), std::string::npos) << help;
}

// Both ends of the range, 1 and 16, are accepted. Signs, blanks and trailing letters are refused
// even where a number could be read from the rest, and a number too large for an int must be
// refused rather than wrap into the range.
TEST(CommandLine, WholeNumbersInTheirRangeOnly) {
    struct NumberCase {
        const char* text;
        bool ok;
        int value;
    };
    for (const NumberCase& c :
         {NumberCase{"1", true, 1}, NumberCase{"16", true, 16}, NumberCase{"007", true, 7},
          NumberCase{"0", false, 0}, NumberCase{"17", false, 0}, NumberCase{"", false, 0},
          NumberCase{"x", false, 0}, NumberCase{"2x", false, 0}, NumberCase{"-2", false, 0},
          NumberCase{"+2", false, 0}, NumberCase{" 2", false, 0},
          NumberCase{"99999999999999999999", false, 0}}) {
        int value = 0;
        EXPECT_EQ(ParseWholeNumber(c.text, 1, 16, &value), c.ok) << c.text;
        // What a refused text leaves in `value` is not checked, so the zeros in those cases are
        // only fillers.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
