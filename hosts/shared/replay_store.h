// The replays a host keeps beside the score file, in the folder "replays" of the program's
// DOS folder: every game's replay as a file of its own; of the older ones, the last
// kRecentReplays and those the host says to keep (the games behind the best-five rows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/shared/replay_file.h"

constexpr char kReplayFolder[] = "replays";
constexpr char kReplayExtension[] = ".kx2r";
constexpr size_t kRecentReplays = 20;

// Reads a regular file of at most `limit` bytes (never a device or a pipe). False with the
// reason; a longer file gives its first limit + 1 bytes.
bool ReadSmallFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                   std::string* reason);

// Reads and decodes a replay file.
bool ReadReplayFile(const std::string& path, Replay* replay, std::string* reason);

// The file name of a game's replay: the run's start (UTC) and the game's number in it.
std::string ReplayFileName(const Replay& replay);

// Writes the replay into the replays folder of `dos_folder` (made when missing), whole or not
// at all, then removes the older replays that are neither recent nor `kept`. False with the
// reason when it could not be written. Files it cannot read as replays it leaves alone.
bool StoreReplay(const std::string& dos_folder, const Replay& replay,
                 bool (*kept)(const Replay& replay), std::string* reason);
