// SPDX-License-Identifier: GPL-2.0-or-later
// Shell completion for the native programs, made from the same option table as their command
// line and --help: each program prints its script with --completion SHELL, and the build
// installs them where bash, zsh and fish look for completions. An option's value completes by
// its name in the table: DIR a folder, FILE a file, SHELL a shell's name, anything else
// nothing.
#pragma once

#include <span>
#include <string>

#include "hosts/desktop/command_line.h"

enum class CompletionShell { kBash, kZsh, kFish };

inline constexpr OptionRule kCompletionOption = {
    "completion", 0, "SHELL", "print the shell completion for SHELL (bash, zsh, fish) and exit"};

// The shell `name` names; false with a one-line message for any other.
bool ParseCompletionShell(const std::string& name, CompletionShell* shell, std::string* error);

// The completion script of `program` for `shell`. `operand` names what the program's operands
// are (files, as "SCRIPT"), or is null when it takes none.
std::string CompletionScript(const char* program, std::span<const OptionRule> rules,
                             const char* operand, CompletionShell shell);
