// SPDX-License-Identifier: GPL-2.0-or-later
// The two 8237 DMA controllers as the devices on the bus see them. Channels 0-3 move bytes,
// channels 4-7 words (channel 4 cascades the first controller); a device sees a stream of
// bytes either way. Not for game code.
#pragma once

#include <cstdint>

#include "pc/host_api/machine.h"

constexpr uint8_t kDmaChannels = 8;

// Whether the channel's mask bit (or, for channels 0-3, the cascade channel's) holds it.
bool DmaChannelMasked(uint8_t channel);

// Copies up to `max` bytes that the channel would deliver from its current address on,
// without changing the channel: with auto-initialise the block repeats, without it the
// stream ends at the terminal count. Returns the number of bytes copied (0 when masked).
uint32_t DmaPeek(uint8_t channel, uint8_t* out, uint32_t max);

// A device takes `bytes` bytes from the channel, evenly spread from `start` to `end`. The
// channel's address and count advance when the transfer ends (its terminal-count bit is set
// then), or, for the bytes taken so far, when DmaEndDeviceTransfer cuts it short.
void DmaBeginDeviceTransfer(uint8_t channel, uint32_t bytes, MachineTime start, MachineTime end);
void DmaEndDeviceTransfer(uint8_t channel);

// Called when a program masks or unmasks a channel through the mask ports (not when a
// channel masks itself at its terminal count). One listener: the sound card.
using DmaMaskListener = void (*)(uint8_t channel, bool masked);
void DmaSetMaskListener(DmaMaskListener listener);
