// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip's synthesis at its own rate of 49,716 samples a second (docs/opl2.md): nine
// channels of two operators, the rhythm section, and the clocks they share (tremolo,
// vibrato, the envelope clock). Each sample gives a left and a right value: the two
// accumulators of the output take the operators at different points of the chip's pass over
// its operator slots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/opl2/channel.h"
#include "pc/opl2/operator.h"
#include "pc/opl2/rhythm.h"

namespace opl2 {

constexpr int kChipRate = 49716;
constexpr std::size_t kChannels = 9;
constexpr std::size_t kOperators = 18;

struct Frame {
    int16_t left;
    int16_t right;
};

class Chip {
  public:
    // A register write takes effect from the next sample.
    void Write(uint8_t reg, uint8_t value);
    Frame Sample();

  private:
    Operator& First(std::size_t channel) { return ops_[kFirstSlot[channel]]; }
    Operator& Second(std::size_t channel) { return ops_[kFirstSlot[channel] + 3]; }
    void Key(std::size_t channel, bool on);
    void Envelope(Operator& op, const Pitch& pitch);
    void StepOperator(Operator& op, const Pitch& pitch, int32_t modulation);
    void StepChannel(std::size_t channel);
    int32_t ChannelOut(std::size_t channel) const;
    int32_t Mix() const;
    void StepClocks();

    // The slot (operator) numbers of each channel's first operator; its second is 3 on.
    static constexpr std::array<uint8_t, kChannels> kFirstSlot = {0, 1, 2, 6, 7, 8, 12, 13, 14};

    std::array<Operator, kOperators> ops_{};
    std::array<Channel, kChannels> channels_{};
    Rhythm rhythm_;
    bool note_select_ = false;
    int32_t right_ = 0;  // the right accumulator, heard one sample late

    Clocks clocks_{0, 0, 1, 0, 0, 0};
    uint8_t tremolo_shift_ = 4;    // 2 for the 4.8 dB depth, 4 for 1 dB
    uint8_t tremolo_step_ = 0;     // 0..209
    uint16_t timer_ = 0;           // samples
    uint16_t envelope_clock_ = 1;  // counts every other sample; its low 13 bits are used
};

}  // namespace opl2
