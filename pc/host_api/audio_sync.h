// SPDX-License-Identifier: GPL-2.0-or-later
// How a host drives RenderAudio (host_io.h).
//
// Lockstep (the default, the headless host): the host renders, whenever it likes, exactly the
// frames up to the current machine time, AudioFramesDue(Now()) of them. Every event then
// sits at the sample its timestamp names, so the output is the same on every run.
//
// Clock-following (the SDL host): the host's audio thread pulls frames at the sound device's
// pace. The mixer keeps its render position a fixed latency behind machine time, jumps back
// into place when it drifts too far, and plays events that arrive too late at once (each such
// event is counted: the lead ran out).
#pragma once

#include <cstdint>

#include "pc/host_api/machine.h"

// How far behind machine time the clock-following render position runs, unless the host
// chooses its own lead.
constexpr uint32_t kAudioLatencyMs = 30;

// Chooses clock-following (true) or lockstep (false), and the lead of clock-following: it
// must cover the longest time the CPU thread may leave device events unposted plus the
// host's buffer. `host_clock` gives the machine time that the host's clock shows now, safe
// from the audio thread; without one the mixer carries the CPU thread's last sighting of
// machine time forward. Safe from any thread.
//
// `fm_delay_ms` plays the FM chip's writes that much later still, each at its own time: the
// music's writes come from timer interrupts, which a CPU thread that wakes late runs in a
// batch long after their time, while a sound effect follows the key or game event that
// started it at once. Music that lags the effects by a constant few tens of milliseconds is
// not heard to; an effect that lags its key is.
void SetAudioFollowsClock(bool follows, uint32_t lead_ms = kAudioLatencyMs,
                          MachineTime (*host_clock)() = nullptr, uint32_t fm_delay_ms = 0);

// Clock-following: how many device events reached the renderer after their time had been
// rendered (since the start of the process).
uint64_t AudioLateEvents();

// Lockstep: the number of frames between what has been rendered and machine time `now`.
// A host renders them at least every few seconds of machine time (events more than 10 s
// older than the newest are dropped, so a host that never renders costs no memory).
int64_t AudioFramesDue(MachineTime now);
