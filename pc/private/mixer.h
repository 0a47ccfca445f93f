// The sound devices' side of the audio output: what the FM chip and the sound card's DSP
// did, each stamped with the machine time at which it happened. RenderAudio (host_io.h)
// plays these events back at their exact sample positions. Called on the CPU thread only.
// Not for game code.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host_api/machine.h"

// A write of `value` to register `reg` of the FM chip.
void PostFmWrite(MachineTime when, uint8_t reg, uint8_t value);
// The DSP starts playing `bytes` (8-bit unsigned mono), one every `period_us` microseconds.
// It replaces whatever the DSP was playing.
void PostPcmStart(MachineTime when, std::vector<uint8_t> bytes, uint32_t period_us);
// The DSP stops playing before the end of its bytes.
void PostPcmStop(MachineTime when);
// The DSP's speaker (its output to the amplifier) is switched on or off.
void PostSpeaker(MachineTime when, bool on);
