// SPDX-License-Identifier: GPL-2.0-or-later
// The sound devices' side of the audio output: what the FM chip and the sound card's DSP
// did, each stamped with the machine time at which it happened. RenderAudio (host_io.h)
// plays these events back at their exact sample positions. Called on the CPU thread only.
// Not for game code.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host_api/host_io.h"
#include "pc/host_api/machine.h"

// Above this magnitude the soft limiter bends the mix towards full scale.
constexpr int32_t kLimiterKnee = 24576;
// A sample cut off, and the speaker when it is switched, fade over these frames (2 ms).
constexpr int32_t kFadeFrames = kAudioRate / 500;

// A write of `value` to register `reg` of the FM chip.
void PostFmWrite(MachineTime when, uint8_t reg, uint8_t value);
// The DSP starts playing `bytes` (8-bit unsigned mono), one every `period_us` microseconds.
// It replaces whatever the DSP was playing.
void PostPcmStart(MachineTime when, std::vector<uint8_t> bytes, uint32_t period_us);
// The DSP stops playing before the end of its bytes.
void PostPcmStop(MachineTime when);
// The DSP's speaker (its output to the amplifier) is switched on or off.
void PostSpeaker(MachineTime when, bool on);
