// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/sim_options.h"

#include <vector>

namespace {

// Defines the simulator's command line and decides which options may go together. The table
// kSimOptions serves parsing, help and shell completion alike. ParseSimOptions gives it to
// ReadCommandLine with ApplyOption as the callback that fills SimOptions, then checks the result
// for one of three uses: running a script, verifying a replay or exporting one. A bad combination
// gives kUsageError with the reason in `error`.
constexpr OptionRule kWavOption = {"wav", 0, "FILE", "save the program's audio as a WAV file"};

constexpr OptionRule kVerifyOption = {"verify", 0, "FILE",
                                      "replay a recorded game and prove its result (no SCRIPT)"};
constexpr OptionRule kExportOption = {"replay-to-script", 0, "FILE",
                                      "write a recorded game as a script (no SCRIPT)"};

constexpr OptionRule kRecordOption = {
    "record", 0, nullptr, "keep each game's replay in the folder \"replays\", as the window does"};

// An option added here appears in the help and the completion by itself, but it also needs a line
// in ApplyOption, which accepts an option it does not handle without storing anything.
constexpr OptionRule kSimOptions[] = {kWavOption,     kDirOption,       kRecordOption,
                                      kVerifyOption,  kExportOption,    kHelpOption,
                                      kVersionOption, kCompletionOption};

bool ApplyOption(const ParsedOption& option, SimOptions* options, std::string* error) {
    // The only option here whose value can be refused, so its result is returned directly.
    if (IsOption(option, kCompletionOption)) {
        options->print_completion = true;
        return ParseCompletionShell(option.value, &options->completion_shell, error);
    }
    if (IsOption(option, kWavOption)) options->wav_path = option.value;
    if (IsOption(option, kDirOption)) options->dir = option.value;
    if (IsOption(option, kRecordOption)) options->record = true;
    if (IsOption(option, kVerifyOption)) options->verify_path = option.value;
    if (IsOption(option, kExportOption)) options->export_path = option.value;
    return true;
}

}  // namespace

CommandLineAction ParseSimOptions(int argc, const char* const* argv, SimOptions* options,
                                  std::string* error) {
    *options = {};
    std::vector<std::string> operands;
    const CommandLineAction action = ReadCommandLine(
        argc, argv, kSimOptions,
        [options](const ParsedOption& option, std::string* why) {
            return ApplyOption(option, options, why);
        },
        1, &operands, error);
    // Printing a completion needs no script, so it has to leave before the checks below, which
    // would end in "no script given".
    if (action != CommandLineAction::kRun || options->print_completion) return action;
    // An empty path stands for an option that was not given.
    const bool replay = !options->verify_path.empty() || !options->export_path.empty();
    if (!options->verify_path.empty() && !options->export_path.empty()) {
        *error = "--verify and --replay-to-script go alone";
        return CommandLineAction::kUsageError;
    }
    if (replay) {
        // A replay brings its own settings and runs in its own folder, so options that belong to a
        // script run are refused, not ignored.
        if (!operands.empty() || !options->wav_path.empty() || !options->dir.empty() ||
            options->record) {
            *error = "a replay is played alone: no SCRIPT, --wav, --dir or --record";
            return CommandLineAction::kUsageError;
        }
        // Returns before the test for a script, which a replay does not have; script_path stays
        // empty.
        return action;
    }
    if (operands.empty()) {
        *error = "no script given";
        return CommandLineAction::kUsageError;
    }
    options->script_path = operands.front();
    return action;
}

// Built from the same table as the parser, so the completion offers the options that are accepted.
std::string SimCompletion(CompletionShell shell) {
    return CompletionScript("kwadox2-sim", kSimOptions, "SCRIPT", shell);
}

// Only the list of options comes from the table. The usage lines and exit statuses are written out
// by hand and must be kept in step with ParseSimOptions and with constants such as
// kScriptFailedStatus, the 2 of a failed output file.
std::string SimHelp() {
    return "Usage: kwadox2-sim [OPTION]... SCRIPT\n"
           "  or:  kwadox2-sim --verify FILE\n"
           "  or:  kwadox2-sim --replay-to-script FILE\n"
           "Runs KWADOX2 on a virtual PC with a virtual clock, fed by the commands of SCRIPT,\n"
           "saving screenshots (and with --wav the audio). The same script gives the same\n"
           "bytes every time.\n\n"
           "Options:\n" +
           OptionHelp(kSimOptions) +
           "\nKWADOX2.HST is read and written in the current folder unless --dir is given.\n"
           "--verify plays a replay on the virtual clock in a folder of its own, prints the\n"
           "game's score entry and check value and says whether they are what the file\n"
           "claims; --replay-to-script prints the replay as a script.\n"
           "Exit status: the program's; 124 when the script ended with the program running;\n"
           "2 for a bad command line, script or output file. --verify: 0 when the result is\n"
           "the one the file claims, 1 when it is not, 2 for a file that is no replay.\n"
           "The script's commands: the manual page kwadox2-sim(6).\n";
}
