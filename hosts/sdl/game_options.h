// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2's command line: the player's choices for one run, and its --help.
#pragma once

#include <string>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/shell_completion.h"

// The window's size, as a whole multiple of the 320 x 240 picture.
constexpr int kMaxWindowScale = 16;

struct GameOptions {
    std::string dir;        // --dir: the DOS folder; empty for the player's data folder
    int full_screen = -1;   // --fullscreen 1, --window 0 (the last one given wins); -1: as before
    int scale = 0;          // --scale N: a window of N * 320 x N * 240; 0: as before
    bool no_sound = false;  // no sound card: no digital effects
    bool no_music = false;  // the music starts switched off
    bool no_mouse = false;  // no mouse driver
    std::string replay;     // --replay FILE: show a recorded game instead of playing
    int volume = -1;        // --volume N: the window's sound in percent; -1: as before
    int screenshot_scale = 1;       // --shot-scale N: screenshots N times 320 x 200
    std::string league;             // --league URL: send each game to this league (and remember it)
    bool no_league = false;         // --no-league: send nothing, and forget the league
    bool list_bindings = false;     // --bind: print the key and button bindings and exit
    bool print_completion = false;  // --completion SHELL: print the shell's completion, exit
    CompletionShell completion_shell = CompletionShell::kBash;
};

// Reads the command line into `options`; for kUsageError `error` says why in one line.
CommandLineAction ParseGameOptions(int argc, const char* const* argv, GameOptions* options,
                                   std::string* error);

// kwadox2's completion script for `shell`, from the options' table.
std::string GameCompletion(CompletionShell shell);

// kwadox2's --help, naming the folder where the scores are kept when --dir is not given.
std::string GameHelp(const std::string& data_folder);
