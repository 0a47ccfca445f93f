// SPDX-License-Identifier: GPL-2.0-or-later
// Recording every game of a run as the window and the web page do: from the program's start,
// with the settings and the score file it starts from, each game's replay kept in the DOS
// folder's replays folder when the game ends.
#pragma once

#include <string>

#include "hosts/replay/replay.h"
#include "pc/host_api/machine_config.h"

// Before RunProgram, with the machine's settings as the run will have them. `program` names
// the program and its version, `host` where it runs ("window", "web").
void RecordGames(const MachineConfig& config, const std::string& program, const std::string& host);

// Also hands each kept game's replay to `kept` (on the CPU thread, when the game ends).
void AlsoSendGames(void (*kept)(const Replay& replay));
