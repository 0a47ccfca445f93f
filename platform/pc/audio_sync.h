// How a host drives RenderAudio (host_io.h).
//
// Lockstep (the default, the headless host): the host renders, whenever it likes, exactly the
// frames up to the current machine time, AudioFramesDue(Now()) of them. Every event then
// sits at the sample its timestamp names, so the output is the same on every run.
//
// Clock-following (the SDL host): the host's audio thread pulls frames at the sound device's
// pace. The mixer keeps its render position a fixed latency behind machine time, jumps back
// into place when it drifts too far, and plays events that arrive too late at once.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

// How far behind machine time the clock-following render position runs.
constexpr uint32_t kAudioLatencyMs = 30;

// Chooses clock-following (true) or lockstep (false). Safe from any thread.
void SetAudioFollowsClock(bool follows);

// Lockstep: the number of frames between what has been rendered and machine time `now`.
int64_t AudioFramesDue(MachineTime now);

// A host that never renders (headless without audio capture) switches the output off: the
// devices' events are then dropped as they come instead of piling up. On by default.
void SetAudioOutputEnabled(bool enabled);
