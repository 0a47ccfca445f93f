// How often the main thread reads the machine's display. While the picture changes it reads
// every frame the machine publishes (70 a second). Once it has stood still for half a second
// it reads only every kIdleReadDelayMs, which keeps a waiting program's window nearly free
// of work; host input, or a frame that differs, brings back reading every frame at once.
#pragma once

#include <cstdint>

constexpr int kIdleFrames = 35;
constexpr uint64_t kIdleReadDelayMs = 50;

struct DisplayPacer {
    int unchanged_frames = 0;
    uint64_t deferred_read_ms = 0;  // when a published frame is to be read; 0: none waits
};

// The machine published a frame at `now_ms`: true to read it now, false when the read is
// deferred (DeferredReadDue says when).
bool ReadPublishedFrame(DisplayPacer* pacer, uint64_t now_ms);

// A frame was read; `changed`: it differed from the one shown.
void FrameRead(DisplayPacer* pacer, bool changed);

// Host input arrived: true when a read should happen now (the pacer was idle).
bool InputArrived(DisplayPacer* pacer);

// Whether a deferred read is due at `now_ms`; the read then counts as taken.
bool DeferredReadDue(DisplayPacer* pacer, uint64_t now_ms);

// Milliseconds from `now_ms` until the deferred read, or -1 when none waits.
int64_t MillisecondsToDeferredRead(const DisplayPacer& pacer, uint64_t now_ms);
