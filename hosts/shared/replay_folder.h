// A replay runs in a DOS folder of its own: a new temporary directory that holds the score
// file as the recording started with it. Whatever the replayed program writes stays there and
// goes with it, so a replay never touches the player's own files.
#pragma once

#include <string>

#include "hosts/shared/replay_file.h"

// Creates the folder; false with the reason otherwise.
bool MakeReplayFolder(const Replay& replay, std::string* folder, std::string* reason);
// Removes the folder and what is in it.
void RemoveReplayFolder(const std::string& folder);

// `name` in the DOS folder `folder` (the current directory when it is empty).
std::string InDosFolder(const std::string& folder, const std::string& name);
