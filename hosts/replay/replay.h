// SPDX-License-Identifier: GPL-2.0-or-later
// Replays: a recorded run of the program from its start to the end of one of its games. This
// module holds their file format and its reader and writer, the recording of a running
// program, the replays folder a host keeps beside the score file, and the folder a replay runs
// in. The game's own records (the marks a game sets, the score file's rows) are the game's:
// a program hands this module what it needs of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host_api/host_io.h"
#include "pc/host_api/machine_config.h"
#include "pc/host_api/replay_input.h"

// Replay files: a recorded run of the program from its start to the end of one of its games,
// written and read byte by byte, little-endian. Format 1:
//
//   "KX2R"  u16 format  str8 program  str8 host  u64 recorded (seconds since 1970, UTC)
//   u32 seed (the time of day at start-up, in seconds)
//   u8 hardware (1 VGA, 2 mouse, 4 sound card)  u16 card port  u8 card IRQ  u8 card DMA
//   u32 far-heap limit  u8 Windows check answer
//   u8 environment count, each str16 name, str16 value
//   u8 score file present  u16 size  the score file's bytes at start-up
//   var input count, each: var yield delta, var time delta, u8 kind | 10h pressed |
//       20h extended, then by kind: key u8 scan code u8 character; pointer motion i16 x
//       i16 y; pointer button u8 button; release of all keys and quit nothing
//   var mark count, each: var yield delta, var time delta, u8 mark, u8 size, the record
//   u32 the display's CRC-32 at the last mark
//   u32 CRC-32 of every byte before it
//
// str8/str16 are a u8/u16 length and that many bytes; var is an unsigned LEB128 number (at
// most 10 bytes). Deltas are to the previous item of the same list (the first to yield point
// 0 at machine time 0). Inputs and marks are each in order of their yield points.
constexpr uint16_t kReplayFormat = 1;
// What a reader accepts: a file and its parts no larger, and no longer a run (in machine
// time) than a day of play. Play records at most about 400 KB an hour, so a day fits in the
// file's limit; its decoded input (at least 3 bytes each in the file, 32 in memory) stays
// within about 150 MB however a file is made.
constexpr size_t kMaxReplayBytes = 12 * 1024 * 1024;
constexpr size_t kMaxReplayEnvironment = 64;
constexpr size_t kMaxReplayText = 4096;
constexpr size_t kMaxReplayScoreFile = 4096;
constexpr MachineTime kMaxReplaySpan = 24 * 3600 * kPitClock;

struct ReplayMark {
    RunStamp at;
    uint8_t mark;
    std::vector<uint8_t> record;
};

struct Replay {
    std::string program;    // the recording program's name and version
    std::string host;       // where it ran: "window", "web"
    uint64_t recorded = 0;  // seconds since 1970 (UTC), 0 when unknown
    MachineConfig config;   // the seed is config.time_of_day_seconds
    bool score_file_present = false;
    std::vector<uint8_t> score_file;
    std::vector<StampedInput> inputs;
    std::vector<ReplayMark> marks;  // the replay's game ends at the last one
    uint32_t final_display = 0;
    bool intact = true;  // read back: the file's CRC-32 matched its contents
};

std::vector<uint8_t> EncodeReplay(const Replay& replay);

// Why bytes are not a replay: none of ours (another file, another format, too large), cut short
// (or with bytes after the end), or a value no recording writes.
enum class ReplayProblem : uint8_t { kNone, kNotReplay, kCutShort, kMalformed };

// False with the reason (what is wrong, and where) for bytes that are not a replay of
// format 1 in every part, and the kind of problem when `problem` is given. A file that is one
// but whose CRC-32 does not match (a byte changed after it was written) is read, with
// `intact` false.
bool DecodeReplay(const uint8_t* bytes, size_t size, Replay* replay, std::string* reason,
                  ReplayProblem* problem = nullptr);

// Whether the last four bytes are the CRC-32 of the ones before them.
bool ReplayCrcMatches(const uint8_t* bytes, size_t size);

// Whether the bytes are a replay with one byte changed after it was written: the CRC-32 then
// says which byte it can be, and with that byte put back the file reads as a replay, whole.
bool ReplayHasOneChangedByte(const uint8_t* bytes, size_t size);

uint32_t Crc32(const uint8_t* bytes, size_t size, uint32_t crc = 0);
// The CRC-32 of what the display shows: the mode, its picture or text page, and the palette.
uint32_t DisplayCheck(const DisplaySnapshot& snapshot);

// A replay runs in a DOS folder of its own: a new temporary directory that holds the score
// file as the recording started with it. Whatever the replayed program writes stays there and
// goes with it, so a replay never touches the player's own files.
// Creates the folder, with the recorded score file under the game's name for it; false with
// the reason otherwise.
bool MakeReplayFolder(const Replay& replay, const std::string& score_file_name, std::string* folder,
                      std::string* reason);
// Removes the folder and what is in it.
void RemoveReplayFolder(const std::string& folder);

// `name` in the DOS folder `folder` (the current directory when it is empty).
std::string InDosFolder(const std::string& folder, const std::string& name);

// Recording the running program for replays: every input as the machine applied it and every
// mark the program set, from the program's start. At the end of each of its games the replay
// of the run up to that end goes to the host, on the CPU thread.
// Before RunProgram. `start` holds what the run starts from: the program, the host, the
// time, the machine's settings and the score file; `game_ended` gets each game's replay.
void StartRecording(const Replay& start, void (*game_ended)(const Replay& replay));
// The machine stops reporting to the recorder.
void StopRecording();

// What the display shows now (on the CPU thread: the machine's memory), as its check.
uint32_t CurrentDisplayCheck();

// The replays a host keeps beside the score file, in the folder "replays" of the program's
// DOS folder: every game's replay as a file of its own; of the older ones, the last
// kRecentReplays and those the host says to keep (the games behind the best-five rows).
constexpr char kReplayFolder[] = "replays";
constexpr char kReplayExtension[] = ".kx2r";
constexpr size_t kRecentReplays = 20;

// Reads a regular file of at most `limit` bytes (never a device or a pipe). False with the
// reason, also for a longer file.
bool ReadSmallFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                   std::string* reason);

// Reads and decodes a replay file.
bool ReadReplayFile(const std::string& path, Replay* replay, std::string* reason);

// The file name of a game's replay: the run's start (UTC) and the game's number in it, and for
// a name already taken, `attempt` (from 1) after it.
std::string ReplayFileName(const Replay& replay, int attempt = 0);

// Whether an older replay stays: given the score file's bytes as read whole before any replay
// is removed (none when there is no score file).
using ReplayKept = bool (*)(const Replay& replay, const std::vector<uint8_t>& score_file);

// Writes the replay into the replays folder of `dos_folder` (made when missing) under a name
// of its own, whole or not at all and never in place of another file, then removes the older
// replays that are neither recent nor `kept`. The score file `score_file_name` is read first:
// when it cannot be read whole, no replay is removed. False with the reason when the replay
// could not be written: the file or folder it could not make in *path, and errno in *error.
// Files it cannot read as replays it leaves alone.
bool StoreReplay(const std::string& dos_folder, const Replay& replay,
                 const std::string& score_file_name, ReplayKept kept, std::string* path,
                 int* error);
