/*
 * Turns the simulator's command line into SimOptions and builds its help text. One option table
 * serves both, so what is parsed and what is described stay in step. Parsed options pass through
 * ApplyOption, and the script's path is taken from the operands afterwards.
 */
#include "platform/host/headless/sim_options.h"

#include <vector>

namespace {

constexpr OptionSpec kWavOption = {"wav", 0, "FILE", "save the program's audio as a WAV file"};

// An option that carries a value also needs a line in ApplyOption, or it is accepted without
// effect.
constexpr OptionSpec kSimOptions[] = {kWavOption, kDirOption, kHelpOption, kVersionOption};

void ApplyOption(const ParsedOption& option, SimOptions* options) {
    if (IsOption(option, kWavOption)) options->wav_path = option.value;
    if (IsOption(option, kDirOption)) options->dir = option.value;
}

}  // namespace

CommandLineAction ParseSimOptions(int argc, const char* const* argv, SimOptions* options,
                                  std::string* error) {
    *options = {};
    std::vector<std::string> operands;
    const CommandLineAction action = ReadCommandLine(
        argc, argv, kSimOptions,
        [options](const ParsedOption& option, std::string*) {
            ApplyOption(option, options);
            return true;
        },
        1, &operands, error);
    // The operand check comes after this return, so an action other than running the program needs
    // no script.
    if (action != CommandLineAction::kRun) return action;
    if (operands.empty()) {
        *error = "no script given";
        return CommandLineAction::kUsageError;
    }
    options->script_path = operands.front();
    return action;
}

std::string SimHelp() {
    return "Usage: kwadox2-sim [OPTION]... SCRIPT\n"
           "Runs KWADOX2 on a virtual PC with a virtual clock, fed by the commands of SCRIPT,\n"
           "saving screenshots (and with --wav the audio). The same script gives the same\n"
           "bytes every time.\n\n"
           "Options:\n" +
           OptionHelp(kSimOptions) +
           "\nKWADOX2.HST is read and written in the current folder unless --dir is given.\n"
           "Exit status: the program's; 124 when the script ended with the program running;\n"
           "2 for a bad command line, script or output file.\n"
           "The script's commands: the manual page kwadox2-sim(6).\n";
}
