// SPDX-License-Identifier: GPL-2.0-or-later
// The sound device's buffer size, chosen from how late its callbacks come.
//
// A short buffer keeps what is played close to when it happened, but a device whose callback
// comes later than its buffer lasts runs dry (a gap, heard as a crackle). How late callbacks
// come depends on the machine: on a free one a few milliseconds at worst, with every core
// busy (or in a virtual machine that stalls its busy processors) some tens. So the device opens
// with a long buffer, the callbacks of its first seconds are watched, and it is then reopened
// with the shortest buffer that would have ridden out the latest of them. In use, a callback
// later than that buffer allows makes it grow to one that rides out twice as much, and it
// never shrinks again: a machine that was busy once may well be again.
#pragma once

#include <cstdint>

// The sizes the device's buffer may take, in frames, shortest first.
constexpr int kDeviceBufferSizes[] = {256, 512, 1024, 2048};
constexpr int kLongestDeviceBuffer = kDeviceBufferSizes[3];
// For this long after the device's pace starts, its callbacks are not watched: a device
// starting up (filling its queue, a sound server's pre-buffering) calls back at its own pace.
constexpr int64_t kBufferWarmUpNs = 1'000'000'000;
// How long the first opening's callbacks are watched before its size is chosen.
constexpr int64_t kBufferWatchNs = 5'000'000'000;

// How long a buffer of `frames` frames at `rate` frames a second lasts, in nanoseconds.
int64_t BufferNs(int frames, int rate);

// The size a device opens with, and the shortest and longest it may take.
struct DeviceBufferRange {
    int first;
    int shortest;
    int longest;
};

// The range for the SDL audio driver named `driver`.
// - A PulseAudio server keeps a quarter of the buffer for itself, and with buffers shorter
//   than 1024 frames it runs dry (measured: 22 times in 20 s with 256 frames on a free
//   machine) in a way that callbacks on time cannot show; its streams also take up to 2 s to
//   start, which a reopening would leave silent. Through it the device opens with 1024
//   frames and only grows.
// - SDL's disk driver writes the sound to a file, which each opening starts afresh, and
//   cannot run dry: it keeps 256 frames.
DeviceBufferRange DeviceBufferRangeFor(const char* driver);

// One opening of the device, watched on its audio thread.
struct DeviceBufferWatch {
    int frames;               // the buffer's size in this opening
    DeviceBufferRange range;  // the sizes the device may take
    int rate;                 // frames a second
    bool chosen;              // the size has been chosen: it may now only grow
    int64_t opened_ns;        // the second callback's time, when the device's pace starts
    int64_t due_ns;           // when the last callback was due at the device's pace
    int64_t latest_late_ns;   // the latest a callback came while watched
    uint32_t callbacks;       // since the open
};

// A new opening with `frames` frames, of a device that may take the sizes of `range`;
// `chosen` once the size has been chosen.
DeviceBufferWatch StartDeviceBufferWatch(int frames, const DeviceBufferRange& range, int rate,
                                         bool chosen);

// How late a callback at `now_ns` came; the first two since the open come on time.
int64_t NoteCallbackTime(DeviceBufferWatch* watch, int64_t now_ns);

// Notes a callback at `now_ns`. Returns the size the device should be reopened with, or 0 to
// keep it.
int NoteDeviceCallback(DeviceBufferWatch* watch, int64_t now_ns);

// The shortest size of `range` whose buffer rides out callbacks `late_ns` late at `rate` (half
// a buffer: a sound server keeps part of it for itself), or its longest.
int DeviceBufferFor(int64_t late_ns, const DeviceBufferRange& range, int rate);
