// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/desktop/shell_completion.h"

#include <cstring>

namespace {

// Builds completion scripts for bash, zsh and fish as text from a program's option table. KindOf
// sorts each option by its value name, and the three script builders translate that kind into
// their shell's own way of completing folders, files, shell names or nothing. CompletionScript
// picks the builder, normally with a shell that ParseCompletionShell has read from the user's
// text. No state is kept between calls, so the same table gives the same script.
enum class ValueKind { kNone, kWord, kFolder, kFile, kShell };

// Separated by spaces because compgen -W, a zsh (...) action and fish's -a each split the list
// there. Keep it in step with kNamed in ParseCompletionShell, which decides what is accepted.
constexpr char kShells[] = "bash zsh fish";

// The null test comes first because strcmp must not get a null pointer. The names are compared
// exactly, so a new value name in a table becomes kWord until it gets a case here.
ValueKind KindOf(const OptionRule& rule) {
    if (rule.value_name == nullptr) return ValueKind::kNone;
    if (std::strcmp(rule.value_name, "DIR") == 0) return ValueKind::kFolder;
    if (std::strcmp(rule.value_name, "FILE") == 0) return ValueKind::kFile;
    if (std::strcmp(rule.value_name, "SHELL") == 0) return ValueKind::kShell;
    return ValueKind::kWord;
}

std::string LongName(const OptionRule& rule) {
    return std::string("--") + rule.name;
}

// A shell function's name for the program: the name with '_' for each '-'.
std::string FunctionName(const char* program) {
    std::string name = "_";
    for (const char* c = program; *c != '\0'; ++c) name += *c == '-' ? '_' : *c;
    return name;
}

// `text` in single quotes of a POSIX shell (and of zsh).
std::string SingleQuoted(const std::string& text) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// --- bash -----------------------------------------------------------------------------------

// The options of a kind as one case pattern (--a|-a|--b), empty when there is none.
std::string BashPattern(std::span<const OptionRule> rules, ValueKind kind) {
    std::string pattern;
    for (const OptionRule& rule : rules) {
        if (KindOf(rule) != kind) continue;
        if (!pattern.empty()) pattern += "|";
        pattern += LongName(rule);
        if (rule.short_name != 0) pattern += std::string("|-") + rule.short_name;
    }
    return pattern;
}

std::string BashCase(std::span<const OptionRule> rules, ValueKind kind, const std::string& reply) {
    const std::string pattern = BashPattern(rules, kind);
    // A case arm without a pattern is a syntax error in bash, so a kind that no option has adds no
    // text. For kDirOption the pattern is "--dir"; an option with a short name gives both, as in
    // "--help|-h".
    if (pattern.empty()) return {};
    return "        " + pattern + ")\n            " + reply + "\n            return ;;\n";
}

std::string BashScript(const char* program, std::span<const OptionRule> rules,
                       const char* operand) {
    std::string words;
    for (const OptionRule& rule : rules) words += (words.empty() ? "" : " ") + LongName(rule);
    const std::string function = FunctionName(program);
    std::string text = std::string("# bash completion for ") + program + "\n";
    text += function + "() {\n";
    text += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
    // The word before the cursor is looked at first: after an option that takes a value, its arm
    // sets the reply and returns. Options without a value get no arm, so the script goes on to the
    // option names and operands below.
    text += "    COMPREPLY=()\n    case $prev in\n";
    text += BashCase(rules, ValueKind::kFolder, "COMPREPLY=($(compgen -d -- \"$cur\"))");
    text += BashCase(rules, ValueKind::kFile, "COMPREPLY=($(compgen -f -- \"$cur\"))");
    text += BashCase(rules, ValueKind::kShell,
                     std::string("COMPREPLY=($(compgen -W '") + kShells + "' -- \"$cur\"))");
    // The ':' does nothing and leaves COMPREPLY empty. Without this arm a free value would be
    // completed with file names whenever the program takes operands.
    text += BashCase(rules, ValueKind::kWord, ":");
    text += "    esac\n";
    text += "    if [[ $cur == -* ]]; then\n";
    text += "        COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\"))\n";
    text += "        return\n    fi\n";
    if (operand != nullptr) text += "    COMPREPLY=($(compgen -f -- \"$cur\"))\n";
    // With -o filenames readline treats the replies as file names, adding a slash to folders and
    // quoting special characters.
    text += "}\ncomplete -o filenames -F " + function + " " + program + "\n";
    return text;
}

// --- zsh ------------------------------------------------------------------------------------

// Text inside an _arguments description's brackets: its own brackets and colons escaped.
std::string ZshDescription(const char* help) {
    std::string text;
    for (const char* c = help; *c != '\0'; ++c) {
        // A bare ']' would end the description early. The backslash is doubled so that it stays a
        // plain character: "a: [b]" becomes "a\: \[b\]".
        if (*c == '[' || *c == ']' || *c == ':' || *c == '\\') text += '\\';
        text += *c;
    }
    return text;
}

std::string ZshAction(const OptionRule& rule) {
    switch (KindOf(rule)) {
        case ValueKind::kFolder:
            return std::string(":") + rule.value_name + ":_files -/";
        case ValueKind::kFile:
            return std::string(":") + rule.value_name + ":_files";
        case ValueKind::kShell:
            return std::string(":") + rule.value_name + ":(" + kShells + ")";
        case ValueKind::kWord:
            // The action is a single space, which makes _arguments require a value and show its
            // name but offer no matches.
            return std::string(":") + rule.value_name + ": ";
        default:
            return {};
    }
}

std::string ZshScript(const char* program, std::span<const OptionRule> rules, const char* operand) {
    std::string text = std::string("#compdef ") + program + "\n# zsh completion for " + program +
                       "\n_arguments -s \\\n";
    for (const OptionRule& rule : rules) {
        // The '=' goes on the long name only and lets its value follow either as --dir=DIR or as
        // the next word.
        const std::string value = rule.value_name != nullptr ? "=" : "";
        const std::string described = "[" + ZshDescription(rule.help) + "]" + ZshAction(rule);
        if (rule.short_name != 0) {
            const std::string exclusive =
                std::string("(-") + rule.short_name + " " + LongName(rule) + ")";
            // The braces stay outside the quotes so that zsh expands them: '(-h
            // --help)'{-h,--help}'[...]' becomes one specification for -h and one for --help. The
            // list in parentheses keeps either from being offered once one of them is on the line.
            text += "  " + SingleQuoted(exclusive);
            text += std::string("{-") + rule.short_name + "," + LongName(rule) + value + "}";
            text += SingleQuoted(described);
        } else {
            std::string option = LongName(rule);
            option += value;
            option += described;
            text += "  " + SingleQuoted(option);
        }
        text += " \\\n";
    }
    text += "  ";
    // Each option line ends in a backslash, so the command needs one more word to finish it. With
    // operands that word is "*:", which completes any number of them as files.
    text += operand != nullptr ? SingleQuoted(std::string("*:") + operand + ":_files") : "''";
    return text + "\n";
}

// --- fish -----------------------------------------------------------------------------------

std::string FishScript(const char* program, std::span<const OptionRule> rules,
                       const char* operand) {
    std::string text = std::string("# fish completion for ") + program + "\n";
    // Turns off fish's default file names for the whole program; the -F of a FILE option below
    // brings them back for that value alone.
    if (operand == nullptr) text += std::string("complete -c ") + program + " -f\n";
    for (const OptionRule& rule : rules) {
        text += std::string("complete -c ") + program;
        if (rule.short_name != 0) text += std::string(" -s ") + rule.short_name;
        text += std::string(" -l ") + rule.name;
        // -x stands for -r (a value is required) together with -f (no file names), so folders and
        // shell names come from the -a list alone and a plain word gets no suggestions.
        switch (KindOf(rule)) {
            case ValueKind::kFolder:
                text += " -x -a '(__fish_complete_directories)'";
                break;
            case ValueKind::kFile:
                text += " -r -F";
                break;
            case ValueKind::kShell:
                text += std::string(" -x -a '") + kShells + "'";
                break;
            case ValueKind::kWord:
                text += " -x";
                break;
            default:
                break;
        }
        text += " -d " + SingleQuoted(rule.help) + "\n";
    }
    return text;
}

}  // namespace

bool ParseCompletionShell(const std::string& name, CompletionShell* shell, std::string* error) {
    const struct {
        const char* name;
        CompletionShell shell;
    } kNamed[] = {{"bash", CompletionShell::kBash},
                  {"zsh", CompletionShell::kZsh},
                  {"fish", CompletionShell::kFish}};
    // The match is case-sensitive, and *shell is left untouched when no name fits.
    for (const auto& named : kNamed) {
        if (name == named.name) {
            *shell = named.shell;
            return true;
        }
    }
    *error = "unknown shell '" + name + "': give bash, zsh or fish";
    return false;
}

std::string CompletionScript(const char* program, std::span<const OptionRule> rules,
                             const char* operand, CompletionShell shell) {
    // kBash is handled by the default case, so a shell added to the enum gets the bash script
    // until it has a case of its own.
    switch (shell) {
        case CompletionShell::kZsh:
            return ZshScript(program, rules, operand);
        case CompletionShell::kFish:
            return FishScript(program, rules, operand);
        default:
            return BashScript(program, rules, operand);
    }
}
