// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/desktop/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Parses a program's arguments against a table of option rules and handles the outcomes that end
// it early: help, version and usage errors. ReadCommandLine drives the whole path:
// ParseCommandLine sorts arguments into options and operands, RequestedAction looks for help or
// version, and only a normal run passes the options to the caller's handler. Failures travel up as
// false with a message in `error`, which FinishWithoutRunning can print. Parsed options point into
// the rule table, so the table must outlive them.
std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The option whose long name is `name` or, failing that, the only one it begins; null with
// the reason when there is none or more than one.
const OptionRule* FindLong(const std::string& name, std::span<const OptionRule> rules,
                           std::string* error) {
    const OptionRule* found = nullptr;
    int matches = 0;
    for (const OptionRule& rule : rules) {
        // An exact name wins even after prefix matches were counted: with rules `scale` and
        // `scale-mode`, `--scale` finds the first, while `--sc` is ambiguous.
        if (name == rule.name) return &rule;
        if (!name.empty() && std::strncmp(rule.name, name.c_str(), name.size()) == 0) {
            found = &rule;
            ++matches;
        }
    }
    if (matches == 1) return found;
    *error = (matches == 0 ? "unknown option " : "ambiguous option ") + Quoted("--" + name);
    return nullptr;
}

const OptionRule* FindShort(char letter, std::span<const OptionRule> rules) {
    for (const OptionRule& rule : rules) {
        // A short_name of 0 marks a rule that has only a long form.
        if (rule.short_name != 0 && rule.short_name == letter) return &rule;
    }
    return nullptr;
}

// Shared by pointer so that TakeValue can consume the following argument: advancing `index` there
// makes the loop in ParseCommandLine skip it.
struct ArgumentCursor {
    int argc;
    const char* const* argv;
    int index;  // of the argument being read
};

// The value of an option that needs one: `attached` (the rest of its argument) if there is
// one, else the next argument.
bool TakeValue(const char* attached, const std::string& shown, ArgumentCursor* cursor,
               std::string* value, std::string* error) {
    // `*value` must arrive empty, because emptiness is the failure signal. An attached but empty
    // value, as in `--name=`, fails rather than taking the next argument. A next argument is taken
    // even if it starts with a dash, so `--name -1` yields "-1".
    if (attached != nullptr) {
        *value = attached;
    } else if (cursor->index + 1 < cursor->argc) {
        *value = cursor->argv[++cursor->index];
    }
    if (value->empty()) *error = "option " + Quoted(shown) + " needs a value";
    return !value->empty();
}

bool ParseLong(const char* text, std::span<const OptionRule> rules, ArgumentCursor* cursor,
               ParsedCommandLine* parsed, std::string* error) {
    // Only the first equals sign splits, so `--name=a=b` has the value "a=b".
    const char* equals = std::strchr(text, '=');
    const std::string name = equals ? std::string(text, equals) : std::string(text);
    const OptionRule* rule = FindLong(name, rules, error);
    if (rule == nullptr) return false;
    // Messages show the rule's full name, even if the user typed an abbreviation.
    const std::string shown = std::string("--") + rule->name;
    ParsedOption option{rule, {}};
    if (rule->value_name == nullptr) {
        if (equals) {
            *error = "option " + Quoted(shown) + " takes no value";
            return false;
        }
    } else if (!TakeValue(equals ? equals + 1 : nullptr, shown, cursor, &option.value, error)) {
        return false;
    }
    parsed->options.push_back(option);
    return true;
}

bool ParseShort(const char* letters, std::span<const OptionRule> rules, ArgumentCursor* cursor,
                ParsedCommandLine* parsed, std::string* error) {
    // Letters may be bundled until one needs a value, which takes the rest of the argument: if
    // only `o` needs one, `-vo5` is `-v` and then `-o` with "5". An equals sign is not stripped
    // here, so `-o=5` gives "=5".
    for (const char* letter = letters; *letter != '\0'; ++letter) {
        const OptionRule* rule = FindShort(*letter, rules);
        const std::string shown = std::string("-") + *letter;
        if (rule == nullptr) {
            *error = "unknown option " + Quoted(shown);
            return false;
        }
        ParsedOption option{rule, {}};
        if (rule->value_name != nullptr) {
            const char* attached = letter[1] != '\0' ? letter + 1 : nullptr;
            if (!TakeValue(attached, shown, cursor, &option.value, error)) return false;
            parsed->options.push_back(option);
            return true;
        }
        parsed->options.push_back(option);
    }
    return true;
}

std::string OptionTitle(const OptionRule& rule) {
    // The four spaces match the width of "-x, ", which keeps the long names aligned in the help.
    std::string title = rule.short_name ? std::string("-") + rule.short_name + ", " : "    ";
    title += std::string("--") + rule.name;
    if (rule.value_name) title += std::string(" ") + rule.value_name;
    return title;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, std::span<const OptionRule> rules,
                      ParsedCommandLine* parsed, std::string* error) {
    *parsed = {};
    bool options_ended = false;
    for (ArgumentCursor cursor{argc, argv, 1}; cursor.index < argc; ++cursor.index) {
        const char* argument = argv[cursor.index];
        // A lone dash counts as an operand. The test for `--` has to come before the long-option
        // branch, which would reject it as an option with an empty name.
        if (options_ended || argument[0] != '-' || argument[1] == '\0') {
            parsed->operands.emplace_back(argument);
        } else if (std::strcmp(argument, "--") == 0) {
            options_ended = true;
        } else if (argument[1] == '-') {
            if (!ParseLong(argument + 2, rules, &cursor, parsed, error)) return false;
        } else if (!ParseShort(argument + 1, rules, &cursor, parsed, error)) {
            return false;
        }
    }
    return true;
}

bool IsOption(const ParsedOption& option, const OptionRule& rule) {
    // Compares names rather than addresses, so a copy of a rule in the caller's table still
    // matches.
    return std::strcmp(option.rule->name, rule.name) == 0;
}

CommandLineAction RequestedAction(const ParsedCommandLine& parsed) {
    CommandLineAction action = CommandLineAction::kRun;
    for (const ParsedOption& option : parsed.options) {
        // Help returns at once while version is only remembered, so help wins in either order.
        if (IsOption(option, kHelpOption)) return CommandLineAction::kHelp;
        if (IsOption(option, kVersionOption)) action = CommandLineAction::kVersion;
    }
    return action;
}

CommandLineAction ReadCommandLine(int argc, const char* const* argv,
                                  std::span<const OptionRule> rules, const OptionHandler& take,
                                  size_t max_operands, std::vector<std::string>* operands,
                                  std::string* error) {
    ParsedCommandLine parsed;
    // The whole line is parsed before help is looked for, so an unknown option is an error even
    // next to `--help`.
    if (!ParseCommandLine(argc, argv, rules, &parsed, error)) {
        return CommandLineAction::kUsageError;
    }
    const CommandLineAction action = RequestedAction(parsed);
    // Returning here means help and version work despite surplus operands, and `take` is not
    // called for them.
    if (action != CommandLineAction::kRun) return action;
    if (parsed.operands.size() > max_operands) {
        *error = "unexpected argument " + Quoted(parsed.operands[max_operands]);
        return CommandLineAction::kUsageError;
    }
    // Options are handed over in command-line order, repeats included. If `take` refuses one, the
    // effects of earlier calls remain and `*operands` is left unset.
    for (const ParsedOption& option : parsed.options) {
        if (!take(option, error)) return CommandLineAction::kUsageError;
    }
    *operands = parsed.operands;
    return action;
}

int FinishWithoutRunning(const char* program, CommandLineAction action, const std::string& help,
                         const std::string& error) {
    switch (action) {
        case CommandLineAction::kHelp:
            std::fputs(help.c_str(), stdout);
            return 0;
        case CommandLineAction::kVersion:
            std::printf("%s\n", VersionLine(program).c_str());
            return 0;
        // kRun would also end up here and be reported as an error, so call this only for the other
        // actions.
        default:
            return ReportUsageError(program, error);
    }
}

std::string OptionHelp(std::span<const OptionRule> rules) {
    // The widest title is measured first, then each title is padded to it plus two spaces, so the
    // help texts start in one column.
    size_t width = 0;
    for (const OptionRule& rule : rules) width = std::max(width, OptionTitle(rule).size());
    std::string text;
    for (const OptionRule& rule : rules) {
        const std::string title = OptionTitle(rule);
        text += "  " + title + std::string(width - title.size() + 2, ' ') + rule.help + "\n";
    }
    return text;
}

int ReportUsageError(const char* program, const std::string& message) {
    // Flushes pending normal output so that it appears ahead of the message when both streams
    // share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program,
                 message.c_str(), program);
    return kUsageErrorStatus;
}

std::string VersionLine(const char* program) {
    return std::string(program) + " " + KX_VERSION;
}

// Accepts digits only, so signs and spaces fail, while leading zeros pass. `*value` is written
// only on success.
bool ParseWholeNumber(const std::string& text, int min, int max, int* value) {
    if (text.empty()) return false;
    long long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
        // Checking after each digit keeps `number` from overflowing on long input: with max = 20,
        // "205" goes 2, 20, 205 and stops. The minimum has to wait for the last digit, since a
        // prefix may be smaller than the full number.
        if (number > max) return false;
    }
    if (number < min) return false;
    *value = static_cast<int>(number);
    return true;
}
