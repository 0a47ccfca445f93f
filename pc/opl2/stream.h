// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip as the mixer hears it (docs/opl2.md, "Output stream"): register writes go
// through a queue that gives each at least two chip samples after the one before, and the
// chip's 49,716 Hz output is resampled to the mixer's rate by linear interpolation.
#pragma once

#include <array>
#include <cstdint>

#include "pc/opl2/chip.h"

namespace opl2 {

class Stream {
  public:
    explicit Stream(int rate);
    // The chip, the queue and the resampler as at power-on.
    void Reset();
    // A write at the current output position.
    void Write(uint8_t reg, uint8_t value);
    // The next `frames` stereo frames, left then right.
    void Render(int16_t* stereo, int frames);

  private:
    static constexpr uint32_t kQueueSize = 1024;
    static constexpr uint64_t kWriteSpacing = 2;  // chip samples between queued writes
    static constexpr int kFractionBits = 10;

    struct QueuedWrite {
        uint64_t due = 0;  // the chip sample after which it takes effect
        uint8_t reg = 0;
        uint8_t value = 0;
        bool waiting = false;
    };

    void Generate();

    int rate_;
    Chip chip_;
    std::array<QueuedWrite, kQueueSize> queue_{};
    uint32_t oldest_ = 0;    // the next write to take effect
    uint32_t free_ = 0;      // where the next write is queued
    uint64_t samples_ = 0;   // chip samples generated
    uint64_t last_due_ = 0;  // the due sample of the latest write
    int32_t step_ = 0;       // chip samples per output frame, in 1/1024
    int32_t position_ = 0;   // of the output between the two latest chip samples, in 1/1024
    Frame older_{0, 0};
    Frame newer_{0, 0};
};

}  // namespace opl2
