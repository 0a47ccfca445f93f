/*
 * Tells the caller when to read a frame: once kIdleFrames reads in a row found no change,
 * published frames are put off to a deferred read, until a changed frame or host input resets the
 * count.
 */
#include "platform/host/sdl/display_pacer.h"

namespace {

bool Idle(const DisplayPacer& pacer) {
    return pacer.unchanged_frames >= kIdleFrames;
}

}  // namespace

bool ReadPublishedFrame(DisplayPacer* pacer, uint64_t now_ms) {
    if (!Idle(*pacer)) return true;
    // The first frame put off sets the time: one at 1000 ms makes the read due at 1050, and one at
    // 1014 does not move it.
    if (pacer->deferred_read_ms == 0) pacer->deferred_read_ms = now_ms + kIdleReadDelayMs;
    return false;
}

void FrameRead(DisplayPacer* pacer, bool changed) {
    if (changed) {
        pacer->unchanged_frames = 0;
    } else if (pacer->unchanged_frames < kIdleFrames) {
        ++pacer->unchanged_frames;
    }
}

bool InputArrived(DisplayPacer* pacer) {
    const bool was_idle = Idle(*pacer);
    pacer->unchanged_frames = 0;
    pacer->deferred_read_ms = 0;
    return was_idle;
}

bool DeferredReadDue(DisplayPacer* pacer, uint64_t now_ms) {
    if (pacer->deferred_read_ms == 0 || now_ms < pacer->deferred_read_ms) return false;
    pacer->deferred_read_ms = 0;
    return true;
}

int64_t MillisecondsToDeferredRead(const DisplayPacer& pacer, uint64_t now_ms) {
    if (pacer.deferred_read_ms == 0) return -1;
    return pacer.deferred_read_ms > now_ms ? static_cast<int64_t>(pacer.deferred_read_ms - now_ms)
                                           : 0;
}
