// SPDX-License-Identifier: GPL-2.0-or-later
// What the player is told when the program's file could not be read or saved.
#pragma once

#include <string>

#include "pc/host_api/machine.h"

// One line without the program's name: the DOS name, what failed, why, and where.
std::string DescribeFileProblem(const FileProblem& problem);
// Writes "program: " and the description to standard error.
void PrintFileProblem(const char* program, const FileProblem& problem);
