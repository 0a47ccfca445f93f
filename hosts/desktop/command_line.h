// SPDX-License-Identifier: GPL-2.0-or-later
// The native programs' command lines in the usual GNU form: long options (--name,
// --name=VALUE or --name VALUE, or any unambiguous beginning of the name), a few short ones
// (-h, -h VALUE or -hVALUE, flags bundled as -ab), "--" ending the options and operands
// anywhere; the --help list made from the same table, and the error convention: a one-line
// message and the usage hint on standard error, exit status 2.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

constexpr int kUsageErrorStatus = 2;

struct OptionRule {
    const char* name;        // the long name, without the dashes
    char short_name;         // 0 for none
    const char* value_name;  // null for an option that takes no value
    const char* help;        // one line of --help
};

// The options every program has, alike.
inline constexpr OptionRule kHelpOption = {"help", 'h', nullptr, "show this help and exit"};
inline constexpr OptionRule kVersionOption = {"version", 'V', nullptr,
                                              "show the program's name and version and exit"};
inline constexpr OptionRule kDirOption = {"dir", 0, "DIR",
                                          "keep KWADOX2.HST (scores, menu settings) in DIR"};

struct ParsedOption {
    const OptionRule* rule;
    std::string value;  // empty for an option without a value
};

struct ParsedCommandLine {
    std::vector<ParsedOption> options;  // in the order given
    std::vector<std::string> operands;
};

// Reads argv[1..argc-1]. False with a one-line message (without the program's name) for an
// unknown or ambiguous option, a missing or empty value or a value given to an option without
// one.
bool ParseCommandLine(int argc, const char* const* argv, std::span<const OptionRule> rules,
                      ParsedCommandLine* parsed, std::string* error);

// Whether `option` is the one `rule` describes.
bool IsOption(const ParsedOption& option, const OptionRule& rule);

// What a command line asks for before anything runs: --help wins over --version, and both
// over running the program.
enum class CommandLineAction { kRun, kHelp, kVersion, kUsageError };
CommandLineAction RequestedAction(const ParsedCommandLine& parsed);

// Takes one option of a command line into the program's choices; false with a one-line
// message for a value it cannot use.
using OptionHandler = std::function<bool(const ParsedOption& option, std::string* error)>;

// A program's whole command line: parses it, and unless it asks for help or the version,
// hands each option in order to `take` and the operands, at most `max_operands` of them, to
// `operands`. kUsageError with the reason in `error` when any of that fails.
CommandLineAction ReadCommandLine(int argc, const char* const* argv,
                                  std::span<const OptionRule> rules, const OptionHandler& take,
                                  size_t max_operands, std::vector<std::string>* operands,
                                  std::string* error);

// For any action but kRun: prints the help or "PROGRAM VERSION" on standard output and
// returns 0, or reports the usage error and returns kUsageErrorStatus.
int FinishWithoutRunning(const char* program, CommandLineAction action, const std::string& help,
                         const std::string& error);

// The options' part of --help: one option a line, the explanations lined up.
std::string OptionHelp(std::span<const OptionRule> rules);

// Prints "PROGRAM: MESSAGE" and the hint to --help on standard error; returns
// kUsageErrorStatus.
int ReportUsageError(const char* program, const std::string& message);

// "PROGRAM VERSION", the version of this build, for --version.
std::string VersionLine(const char* program);

// A whole decimal number from `min` to `max`; false for anything else (a sign, spaces, an
// empty text, digits beyond the range).
bool ParseWholeNumber(const std::string& text, int min, int max, int* value);
