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
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host_api/host_io.h"
#include "pc/host_api/machine_config.h"
#include "pc/host_api/run_record.h"

constexpr uint16_t kReplayFormat = 1;
// What a reader accepts: a file and its parts no larger, and no longer a run (in machine
// time) than a day of play.
constexpr size_t kMaxReplayBytes = 64 * 1024 * 1024;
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

uint32_t Crc32(const uint8_t* bytes, size_t size, uint32_t crc = 0);
// The CRC-32 of what the display shows: the mode, its picture or text page, and the palette.
uint32_t DisplayCheck(const DisplaySnapshot& snapshot);
