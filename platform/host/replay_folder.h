// A replay runs in a DOS folder of its own: a new temporary directory that holds the score
// file as the recording started with it. Whatever the replayed program writes stays there and
// goes with it, so a replay never touches the player's own files.
#pragma once

#include <string>

#include "platform/host/replay_file.h"

// Creates the folder and makes it the current directory. False with the reason otherwise.
bool EnterReplayFolder(const Replay& replay, std::string* reason);
// Back to the directory before it; the folder and what is in it are removed.
void LeaveReplayFolder();
