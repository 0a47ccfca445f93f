// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2-league's command line: where it listens and keeps its tables, its bounds, and its
// --help.
#pragma once

#include <string>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/shell_completion.h"
#include "hosts/league/league_server.h"

struct LeagueOptions {
    LeagueSettings settings;
    bool verify_stdin = false;  // --verify-stdin: one verification, as the server's processes do
    bool print_completion = false;  // --completion SHELL: print the shell's completion, exit
    CompletionShell completion_shell = CompletionShell::kBash;
};

// Reads the command line into `options`; for kUsageError `error` says why in one line.
CommandLineAction ParseLeagueOptions(int argc, const char* const* argv, LeagueOptions* options,
                                     std::string* error);

// The script that completes the program's options in `shell`.
std::string LeagueCompletion(CompletionShell shell);

std::string LeagueHelp();
