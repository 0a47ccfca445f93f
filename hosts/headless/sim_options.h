// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2-sim's command line: the script to run, its outputs and folder, and its --help.
#pragma once

#include <string>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/shell_completion.h"

struct SimOptions {
    std::string script_path;
    std::string verify_path;        // --verify FILE: prove a replay instead of running a script
    std::string export_path;        // --replay-to-script FILE: a replay as a script
    std::string wav_path;           // --wav FILE: the program's audio; empty for none
    std::string dir;                // --dir DIR: the DOS folder; empty for the current folder
    bool print_completion = false;  // --completion SHELL: print the shell's completion, exit
    bool record = false;            // --record: keep each game's replay, as the window does
    CompletionShell completion_shell = CompletionShell::kBash;
};

// Reads the command line into `options`; for kUsageError `error` says why in one line.
CommandLineAction ParseSimOptions(int argc, const char* const* argv, SimOptions* options,
                                  std::string* error);

// kwadox2-sim's completion script for `shell`, from the options' table.
std::string SimCompletion(CompletionShell shell);

// kwadox2-sim's --help.
std::string SimHelp();
